// The legacy rebuild module: starts a VD's rebuild onto a PD, or stops it.
#include "Functions/array/bga_core.h"
#include "Functions/array/legacy_commands.h"
#include "Functions/simple/vendor_command.h"

const char rebuild_help[] =
    "\nrebuild [-a <start|stop>] -i <vd id> -d <pd id> [-h]\n\nOptions:\n    -a, --action <start|stop>\n"
    "        (DEFAULT:start) - Rebuild action to be performed on VD.\n    -i,--id <vd id>\n        VD id.\n"
    "    -d,--pdid <id>\n        PD id.\n    -h, --help\n\nExamples:\n    rebuild -a start -i 0 -d 0\n"
    "    Start background rebuild on VD 0 with PD 0.\n\n    rebuild -a stop -i 0\n"
    "    Stop background rebuild on VD 0.\n\n";
const char rebuild_sh[] = ":Start or stop VD rebuild.";

Command_Info rebuild_row = {"rebuild", static_cast<int>(sizeof "rebuild"), doRebuild, rebuild_help, rebuild_sh};

namespace {

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"id", required_argument, NULL, 'i'},
    {"pdid", required_argument, NULL, 'd'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The start action, called through kRebuild with the VD in t.vd and the target disk in t.pd. It
// reports its own failure instead of using startAnswer, because the text also names the PD and the
// error.
int start(const BgaTarget &t) {
    // A VD with any background activity is left alone: the refusal returns 0 and no rebuild is
    // requested.
    if (t.activity.BgaType != QTZ_NVME_BGA_TYPE_NONE) {
        fprintf(stream, "\nVD %d is currently having background activities.\n", t.vd);
        return 0;
    }
    NVME_Rebuild rebuild;
    // Clears whatever the two ids below do not fill, so no stack contents go out with the request.
    memset(&rebuild, 0, sizeof rebuild);
    rebuild.VDID = t.vd;
    rebuild.PDID = t.pd;
    const QTZ_U32 result = QTZ_VD_Rebuild(gCurrentAdapter, &rebuild);
    if (result == 0) {
        fputs("Start rebuild successfully\n", stream);
        return 0;
    }
    // The whole status is printed in hex, but the message is looked up by its low byte alone: a
    // result of 0x102 shows as 0x102 with the text for 0x02.
    fprintf(stream, "\nUnable to start rebuild on VD %d with PD %d (error 0x%x: %s).\n", t.vd, t.pd, result,
            ErrorMessage(static_cast<QTZ_U8>(result)));
    return resultOfStatus(result);
}

// Unlike the init and media patrol rows, this one accepts -d for the PD. Its stop failure text has
// three conversions, for the VD id, the status and the message, and the closing true goes with
// that form. Change the text and that flag together, or the arguments no longer match the format.
const BgaCommand kRebuild = {
    "a:i:d:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions, 0xFF, "-i : VD id should be a number\n", true,
    "\nUnable to get info of VD %d.\n", false, "\nUnable to get status of VD %d.\n", false, start,
    {QTZ_NVME_BGA_TYPE_VD_REBUILD, QTZ_NVME_BGA_TYPE_VD_REBUILD}, "\nVD %d is not rebuilding.\n",
    "\nVD %d is not having any background activity.\n", "Abort successfully\n",
    "\nUnable to abort rebuild on VD %d (error 0x%x: %s).\n", true,
};

}  // namespace

int doRebuild(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(argc, argv, cmdInfo, kRebuild); }
