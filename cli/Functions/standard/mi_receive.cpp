// The mi_receive module: NVMe-MI Receive of the answer to an earlier
// mi_send, shown or written to a file. In no command table.
#include <string.h>

#include <memory>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/mi_transport.h"

// Fetches one answer into a plain byte buffer, prints the two parts of its status dword, and then
// writes or lists as many data bytes as -l asked for. The length is fully validated before the
// Receive, because it later bounds reads from the response data. Numbers are tested in two ways so
// that malformed text and an excessive value get different messages.
const char mi_receive_sh[] = ":Standard MI-Receive for management interface command set";
const char mi_receive_help[] =
    "\nmi_receive [-l <data length>] [-f <outputfile>] [-h]\n\nOptions:\n"
    "    -l, --datalen <data length>\n"
    "        Number of response data bytes to show or write (at most 1024).\n"
    "    -f, --data <outputfile>\n         Output response data into output file.\n"
    "    -h, --help\n"
    "Examples:\n"
    "    mi_receive -l 32\n    Show 32 bytes of the response to the last mi_send.\n\n"
    "    mi_receive -l 32 -f raw_data\n    Write 32 bytes of the response into file raw_data.\n\n";

namespace {

// The response data frame holds 1024 bytes.
constexpr QTZ_U32 kMaxLength = NVMEMI_RESPONSE_DATA_SIZE;

// Decimal digits, or "0x" and hexadecimal digits, however many.
bool isWellFormedNumber(const char *text) {
    // Text with "0x" anywhere takes the hexadecimal path, where the prefix must come first and at
    // least one digit must follow. So 0x20 passes, while 10x5 and a bare 0x are refused. The span
    // of hexadecimal digits must reach the end of the text, which rules out trailing characters.
    if (strstr(text, "0x") == NULL) return isNumber(text);
    return strncmp(text, "0x", 2) == 0 && text[2] != '\0' &&
           strspn(text + 2, "0123456789abcdefABCDEF") == strlen(text + 2);
}

}  // namespace

int doMIReceive(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"datalen", required_argument, NULL, 'l'},
        {"data", required_argument, NULL, 'f'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    MiFileGuard fileGuard;
    // Kept in 64 bits so that 65568, whose low 16 bits are 32, is compared as it stands and
    // refused.
    _QTZ_U64 length = 0;

    OptionLoop options(argc, argv, cmdInfo, "l:f:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (c == 'l') {
            // The whole value is checked against the limit, never its low bits.
            const bool read = readNumber(optarg, QTZ_NUM_HEX, ~static_cast<_QTZ_U64>(0), &length);
            // Text such as 12z fails both tests and is called invalid. A number of 30 digits fails
            // only the conversion, so it falls through to the message about the maximum.
            if (!read && !isWellFormedNumber(optarg)) {
                fprintf(stream, "-l: Invalid data length\n");
                return 0;
            }
            // A number too long even for 64 bits is beyond the maximum too.
            if (!read || length > kMaxLength) {
                fprintf(stream, "-l: invalid length '%s', the maximum size is 1024\n", optarg);
                return 0;
            }
        } else if (c == 'f') {
            if (!miOpenOptionFile(mir_inner_open_file, optarg, "wb")) return 1;
        } else {
            return options.help();
        }
    }
    if (options.endChecks("lf", "", 0)) return options.result();

    // Zeroed by the trailing parentheses and sized for the whole Receive, which covers more than
    // the 1024 data bytes that can be shown.
    std::unique_ptr<QTZ_U8[]> answer(new QTZ_U8[NVMEMI_RECEIVE_SIZE]());
    const QTZ_U32 status = miReceive(answer.get(), NVMEMI_RECEIVE_SIZE);
    if (status != 0) {
        fprintf(stream, "MI receive failed.\n");
        return resultOfStatus(status);
    }
    const nvmemi_command_response_message *response =
        reinterpret_cast<const nvmemi_command_response_message *>(answer.get());
    // One dword holds both values, the status in the low byte and the management response in the
    // bits above it: 0x00012304 prints as 0x4 and 0x123.
    fprintf(stream, "Status:0x%x\n", response->Status_Response & 0xFF);
    fprintf(stream, "NVMe_Management_Response:0x%x\n", response->Status_Response >> 8);
    const QTZ_U8 *data = answer.get() + NVMEMI_RESPONSE_DATA_OFFSET;
    // The status lines are already printed at this point, so -f replaces only the listing. Without
    // -l the length is 0 and no data bytes are requested for the file.
    if (options.count('f')) {
        mir_inner_write_file(data, static_cast<size_t>(length));
        return close_output_file();
    }
    fprintf(stream, "content.....\n");
    miListBytes(data, static_cast<size_t>(length), 0, "0x%02x ");
    return 0;
}

// The size counts the terminating null: 10 characters give 11.
Command_Info mi_receive_row = {"mi_receive", static_cast<int>(sizeof "mi_receive"), doMIReceive, mi_receive_help,
                               mi_receive_sh};
