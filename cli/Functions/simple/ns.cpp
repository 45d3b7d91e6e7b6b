// The ns command: namespaces. Initialises the namespaces of a PD of a JBOF
// controller, makes a namespace shared or private, creates a namespace of a
// size on a PD, attaches a namespace to controllers or detaches it, shows
// the primary controller id and lists the namespaces the controller reports.
// A namespace is named by its id or by its EUI64 text; initialise, share
// and create are refused when the controller in use is a virtual function.
#include <stddef.h>
#include <string.h>
#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/info.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"
#include "qtz_identify.h"

const char simple_ns_help[] =
    "\n"
    "ns -p | -a <init -i <pdid> -n <number of namespace> | [attach|detach] [-i <ns id> | -e <eui64>] -d <ctrl id list> > [-h]\n"
    "\n"
    "Options:\n"
    "    -p,  --primary <ctrl id>\n"
    "           show primary controller id\n"
    "    -a,  --actions init, attach and detach.\n"
    "           init, initial namespace for specific instance(JBOF only)\n"
    "           attach, attach namespace(Windows not support)\n"
    "           detach, detach namespace(Windows not support)\n"
    "    -i,  --id <pd id | ns id >\n"
    "           For init action, need input one pd id\n"
    "    -e,  --EUI64 <ns unique identifier>\n"
    "           Notice: only support attached namespace\n"
    "    -n,  --nn <number of namespace>\n"
    "           For init action, need input number of namespace\n"
    "    -d,  --id <controller ids>\n"
    "           For attach and detach action, input multiple controller ids, use ',' to separate\n"
    "    --list\n"
    "        Information of all namespace which NVMe controller report to OS.\n"
    "           \n"
    "    -h,  --help\n"
    "Examples:\n"
    "    ns -a init -i 0 -n 1\n"
    "    init pd id 0 with 1 namespace\n"
    "\n"
    "    ns -a attach -i 1 -d 0\n"
    "    attach namespace id 1 to controller 0\n"
    "\n"
    "    ns -a detach -i 1 -d 0,1\n"
    "    detach namespace id 1 from controller 0 and 1\n"
    "\n"
    "    ns -a detach -e 0212ab34cd56ef78 -d 0,1\n"
    "    detach namespace EUI64 id 0212ab34cd56ef78 from controller 0 and 1\n"
    "\n"
    "    ns -p ctrl\n"
    "    show current primary controller id.\n"
    "\n"
    "    ns --list\n"
    "    show current namespace information.\n"
    "\n";

const char simple_ns_sh[] = ":For namespace management";

// One namespace slot the controller reports; a slot without a namespace
// stays zero.
typedef struct NSInfo {
    QTZ_U8 NSID;
    QTZ_U8 EUI64[8];
    QTZ_U16 Parent_PDID;  // the VD or PD that holds the namespace
    QTZ_U8 Status;        // 0: no namespace in this slot
    QTZ_U32 SectorSize;
    QTZ_U64 LBA;
} NSInfo, *PNSInfo;
static_assert(sizeof(NSInfo) == 32, "NSInfo size");

// The namespace table of one run of the handler (MaxNS entries) and the
// controller id of the controller in use; an id above 1 is a virtual
// function. The id keeps its last value when it cannot be read.
PNSInfo pGNSInfo = NULL;
QTZ_U16 gHostID = 0;

