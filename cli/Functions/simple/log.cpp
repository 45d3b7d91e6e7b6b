// The log and log_vdm commands: one design over the controller's two text
// logs, the SPI log and the VDM log. Each shows its log page after page (and
// copies it into a file when one is named), or switches the logging on or
// off; the two differ only in their sub-operations and texts.

#include <stdio.h>
#include <strings.h>

#include "Functions/passthru/option_file.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"

const char simple_log_help[] =
    "\n"
    "log <-a show [--outputfile=log.txt] |on|off > [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action show and set on/off.\n"
    "           show, show SPI log\n"
    "           on, enable SPI log\n"
    "           off, disable SPI log\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    log -a show\n"
    "    Show SPI log\n"
    "\n"
    "    log -a show --outputfile=log.txt\n"
    "    Show SPI log into text file which named \"log.txt\"\n"
    "\n"
    "    log -a on\n"
    "    Enable SPI log\n"
    "\n"
    "    log -a off\n"
    "    Disable SPI log\n"
    "\n";

const char simple_log_sh[] = ":For show/on/off SPI log";

const char simple_log_vdm_help[] =
    "\n"
    "log_vdm <-a show [--outputfile=log.txt] |on|off > [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action show and set on/off.\n"
    "           show, show VDM log\n"
    "           on, enable VDM log\n"
    "           off, disable VDM log\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    log_vdm -a show\n"
    "    Show VDM log\n"
    "\n"
    "    log_vdm -a show --outputfile=log.txt\n"
    "    Show VDM log into text file which named \"log.txt\"\n"
    "\n"
    "    log_vdm -a on\n"
    "    Enable VDM log\n"
    "\n"
    "    log_vdm -a off\n"
    "    Disable VDM log\n"
    "\n";

const char simple_log_vdm_sh[] = ":For show/on/off VDM log";

Command_Info simple_log_vdm_row = {"log_vdm", static_cast<int>(sizeof "log_vdm"), doSLogVDM, simple_log_vdm_help,
                                   simple_log_vdm_sh};

namespace {

// Holds what differs between the two logs, so that readSwitch, showLog and switchLog can serve
// both. The three codes are sub-operations placed in CDW12: read the switch, read a page, set the
// switch.
struct TextLog {
    QTZ_U8 switchRead;
    QTZ_U8 pageRead;
    QTZ_U8 switchWrite;
    const char *cannotRead;
    // Used as a printf format with one int argument, so each text needs exactly one %d; the other
    // two texts are printed as they stand.
    const char *badLength;
    const char *empty;
};

// The values are matched to the fields by position. The first three have the same type, so
// swapping two of them still compiles and sends the wrong sub-operation.
const TextLog kSpiLog = {VendorOp_GetSPILogSwitch, VendorOp_GetSPILogPage, VendorOp_SetSPILogSwitch,
                         "\nUnable to get SPI log from NVMe Controller\n", "Error SPI data length: %d\n",
                         "No SPI log\n"};
const TextLog kVdmLog = {VendorOp_GetVDMLogSwitch, VendorOp_GetVDMLog, VendorOp_SetVDMLogSwitch,
                         "\nUnable to get VDM log from NVMe Controller\n", "Error VDM data length: %d\n",
                         "No VDM log\n"};

// No real log has this many pages; a controller that never ends its log
// with an empty page is not read for ever.
constexpr unsigned kMaxPages = 4096;

// --outputfile returns '1', the case in runLog that opens the file.
const struct option kLogOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"outputfile", required_argument, NULL, '1'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

enum Action { kShow, kOn, kOff };

// The switch of the log: its byte 8 when the reply has the sign, else off.
// False after a failed read, with the status word in *status.
bool readSwitch(const TextLog &log, QTZ_U8 *on, QTZ_U32 *status) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_DEBUG, log.switchRead, 0), 0x1400);
    cmd.CDW[10] = 0x3FF;
    ReplyBlock reply;
    *status = vendorRead(gCurrentAdapter, cmd, reply);
    // On this path *on keeps the caller's value, so the caller must test the result before it
    // looks at the switch.
    if (*status != 0) return false;
    if (reply.hasSign()) {
        *on = reply.bytes()[QTZ_REPLY_RECORD_OFFSET];
    } else {
        *on = 0;
        // A reply without the sign still counts as a successful read with the log off; the header
        // goes to the trace so that the cause can be found.
        traceSign(reply.header());
    }
    return true;
}

