/*
 * Sends bytes of an input file to the controller's VPD in a single NVMe-MI message, for handlers
 * that call runVpdWrite with their own VpdWriteForm. The options give an offset, a length and a
 * file; the file's size, not the length, decides how large the message is. The size and length
 * checks come before the buffers are built, because the later copy, listing and 16-bit message
 * size rely on them. The form changes what is shown, not what is sent.
 */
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
    // Stands ahead of endChecks so that the bare command word gets the help page and result 1.
    if (form.helpWhenAlone && argc == 1) {
        options.help();
        return 1;
    }
    if (options.endChecks("olf", "olf", 0)) return options.result();

    // One Send carries at most 65535 bytes, and the data area of the message
    // is the file's length and 1024 bytes: nothing beyond either is sent.
    const long fileLength = _inner_get_file_length();
    // Also keeps the QTZ_U16 cast of message.size() at the send exact.
    if (fileLength > static_cast<long>(NVMEMI_MAX_MESSAGE_SIZE - sizeof(nvmemi_command_request_message))) {
        fprintf(stream, "Input file is too large.\n");
        return 1;
    }
    // A 100-byte file gives a data area of 1124 bytes: a length of 1124 passes, 1125 is refused.
    const size_t dataArea = static_cast<size_t>(fileLength) + NVMEMI_REQUEST_DATA_SIZE;
    if (length > dataArea) {
        fprintf(stream, "-l: Invalid data length value\n");
        return 0;
    }

    std::vector<QTZ_U8> message(sizeof(nvmemi_command_request_message) + static_cast<size_t>(fileLength), 0);
    const nvmemi_command_request_message request = miFixedRequest(NVMEMI_OPCODE_VPD_WRITE, offset, length);
    memcpy(message.data(), &request, NVMEMI_COMMAND_DATA_OFFSET);
    miPrintRequestDwords(offset, length);

    // The bytes to write: the file's first `length` bytes, zeros beyond its end.
    std::vector<QTZ_U8> fileBytes(static_cast<size_t>(fileLength), 0);
    const size_t fromFile = fileBytes.empty() ? 0 : _inner_read_file(fileBytes.data(), fileBytes.size());
    QTZ_U8 *data = message.data() + NVMEMI_COMMAND_DATA_OFFSET;
    // With a length of 32, a 10-byte file fills 10 bytes and leaves 22 zeros; a 100-byte file is
    // cut at 32.
    if (fromFile > 0) memcpy(data, fileBytes.data(), std::min(fromFile, static_cast<size_t>(length)));
    if (form.rawDumpFirst) {
        printf("spi write data.....\n");
        fflush(stdout);
        _showRAWData(fileBytes.data(), std::min(fileBytes.size(), kDumpedBytes));
        fflush(stream);
    }
    // Lists the message's data with its padding zeros, where the raw dump shows the file itself.
    miListBytes(data, length, offset, form.byteFormat);

    const QTZ_U32 status = miSend(message.data(), static_cast<QTZ_U16>(message.size()));
    fprintf(stream, status == 0 ? "MI send for VPD write success.\n" : "MI send for VPD write failed.\n");
    _inner_close_file();
    return resultOfStatus(status);
}