namespace {

// The controller list of Namespace Attachment: a 16-bit count, then the ids.
constexpr size_t kListBytes = 4096;
constexpr size_t kMaxListIds = kListBytes / sizeof(QTZ_U16) - 1;
// The Identify that reports the primary controller capabilities.
constexpr QTZ_U32 kCnsPrimaryController = 0x14;
// The PD id goes to CDW12 as its value plus one, in 8 bits.
constexpr QTZ_U32 kMaxCreatePDId = 0xFE;
constexpr size_t kEUI64TextLength = 16;

// Owns pGNSInfo for one run of the handler: every way out frees it.
class NamespaceTable {
public:
    explicit NamespaceTable(unsigned entries) : table_(entries != 0 ? new NSInfo[entries]() : NULL) {
        pGNSInfo = table_.get();
    }
    ~NamespaceTable() { pGNSInfo = NULL; }

private:
    std::unique_ptr<NSInfo[]> table_;
};

unsigned maxNamespaces() { return adapterInfoOf(gCurrentAdapter)->MaxNS; }

void initNSInfoStrcuture(unsigned entries) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNSInfo, 0), 0x1001);
    ReplyBlock reply;
    if (!readNamespaces(cmd, reply, NULL)) return;
    const unsigned slots = entries < QTZ_NS_INFO_PER_REPLY ? entries : static_cast<unsigned>(QTZ_NS_INFO_PER_REPLY);
    for (unsigned k = 0; k < slots; ++k) {
        const NVME_NS_Info ns = reply.record<NVME_NS_Info>(k * sizeof(NVME_NS_Info));
        if (ns.Status == 0) continue;
        NSInfo &entry = pGNSInfo[k];
        entry.NSID = ns.NSID;
        get_EUI64(ns.NSID, entry.EUI64);
        entry.Parent_PDID = ns.ID;
        entry.Status = ns.Status;
        entry.SectorSize = ns.SectorSize;
        entry.LBA = ns.LBA;
    }
}

// The 16-bit value at the start of `offset` in a block.
QTZ_U16 u16At(const ReplyBlock &reply, size_t offset) {
    return static_cast<QTZ_U16>(reply.bytes()[offset] | reply.bytes()[offset + 1] << 8);
}

void getHostID() {
    ReplyBlock reply;
    if (identifyInto(gCurrentAdapter, 0, QTZ_IDENTIFY_CNS_CONTROLLER, reply) == 0)
        gHostID = u16At(reply, offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, CNTLID));
}

bool inVFMode() { return gHostID > 1; }

// The NSID of the namespace whose EUI64, as 16 lower-case hexadecimal
// digits, is the text; -1 when none is. The all-zero text names none.
int getNSIDfromEUI64(const char *text) {
    const unsigned entries = maxNamespaces();
    if (entries == 0) {
        fputs("Get MaxNS from adapter info fail.\n", stream);
        return -1;
    }
    if (strcmp(text, "0000000000000000") == 0) return -1;
    for (unsigned k = 0; k < entries; ++k) {
        char eui[2 * sizeof pGNSInfo[k].EUI64 + 1];
        for (size_t b = 0; b < sizeof pGNSInfo[k].EUI64; ++b)
            snprintf(eui + 2 * b, sizeof eui - 2 * b, "%02x", pGNSInfo[k].EUI64[b]);
        if (strcmp(eui, text) == 0) return pGNSInfo[k].NSID;
    }
    return -1;
}

// The PD's sector size from its record; the reply status byte, 1 when the
// reply lacks the sign.
QTZ_U32 GetSectorSizeFromPD(QTZ_U16 pdId, QTZ_U32 *sectorSize) {
    ReplyBlock reply;
    if (readPDRecord(pdId, reply)) *sectorSize = reply.record<NVME_PD_Info>().SectorSize;
    return reply.hasSign() ? reply.status() : 1;
}

bool _getSupportNSStatus() { return (adapterInfoOf(gCurrentAdapter)->Features & QTZ_FEATURE_NS_MANAGEMENT) != 0; }

enum NsAction { kNone, kInit, kShare, kCreate, kAttach, kDetach };


// -d: controller ids separated by commas, each decimal (one less in
// one-base mode) and 16 bits wide; the list must fit its block. Prints the
// refusal and returns false for a list that is refused.
bool readControllerList(const char *text, std::vector<QTZ_U16> &ids) {
    ids.clear();
    for (const char *part = text;;) {
        const char *comma = strchr(part, ',');
        const std::string item(part, comma != NULL ? static_cast<size_t>(comma - part) : strlen(part));
        QTZ_U32 id;
        switch (readTypedId(item.c_str(), 0xFFFF, true, &id)) {
        case kIdRead:
            break;
        case kIdNotANumber:
            fputs("-d : controller ids should be a number\n", stream);
            return false;
        case kIdOutOfRange:
            fprintf(stream, "invalid controller id '%s'\n", item.c_str());
            return false;
        }
        // Refused before the list is written: it holds at most kMaxListIds.
        if (ids.size() == kMaxListIds) {
            fprintf(stream, "invalid controller id '%s'\n", item.c_str());
            return false;
        }
        ids.push_back(static_cast<QTZ_U16>(id));
        if (comma == NULL) return true;
        part = comma + 1;
    }
}

