// The legacy init module: starts a VD's full background initialization, or
// stops the one running.
#include "Functions/array/bga_core.h"
#include "Functions/array/legacy_commands.h"
#include "Functions/simple/vendor_command.h"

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

int decide(const BgaTarget &t) {
    if (t.action == QTZ_NVME_BGA_OPERATION_START) {
        if (t.activity.BgaType != QTZ_NVME_BGA_TYPE_NONE) {
            fprintf(stream, "\nVD %d is currently having background activities.\n", t.vd);
            return 0;
        }
        const QTZ_U32 result = QTZ_VD_Init(gCurrentAdapter, t.vd, QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND);
        if (result == 0) {
            fputs("Start initialization successfully\n", stream);
            return 0;
        }
        fprintf(stream, "\nUnable to start initialization on VD %d.\n", t.vd);
        return resultOfStatus(result);
    }
    if (t.activity.BgaType != QTZ_NVME_BGA_TYPE_VD_INIT_QUICK &&
        t.activity.BgaType != QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND) {
        fprintf(stream, "\nVD %d is not initializing.\n", t.vd);
        return 0;
    }
    if (t.activity.BgaStatus != QTZ_NVME_BGA_STATUS_RUNNING) {
        fprintf(stream, "\nVD %d is not having any background activity.\n", t.vd);
        return 0;
    }
    const QTZ_U32 result = QTZ_VD_BGAControl(gCurrentAdapter, t.vd, QTZ_NVME_BGA_OPERATION_ABORT);
    if (result == 0) {
        fputs("Abort successfully\n", stream);
        return 0;
    }
    fprintf(stream, "\nUnable to abort initialization on VD %d.\n", t.vd);
    return resultOfStatus(result);
}

const BgaCommand kInit = {
    "a:i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions, 0xFF, "-i : VD id should be a number\n", false,
    "Unable to get info of VD %d.\n", false, "\nUnable to get status of VD %d.\n", false, decide,
};

}  // namespace

int doInit(int argc, char *argv[], PCommand_Info cmdInfo) { return runBgaCommand(argc, argv, cmdInfo, kInit); }
