// The hidden hotkey command: one short service action named by a key text,
// run as soon as its -k option is read: create a RAID 0, 1 or 10 VD from the
// first free PDs, delete every VD, secure-erase one of PDs 0 to 3, or show
// one register of each PCIe core.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/free_pd.h"
#include "Functions/simple/info.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"

const char simple_hotkey_help[] =
    "\n"
    "hotkey -k <hotkey combination> [-h]\n"
    "\n"
    "Options:\n"
    "    -k <hotkey combination>.\n"
    "    \n"
    "    -h,  --help\n"
    "\n"
    "Examples:\n"
    "    hotkey -k 01ag\n"
    "    create RAID0 with 1 free drive and stripe block size is 128KB\n"
    "\n"
    "    hotkey -k 12bg\n"
    "    create RAID1 with 2 free drive and stripe block size is 256KB\n"
    "\n"
    "    hotkey -k 14cg\n"
    "    create RAID10 with 4 free drive and stripe block size is 512KB\n"
    "\n"
    "    hotkey -k 04g\n"
    "    create RAID0 with 4 free drive and stripe block size is using default 128KB\n"
    "\n"
    "    hotkey -k w\n"
    "    List all available RC and EP\n"
    "\n"
    "    hotkey -k s\n"
    "    Erase PD ID 0\n"
    "\n"
    "    hotkey -k t\n"
    "    Erase PD ID 1\n"
    "\n"
    "    hotkey -k u\n"
    "    Erase PD ID 2\n"
    "\n"
    "    hotkey -k v\n"
    "    Erase PD ID 3\n"
    "\n"
    "\n";

const char simple_hotkey_sh[] = ":For hotkey.";

