// The mi_admin_send module: one NVMe admin command carried in an NVMe-MI
// admin command request built from options, sent by NVMe-MI Send;
// mi_admin_receive fetches its response. In no command table.
#include <string.h>

#include <memory>
#include <vector>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/mi_transport.h"

// Turns command line options into one request message, driven by a table that ties an option
// character to its limit, its refusal text and the message field it fills. Dword options go
// straight into the request, while the header bits and the opcode are collected in a small array
// and packed once the option loop has ended. The data file, if given, is read after that, then the
// optional trace is printed from the finished message and the whole message is sent. A second
// table fixes the order of the trace.
const char mi_admin_send_sh[] = ":Standard MI-Send for admin command set";
const char mi_admin_send_help[] =
    "\nmi_admin_send [--msgtype=<message type>] [--ic=<0 | 1>] [--ror=<0 | 1>] [--csi=<0 | 1>]\n"
    "              [--opcode=<opcode>] [--cflags=<command flags>] [--ctrlid=<controller id>]\n"
    "              [--mi_msgtype=<NVMe-MI message type>] [--offset=<data offset>] [--data_len=<data length>]\n"
    "              [--sqe_dw1=<dword>] ... [--sqe_dw5=<dword>] [--sqe_dw8=<dword>] ... [--sqe_dw15=<dword>]\n"
    "              [--data=<data file>] [-h]\n\nOptions:\n"
    "    -0, --msgtype <message type>\n        Message type of the message header (0 to 0x7F).\n"
    "    -1, --ic <0 | 1>\n        Integrity check bit of the message header.\n"
    "    -2, --ror <0 | 1>\n        Request or response bit of the message header.\n"
    "    -3, --csi <0 | 1>\n        Command slot identifier of the message header.\n"
    "    -5, --opcode <opcode>\n        Opcode of the NVMe admin command.\n"
    "    --cflags <command flags>\n        Command flags.\n"
    "    --ctrlid <controller id>\n        Controller identifier.\n"
    "    --mi_msgtype <NVMe-MI message type>\n        NVMe-MI message type.\n"
    "    -6, --offset <data offset>\n        Data offset.\n"
    "    -7, --data_len <data length>\n        Data length.\n"
    "    -8 to -c, --sqe_dw1 to --sqe_dw5 <dword>\n        Submission queue entry dwords 1 to 5.\n"
    "    -d, -e, -g, -i, -j, -k, -l, -m, --sqe_dw8 to --sqe_dw15 <dword>\n"
    "        Submission queue entry dwords 8 to 15.\n"
    "    -f, --data <data file>\n        Request data read from the data file.\n"
    "    -h, --help\n"
    "Values accept decimal or hexadecimal.\n"
    "Examples:\n"
    "    mi_admin_send --msgtype=4 --ic=1 --opcode=6 --sqe_dw10=1 --data_len=4096\n"
    "    Send Identify Controller.\n\n"
    "    mi_admin_send --msgtype=4 --ic=1 --opcode=2 --sqe_dw1=0xffffffff --sqe_dw10=0x7f0002 --data_len=512\n"
    "    Send Get Log Page of SMART / Health Information.\n\n"
    "    After a successful send, fetch the response with mi_admin_receive.\n\n";

