// The legacy info module: controller, PD, VD and namespace information read
// through the structured requests and shown with the record printers.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_requests.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "qtz_api.h"

// Shows information on controllers, physical disks, virtual disks or namespaces. doInfo parses the
// options into an object, an id and, for the namespaces of a virtual disk, that disk's id, then
// calls the one function that reads and prints the object. With kAll these functions list what
// they find and add a total if there was anything; with a single id they print that item or a
// message. They return nothing, so doInfo answers 0 once it has dispatched, even when a read
// failed, and 1 for options it refuses.
const char info_help[] =
    "\ninfo -o <hba|vd|pd|ns [-t <host|vd> [-v <vd_id>]] > [-i <id>] [-h]\n\n"
    "Options:\n"
    "    -o, --object <hba|vd|pd|ns>\n"
    "        hba: NVMe Controller, vd: virtual disk, pd: physical disk, ns: Namespace.\n"
    "    -t, --type=<host|vd>\n"
    "        (DEFAULT:host) - namespaces as the host sees them, or those of a virtual disk.\n"
    "    -v, --vdid=<vd_id>\n"
    "        virtual disk id whose namespaces are shown (with -t vd).\n"
    "    -i, --id <id>\n"
    "        id of the object; all of them when not given.\n"
    "    -h, --help\n\n"
    "Examples:\n"
    "    info -o hba\n"
    "    Display information of all NVMe Controllers.\n\n"
    "    info -o vd -i 0\n"
    "    Display information of virtual disk 0.\n\n"
    "    info -o ns --type=vd --vdid=0\n"
    "    Display the namespaces of virtual disk 0.\n\n";
const char info_sh[] =
    ":Display NVMe Controller(hba), virtual disk(vd), physical disk(pd) or Namespace(ns) information.";

Command_Info info_row = {"info", static_cast<int>(sizeof "info"), doInfo, info_help, info_sh};

