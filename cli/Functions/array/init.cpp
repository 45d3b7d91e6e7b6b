// The legacy init module: starts a VD's full background initialization, or
// stops the one running.
#include "Functions/array/bga_core.h"
#include "Functions/array/legacy_commands.h"

const char init_help[] =
    "\ninit [-a <start|stop>] -i <id> [-h]\n\nNotice:For now, only provide VD full initialization.\n"
    "       VD must be functional.\n\nOptions:\n    -a, --action <start|stop>\n"
    "        (DEFAULT:start) - Initialization action to be performed on VD.\n    -i,--id <id>\n        VD id.\n"
    "    -h, --help\n\nExamples:\n    init -a start -i 0\n    Start full background initialization on VD 0.\n\n";
const char init_sh[] = ":Start or stop VD initialization.";

Command_Info init_row = {"init", static_cast<int>(sizeof "init"), doInit, init_help, init_sh};

namespace {

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The start action, reached through the pointer in kInit. It relies on t.activity already holding
// the VD's background state, as it reads nothing from the controller itself.
int start(const BgaTarget &t) {
    // Any activity blocks the start, not only another initialization. The refusal returns 0 and
    // sends no request.
    if (t.activity.BgaType != QTZ_NVME_BGA_TYPE_NONE) {
        fprintf(stream, "\nVD %d is currently having background activities.\n", t.vd);
        return 0;
    }
    return startAnswer(QTZ_VD_Init(gCurrentAdapter, t.vd, QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND),
                       "Start initialization successfully\n", "\nUnable to start initialization on VD %d.\n", t.vd);
}

// The values are positional, so their order must follow the members of BgaCommand. Two activity
// types are listed because an initialization can be of the quick or the background kind, although
// start() requests only the background one. Each text with %d needs the VD id as its argument, so
// keep the conversions when rewording.
const BgaCommand kInit = {
    "a:i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions, 0xFF, "-i : VD id should be a number\n", false,
    "Unable to get info of VD %d.\n", false, "\nUnable to get status of VD %d.\n", false, start,
    {QTZ_NVME_BGA_TYPE_VD_INIT_QUICK, QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND}, "\nVD %d is not initializing.\n",
    "\nVD %d is not having any background activity.\n", "Abort successfully\n",
    "\nUnable to abort initialization on VD %d.\n", false,
};

}  // namespace

int doInit(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(argc, argv, cmdInfo, kInit); }