// What the options named.
struct NsOptions {
    NsAction action = kNone;
    QTZ_U32 id = 0;
    const char *idText = "";
    char eui64[kEUI64TextLength + 1] = {};
    QTZ_U8 namespaces = 0;
    bool shared = false;
    QTZ_U32 controller = 0;
    const char *controllerText = "";
    _QTZ_U64 sizeGiB = 0;
    std::vector<QTZ_U16> controllers;
};

int printRequired(PCommand_Info cmdInfo, char option) {
    fprintf(stream, OptionRequired, cmdInfo->cmd, option);
    return 0;
}

// -i or -e must name the namespace; false (the text printed) when neither does.
bool namespaceGiven(const OptionLoop &options) {
    if (options.count('i') != 0 || options.count('e') != 0) return true;
    fprintf(stream, "%s: option -%c or -%c is required\n", options.row()->cmd, 'i', 'e');
    return false;
}

// The namespace id: that of -e, looked up among the namespaces the
// controller reports, else that of -i. False (the text printed) when -e
// names none.
bool namespaceId(const OptionLoop &options, const NsOptions &o, QTZ_U32 *nsid) {
    if (options.count('e') == 0) {
        *nsid = o.id;
        return true;
    }
    const int found = getNSIDfromEUI64(o.eui64);
    if (found < 0) {
        fprintf(stream, "invalid EUI64 id: %s\n", o.eui64);
        return false;
    }
    *nsid = static_cast<QTZ_U32>(found);
    return true;
}

int initNamespaces(const OptionLoop &options, const NsOptions &o) {
    if (options.count('i') == 0) return printRequired(options.row(), 'i');
    if (options.count('n') == 0) return printRequired(options.row(), 'n');
    if (inVFMode()) {
        fputs("Init action is not allowed in VF mode\n", stream);
        return 0;
    }
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_InitNS, static_cast<QTZ_U16>(o.id)), 0x5001);
    cmd.CDW[14] = o.namespaces;
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 14});
    fputs(status != 0 ? "\nUnable to initial NS\n" : "\nInitial NS successfully\n", stream);
    return resultOfStatus(status);
}

int shareNamespace(const OptionLoop &options, const NsOptions &o) {
    QTZ_U32 nsid;
    if (!namespaceGiven(options) || !namespaceId(options, o, &nsid)) return 0;
    if (options.count('s') == 0) return printRequired(options.row(), 's');
    if (inVFMode()) {
        fputs("Share action is not allowed in VF mode\n", stream);
        return 0;
    }
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_SetNSSharing, static_cast<QTZ_U16>(nsid)), 0x5001);
    // Shared with every controller, or private to the one of -c.
    cmd.CDW[14] = o.shared ? 1 : o.controller << 8;
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 14});
    fputs(status != 0 ? "\nUnable to set sharing NS\n" : "\nSet sharing NS successfully\n", stream);
    return resultOfStatus(status);
}