namespace {

constexpr QTZ_U16 kAll = 255;

// None lasts only until -o is parsed: doInfo returns before its switch when -o is missing or its
// value was refused.
enum class Object { None, Hba, Pd, Vd, Ns };

const struct option kLongOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    {"type", optional_argument, NULL, 't'},
    {"vdid", optional_argument, NULL, 'v'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

void totalLine(int width, const char *label, long count) {
    fprintf(stream, fmt_Num, width, label, count);
    fputs("\n", stream);
}

// Prints from the table g_pAdInfos already in memory and sends no request for the records, unlike
// the functions for disks and namespaces.
void getAdapterInfo(QTZ_U16 id) {
    const QTZ_U16 count = QTZ_Adapter_GetCount();
    if (id != kAll) {
        // Keeps id from indexing past the controllers counted: with two of them, ids 0 and 1 pass
        // and 2 is refused.
        if (id >= count) {
            fputs("\nUnable to get info of NVMe Controller\n", stream);
            return;
        }
        Adapter_PrintInfo(&g_pAdInfos[id], id);
        return;
    }
    for (QTZ_U16 i = 0; i < count; ++i) {
        Adapter_PrintInfo(&g_pAdInfos[i], i);
        fputs("\n", stream);
    }
    if (count > 0) totalLine(20, "Total # of NVMe Controller:", count);
}

// Makes two requests for one disk, first the record and then its background activity. Only the
// first decides the result: once the record is printed, a failed activity read merely leaves out
// the progress line.
QTZ_U32 getOneHDInfo(QTZ_U16 pdId, QTZ_U8 jbof) {
    NVME_PD_Info_Request request = oneRecordRequest<NVME_PD_Info_Request>(pdId);
    const QTZ_U32 result = QTZ_PD_GetInfo(gCurrentAdapter, &request);
    if (result != 0) return result;
    HD_PrintInfo(&request.pd_info[0], jbof);
    NVME_BGA_REQUEST bga = oneRecordRequest<NVME_BGA_REQUEST>(pdId);
    if (QTZ_PD_GetBGAStatus(gCurrentAdapter, &bga) == 0) HD_PrintBGAStatus(&bga.data[0]);
    return 0;
}

void getHDInfo(QTZ_U16 id) {
    const NVME_Adapter_Info *info = adapterInfoOf(gCurrentAdapter);
    const bool raid = adapterIsRaid(info);
    // Tells HD_PrintInfo to add the Importable line, which it prints only outside RAID mode.
    const QTZ_U8 jbof = raid ? 0 : 1;
    if (id != kAll) {
        if (getOneHDInfo(id, jbof) != 0) fputs("\nUnable to get info of PD\n", stream);
        return;
    }
    const unsigned count = raid ? info->MaxPD : info->MaxNSPerVD;
    fputs("\n", stream);
    long found = 0;
    for (unsigned pd = 0; pd < count; ++pd) {
        // A failed read is taken as an id not in use. With disks at ids 0 and 3 only, two records
        // are printed and the total is 2, not the highest id.
        if (getOneHDInfo(static_cast<QTZ_U16>(pd), jbof) != 0) continue;
        fputs("\n", stream);
        ++found;
    }
    if (found > 0) totalLine(23, "Total # of PD:", found);
    else fputs("No physical disk is found.\n", stream);
}

QTZ_U32 getOneLDInfo(QTZ_U16 vdId) {
    NVME_VD_Info info;
    const QTZ_U32 result = readVD(gCurrentAdapter, vdId, &info);
    if (result != 0) return result;
    LD_PrintInfo(&info);
    // Only shows: a check that cannot tell marks nothing.
    if (QTZ_VD_Has_OS(gCurrentAdapter, vdId, adapterInfoOf(gCurrentAdapter)->MaxNS) == QTZ_VD_OS_HOLDS)
        fprintf(stream, fmt_Str, 20, "OS Disk:", "Is");
    NVME_BGA_Status activity;
    if (readVDActivity(gCurrentAdapter, vdId, &activity) == 0) VD_PrintBGAStatus(&activity);
    return 0;
}

void getLDInfo(QTZ_U16 id) {
    if (id != kAll) {
        if (getOneLDInfo(id) != 0) fputs("\nUnable to get info of VD\n", stream);
        return;
    }
    fputs("\n", stream);
    long found = 0;
    // The limit comes from the adapter record. If gCurrentAdapter has no record, adapterInfoOf
    // supplies zeros, the loop does not run and the text for no disk is printed.
    for (unsigned vd = 0; vd < adapterInfoOf(gCurrentAdapter)->MaxVD; ++vd) {
        if (getOneLDInfo(static_cast<QTZ_U16>(vd)) != 0) continue;
        fputs("\n", stream);
        ++found;
    }
    if (found > 0) totalLine(20, "Total # of VD:", found);
    else fputs("No virtual disk is found.\n", stream);
}

// Reads the whole namespace table in one request and filters it afterwards, so a single id costs
// the same request as the full list. NSID is compared with the id as given and needs not be its
// position in the table.
void getNSInfo(QTZ_U16 nsId) {
    const QTZ_U8 maxNS = adapterInfoOf(gCurrentAdapter)->MaxNS;
    // Zero is also what adapterInfoOf yields when there is no such adapter. Going on would hand
    // the request an empty buffer.
    if (maxNS == 0) {
        fputs("Get MaxNS from NVMe Controller info fail.\n", stream);
        return;
    }
    // The zeroed records matter: an entry the call does not fill keeps Status 0 and is skipped by
    // the loop below.
    std::vector<NVME_NS_Info> records(maxNS, NVME_NS_Info{});
    if (QTZ_NS_GetInfo(gCurrentAdapter, records.data(), maxNS) != 0) return;
    long shown = 0;
    for (NVME_NS_Info &r : records) {
        // Any status bit makes the record count here, while getNSInfoOfVD insists on the valid
        // bit.
        if (r.Status == 0 || (nsId != kAll && r.NSID != nsId)) continue;
        NS_PrintInfo(&r);
        ++shown;
    }
    // For a single id only a miss needs a word, since the record speaks for itself; the total
    // belongs to the full listing.
    if (nsId != kAll) {
        if (shown == 0) fputs("\nUnable to get info of NS\n", stream);
    } else if (shown > 0) {
        totalLine(20, "Total # of NS:", shown);
    } else {
        fputs("No Namespace Info Exist.\n", stream);
    }
}

// Asks for the namespaces disk by disk. vdId picks one disk or, as kAll, all of them, and nsId
// filters the records within each; shown runs on across the disks, so the final total covers them
// all.
void getNSInfoOfVD(QTZ_U16 nsId, QTZ_U16 vdId) {
    const NVME_Adapter_Info *info = adapterInfoOf(gCurrentAdapter);
    const QTZ_U8 perVD = info->MaxNSPerVD;
    if (perVD == 0) {
        fputs("Get MaxNSPerVD from NVMe Controller info fail.\n", stream);
        return;
    }
    const unsigned first = vdId == kAll ? 0 : vdId;
    // The 1u keeps the sum in unsigned arithmetic: vdId 3 gives the range 3 to 4, a single pass,
    // and 65535 gives 65536 without wrapping to 0.
    const unsigned end = vdId == kAll ? info->MaxVD : vdId + 1u;
    long shown = 0;
    for (unsigned vd = first; vd < end; ++vd) {
        // A fresh zeroed buffer for each disk, so that records of the disk before cannot show up
        // again under this one.
        std::vector<NVME_NS_Info> records(perVD, NVME_NS_Info{});
        if (QTZ_NS_GetInfo_VD(gCurrentAdapter, records.data(), static_cast<QTZ_U16>(vd), perVD) != 0) continue;
        for (NVME_NS_Info &r : records) {
            if ((r.Status & QTZ_NS_STATUS_VALID) == 0 || (nsId != kAll && r.NSID != nsId)) continue;
            NS_PrintInfo(&r);
            ++shown;
        }
        if (shown == 0) fputs(nsId == kAll ? "No Namespace Info Exist.\n" : "\nUnable to get info of NS\n", stream);
    }
    if (nsId == kAll && shown > 0) totalLine(20, "Total # of NS:", shown);
}

}  // namespace

int doInfo(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:t:v:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    Object object = Object::None;
    bool ofVD = false;
    QTZ_U16 id = kAll;
    QTZ_U16 vdId = 0;
    bool error = false;
    // The error test stands before next(), so a refused value stops the parse at once and later
    // options are not looked at or counted.
    for (int c; !error && (c = options.next()) != -1;) {
        switch (c) {
        case 'o': {
            const char *v = options.value();
            if (strcasecmp(v, "hba") == 0) object = Object::Hba;
            else if (strcasecmp(v, "pd") == 0 || strcasecmp(v, "hd") == 0) object = Object::Pd;
            else if (strcasecmp(v, "vd") == 0 || strcasecmp(v, "ld") == 0) object = Object::Vd;
            else if (strcasecmp(v, "ns") == 0) object = Object::Ns;
            else {
                fprintf(stream, "-o : invalid object '%s'\n", v);
                error = true;
            }
            break;
        }
        case 'i': {
            QTZ_U32 typed = 0;
            if (!readId(options.value(), QTZ_NUM_DEC, 0xFFFF, &typed)) {
                fputs("-i : id should be a number\n", stream);
                error = true;
            }
            id = static_cast<QTZ_U16>(typed);
            break;
        }
        case 't': {
            // Optional: a value only after '='; none is refused as the empty value.
            const char *v = typedValue(options.value());
            if (strcasecmp(v, "host") == 0) ofVD = false;
            else if (strcasecmp(v, "vd") == 0 || strcasecmp(v, "ld") == 0) ofVD = true;
            else {
                fprintf(stream, "-t : invalid type '%s'\n", v);
                error = true;
            }
            break;
        }
        case 'v':
            // Optional too: no value is refused, never read.
            if (options.value() == NULL || !readNumberU16(options.value(), QTZ_NUM_DEC, 0xFFFF, &vdId)) {
                fputs("-v : VD id should be a number\n", stream);
                error = true;
            }
            break;
        case '?':
            error = true;
            break;
        default:
            return options.help();
        }
    }
    // A refused value ends the parse; the repeated and missing options
    // are still told before the refusal's result.
    for (const char *o = "oitv"; *o; ++o) {
        // The first repeated letter in the order o, i, t, v ends the command, before a missing -o
        // is considered.
        if (options.count(*o) > 1) {
            fputs(ErrorDuplicate, stream);
            return 1;
        }
    }
    if (options.count('o') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'o');
        return 1;
    }
    // Kept until after the two checks above: a refused -i value without any -o thus prints its own
    // message and the one for the missing -o.
    if (error) return 1;
    switch (object) {
    case Object::Hba:
        // A typed -i wins. Without it, the adapter chosen explicitly is shown, or else all of
        // them.
        if (options.count('i') == 0) id = gSpecificAdapterFlag == 1 ? gCurrentAdapter : kAll;
        getAdapterInfo(id);
        break;
    case Object::Pd: getHDInfo(id); break;
    case Object::Vd: getLDInfo(id); break;
    case Object::Ns:
        if (!ofVD) {
            getNSInfo(id);
        } else if (options.count('v') == 0) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, 'v');
            return 1;
        } else {
            getNSInfoOfVD(id, vdId);
        }
        break;
    default: break;
    }
    return 0;
}