// Reads the switch first, then fetches pages until an empty one marks the end. Each page is
// printed and written before the next is read, so after an error in a later page the earlier ones
// have already been shown.
int showLog(const TextLog &log, OptionFile &output) {
    QTZ_U8 on = 0;
    QTZ_U32 status = 0;
    if (!readSwitch(log, &on, &status)) {
        fputs(log.cannotRead, stream);
        return resultOfStatus(status);
    }
    // A log that is switched off is reported with the same text as a failed read. The status is
    // zero here, so the result 1 is given directly.
    if (on == 0) {
        fputs(log.cannotRead, stream);
        return 1;
    }
    // Built once and sent again for each page. No page number is put into it, so the loop relies
    // on the controller to move on to the next page by itself.
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_DEBUG, log.pageRead, 0), 0x1400);
    cmd.CDW[10] = 0x3FF;
    traceCommand(cmd, {10, 12});
    ReplyBlock reply;
    for (unsigned page = 0; page < kMaxPages; ++page) {
        status = vendorRead(gCurrentAdapter, cmd, reply);
        if (status != 0) {
            fputs(log.cannotRead, stream);
            return resultOfStatus(status);
        }
        QTZ_U8 *text = reply.bytes() + QTZ_REPLY_RECORD_OFFSET + offsetof(NVME_AP_Debug_Dump_Request, data);
        // Only the low 16 bits of the first word are the length: 0x00010200 gives 0x200, or 512
        // characters.
        const QTZ_U32 length = reply.record<QTZ_U32>() & 0xFFFF;
        // Must stay ahead of the loop and the write below, as both trust length as the bound of
        // the text.
        if (length > QTZ_LOG_PAGE_TEXT) {
            fprintf(stream, log.badLength, static_cast<int>(length));
            return 1;
        }
        // The blank is stored in the block, so it also ends the match for the next character: a
        // line end followed by two NULs becomes line end, blank, NUL. A NUL that opens a page
        // stays, as the last character of the page before is not looked at.
        for (QTZ_U32 i = 0; i < length; ++i) {
            // A NUL right after a line end is a blank, on stream and in the file.
            if (i > 0 && text[i] == '\0' && text[i - 1] == '\n') text[i] = ' ';
            fputc(text[i], stream);
        }
        // Comes after the loop because the loop alters the text in place; written earlier, the
        // file would differ from what is shown.
        output.write(text, length);
        // An empty first page means an empty log, which is still a success. The file is closed
        // before the success text, so a failed close gives 1 and the text is not printed.
        if (length == 0) {
            if (page == 0) fputs(log.empty, stream);
            if (output.closeOutput() != 0) return 1;
            fputs("cmd success\n", stream);
            return 0;
        }
    }
    // Reached only after kMaxPages pages that all held text. The run counts as failed although
    // those pages were printed.
    fputs(log.cannotRead, stream);
    return 1;
}

// The setting travels in CDW14 as 1 or 0 and no data block goes with the command; config itself is
// not sent.
int switchLog(const TextLog &log, bool on) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_DEBUG, log.switchWrite, 0), 0x5000);
    NVME_AP_Debug_Dump_Config config = {};
    config.on = on ? 1 : 0;
    cmd.CDW[14] = config.on;
    traceCommand(cmd, {12, 14});
    return commandResult(QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, NULL, 0));
}

// The loop only records the action and opens the file; the work starts after the checks. So -a and
// --outputfile may come in either order, and a bad option stops the run before the controller is
// asked anything.
int runLog(const TextLog &log, int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:" CLI_OPT_OUTPUT_SHORT "h", kLogOptions);
    OptionFile output;
    Action action = kShow;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'a':
            if (strcasecmp(value, "show") == 0) {
                action = kShow;
            } else if (strcasecmp(value, "on") == 0) {
                action = kOn;
            } else if (strcasecmp(value, "off") == 0) {
                action = kOff;
            } else {
                fprintf(stream, "-a : invalid action '%s'.\n", value);
                // A refused value ends with 0, while a missing -a ends with 1 further down.
                return 0;
            }
            break;
        case '1':
            // The outcome is not tested here; only the show action asks for it, after the loop.
            output.open(value, "wb");  // at once, whatever the action
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("a", "", 1)) return options.result();
    // The action starts as kShow, so its value cannot tell a missing -a from "-a show"; the option
    // count can.
    if (options.count('a') == 0) {
        fputs("Error action!\n", stream);
        return 1;
    }
    if (action != kShow) return switchLog(log, action == kOn);
    // Tested before the log is read, so that no pages are fetched when the named file could not be
    // opened.
    if (output.named() && !output.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }
    return showLog(log, output);
}

}  // namespace

// Both handlers only pick the table of their log; a change to the flow belongs in runLog and
// applies to both commands.
int doSLog(int argc, char *argv[], PCommand_Info cmdInfo) { return runLog(kSpiLog, argc, argv, cmdInfo); }
int doSLogVDM(int argc, char *argv[], PCommand_Info cmdInfo) { return runLog(kVdmLog, argc, argv, cmdInfo); }
