// The info command: controller, PD, VD and namespace records with totals.
#include "Functions/simple/info.h"

#include <strings.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"

// Turns the info command line into vendor admin reads and prints the records that come back.
// doSInfo collects the options, settles on one object and calls the matching get function, where
// the id 255 asks for every instance. Each read fills a ReplyBlock, and a record is copied out of
// it before a printer gets it. PD and VD listings try one id after another through showAll, while
// a namespace listing filters the records of a single reply. The controller listing walks the
// adapter indexes itself; the other paths from doSInfo depend on gCurrentAdapter being set
// beforehand.
const char simple_info_help[] =
    "\ninfo -o <hba|vd|pd|ns> [-i <id>] [-t <host | vd>[-v <vd_id>]] [-h]\n\nOptions:\n"
    "    -o, --object <hba|vd|pd|ns>\n        hba - NVMe Controller\n        vd  - Virtual Disk\n"
    "        pd  - Physical Disk\n        ns  - Name Space\n    -i, --id <VD id|PD id|NS id>\n"
    "        Virtual disk id, Physcial disk id or Namespace id.\n"
    "        If not specified, all instances of the HBA, VD, PD or NS will be retrieved.\n"
    "    -t, --type <Host | VD>\n        For ns info only.\n"
    "        Host, namespace information which report for OS.\n"
    "        VD, namespace information which can be list from specific VD ID.\n"
    "        If not specified, default type is Host. CLI will list all namespace information which report for OS.\n"
    "    -v, --vd_id <VD id>\n"
    "        For ns info of VD only. This is for list all namespace information of specific VD ID.\n"
    "        If not specified, all instances of the NS will be retrieved.\n    -h, --help\n\nExamples:\n"
    "    info -o hba\n    Information of NVMe controller.\n\n    info -o vd -i 0\n    Information of VD ID 0.\n\n"
    "    info -o pd -i 0\n    Information of PD ID 0.\n\n    info -o ns\n"
    "    Information of all namespace which NVMe controller report to OS.\n\n    info -o ns -t vd -v 0\n"
    "    Information of all namespace which VD ID 0 contains.\n\n";
const char simple_info_sh[] =
    ":For display NVMe Controller(hba), virtual disk(vd), physical disk(pd) or Namespace(ns) information.";

