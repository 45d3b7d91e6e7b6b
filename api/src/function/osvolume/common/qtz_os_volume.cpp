/* Whether a VD holds the host's boot volume, and the namespace records the
 * check compares. */
#include <stdlib.h>
#include <string.h>

#include "function/systemdisk/common/qtz_system_disk.h"
#include "qtz_api.h"

namespace {

const QTZ_U8 kDeviceTypeVD = 1;

}  // namespace

// Fetches the namespace records with one vendor admin command. Success is judged from the reply
// block, and ns_info is left untouched on failure. The caller's array must have room for numOfNS
// records.
QTZ_U32 QTZ_NS_GetInfo(QTZ_U8 adapter_id, PNVME_NS_Info_Request ns_info, QTZ_U32 numOfNS)
{
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof(cmd));
    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNSInfo, 0);
    cmd.cdw_flag = 0x1001;
    QTZ_U8 reply[QTZ_REPLY_BLOCK_SIZE];
    memset(reply, 0, sizeof(reply));
    QTZ_Adapter_PassthruAdmin(adapter_id, &cmd, nullptr, 0, reply, sizeof(reply));
    if (!QTZ_ReplyIsGood(reply))
        return 1;
    // Bounded by both the caller's array and what one reply carries; a larger request leaves the
    // remaining records as they were.
    QTZ_U32 count = numOfNS < QTZ_NS_INFO_PER_REPLY ? numOfNS : (QTZ_U32)QTZ_NS_INFO_PER_REPLY;
    memcpy(ns_info, reply + QTZ_REPLY_RECORD_OFFSET, count * sizeof(NVME_NS_Info));
    return 0;
}

QTZ_U32 QTZ_VD_Has_OS(QTZ_U8 adapter_id, QTZ_U16 vd_id, QTZ_U8 maxNS)
{
    /* Zeroed, so records the reply does not carry never match. */
    PNVME_NS_Info records = (PNVME_NS_Info)calloc(maxNS > 0 ? maxNS : 1, sizeof(NVME_NS_Info));
    if (records == nullptr)
        return QTZ_VD_OS_UNDECIDED;
    /* A read that fails decides nothing, whatever the boot records say. */
    QTZ_U32 result = QTZ_VD_OS_UNDECIDED;
    NVME_Adapter_Info info;
    memset(&info, 0, sizeof(info));
    if (QTZ_NS_GetInfo(adapter_id, records, maxNS) == 0 && QTZ_Adapter_GetSimpleInfo(adapter_id, &info) == 0) {
        PNVMEDiskManagement manager = GetNVMEDiskManagementInstance();
        result = NVMEDiskManagement_isDecided(manager, adapter_id) ? QTZ_VD_OS_NONE : QTZ_VD_OS_UNDECIDED;
        QTZ_U32 shown = info.MaxNS < maxNS ? info.MaxNS : maxNS;
        for (QTZ_U8 i = 0; i < manager->m_os_count && result != QTZ_VD_OS_HOLDS; i++) {
            PQTZSystemDisk disk = manager->m_os_devs[i];
            /* A boot record speaks only for its own controller. */
            if (disk == nullptr || disk->m_adapter != adapter_id)
                continue;
            for (QTZ_U32 j = 0; j < shown; j++) {
                const NVME_NS_Info &ns = records[j];
                if (ns.Status == 0 || ns.ID != vd_id || ns.device_type != kDeviceTypeVD)
                    continue;
                if (disk->getNSID(disk, adapter_id) == ns.NSID) {
                    result = QTZ_VD_OS_HOLDS;
                    break;
                }
            }
        }
    }
    free(records);
    return result;
}
