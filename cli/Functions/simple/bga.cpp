// The init, mp and rebuild commands: one family that starts a background
// activity of a VD (full initialization, media patrol, rebuild onto a PD)
// or stops it, after reading the activity that runs and finding it to be
// the kind the command may stop.

#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"

const char simple_init_help[] =
    "\n"
    "init [-a <start|stop>] -i <id> [-h]\n"
    "\n"
    "Notice:For now, only provide VD full initialization.\n"
    "       VD must be functional.\n"
    "\n"
    "Options:\n"
    "    -a, --action <start|stop>\n"
    "        (DEFAULT:start) - Initialization action to be performed on VD.\n"
    "    -i,--id <id>\n"
    "        VD id.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    init -a start -i 0\n"
    "    Start full background initialization on VD 0.\n"
    "\n"
    "    init -a stop -i 0\n"
    "    Stop full background initialization on VD 0.\n"
    "\n";

const char simple_mp_help[] =
    "\n"
    "mp [-a <start|stop>] -i <VD id> [-h]\n"
    "\n"
    "Options:\n"
    "    -a, --action <start|stop>\n"
    "        (DEFAULT:start) - media patrol action to be performed on a VD.\n"
    "        only RAID1 and RAID10 support media patrol.\n"
    "        If VD is not functional, media patrol may fail\n"
    "    -i, --vdid <VDid>\n"
    "        virtual disk id.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    mp -a start -i 0\n"
    "    Start media patrol on VD 0.\n"
    "\n"
    "    mp -a stop -i 0\n"
    "    stop media patrol on VD 0.\n"
    "\n";

const char simple_rebuild_help[] =
    "\n"
    "rebuild [-a <start|stop>] -i <vd id> -d <pd id> [-h]\n"
    "\n"
    "Options:\n"
    "    -a, --action <start|stop>\n"
    "        (DEFAULT:start) - Rebuild action to be performed on VD.\n"
    "    -i,--id <vd id>\n"
    "        VD id.\n"
    "    -d,--pdid <id>\n"
    "        PD id.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    rebuild -a start -i 0 -d 0\n"
    "    Start background rebuild on VD 0 with PD 0.\n"
    "\n"
    "    rebuild -a stop -i 0\n"
    "    Stop background rebuild on VD 0.\n"
    "\n";

const char simple_init_sh[] = ":For start or stop VD initialization.";
const char simple_mp_sh[] = ":For start or stop media patrol for a virtual disk.";
const char simple_rebuild_sh[] = ":For start or stop VD rebuild.";

namespace {

// One member of the family.
struct BgaCommand {
    const char *shortOptions;
    const struct option *longOptions;
    QTZ_U8 startSubOp;      // CDW12 of the start
    QTZ_U16 startKind;      // CDW14 bits 16-31 of the start...
    bool startsOnPD;        // ...or the PD id of -d, which the start then requires
    QTZ_U8 ownTypes[2];     // the activities it may stop (0: none)
    const char *stopsWhat;  // its activity in the refusal of another's stop
};

// What runs, in the refusal of a stop it does not own.
const char *runningText(QTZ_U8 type) {
    switch (type) {
    case QTZ_NVME_BGA_TYPE_VD_INIT_QUICK:
    case QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND:
        return "doing VD initialization";
    case QTZ_NVME_BGA_TYPE_VD_REBUILD:
        return "rebuilding";
    case QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL:
        return "doing media patrol";
    default:
        return NULL;  // no activity, or one no member of the family starts
    }
}

const struct option kVdOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"vd_id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

const struct option kRebuildOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"vd_id", required_argument, NULL, 'i'},
    {"pd_id", required_argument, NULL, 'd'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

const BgaCommand kInit = {"a:i:" CLI_OPT_OUTPUT_SHORT "h", kVdOptions, VendorOp_StartVDInit,
                          QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND, false,
                          {QTZ_NVME_BGA_TYPE_VD_INIT_QUICK, QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND},
                          "VD initialization"};
const BgaCommand kMediaPatrol = {"a:i:" CLI_OPT_OUTPUT_SHORT "h", kVdOptions, VendorOp_StartVDMediaPatrol, 0, false,
                                 {QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL, 0}, "media patrol"};
const BgaCommand kRebuild = {"a:i:d:" CLI_OPT_OUTPUT_SHORT "h", kRebuildOptions, VendorOp_StartRebuild, 0, true,
                             {QTZ_NVME_BGA_TYPE_VD_REBUILD, 0}, "VD rebuild"};

// Reads the activity of the VD; true when the command may stop it. A stop
// it may not make names what runs, but only when that is an activity of
// the family; otherwise (nothing runs, or the read failed) it says nothing.
bool stopAllowed(const BgaCommand &command, QTZ_U16 vdId) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_BGA, VendorOp_GetBGAStatus, 0), 0x5001);
    cmd.CDW[14] = vdId;
    traceCommand(cmd, {12});
    ReplyBlock reply;
    vendorRead(gCurrentAdapter, cmd, reply);
    if (reply.status() != 0) return false;
    const QTZ_U8 type = reply.record<NVME_BGA_Status>().BgaType;
    for (QTZ_U8 own : command.ownTypes)
        if (own != 0 && type == own) return true;
    if (const char *running = runningText(type))
        fprintf(stream, "BGA is %s, it's not allowed to stop %s\n", running, command.stopsWhat);
    return false;
}

int runBgaCommand(const BgaCommand &command, int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, command.shortOptions, command.longOptions);
    bool stop = false;
    QTZ_U32 vdId = 0;
    QTZ_U32 pdId = 0;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'a': {
            const int word = actionOption(value, {"start", "stop"});
            if (word < 0) return 0;
            stop = word == 1;
            break;
        }
        case 'i':
            // Both ids travel in 16 bits of CDW14: a larger one is refused, never cut.
            if (readTypedId(value, 0xFFFF, true, &vdId) != kIdRead) {
                fprintf(stream, "-i : invalid vd id '%s'.\n", value);
                return 0;
            }
            break;
        case 'd':
            if (readTypedId(value, 0xFFFF, true, &pdId) != kIdRead) {
                fprintf(stream, "-d : invalid pd id '%s'.\n", value);
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("ai", "i", 0)) return options.result();

    qtz_admin_command_format cmd;
    if (!stop) {
        if (command.startsOnPD && options.endChecks("", "d", 0)) return options.result();
        cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_BGA, command.startSubOp, 0), 0x5001);
        cmd.CDW[14] = vdId | static_cast<QTZ_U32>(command.startsOnPD ? pdId : command.startKind) << 16;
    } else {
        if (!stopAllowed(command, static_cast<QTZ_U16>(vdId))) return 0;
        cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_BGA, VendorOp_ControlBGA, 0), 0x5001);
        cmd.CDW[14] = vdId | static_cast<QTZ_U32>(QTZ_NVME_BGA_OPERATION_ABORT) << 16;
    }
    return commandResult(sendVendorCommand(cmd, {12, 14}));
}

}  // namespace

int doSINIT(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(kInit, argc, argv, cmdInfo); }
int doSMP(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(kMediaPatrol, argc, argv, cmdInfo); }
int doSRebuild(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(kRebuild, argc, argv, cmdInfo); }