namespace {

// Looked up again on each call, so the record follows gCurrentAdapter if that changes between
// calls.
const NVME_Adapter_Info *current() { return adapterInfoOf(gCurrentAdapter); }

void printTotal(int width, const char *label, unsigned count) {
    // The cast matters because a variadic call would pass the count as unsigned, not as long.
    fprintf(stream, fmt_Num, width, label, static_cast<long>(count));
    fputs("\n", stream);
}

// Every id below `ids` that shows, each followed by an empty line, then
// their total or `noneText`.
template <class ShowOne>
void showAll(unsigned ids, ShowOne showOne, int width, const char *totalLabel, const char *noneText) {
    fputs("\n", stream);
    unsigned shown = 0;
    for (unsigned id = 0; id < ids; ++id) {
        // A nonzero result only skips this id, so gaps in the numbering do not end the scan. The
        // id fits its 16 bits even at the PD maximum, as 255 x 255 = 65025.
        if (showOne(static_cast<QTZ_U16>(id)) != 0) continue;
        fputs("\n", stream);
        ++shown;
    }
    if (shown != 0)
        printTotal(width, totalLabel, shown);
    else
        fputs(noneText, stream);
}

// The namespace records of a reply: as many as the controller has, but no
// more than the block holds.
unsigned namespaceSlots() {
    const unsigned n = current()->MaxNS;
    // The cap keeps the slot offsets computed from this number inside the reply. With MaxNS 3,
    // slots 0 to 2 are looked at.
    return n < QTZ_NS_INFO_PER_REPLY ? n : static_cast<unsigned>(QTZ_NS_INFO_PER_REPLY);
}

// Shows the namespace records of a good reply. All of them (id 255): those
// `listed` accepts, with the total. One id: the used slots holding it.
void showNamespaces(const ReplyBlock &reply, QTZ_U16 nsId, bool (*listed)(const NVME_NS_Info &)) {
    const unsigned slots = namespaceSlots();
    unsigned shown = 0;
    for (unsigned k = 0; k < slots; ++k) {
        // Records lie back to back, so slot k starts at k times the record size. The slot number
        // is not the namespace id, which is why a search for one id also goes through all slots.
        // The copy gives NS_PrintInfo a writable record while the reply stays const.
        NVME_NS_Info ns = reply.record<NVME_NS_Info>(k * sizeof(NVME_NS_Info));
        // With a single id the `listed` test is not consulted: a matching NSID with any nonzero
        // Status is enough.
        const bool show = nsId == QTZ_INFO_ALL ? listed(ns) : (ns.NSID == nsId && ns.Status != 0);
        if (!show) continue;
        NS_PrintInfo(&ns);
        ++shown;
    }
    // A single id gets no total, only a message when no slot matched.
    if (nsId != QTZ_INFO_ALL) {
        if (shown == 0) fputs("\nUnable to get info of NS\n", stream);
    } else if (shown != 0) {
        printTotal(20, "Total # of NS:", shown);
    } else {
        fputs("No Namespace Info Exist.\n", stream);
    }
}

// kNone serves both as "no -o seen yet" and as the answer for an unknown word.
enum InfoObject { kNone, kHba, kPd, kVd, kNs };

struct Keyword {
    const char *word;
    InfoObject object;
};
// "hd" and "ld" are second spellings of "pd" and "vd". The comparison ignores case, so "HD" also
// gives kPd.
const Keyword kObjects[] = {{"hba", kHba}, {"pd", kPd}, {"hd", kPd}, {"vd", kVd}, {"ld", kVd}, {"ns", kNs}};

InfoObject objectOf(const char *word) {
    for (const Keyword &k : kObjects)
        if (strcasecmp(word, k.word) == 0) return k.object;
    return kNone;
}

// The last field of each entry is the matching short letter, so both spellings of an option reach
// the same case in doSInfo.
const struct option kLongOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    {"type", required_argument, NULL, 't'},
    {"vdid", required_argument, NULL, 'v'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// Success is judged from the reply block, not from what vendorRead returns. The sign is tested
// before the status, so the status of a reply without the sign never counts as success.
bool readNamespaces(qtz_admin_command_format &cmd, ReplyBlock &reply, const char *failText) {
    traceCommand(cmd, {12});
    vendorRead(gCurrentAdapter, cmd, reply);
    traceCmdStatus(reply.header());
    if (!reply.hasSign()) traceSign(reply.header());
    if (reply.hasSign() && reply.status() == 0) return true;
    if (failText != NULL) fputs(failText, stream);
    return false;
}

// The index takes one of three ways. With two controllers, 0 or 1 prints that one, 255 lists both,
// and 5 is refused. The listing is also refused while gSpecificAdapterFlag is set, since a
// particular controller was then asked for.
void getAdapterInfoSA(QTZ_U8 index) {
    const QTZ_U8 count = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo, 0), 0x1001);
    traceCommand(cmd, {12});
    ReplyBlock reply;
    if (index < count) {
        if (vendorRead(index, cmd, reply) != 0) {
            fputs("\nUnable to get info of NVMe Controller\n", stream);
            return;
        }
        NVME_Adapter_Info info = reply.record<NVME_Adapter_Info>();
        Adapter_PrintInfo(&info, index);
        return;
    }
    if (index != QTZ_INFO_ALL || gSpecificAdapterFlag) {
        fputs("\nUnable to get info of NVMe Controller\n", stream);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (vendorRead(static_cast<QTZ_U8>(i), cmd, reply) != 0) {
            fprintf(stream, "\nUnable to get info of NVMe Controller %d\n", static_cast<int>(i));
            // One controller that cannot be read does not keep the later ones from being shown.
            continue;
        }
        // The record is copied out here because the next round reads into the same reply block.
        NVME_Adapter_Info info = reply.record<NVME_Adapter_Info>();
        Adapter_PrintInfo(&info, static_cast<QTZ_U16>(i));
        fputs("\n", stream);
    }
    if (count != 0) printTotal(20, "Total # of HBA:", count);
}