namespace {

// What --waiveconfirmation returns; no short option has it.
constexpr int kOptWaive = 'W';

const struct option kLongOptions[] = {
    {"waiveconfirmation", no_argument, NULL, kOptWaive},
    {"hotkey", required_argument, NULL, 'k'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

constexpr QTZ_U8 kRaid10 = 0x10;

// The register of each PCIe core that the w key shows, in the order shown:
// the cores of the first two end points, then of the first four root complexes.
struct CoreRegister {
    QTZ_U8 type;   // QTZ_PCIE_TYPE_END_POINT or QTZ_PCIE_TYPE_ROOT_COMPLEX
    QTZ_U8 nth;    // shown when the list holds at least this many of the type
    QTZ_U8 core;
    QTZ_U32 address;
};
const CoreRegister kCoreRegisters[] = {
    {QTZ_PCIE_TYPE_END_POINT, 1, 0, 0xE3203148},    {QTZ_PCIE_TYPE_END_POINT, 2, 1, 0xE3403148},
    {QTZ_PCIE_TYPE_ROOT_COMPLEX, 1, 2, 0xE2203148}, {QTZ_PCIE_TYPE_ROOT_COMPLEX, 2, 3, 0xE2403148},
    {QTZ_PCIE_TYPE_ROOT_COMPLEX, 3, 4, 0xE2603148}, {QTZ_PCIE_TYPE_ROOT_COMPLEX, 4, 5, 0xE2803148},
};

// The answer to a y/n question, decided on the first character of each
// whole line: 'y', 'n', or 0 for anything else (an empty line among them).
// The end of standard input counts as n.
char readYesNo() {
    char *line = NULL;
    size_t size = 0;
    const ssize_t n = getline(&line, &size, stdin);
    char answer = 'n';
    if (n > 0) {
        const char c = line[0];
        answer = (c == 'y' || c == 'Y') ? 'y' : (c == 'n' || c == 'N') ? 'n' : 0;
    }
    free(line);
    return answer;
}

// What a VD record read answers when the controller holds no VD of that id:
// its own "Invalid LD ID".
constexpr QTZ_U8 kNoSuchVd = 7;
const char kEraseUndecided[] = "\nUnable to erase PD %ld. Because the OS volume check of VD %ld failed.\n";

bool isMember(const NVME_VD_Info &vd, QTZ_U16 pdId) {
    const unsigned members = vd.MemberCount < QTZ_VD_MAX_MEMBERS ? vd.MemberCount : QTZ_VD_MAX_MEMBERS;
    for (unsigned i = 0; i < members; ++i)
        if (vd.PDIDs[i] == pdId) return true;
    return false;
}

// The guard in front of a secure erase: every VD is read as info -o vd
// reads it, over the ids that view probes and those the controller can
// hold. A PD that belongs to a VD holding the boot volume, or to one whose
// check cannot tell, is refused with the reason; so is every PD while a VD
// record cannot be read, since its members are then unknown. True after
// printing the refusal.
bool eraseRefused(QTZ_U16 pdId) {
    const NVME_Adapter_Info *info = adapterInfoOf(gCurrentAdapter);
    const unsigned ids = info->PortCount > info->MaxVD ? info->PortCount : info->MaxVD;
    ReplyBlock reply;
    for (unsigned id = 0; id < ids; ++id) {
        const QTZ_U16 vdId = static_cast<QTZ_U16>(id);
        readVDInfo(gCurrentAdapter, vdId, reply);
        if (reply.hasSign() && reply.status() == kNoSuchVd) continue;
        if (!reply.hasSign() || reply.status() != 0) {
            fprintf(stream, kEraseUndecided, shownId(pdId), shownId(vdId));
            return true;
        }
        const NVME_VD_Info vd = reply.record<NVME_VD_Info>();
        if (!isMember(vd, pdId)) continue;
        switch (QTZ_VD_Has_OS(gCurrentAdapter, vd.ID, info->MaxNS)) {
        case QTZ_VD_OS_NONE:
            continue;
        case QTZ_VD_OS_HOLDS:
            fprintf(stream, "\nUnable to erase PD %ld. Because it belongs to VD %ld, which contains a OS volume.\n",
                    shownId(pdId), shownId(vd.ID));
            return true;
        default:
            fprintf(stream, kEraseUndecided, shownId(pdId), shownId(vd.ID));
            return true;
        }
    }
    return false;
}

}  // namespace

QTZ_U32 hotkey_createVD(QTZ_U8 raidDigit, QTZ_U8 drives, QTZ_U8 stripeCode) {
    const QTZ_U8 raidMode = raidDigit == 1 && drives == 4 ? kRaid10 : raidDigit;
    qtz_admin_command_format cmd = createVDCommand(raidMode, stripeCode, 0, 1);
    QTZ_U8 table[QTZ_FREE_PD_SLOTS];
    memset(table, 0, sizeof table);
    if (getFreePDs(table) < drives) {
        printf("Not enough free drive(s)\n");
        return 1;
    }
    cmd.CDW[13] = firstFreeMembers(table, drives);
    return static_cast<QTZ_U32>(sendCreateVD(cmd));
}

int getVDID(QTZ_U16 index) {
    ReplyBlock reply;
    readVDInfo(gCurrentAdapter, index, reply);
    if (!reply.hasSign() || reply.status() != 0) return -1;
    return reply.record<NVME_VD_Info>().ID;
}

QTZ_U32 do_sdeleteVDID(QTZ_U16 vdId) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_VD, VendorOp_DeleteVD, vdId), 0x1001);
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 14});
    if (status == 0)
        fprintf(stream, "delete VD ID %d success\n", vdId);
    else
        fprintf(stream, "delete VD ID %d cmd failed.\n", vdId);
    return status;
}

QTZ_U32 hotkey_deleteVD() {
    const QTZ_U8 maxVD = adapterInfoOf(gCurrentAdapter)->MaxVD;
    int ids[256];
    int found = 0;
    for (QTZ_U16 i = 0; i < maxVD; ++i) {
        const int id = getVDID(i);
        if (id >= 0) ids[found++] = id;
    }
    if (found == 0) {
        fputs("No virtual disk is found.\n", stream);
        return 1;
    }
    for (int n = 0; n < found; ++n) {
        // The VD that holds the host's boot volume, or whose check cannot
        // tell, stays, as with vd -a delete; the others still go.
        const QTZ_U16 vdId = static_cast<QTZ_U16>(ids[n]);
        if (!osVolumeGuardRefuses(vdId, shownId(vdId), kContainsOSVolume)) do_sdeleteVDID(vdId);
    }
    return 0;
}

