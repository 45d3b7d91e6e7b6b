// The legacy mp module: starts or stops media patrol on a VD.
#include "Functions/array/bga_core.h"
#include "Functions/array/legacy_commands.h"

const char mp_help[] =
    "\nmp [-a <start|stop>] -i <VD id> [-h]\n\nOptions:\n    -a, --action <start|stop>\n"
    "        (DEFAULT:start) - media patrol action to be performed on a VD.\n"
    "        only RAID1 and RAID10 support media patrol.\n        If VD is not functional, media patrol may fail\n"
    "    -i, --vdid <VDid>\n        virtual disk id.\n    -h, --help\n\nExamples:\n    mp -a start -i 0\n"
    "    Start media patrol on VD 0.\n\n";
const char mp_sh[] = ":Start or stop media patrol for a virtual disk.";

Command_Info mp_row = {"mp", static_cast<int>(sizeof "mp"), doMP, mp_help, mp_sh};

namespace {

// The RAID level is spelled in hex digits, so RAID10 is 0x10, which is 16 and not decimal 10.
constexpr QTZ_U8 kRaid1 = 0x01;
constexpr QTZ_U8 kRaid10 = 0x10;

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"vdid", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Checks run from activity to state to RAID mode, and the first that fails decides the text and
// the result: a busy VD gives 0, an unfit one gives 1. The patrol request goes out only when all
// three pass.
int start(const BgaTarget &t) {
    // Busy is judged by BgaStatus here, whereas the init and rebuild modules judge it by BgaType.
    if (t.activity.BgaStatus != QTZ_NVME_BGA_STATUS_NONE) {
        fprintf(stream, "\nVD %d is currently having background activity.\n", t.vd);
        return 0;
    }
    if (t.info.Status != QTZ_VD_STATUS_FUNCTIONAL) {
        fprintf(stream, "\nVD %d is not an functional.\n", t.vd);
        return 1;
    }
    // Patrol needs a second copy of the data to compare with, which only the mirrored modes have.
    if (t.info.RaidMode != kRaid10 && t.info.RaidMode != kRaid1) {
        fprintf(stream, "\nVD %d is not an redundancy.\n", t.vd);
        return 1;
    }
    return startAnswer(QTZ_VD_MP(gCurrentAdapter, t.vd), "Start media patrol successfully\n",
                       "\nFailed to start media patrol on VD %d\n", t.vd);
}

// Media patrol has a single activity type, so both places of the type pair hold the same one. The
// values are positional and must stay in the order of BgaCommand's members.
const BgaCommand kMediaPatrol = {
    "a:i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions, 0xFFFF, "-i : invalid vd id\n", false,
    "\nUnable to get info of VD %d.\n", true, "\nFailed to %s media patrol on VD %d\n", true, start,
    {QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL, QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL}, "\nVD %d is not in media patrol\n",
    "\nVD %d is currently does not have any background activity.\n", "Abort media patrol successfully\n",
    "\nUnable to abort media patrol on VD %d\n", false,
};

}  // namespace

int doMP(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(argc, argv, cmdInfo, kMediaPatrol); }