int createNamespace(const OptionLoop &options, const NsOptions &o) {
    if (options.count('i') == 0) return printRequired(options.row(), 'i');
    if (options.count('c') == 0) return printRequired(options.row(), 'c');
    if (options.count('l') == 0) return printRequired(options.row(), 'l');
    // Both travel in 8 bits of CDW12: an id that does not fit is refused,
    // never cut into another PD or controller.
    if (o.id > kMaxCreatePDId) {
        fprintf(stream, "invalid id '%s'\n", o.idText);
        return 0;
    }
    if (o.controller > 0xFF) {
        fprintf(stream, "invalid controller id '%s'\n", o.controllerText);
        return 0;
    }
    if (inVFMode()) {
        fputs("Create action is not allowed in VF mode\n", stream);
        return 0;
    }
    QTZ_U32 sectorSize = 0;
    // A PD that reports no sector size cannot give a block count.
    if (GetSectorSizeFromPD(static_cast<QTZ_U16>(o.id), &sectorSize) != 0 || sectorSize == 0) {
        fprintf(stream, "\nInvalid PD ID: %d\n", static_cast<int>(o.id));
        return 0;
    }
    const _QTZ_U64 blocks = (o.sizeGiB << 30) / sectorSize;
    const QTZ_U32 param = ((o.id + 1) & 0xFF) | o.controller << 8;
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_CreateNS, static_cast<QTZ_U16>(param)), 0xF001);
    cmd.CDW[13] = static_cast<QTZ_U32>(blocks);
    cmd.CDW[14] = static_cast<QTZ_U32>(blocks >> 32);
    cmd.CDW[15] = 0;
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 13, 14, 15});
    fputs(status != 0 ? "\nUnable to create NS\n" : "\nCreate NS successfully\n", stream);
    return resultOfStatus(status);
}

int attachNamespace(const OptionLoop &options, const NsOptions &o) {
    const bool attach = o.action == kAttach;
    if (!_getSupportNSStatus()) {
        fputs("Namespace management and attachment is not support.\n", stream);
        return 0;
    }
    if (!namespaceGiven(options)) return 0;
    if (options.count('d') == 0) return printRequired(options.row(), 'd');
    if (options.count('c') != 0) {
        fprintf(stream, "%s: option -%c is not allowed\n", options.row()->cmd, 'c');
        return 0;
    }
    QTZ_U32 nsid;
    if (!namespaceId(options, o, &nsid)) return 0;
    if (!attach) getNSInfoSA(static_cast<QTZ_U16>(nsid), 0);

    std::unique_ptr<QTZ_U8[]> list(new QTZ_U8[kListBytes]());
    const QTZ_U16 count = static_cast<QTZ_U16>(o.controllers.size());
    memcpy(list.get(), &count, sizeof count);
    memcpy(list.get() + sizeof count, o.controllers.data(), o.controllers.size() * sizeof(QTZ_U16));
    QTZ_U32 select = attach ? 0 : 1;
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_ns_attach, nsid, &select, 1, list.get(),
                                             kListBytes, NULL, 0);
    fprintf(stream, status == 0 ? "%s namespace success\n" : "%s namespace failed\n", attach ? "Attach" : "Detach");
    return resultOfStatus(status);
}

int showPrimaryController() {
    ReplyBlock reply;
    const QTZ_U32 status = identifyInto(gCurrentAdapter, 0, kCnsPrimaryController, reply);
    if (status != 0)
        fputs("\nFailed to get primary controller.\n", stream);
    else
        fprintf(stream, "Primary Controller Id is %d\n", u16At(reply, 0));
    return resultOfStatus(status);
}

