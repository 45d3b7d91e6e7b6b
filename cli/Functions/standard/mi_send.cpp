// The mi_send module: one NVMe-MI command request built from options and an
// optional data file, sent by NVMe-MI Send; mi_receive fetches the answer.
// In no command table.
#include <string.h>

#include <algorithm>
#include <vector>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/mi_transport.h"

const char mi_send_sh[] = ":Standard MI-Send for management interface command set";
const char mi_send_help[] =
    "\nmi_send [--msgtype=<message type>] [--ic=<0 | 1>] [--ror=<0 | 1>] [--csi=<0 | 1>]\n"
    "        [--opcode=<opcode>] [--req_dw0=<request dword 0>] [--req_dw1=<request dword 1>]\n"
    "        [--data=<data file>] [-h]\n\nOptions:\n"
    "    -0, --msgtype <message type>\n        Message type of the message header (0 to 0x7F).\n"
    "    -1, --ic <0 | 1>\n        Integrity check bit of the message header.\n"
    "    -2, --ror <0 | 1>\n        Request or response bit of the message header.\n"
    "    -3, --csi <0 | 1>\n        Command slot identifier of the message header.\n"
    "    -5, --opcode <opcode>\n        NVMe-MI command opcode.\n"
    "    -6, --req_dw0 <request dword 0>\n        Request dword 0 (VPD read and write: offset).\n"
    "    -7, --req_dw1 <request dword 1>\n"
    "        Request dword 1 (VPD read and write: data length); also the number of data bytes sent.\n"
    "    -f, --data <data file>\n        Request data read from the data file.\n"
    "    -h, --help\n"
    "Values accept decimal or hexadecimal.\n"
    "Examples:\n"
    "    mi_send --msgtype=4 --ic=1 --ror=0 --csi=0 --opcode=6 --req_dw0=0 --req_dw1=32 --data=raw_data\n"
    "    Send VPD write of 32 bytes from file raw_data at VPD offset 0.\n\n"
    "    mi_send --msgtype=4 --ic=1 --ror=0 --csi=0 --opcode=5 --req_dw0=0 --req_dw1=32\n"
    "    Send VPD read of 32 bytes from VPD offset 0.\n\n"
    "    After a successful send, fetch the answer with mi_receive.\n\n";

namespace {

// The header fields are refused beyond their bits, never cut to them.
const NumberOption kNumberOptions[] = {
    {'0', 0x7F, "--msgtype: Invalid message type\n"},
    {'1', 1, "--ic: Invalid IC\n"},
    {'2', 1, "--ror: Invalid ROR\n"},
    {'3', 1, "--csi: Invalid CSI\n"},
    {'5', 0xFF, "--opcode: Invalid OPcode\n"},
    {'6', 0xFFFFFFFF, "--req_dw0: Invalid Request DW0\n"},
    {'7', 0xFFFFFFFF, "--req_dw1: Invalid Request DW1\n"},
};

}  // namespace

int doMISend(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"msgtype", required_argument, NULL, '0'},
        {"ic", required_argument, NULL, '1'},
        {"ror", required_argument, NULL, '2'},
        {"csi", required_argument, NULL, '3'},
        {"opcode", required_argument, NULL, '5'},
        {"req_dw0", required_argument, NULL, '6'},
        {"req_dw1", required_argument, NULL, '7'},
        {"data", required_argument, NULL, 'f'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    MiFileGuard fileGuard;
    QTZ_U32 values[8] = {};

    OptionLoop options(argc, argv, cmdInfo, "0:1:2:3:5:6:7:f:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (const NumberOption *number = findNumberOption(kNumberOptions, c)) {
            if (!readNumberOption(*number, optarg, &values[c - '0'])) return 0;
        } else if (c == 'f') {
            if (!miOpenOptionFile(mis_inner_open_file, optarg, "r")) return 1;
        } else {
            return options.help();
        }
    }
    if (options.endChecks("0123567f", "", 0)) return options.result();

    // The data file's bytes: its first Request-DW1 are the data.
    std::vector<QTZ_U8> fileBytes;
    if (file != NULL && miReadMessageData(values[7], fileBytes) != 0) return 1;
    const size_t fileLength = fileBytes.size();
    const QTZ_U32 reqDw0 = values[6], reqDw1 = values[7];
    std::vector<QTZ_U8> message(sizeof(nvmemi_command_request_message) + static_cast<size_t>(fileLength), 0);
    nvmemi_command_request_message request;
    memset(&request, 0, sizeof request);
    request.Header.Byte0 = nvmemi_header_byte0(static_cast<QTZ_U8>(values[0]), static_cast<QTZ_U8>(values[1]));
    request.Header.Byte1 = nvmemi_header_byte1(static_cast<QTZ_U8>(values[3]), NVMEMI_MSG_TYPE_MI_COMMAND,
                                               static_cast<QTZ_U8>(values[2]));
    request.Opcode = static_cast<QTZ_U8>(values[5]);
    request.Request_DW0 = reqDw0;
    request.Request_DW1 = reqDw1;
    memcpy(message.data(), &request, NVMEMI_COMMAND_DATA_OFFSET);
    if (dbg_enable) {
        fprintf(stream, "offset  mi_prp_data->Request_DW0: 0x%x\n", reqDw0);
        fprintf(stream, "datalen mi_prp_data->Request_DW1: 0x%x\n", reqDw1);
        fprintf(stream, "message_type: 0x%x\n", nvmemi_message_type(&request.Header));
        fprintf(stream, "IC: 0x%x\n", nvmemi_IC(&request.Header));
        fprintf(stream, "ROR: 0x%x\n", nvmemi_ROR(&request.Header));
        fprintf(stream, "NVMe_MI_Msg_Type: 0x%x\n", nvmemi_msg_type(&request.Header));
        fprintf(stream, "CSI: 0x%x\n", nvmemi_CSI(&request.Header));
        fprintf(stream, "Opcode: 0x%x\n", request.Opcode);
        fprintf(stream, "prpDataLen: 0x%x\n", static_cast<unsigned>(message.size()));
    }

    // Request DW1 travels as typed, but no more bytes are placed than the
    // data area of the message holds.
    const size_t placed = std::min(static_cast<size_t>(reqDw1), message.size() - NVMEMI_COMMAND_DATA_OFFSET);
    QTZ_U8 *data = message.data() + NVMEMI_COMMAND_DATA_OFFSET;
    if (placed > 0 && !fileBytes.empty()) memcpy(data, fileBytes.data(), std::min(placed, fileBytes.size()));
    miListBytes(data, placed, reqDw0, "0x%02x ");

    const QTZ_U32 status = miSend(message.data(), static_cast<QTZ_U16>(message.size()));
    fprintf(stream, status == 0 ? "MI send success.\n" : "MI send failed.\n");
    mis_inner_close_file();
    return resultOfStatus(status);
}

// sizeof counts the terminating null, so the length is 8 for the seven characters of the name.
Command_Info mi_send_row = {"mi_send", static_cast<int>(sizeof "mi_send"), doMISend, mi_send_help, mi_send_sh};
