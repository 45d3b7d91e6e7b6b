// The mi_admin_receive module: NVMe-MI Receive of the response to an earlier
// mi_admin_send: its status, the data as an Identify Controller or SMART /
// Health view and a listing, or the data written to a file. In no command
// table.
#include <strings.h>

#include <memory>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/smart/smart_print.h"
#include "Functions/standard/identify_views.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/mi_transport.h"

// Parses all options first, then does one Receive and shows the response in one of two ways. With
// -f the data goes to a file and nothing more is printed; otherwise an optional decoded view comes
// first and a byte listing of the length from -l follows. No command is sent here, so the response
// is that of a Send made before this handler ran.
const char mi_admin_receive_sh[] = ":Standard MI-Receive for admin command set";
const char mi_admin_receive_help[] =
    "\nmi_admin_receive [-l <data length>] [-s <idctrl | smart>] [-f <outputfile>] [-h]\n\nOptions:\n"
    "    -l, --datalen <data length>\n        Number of response data bytes to list (at most 4096).\n"
    "    -s, --show <idctrl | smart>\n"
    "        Show the response data as Identify Controller or SMART / Health information.\n"
    "    -f, --data <outputfile>\n         Output the 4096 response data bytes into output file.\n"
    "    -h, --help\n"
    "Examples:\n"
    "    mi_admin_receive -l 4096 -s idctrl\n    Show the response to Identify Controller.\n\n"
    "    mi_admin_receive -l 512 -s smart\n    Show the response to Get Log Page of SMART / Health Information.\n\n";

int doMIAdminReceive(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"datalen", required_argument, NULL, 'l'},
        {"data", required_argument, NULL, 'f'},
        {"show", required_argument, NULL, 's'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    MiFileGuard fileGuard;
    QTZ_U16 length = 0;
    // Both flags can be set by repeating -s; the Identify view then wins, because the SMART branch
    // is the else of that test.
    bool showIdentify = false, showSmart = false;

    OptionLoop options(argc, argv, cmdInfo, "l:f:s:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (c == 'l') {
            // The response data holds 4096 bytes: a longer listing is refused.
            if (!readNumberU16(optarg, QTZ_NUM_HEX, NVMEMI_ADMIN_DATA_SIZE, &length)) {
                fprintf(stream, "-l: Invalid data length\n");
                return 0;
            }
        } else if (c == 's') {
            if (strcasecmp(optarg, "idctrl") == 0) {
                showIdentify = true;
            } else if (strcasecmp(optarg, "smart") == 0) {
                showSmart = true;
            } else {
                fprintf(stream, "-s : invalid show type '%s'\n", optarg);
                return 0;
            }
        } else if (c == 'f') {
            if (!miOpenOptionFile(miar_inner_open_file, optarg, "wb")) return 1;
        } else {
            return options.help();
        }
    }
    if (options.endChecks("lf", "", 0)) return options.result();

    // The trailing parentheses value-initialize the message, so its fields do not start out
    // indeterminate. It carries 4096 data bytes, hence the heap rather than the stack.
    std::unique_ptr<nvmemi_admin_command_response_message> response(new nvmemi_admin_command_response_message());
    const QTZ_U32 status = miReceive(response.get(), sizeof *response);
    if (status != 0) {
        fprintf(stream, "MI admin receive failed.\n");
        return resultOfStatus(status);
    }
    // Only the low byte of the field is the status: a field of 0x1234 would print as 0x34.
    fprintf(stream, "Status:0x%x\n", response->Status_Reserved & 0xFF);
    if (dbg_enable) {
        fprintf(stream, "Completion_Queue_Entry_Dword0:0x%x\n", response->Completion_Queue_Entry_Dword0);
        fprintf(stream, "Completion_Queue_Entry_Dword1:0x%x\n", response->Completion_Queue_Entry_Dword1);
        fprintf(stream, "Completion_Queue_Entry_Dword3:0x%x\n", response->Completion_Queue_Entry_Dword3);
    }
    const QTZ_U8 *data = response->NVMe_Response_Data;
    // The file gets all 4096 data bytes whatever -l says, and -s has no effect on this path. The
    // result of closing the file becomes the result of the command.
    if (options.count('f')) {
        miar_inner_write_file(data, sizeof response->NVMe_Response_Data);
        return close_output_file();
    }
    fprintf(stream, "content.....\n");
    if (showIdentify) {
        // The cast below lets the view read a full controller structure from the data, so a change
        // in either size must stop the build.
        static_assert(sizeof(QTZ_IDENTIFY_CONTROLLER_DATA) == sizeof response->NVMe_Response_Data, "whole block");
        _showIDDetail(reinterpret_cast<PQTZ_IDENTIFY_CONTROLLER_DATA>(response->NVMe_Response_Data));
    } else if (showSmart) {
        showLogSmartInfo(reinterpret_cast<p_qtz_smart_log>(response->NVMe_Response_Data), 0);
    }
    fprintf(stream, "RAW data.....\n");
    // Without -l the length is still 0, so the heading is printed with a byte count of zero passed
    // here.
    miListBytes(data, length, 0, "0x%02x ");
    return 0;
}

// The size counts the terminating null: 16 characters give 17.
Command_Info mi_admin_receive_row = {"mi_admin_receive", static_cast<int>(sizeof "mi_admin_receive"),
                                     doMIAdminReceive, mi_admin_receive_help, mi_admin_receive_sh};
