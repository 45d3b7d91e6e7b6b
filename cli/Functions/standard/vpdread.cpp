// vpdread: NVMe-MI VPD Read of a stretch of the controller's VPD, by NVMe-MI
// Send and then Receive; the bytes are listed or written to a file.
#include <string.h>

#include <memory>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/mi_transport.h"
#include "commands.h"

const char vpdread_sh[] = ":Read VPD via standard MI-Send and MI-Receive";
const char vpdread_help[] =
    "\nvpdread -o <offset> -l <data length> [-f <outputfile>] [-h]\n\nOptions:\n"
    "    -o, --offset.\n        Offset of VPD data\n"
    "    -l, --datalen.\n        Data length of VPD data from offset to get\n"
    "    -f, --outputfile <outputfile>\n         Output data into output file.\n"
    "    -h, --help\nExamples:\n"
    "    vpdread -o 0 -l 32\n    Read VPD data from offset 0 and data length is 32 bytes.\n\n"
    "    vpdread -o 0 -l 32 -f raw_data\n"
    "    Read VPD data from offset 0 and data length is 32 bytes and write into file which named raw_data.\n\n";

// Sends the request, then receives the answer into one MiCommandAnswer, whose data part starts at
// NVMEMI_RESPONSE_DATA_OFFSET. Nothing is sent until the options have passed; a failed send or
// receive ends with resultOfStatus.
int doVPDRead(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"offset", required_argument, NULL, 'o'},
        {"datalen", required_argument, NULL, 'l'},
        {"outputfile", required_argument, NULL, 'f'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    // Declared ahead of the option loop, so it lives through every return after -f may have opened
    // the file.
    MiFileGuard fileGuard;
    QTZ_U32 offset = 0, length = 0;

    OptionLoop options(argc, argv, cmdInfo, "o:l:f:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (const NumberOption *number = findNumberOption(kMiReadOptions, c)) {
            if (!readNumberOption(*number, optarg, c == 'o' ? &offset : &length)) return 0;
        } else if (c == 'f') {
            // Opened while the options are still being read: mode "wb" empties an existing file
            // even if a later check or the VPD read then fails.
            if (!miOpenOptionFile(open_file, optarg, "wb")) return 1;
        } else {
            return options.help();
        }
    }
    // -f is left out of the second list because without it the bytes go to the listing.
    if (options.endChecks("olf", "ol", 0)) return options.result();

    const nvmemi_command_request_message request = miFixedRequest(NVMEMI_OPCODE_VPD_READ, offset, length);
    miPrintRequestDwords(offset, length);

    QTZ_U32 status = miSend(&request, sizeof request);
    if (status != 0) {
        fprintf(stream, "MI send for VPD read failed.\n");
        return resultOfStatus(status);
    }
    std::unique_ptr<MiCommandAnswer> answer(new MiCommandAnswer());
    // Has to follow a successful send, since what is received is the answer to that request.
    status = miReceiveCommandResponse(*answer);
    if (status != 0) {
        fprintf(stream, "MI receive for VPD read failed.\n");
        _close_file();
        return resultOfStatus(status);
    }
    // Reached after both the send and the receive have given status 0.
    fprintf(stream, "MI send for VPD read success.\n");
    const QTZ_U8 *data = answer->bytes + NVMEMI_RESPONSE_DATA_OFFSET;
    if (options.count('f')) {
        write_file(data, length);
        // The command's result is then that of closing the file, not a fixed 0.
        return close_output_file();
    }
    fprintf(stream, "content.....\n");
    miListBytes(data, length, 0, "0x%02x ");
    return 0;
}