QTZ_U32 hotkey_erasePD(QTZ_U16 pdId, QTZ_U8 waive) {
    if (eraseRefused(pdId)) return 0;
    if (!waive) {
        fputs(adapterIsRaid(adapterInfoOf(gCurrentAdapter)) ? "If PD is a member of VD, the data of VD will be lost.\n"
                                                            : "The data of PD will be lost.\n",
              stream);
        fputs("Are you sure you want to secure erase this disk? (y or n)\n", stream);
        for (;;) {
            const char answer = readYesNo();
            if (answer == 'y') break;
            if (answer == 'n') {
                fputs("Cancel secure erase command.\n", stream);
                return 0;
            }
            fputs("Please input y or n.\n", stream);
        }
    }
    printf("Erase PD ID: %d\n", pdId);
    // Format NVM on the backend SSD: secure erase setting 1 (user data
    // erase), LBA format 0, namespace 1.
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.CDW[0] = nvme_admin_backend_passthru_write;
    cmd.CDW[1] = pdId;
    cmd.CDW[10] = 0x200;
    cmd.CDW[14] = nvme_admin_format_nvm;
    cmd.CDW[15] = 1;
    cmd.cdw_flag = 0xC403;
    if (dbg_enable) {
        fprintf(stream, "CDW[0] : 0x%08x\n", cmd.CDW[0]);
        fprintf(stream, "CDW[1] : 0x%08x\n", cmd.CDW[1]);
        fprintf(stream, "CDW[10]: 0x%08x\n", cmd.CDW[10]);
        fprintf(stream, "CDW[14]: 0x%08x\n", cmd.CDW[14]);
        fprintf(stream, "CDW[15]: 0x%08x\n", cmd.CDW[15]);
    }
    return QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, NULL, 0);
}

QTZ_U32 _getAdapterInfo(QTZ_U8 index, ReplyBlock &reply) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo, 0), 0x1001);
    traceCommand(cmd, {12});
    if (index < QTZ_Adapter_GetCount() && vendorRead(index, cmd, reply) == 0) return 0;
    fputs("\nUnable to get info of Adapter\n", stream);
    return 1;
}

QTZ_U32 showRCEP(QTZ_U8 core, QTZ_U32 address) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_ReadPCIeRegister, core), 0x3401);
    cmd.CDW[13] = address;
    traceCommand(cmd, {10, 12, 13});
    // The register's raw value, without a reply head.
    QTZ_U8 value[4] = {0, 0, 0, 0};
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, value, sizeof value);
    if (status == 0) fprintf(stream, "%x : 0x%x\n", address, QTZ_GetLE32(value));
    return status;
}

QTZ_U32 hotkey_read_RC_EP() {
    ReplyBlock reply;
    bool failed = _getAdapterInfo(gCurrentAdapter, reply) != 0;
    if (!failed) {
        const NVME_Adapter_Info info = reply.record<NVME_Adapter_Info>();
        unsigned counts[2] = {0, 0};
        for (unsigned i = 0; i < QTZ_PCIE_INFO_COUNT && info.PCIeInfo[i].Type != QTZ_PCIE_TYPE_END_OF_LIST; ++i)
            if (info.PCIeInfo[i].Type <= QTZ_PCIE_TYPE_ROOT_COMPLEX) ++counts[info.PCIeInfo[i].Type];
        for (const CoreRegister &r : kCoreRegisters)
            if (counts[r.type] >= r.nth && showRCEP(r.core, r.address) != 0) failed = true;
    }
    if (failed) printf("rc or ep fail\n");
    return failed ? 1 : 0;
}

QTZ_U8 parseHotkey(const char *key, size_t length, QTZ_U8 waive) {
    if (length == 0) return 1;
    switch (key[0]) {
    case 'D':
        hotkey_deleteVD();
        return 0;
    case 's':
    case 't':
    case 'u':
    case 'v':
        hotkey_erasePD(static_cast<QTZ_U16>(key[0] - 's'), waive);
        return 0;
    case 'w':
        hotkey_read_RC_EP();
        return 0;
    case '0':
    case '1':
        break;
    default:
        return 1;
    }
    // A create key: RAID digit, drive count, an optional stripe letter, "g".
    if (length < 3 || key[1] < '0' || key[1] > '9') return 1;
    QTZ_U8 stripeCode = 0;
    size_t at = 2;
    if (key[at] >= 'a' && key[at] <= 'c') {
        stripeCode = static_cast<QTZ_U8>(key[at] - 'a');
        ++at;
    }
    if (at >= length || key[at] != 'g') return 1;
    hotkey_createVD(static_cast<QTZ_U8>(key[0] - '0'), static_cast<QTZ_U8>(key[1] - '0'), stripeCode);
    return 0;
}

int doHotkey(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "k:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U8 waive = 0;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'k':
            if (parseHotkey(options.value(), strlen(options.value()), waive) != 0) {
                fprintf(stream, "-k : invalid type '%s'\n", options.value());
                return 1;
            }
            break;
        case kOptWaive:
            waive = 1;
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("k", "k", 1)) return options.result();
    return 0;
}