const struct option kLongOptions[] = {
    // Stores into a flag that nothing reads: the handler sees 0.
    {"waiveconfirmation", no_argument, NULL, 0},
    {"action", required_argument, NULL, 'a'},
    {"id", required_argument, NULL, 'i'},
    {"EUI64", required_argument, NULL, 'e'},
    {"nn", required_argument, NULL, 'n'},
    {"sharing", required_argument, NULL, 's'},
    {"cid", required_argument, NULL, 'c'},
    {"size", required_argument, NULL, 'l'},
    {"ctrllist", required_argument, NULL, 'd'},
    {"primary", required_argument, NULL, 'p'},
    {"list", no_argument, NULL, 'L'},
    {"unused", no_argument, NULL, 'N'},
    {"table", no_argument, NULL, 'T'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Reads one option into o; false after a refused value (its text printed).
bool readOption(int c, const char *value, bool pdIdAction, NsOptions &o) {
    switch (c) {
    case 'a': {
        // The words in the order of the actions after kNone.
        const int word = actionOption(value, {"init", "share", "create", "attach", "detach"});
        if (word < 0) return false;
        o.action = static_cast<NsAction>(kInit + word);
        return true;
    }
    case 'i':
        // A PD id when init or create came before it, else a namespace id;
        // either travels in at most 16 bits.
        o.idText = value;
        switch (readTypedId(value, 0xFFFF, pdIdAction, &o.id)) {
        case kIdRead:
            return true;
        case kIdNotANumber:
            fputs("-i: id should be a number\n", stream);
            return false;
        case kIdOutOfRange:
            fprintf(stream, "invalid id '%s'\n", value);
            return false;
        }
        return false;
    case 'e':
        if (strlen(value) == kEUI64TextLength) {
            memcpy(o.eui64, value, kEUI64TextLength);
            return true;
        }
        fprintf(stream, "-e : invalid EUI64 '%s'.\n", value);
        return false;
    case 'n':
        // The count travels in 8 bits: a larger one is refused, never cut.
        if (readNumberU8(value, QTZ_NUM_DEC, 0xFF, &o.namespaces)) return true;
        fputs("-n: number of namespace should be a number\n", stream);
        return false;
    case 's':
        if (strcasecmp(value, "yes") == 0 || strcasecmp(value, "no") == 0) {
            o.shared = strcasecmp(value, "yes") == 0;
            return true;
        }
        fprintf(stream, "-s : invalid option '%s'.\n", value);
        return false;
    case 'c':
        o.controllerText = value;
        switch (readTypedId(value, 0xFFFF, true, &o.controller)) {
        case kIdRead:
            return true;
        case kIdNotANumber:
            fputs("-c: controller id should be a number\n", stream);
            return false;
        case kIdOutOfRange:
            fprintf(stream, "invalid controller id '%s'\n", value);
            return false;
        }
        return false;
    case 'l':
        // The byte count (GiB x 2^30) must fit 64 bits.
        if (readNumber(value, QTZ_NUM_DEC, ~static_cast<_QTZ_U64>(0) >> 30, &o.sizeGiB)) return true;
        fputs("-l: Invalid NS size\n", stream);
        return false;
    case 'd':
        return readControllerList(value, o.controllers);
    case 'p':
        if (strcasecmp(value, "ctrl") == 0) return true;
        fprintf(stream, "-p : invalid value '%s'\n", value);
        return false;
    default:
        return true;  // --list
    }
}

}  // namespace

int doSNS(int argc, char *argv[], PCommand_Info cmdInfo) {
    // Before the options are read: the namespaces the controller reports
    // and the id of the controller in use.
    const unsigned entries = maxNamespaces();
    NamespaceTable table(entries);
    if (entries != 0) {
        initNSInfoStrcuture(entries);
        getHostID();
    }

    OptionLoop options(argc, argv, cmdInfo, "a:i:e:n:s:c:l:d:p:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    NsOptions o;
    bool pdIdAction = false;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'a':
        case 'i':
        case 'e':
        case 'n':
        case 's':
        case 'c':
        case 'l':
        case 'd':
        case 'p':
        case 'L':
            if (!readOption(c, options.value(), pdIdAction, o)) return 0;
            if (c == 'a') pdIdAction = o.action == kInit || o.action == kCreate;
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // The command word alone gives 1; a repeated option gives 0 here.
    if (options.endChecks("aiensclpdL", "", 0)) return argc == 1 ? options.result() : 0;

    switch (o.action) {
    case kInit:
        return initNamespaces(options, o);
    case kShare:
        return shareNamespace(options, o);
    case kCreate:
        return createNamespace(options, o);
    case kAttach:
    case kDetach:
        return attachNamespace(options, o);
    case kNone:
        break;
    }
    if (options.count('p') != 0) return showPrimaryController();
    if (options.count('L') != 0) {
        getNSInfoSA(QTZ_INFO_ALL, 0);
        return 0;
    }
    fputs("Error action!\n", stream);
    return 1;
}
