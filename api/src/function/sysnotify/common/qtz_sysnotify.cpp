/*
 * Finds the namespaces that belong to a VD and sends an attach or detach command for them, around
 * the create and delete requests. Both working hooks take the same path: readNamespaces fetches
 * the controller limits and records, oneVd checks that a single VD exists, and attachMarked picks
 * records by a status bit. The records are allocated per call and freed by the hook that asked for
 * them. The remaining hooks do nothing or report success.
 */
#include "function/sysnotify/common/qtz_sysnotify.h"

#include <stdlib.h>
#include <string.h>

#include "function/log/common/qtz_log.h"
#include "qtz_requests.h"

/* The command set's text for a controller status byte. */
const char *ErrorMessage(QTZ_U8 result);

namespace {

const QTZ_U8 kDeviceTypeVD = 1;
const QTZ_U8 kNoNamespace = 0xFF;
/* The controller list of an attachment: its count, then ids 0 to 33. */
const QTZ_U16 kControllerCount = 34;
// These values travel as CDW10 of the namespace attachment command, where 0 attaches and 1
// detaches.
const QTZ_U32 kAttach = 0;
const QTZ_U32 kDetach = 1;

struct Namespaces {
    NVME_Adapter_Info info;
    PNVME_NS_Info records; /* info.MaxNS of them, zeroed before the read */
    QTZ_U32 readResult;
};

/* The controller information and its namespace records. */
void readNamespaces(QTZ_U8 adapter, Namespaces *ns)
{
    // Cleared first because the read's result is not checked: if nothing is filled in, MaxNS and
    // MaxVD stay 0, no records are read and oneVd refuses.
    memset(&ns->info, 0, sizeof(ns->info));
    QTZ_Adapter_GetInfo(adapter, &ns->info);
    /* Zeroed, so that records past those the reply carries never match. */
    ns->records = (PNVME_NS_Info)calloc(ns->info.MaxNS > 0 ? ns->info.MaxNS : 1, sizeof(NVME_NS_Info));
    if (ns->records == nullptr)
        ns->readResult = 1;
    else if (ns->info.MaxNS == 0)
        ns->readResult = 0; /* no namespace to read */
    else
        ns->readResult = QTZ_NS_GetInfo(adapter, ns->records, ns->info.MaxNS);
}

// Probes the ids 0 to maxVD - 1 one by one and counts those that answer with status 0. VDs at ids
// 0 and 3 give a count of 2 and so false.
bool oneVd(QTZ_U8 adapter, QTZ_U8 maxVD)
{
    unsigned count = 0;
    for (unsigned id = 0; id < maxVD; id++) {
        NVME_VD_Info_Request request;
        memset(&request, 0, sizeof(request));
        request.header.requestType = QTZ_REQUEST_TYPE;
        request.header.start = (QTZ_U16)id;
        request.header.numRequested = 1;
        if (QTZ_VD_GetInfo(adapter, &request) == 0)
            count++;
    }
    if (maxVD == 0 || count != 1) {
        add_log("\nNamespace attachment only support VD count is 1. Please reboot your system to update namespace "
                "status.\n");
        return false;
    }
    return true;
}

/* Attaches (or detaches) every VD namespace whose status holds `mark`;
 * the status word of the last one that failed, 0 when none did. */
QTZ_U32 attachMarked(QTZ_U8 adapter, const Namespaces &ns, QTZ_U8 mark, QTZ_U32 select)
{
    // The command sends a whole block, so the list is allocated at that size and the entries after
    // the last id stay 0.
    QTZ_U16 *list = (QTZ_U16 *)calloc(QTZ_REPLY_BLOCK_SIZE / sizeof(QTZ_U16), sizeof(QTZ_U16));
    if (list == nullptr)
        return 1;
    list[0] = kControllerCount;
    for (QTZ_U16 id = 0; id < kControllerCount; id++)
        list[1 + id] = id;
    QTZ_U32 failed = 0;
    for (unsigned j = 0; j < ns.info.MaxNS; j++) {
        const NVME_NS_Info &record = ns.records[j];
        if (record.device_type != kDeviceTypeVD || record.NSID == kNoNamespace || (record.Status & mark) == 0)
            continue;
        add_log(select == kAttach ? "Ready to attach NS ID %d\n" : "Ready to detach NS ID %d\n", record.NSID);
        // Set afresh for each command, as the call takes a pointer to writable words.
        QTZ_U32 cdw10 = select;
        QTZ_U32 status = QTZ_Adapter_Admin(adapter, nvme_admin_ns_attach, record.NSID, &cdw10, 1, list,
                                           QTZ_REPLY_BLOCK_SIZE, nullptr, 0);
        if (status == 0)
            add_log(select == kAttach ? "\nAttached NS %d to controller\n" : "\nDetached NS %d to controller\n",
                    record.NSID);
        else
            failed = status;
    }
    free(list);
    return failed;
}

}  // namespace

void before_create_vd(QTZ_U8) {}

QTZ_U32 after_create_vd(QTZ_U8 adapter)
{
    Namespaces ns;
    readNamespaces(adapter, &ns);
    // Stays 1 when the records could not be read; a VD count other than one counts as nothing to
    // do and gives 0.
    QTZ_U32 result = 1;
    if (ns.readResult == 0)
        result = oneVd(adapter, ns.info.MaxVD) ? attachMarked(adapter, ns, QTZ_NS_STATUS_ATTACH_ON_CREATE, kAttach)
                                               : 0;
    free(ns.records);
    return result;
}

void before_delete_vd(QTZ_U8 adapter, QTZ_U16)
{
    Namespaces ns;
    readNamespaces(adapter, &ns);
    if (ns.readResult != 0) {
        add_log("\nFailed to read virtual disk name space information (error 0x%x: %s). Please shutdown and power "
                "on the system.\n",
                ns.readResult & 0xFF, ErrorMessage((QTZ_U8)ns.readResult));
    } else if (oneVd(adapter, ns.info.MaxVD)) {
        // The VD's id is not needed: with just one VD present, each active VD namespace is taken
        // as its own. The result is dropped, so a failed detach does not stop the delete.
        attachMarked(adapter, ns, QTZ_NS_STATUS_ACTIVE, kDetach);
    }
    free(ns.records);
}

QTZ_U32 after_delete_vd(QTZ_U8) { return 0; }

QTZ_U32 after_import_vd(QTZ_U8) { return 0; }