QTZ_U32 getOneHDInfoSA(QTZ_U16 pdId, QTZ_U8 jbof) { return getOneHDInfoOn(gCurrentAdapter, pdId, jbof); }

// Returns 0 only after the record was printed, 1 when the reply lacks the sign, and otherwise the
// status word. It prints no error message itself: getHDInfoSA words one for a single PD, while
// showAll passes over the id silently.
QTZ_U32 getOneHDInfoOn(QTZ_U8 index, QTZ_U16 pdId, QTZ_U8 jbof) {
    ReplyBlock reply;
    readPDInfo(index, pdId, reply);
    traceCmdStatus(reply.header());
    if (!reply.hasSign()) {
        traceSign(reply.header());
        return 1;
    }
    if (reply.status() == 0) {
        NVME_PD_Info pd = reply.record<NVME_PD_Info>();
        HD_PrintInfo(&pd, jbof);
    }
    return reply.status();
}

void getHDInfoSA(QTZ_U16 pdId) {
    const NVME_Adapter_Info *info = current();
    // The flag is 1 on a controller that is not RAID and is handed down unchanged to HD_PrintInfo.
    const QTZ_U8 jbof = adapterIsRaid(info) ? 0 : 1;
    if (pdId != QTZ_INFO_ALL) {
        if (getOneHDInfoSA(pdId, jbof) != 0) fputs("\nUnable to get info of PD\n", stream);
        return;
    }
    // Up to 255 x 255 ids: neither the product nor the count may wrap.
    showAll(static_cast<unsigned>(info->PortCount) * info->MaxPD,
            [jbof](QTZ_U16 id) { return getOneHDInfoSA(id, jbof); }, 23, "Total # of PD:",
            "No physical disk is found.\n");
}

// Makes two reads for one VD, first its record and then its BGA status, which is not requested
// unless the first reply has the sign and status 0.
QTZ_U32 getOneLDInfoSA(QTZ_U16 vdId) {
    ReplyBlock reply;
    qtz_admin_command_format cmd = readVDInfo(gCurrentAdapter, vdId, reply);
    if (!reply.hasSign()) return 1;
    if (reply.status() != 0) return reply.status();
    NVME_VD_Info vd = reply.record<NVME_VD_Info>();
    LD_PrintInfo(&vd);

    // Only CDW12 changes, so the follow-up keeps the VD selection that readVDInfo put into the
    // command. The reply block is reused too, which is possible because the VD record has already
    // been copied out.
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_BGA, VendorOp_GetBGAStatus, 0);
    traceCommand(cmd, {12});
    vendorRead(gCurrentAdapter, cmd, reply);
    const QTZ_U32 result = reply.status();
    if (result == 0) {
        NVME_BGA_Status bga = reply.record<NVME_BGA_Status>();
        VD_PrintBGAStatus(&bga);
    }
    return result;
}

void getLDInfoSA(QTZ_U16 vdId) {
    if (vdId != QTZ_INFO_ALL) {
        if (getOneLDInfoSA(vdId) != 0) fputs("\nUnable to get info of VD\n", stream);
        return;
    }
    // VD ids are tried below PortCount alone, whereas the PD scan multiplies PortCount by MaxPD.
    showAll(current()->PortCount, getOneLDInfoSA, 20, "Total # of VD:", "No virtual disk is found.\n");
}

// The VD id travels inside CDW12 and has only eight bits there, hence the mask. Without -v,
// doSInfo passes 255.
void getNSInfoOfVDSA(QTZ_U16 nsId, QTZ_U16 vdId) {
    qtz_admin_command_format cmd = vendorCommand(
        QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNSInfoOfVD, static_cast<QTZ_U16>(vdId & 0xFF)), 0x5001);
    cmd.CDW[14] = 0;
    ReplyBlock reply;
    if (!readNamespaces(cmd, reply, "\nUnable to get info of VD\n")) return;
    // When listing, this view requires the valid bit in Status, whereas getNSInfoSA accepts any
    // nonzero Status.
    showNamespaces(reply, nsId, [](const NVME_NS_Info &ns) { return (ns.Status & QTZ_NS_STATUS_VALID) != 0; });
}

