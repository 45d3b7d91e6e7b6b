#include "Functions/standard/vpd_write.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/mi_transport.h"

namespace {

const NumberOption kNumberOptions[] = {
    {'o', 0xFFFF, "-o: Invalid offset value\n"},
    {'l', 0xFFFF, "-l: Invalid data length value\n"},
};

// The raw dump shows at most one block of the file.
constexpr size_t kDumpedBytes = 4096;

}  // namespace

int runVpdWrite(int argc, char *argv[], PCommand_Info cmdInfo, const VpdWriteForm &form) {
    static const struct option longOptions[] = {
        {"offset", required_argument, NULL, 'o'},
        {"datalen", required_argument, NULL, 'l'},
        {"outputfile", required_argument, NULL, 'f'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    MiFileGuard fileGuard;
    QTZ_U32 offset = 0, length = 0;

    OptionLoop options(argc, argv, cmdInfo, "o:l:f:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (const NumberOption *number = findNumberOption(kNumberOptions, c)) {
            if (!readNumberOption(*number, optarg, c == 'o' ? &offset : &length)) return 0;
        } else if (c == 'f') {
            if (!miOpenOptionFile(_inner_open_file, optarg, "r")) return 1;
        } else {
            return options.help();
        }
    }
    // mi_passthruwrite has no page for its word alone: that lacks -o.
    if (!form.helpWhenAlone && argc == 1) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'o');
        return 0;
    }
    if (options.endChecks("olf", "olf", 0)) return options.result();

    // The bytes written are the file's first `length`.
    std::vector<QTZ_U8> fileBytes;
    if (miReadMessageData(length, fileBytes) != 0) return 1;

    std::vector<QTZ_U8> message(sizeof(nvmemi_command_request_message) + fileBytes.size(), 0);
    const nvmemi_command_request_message request = miFixedRequest(NVMEMI_OPCODE_VPD_WRITE, offset, length);
    memcpy(message.data(), &request, NVMEMI_COMMAND_DATA_OFFSET);
    miPrintRequestDwords(offset, length);

    QTZ_U8 *data = message.data() + NVMEMI_COMMAND_DATA_OFFSET;
    if (length > 0) memcpy(data, fileBytes.data(), length);
    if (form.rawDumpFirst) {
        printf("spi write data.....\n");
        fflush(stdout);
        _showRAWData(fileBytes.data(), std::min(fileBytes.size(), kDumpedBytes));
        fflush(stream);
    }
    miListBytes(data, length, offset, form.byteFormat);

    const QTZ_U32 status = miSend(message.data(), static_cast<QTZ_U16>(message.size()));
    fprintf(stream, status == 0 ? "MI send for VPD write success.\n" : "MI send for VPD write failed.\n");
    _inner_close_file();
    return resultOfStatus(status);
}
