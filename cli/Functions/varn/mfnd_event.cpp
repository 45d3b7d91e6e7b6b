// mfnd-event and mfnd_child_ctrl: the child controller event log (log page
// D0h) and the secure erase, pause, resume and shut down of child
// controllers (vendor command D0h).
#include <memory>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/varn/mfnd_common.h"
#include "Functions/varn/mfnd_views.h"
#include "qtz_api.h"
#include "qtz_mfnd.h"

const char mfnd_event_sh[] = ":For getting MFND event log.";
const char mfnd_event_help[] =
    "\n"
    "mfnd-event [-h]\n"
    "\n"
    "Options:\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    mfnd-event\n"
    "    show the child controller event log.\n"
    "\n";

const char mfnd_child_control_sh[] = ":For MFND child controller control";
const char mfnd_child_control_help[] =
    "\n"
    "mfnd_child_ctrl [-s <SEL> | -i <CCID> | -h ]\n"
    "\n"
    "Select types (-s):\n"
    "    0: secure erase\n"
    "    1: pause the I/O requests of the child controller\n"
    "    2: resume the I/O requests of the child controller\n"
    "    3: shut down\n"
    "\n"
    "Options:\n"
    "    -s,  --SEL.\n         select type\n"
    "    -i,  --CCID.\n         child controller id (0xFFFF: all child controllers)\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    mfnd_child_ctrl -s 0 -i 1\n"
    "    securely erase child controller 1.\n"
    "\n"
    "    mfnd_child_ctrl -s 1 -i 0xFFFF\n"
    "    pause all child controllers.\n"
    "\n";

// sizeof counts the terminating zero: 11 for this word of ten characters.
Command_Info mfnd_event_row = {"mfnd-event", static_cast<int>(sizeof "mfnd-event"), doMFND_event, mfnd_event_help,
                               mfnd_event_sh};
Command_Info mfnd_child_ctrl_row = {"mfnd_child_ctrl", static_cast<int>(sizeof "mfnd_child_ctrl"),
                                    doMFND_child_ctrl, mfnd_child_control_help, mfnd_child_control_sh};

namespace {

const struct option kEventOptions[] = {
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Log page D0h, 1024 dwords (the count less one in bits 16-31).
constexpr QTZ_U32 kEventLogCdw10 = (QTZ_MFND_BLOCK_SIZE / 4 - 1) << 16 | QTZ_MFND_EVENT_LOG_PAGE;

const struct option kControlOptions[] = {
    {"SEL", required_argument, NULL, 's'},
    {"CCID", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Select types 4 to 15 pass and are sent; the controller answers them. The
// id names the child controllers acted on, so it may not be empty.
const MfndNumber kControlNumbers[] = {
    {'s', 0xF, false, "-s : SEL should be a number\n", "invalid SEL '%s'\n", "invalid SEL '%s', out of range\n"},
    {'i', 0xFFFF, true, "-i : CCID should be a number\n", "invalid CCID '%s'\n", "invalid CCID '%s', out of range\n"},
};

}  // namespace

// Reads the event log page into a zeroed block with one Get Log Page and hands it to
// showChildCtrlEventLog.
int doMFND_event(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, CLI_OPT_OUTPUT_SHORT "h", kEventOptions);
    // The body returns on its first pass, so an option handed back by next() ends the command
    // before anything is sent: '?' with result 1, another with the help page.
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 1;
        return options.help();
    }
    // The trailing () zeroes the block, so bytes the controller leaves unwritten are not shown as
    // stray heap contents.
    std::unique_ptr<QTZ_U8[]> log(new QTZ_U8[QTZ_MFND_BLOCK_SIZE]());
    QTZ_U32 cdw10 = kEventLogCdw10;
    // The transfer goes one way: no outgoing buffer, and the log block as the incoming one. Its
    // size has to match the dword count in CDW10.
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_get_log_page, 0, &cdw10, 1, NULL, 0,
                                             log.get(), QTZ_MFND_BLOCK_SIZE);
    if (status != 0) {
        fprintf(stream, "\nUnable to get child controller event log (Error Code: 0x%x)\n", status);
        return resultOfStatus(status);
    }
    showChildCtrlEventLog(log.get(), QTZ_MFND_BLOCK_SIZE);
    return 0;
}

// Acts on one child controller, or on all of them with id 0xFFFF, by a single vendor command that
// carries no data. A refused option value ends with result 0 and nothing sent.
int doMFND_child_ctrl(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "s:i:" CLI_OPT_OUTPUT_SHORT "h", kControlOptions);
    QTZ_U32 sel = 0, ccid = 0;
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        const MfndNumber *number = findMfndNumber(kControlNumbers, c);
        if (number == NULL) return options.help();
        if (!readMfndNumber(*number, options.value(), c == 's' ? &sel : &ccid)) return 0;
    }
    // sel starts at 0, which is also the secure erase type, so these checks have to come before
    // the command is built: a forgotten -s must not turn into an erase.
    if (options.endChecks("si", "si", 0)) return options.result();

    // SEL sits in bits 24-27, CCID in bits 8-23 and the code below them. With -s 1 -i 0xFFFF the
    // first two give 0x01FFFF00; their maxima of 0xF and 0xFFFF keep them from running into each
    // other. 0x401 has bits 0 and 10 set, for the two dwords filled.
    qtz_admin_command_format cmd =
        mfndCommand(nvme_admin_mfnd_child_ctrl, sel << 24 | ccid << 8 | QTZ_MFND_CHILD_CTRL_CODE, 0x401);
    traceCommand(cmd, {10});
    // 0xFFFF goes out as it is; there is no loop over the child controllers here.
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, NULL, 0);
    if (status != 0) {
        fprintf(stream, "mfnd_child_ctrl command failed.(error code: 0x%02x)\n", status);
        return resultOfStatus(status);
    }
    fputs("mfnd_child_ctrl command success.\n", stream);
    return 0;
}