void getNSInfoSA(QTZ_U16 nsId, QTZ_U8) {
    // Tested before anything is sent: with MaxNS 0 there would be no slots to look at, and the
    // result would read as an empty controller.
    if (current()->MaxNS == 0) {
        fputs("Get MaxNS from adapter info fail.\n", stream);
        return;
    }
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNSInfo, 0), 0x1001);
    ReplyBlock reply;
    if (!readNamespaces(cmd, reply, "\nUnable to get info of NS\n")) return;
    showNamespaces(reply, nsId, [](const NVME_NS_Info &ns) { return ns.Status != 0; });
}

int doSInfo(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:t:v:u:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    InfoObject object = kNone;
    // Kept as text until all options are read, because -o may follow -i and decides how the id is
    // converted and whether it is allowed at all.
    const char *idText = NULL;
    bool vdView = false;
    QTZ_U8 vdId = QTZ_INFO_ALL;
    bool refused = false;

    // A refused value ends the loop but does not return at once; endChecks runs first, and its
    // result takes precedence over the plain 1.
    for (int c; !refused && (c = options.next()) != -1;) {
        switch (c) {
        case 'o':
            object = objectOf(options.value());
            if (object == kNone) {
                fprintf(stream, "-o : invalid object '%s'\n", options.value());
                refused = true;
            }
            break;
        case 'i':
            idText = options.value();
            if (!isNumber(idText)) {
                fputs("-i : id should be a number\n", stream);
                refused = true;
            }
            break;
        case 't':
            if (strcasecmp(options.value(), "host") == 0) {
                vdView = false;
            } else if (strcasecmp(options.value(), "vd") == 0 || strcasecmp(options.value(), "ld") == 0) {
                vdView = true;
            } else {
                fprintf(stream, "-t : invalid type '%s'\n", options.value());
                refused = true;
            }
            break;
        case 'v':
            if (!readNumberU8(options.value(), QTZ_NUM_DEC, 0xFF, &vdId)) {
                fputs("-v : VD id should be a number\n", stream);
                refused = true;
            }
            break;
        case '?':
            refused = true;
            break;
        default:
            return options.help();
        }
    }
    if (options.endChecks("oitv", "o", 1)) return options.result();
    if (refused) return 1;

    const bool idGiven = options.count('i') != 0;
    switch (object) {
    case kHba:
        if (idGiven) {
            fputs("\n'info -o hba' does not support '-i' action\n", stream);
            return 1;
        }
        // Without a specific controller the id 255 selects the listing; otherwise only the current
        // one is shown.
        getAdapterInfoSA(gSpecificAdapterFlag ? gCurrentAdapter : static_cast<QTZ_U8>(QTZ_INFO_ALL));
        return 0;
    case kPd:
    case kVd: {
        // The starting value stays when -i is absent, which makes the get functions list every
        // instance.
        QTZ_U32 id = QTZ_INFO_ALL;
        // A PD or VD id travels in 16 bits: a larger one is refused, never cut.
        if (idGiven && !readId(idText, QTZ_NUM_DEC, 0xFFFF, &id)) {
            fputs("-i : id should be a number\n", stream);
            return 1;
        }
        if (object == kPd)
            getHDInfoSA(static_cast<QTZ_U16>(id));
        else
            getLDInfoSA(static_cast<QTZ_U16>(id));
        return 0;
    }
    case kNs: {
        _QTZ_U64 id = QTZ_INFO_ALL;
        // The limit of 0xFFFF makes the later casts to 16 bits lossless although the variable is
        // wider.
        if (idGiven && !readNumber(idText, QTZ_NUM_DEC, 0xFFFF, &id)) {
            fputs("-i : id should be a number\n", stream);
            return 1;
        }
        if (vdView)
            getNSInfoOfVDSA(static_cast<QTZ_U16>(id), vdId);
        else
            getNSInfoSA(static_cast<QTZ_U16>(id), 0);
        return 0;
    }
    // Naming this value instead of using a default lets a compiler warn when a new InfoObject has
    // no case.
    case kNone:
        break;
    }
    return 0;
}