namespace {

// Each option, its refusal and the message field it fills.
struct AdminField {
    NumberOption number;
    // A pointer to member rather than an address, so the table can stay constant and be applied to
    // whichever request the handler allocates.
    QTZ_U32 nvmemi_admin_command_request_message::*dword;  // none for the header and the opcode
};

// The limits follow the width of the target: 7 bits for the message type, one bit each for IC, ROR
// and CSI, a byte for the opcode and full dwords for the rest. The later casts to QTZ_U8 lose
// nothing because of them. The letters skip f and h, which the handler uses for the data file and
// the help. A row with a null member must have an option character from '0' to '5', since that
// character indexes the header array.
const AdminField kFields[] = {
    {{'0', 0x7F, "--msgtype: Invalid message type\n"}, nullptr},
    {{'1', 1, "--ic: Invalid IC\n"}, nullptr},
    {{'2', 1, "--ror: Invalid ROR\n"}, nullptr},
    {{'3', 1, "--csi: Invalid CSI\n"}, nullptr},
    {{'5', 0xFF, "--opcode: Invalid OPcode\n"}, nullptr},
    {{'6', 0xFFFFFFFF, "--offset: Invalid offset\n"}, &nvmemi_admin_command_request_message::Data_Offset},
    {{'7', 0xFFFFFFFF, "--data_len: Invalid data length\n"}, &nvmemi_admin_command_request_message::Data_Length},
    {{'8', 0xFFFFFFFF, "--sqe_dw1: Invalid SQE DW1\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword1},
    {{'9', 0xFFFFFFFF, "--sqe_dw2: Invalid SQE DW2\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword2},
    {{'a', 0xFFFFFFFF, "--sqe_dw3: Invalid SQE DW3\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword3},
    {{'b', 0xFFFFFFFF, "--sqe_dw4: Invalid SQE DW4\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword4},
    {{'c', 0xFFFFFFFF, "--sqe_dw5: Invalid SQE DW5\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword5},
    {{'d', 0xFFFFFFFF, "--sqe_dw8: Invalid SQE DW8\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword8},
    {{'e', 0xFFFFFFFF, "--sqe_dw9: Invalid SQE DW9\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword9},
    {{'g', 0xFFFFFFFF, "--sqe_dw10: Invalid SQE DW10\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword10},
    {{'i', 0xFFFFFFFF, "--sqe_dw11: Invalid SQE DW11\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword11},
    {{'j', 0xFFFFFFFF, "--sqe_dw12: Invalid SQE DW12\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword12},
    {{'k', 0xFFFFFFFF, "--sqe_dw13: Invalid SQE DW13\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword13},
    {{'l', 0xFFFFFFFF, "--sqe_dw14: Invalid SQE DW14\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword14},
    {{'m', 0xFFFFFFFF, "--sqe_dw15: Invalid SQE DW15\n"},
     &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword15},
};

// Linear search by option character. NULL is an ordinary answer: it tells the option loop that the
// option, such as f or h, is not a numeric field and needs its own branch.
const AdminField *findField(int option) {
    for (const AdminField &field : kFields)
        if (field.number.option == option) return &field;
    return NULL;
}

// The SQE dwords as the debug trace lists them, by their label.
struct TracedDword {
    const char *label;
    QTZ_U32 nvmemi_admin_command_request_message::*dword;
};

// The rows print in this order. Data_Offset and Data_Length sit between SQE DW5 and SQE DW8, in
// the place where dwords 6 and 7 would be, so the trace has no labels for those two.
const TracedDword kTraced[] = {
    {"SQE DW1", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword1},
    {"SQE DW2", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword2},
    {"SQE DW3", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword3},
    {"SQE DW4", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword4},
    {"SQE DW5", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword5},
    {"Data_Offset", &nvmemi_admin_command_request_message::Data_Offset},
    {"Data_Length", &nvmemi_admin_command_request_message::Data_Length},
    {"SQE DW8", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword8},
    {"SQE DW9", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword9},
    {"SQE DW10", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword10},
    {"SQE DW11", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword11},
    {"SQE DW12", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword12},
    {"SQE DW13", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword13},
    {"SQE DW14", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword14},
    {"SQE DW15", &nvmemi_admin_command_request_message::Submission_Queue_Entry_Dword15},
};

}  // namespace

int doMIAdminSend(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"msgtype", required_argument, NULL, '0'},
        {"ic", required_argument, NULL, '1'},
        {"ror", required_argument, NULL, '2'},
        {"csi", required_argument, NULL, '3'},
        {"opcode", required_argument, NULL, '5'},
        {"offset", required_argument, NULL, '6'},
        {"data_len", required_argument, NULL, '7'},
        {"sqe_dw1", required_argument, NULL, '8'},
        {"sqe_dw2", required_argument, NULL, '9'},
        {"sqe_dw3", required_argument, NULL, 'a'},
        {"sqe_dw4", required_argument, NULL, 'b'},
        {"sqe_dw5", required_argument, NULL, 'c'},
        {"sqe_dw8", required_argument, NULL, 'd'},
        {"sqe_dw9", required_argument, NULL, 'e'},
        {"sqe_dw10", required_argument, NULL, 'g'},
        {"sqe_dw11", required_argument, NULL, 'i'},
        {"sqe_dw12", required_argument, NULL, 'j'},
        {"sqe_dw13", required_argument, NULL, 'k'},
        {"sqe_dw14", required_argument, NULL, 'l'},
        {"sqe_dw15", required_argument, NULL, 'm'},
        {"data", required_argument, NULL, 'f'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    MiFileGuard fileGuard;
    std::unique_ptr<nvmemi_admin_command_request_message> request(new nvmemi_admin_command_request_message());
    QTZ_U32 header[6] = {};  // message type, IC, ROR, CSI, (unused), opcode

    OptionLoop options(argc, argv, cmdInfo, "0:1:2:3:5:6:7:8:9:a:b:c:d:e:g:i:j:k:l:m:f:" CLI_OPT_OUTPUT_SHORT "h",
                       longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (const AdminField *field = findField(c)) {
            QTZ_U32 value;
            if (!readNumberOption(field->number, optarg, &value)) return 0;
            if (field->dword != nullptr)
                request.get()->*(field->dword) = value;
            else
                header[c - '0'] = value;
        } else if (c == 'f') {
            if (!miOpenOptionFile(mias_inner_open_file, optarg, "r")) return 1;
        } else {
            return options.help();
        }
    }
    if (options.endChecks("012356789abcdegijklmf", "", 0)) return options.result();

    request->Header.Byte0 = nvmemi_header_byte0(static_cast<QTZ_U8>(header[0]), static_cast<QTZ_U8>(header[1]));
    request->Header.Byte1 = nvmemi_header_byte1(static_cast<QTZ_U8>(header[3]), NVMEMI_MSG_TYPE_ADMIN_COMMAND,
                                                static_cast<QTZ_U8>(header[2]));
    request->Opcode = static_cast<QTZ_U8>(header[5]);
    // The data file's first bytes, as many as the request data holds, zeros
    // after a shorter file; a file that gives no byte is refused.
    if (options.count('f')) {
        std::vector<QTZ_U8> fileBytes;
        if (readInputData(file, open_file_name(), sizeof request->Request_Data, fileBytes) != 0) return 1;
        if (fileBytes.empty()) return refuseEmptyInput(open_file_name());
        memcpy(request->Request_Data, fileBytes.data(), fileBytes.size());
    }

    if (dbg_enable) {
        const nvmemi_message_header *h = &request->Header;
        fprintf(stream, "message_type: 0x%x\n", nvmemi_message_type(h));
        fprintf(stream, "IC: 0x%x\n", nvmemi_IC(h));
        fprintf(stream, "ROR: 0x%x\n", nvmemi_ROR(h));
        fprintf(stream, "NVMe_MI_Msg_Type: 0x%x\n", nvmemi_msg_type(h));
        fprintf(stream, "CSI: 0x%x\n", nvmemi_CSI(h));
        fprintf(stream, "Opcode: 0x%x\n", request->Opcode);
        for (const TracedDword &traced : kTraced)
            fprintf(stream, "%s: 0x%08x\n", traced.label, request.get()->*(traced.dword));
        fprintf(stream, "Admin DW10: 0x%08x\n", 0u);
        fprintf(stream, "Admin DW11: 0x%08x\n", static_cast<unsigned>(sizeof *request / 4 - 1));
        fprintf(stream, "Admin DW12: 0x%08x\n", 0u);
    }

    const QTZ_U32 status = miSend(request.get(), sizeof *request);
    fprintf(stream, status == 0 ? "MI admin send success.\n" : "MI admin send failed.\n");
    mias_inner_close_file();
    return resultOfStatus(status);
}

// The size includes the terminating null, so the 13 characters of the name give 14.
Command_Info mi_admin_send_row = {"mi_admin_send", static_cast<int>(sizeof "mi_admin_send"), doMIAdminSend,
                                  mi_admin_send_help, mi_admin_send_sh};
