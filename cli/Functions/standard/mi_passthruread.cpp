// mi_passthruread: Identify Controller of one backend SSD through the
// management interface: the backend pass-through read carrying Identify,
// wrapped in an NVMe-MI admin command message, then NVMe-MI Receive.
#include <string.h>

#include <memory>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/identify_views.h"
#include "Functions/standard/mi_transport.h"
#include "commands.h"
#include "qtz_admin.h"

// Nests one command in another: the outer admin opcode is the backend pass-through read, and the
// inner Identify travels in its submission queue dwords. The handler parses the options, builds
// and lists the message, sends it, and only then receives the answer. The answer data goes to a
// file or to a listing, and in both cases is decoded as an Identify Controller view at the end.
// Failures of Send or Receive end the command before any data is shown.
const char mi_passthruread_sh[] = ":Read pass-through command via standard MI-Send and MI-Receive";
const char mi_passthruread_help[] =
    "\nmi_passthruread -o <offset> -l <data length> [-f <outputfile>] [-h]\n\nOptions:\n"
    "    -o, --offset.\n        Offset of VPD data\n"
    "    -l, --datalen.\n        Data length of VPD data from offset to get\n"
    "    -f, --outputfile <outputfile>\n         Output data into output file.\n"
    "    -h, --help\nExamples:\n"
    "    mi_passthruread -i <pd id>\n    Just use this for send identify passthru command.\n\n"
    "    mi_passthruread -o 0 -l 32\n    Read VPD data from offset 0 and data length is 32 bytes.\n\n"
    "    mi_passthruread -o 0 -l 32 -f raw_data\n"
    "    Read VPD data from offset 0 and data length is 32 bytes and write into file which named raw_data.\n\n";

namespace {

// The message: the first 4096 bytes of an admin command request.
constexpr QTZ_U16 kMessageLength = 4096;
// The inner Identify: CNS 01h, opcode 06h without fused bits or PSDT.
constexpr QTZ_U32 kInnerCns = QTZ_IDENTIFY_CNS_CONTROLLER;
constexpr QTZ_U32 kInnerDword0 = QTZ_IDENTIFY_OPCODE;
// Message bytes listed before the Send, answer bytes listed after.
constexpr size_t kListedMessage = 64;
constexpr size_t kListedAnswer = 512;

}  // namespace

int doMIPassthruRead(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"pdid", required_argument, NULL, 'i'},
        {"offset", required_argument, NULL, 'o'},
        {"datalen", required_argument, NULL, 'l'},
        {"outputfile", required_argument, NULL, 'f'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    MiFileGuard fileGuard;
    QTZ_U32 pdId = 0, offset = 0, length = 0;

    OptionLoop options(argc, argv, cmdInfo, "i:o:l:f:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        // Everything in kMiReadOptions other than 'o' is stored as the length, so another option
        // added to that table would need its own target here.
        if (const NumberOption *number = findNumberOption(kMiReadOptions, c)) {
            if (!readNumberOption(*number, optarg, c == 'o' ? &offset : &length)) return 0;
        } else if (c == 'i') {
            // The id is limited to 16 bits although the dword that carries it has 32.
            if (!readId(optarg, QTZ_NUM_HEX, 0xFFFF, &pdId)) {
                fprintf(stream, "-i: Invalid pd id value\n");
                return 0;
            }
        } else if (c == 'f') {
            if (!miOpenOptionFile(_open_file, optarg, "wb")) return 1;
        } else {
            return options.help();
        }
    }

    std::unique_ptr<nvmemi_admin_command_request_message> request(new nvmemi_admin_command_request_message());
    // The second argument sets the integrity check bit. In the next byte, CSI and ROR are both 0.
    request->Header.Byte0 = nvmemi_header_byte0(NVMEMI_MCTP_MESSAGE_TYPE, 1);
    request->Header.Byte1 = nvmemi_header_byte1(0, NVMEMI_MSG_TYPE_ADMIN_COMMAND, 0);
    // The outer opcode; dword 1 selects the backend SSD by its pd id, while dwords 10 and 14 hold
    // the CNS and the opcode of the inner Identify.
    request->Opcode = nvme_admin_backend_passthru_read;
    request->Submission_Queue_Entry_Dword1 = pdId;
    request->Submission_Queue_Entry_Dword10 = kInnerCns;
    request->Submission_Queue_Entry_Dword14 = kInnerDword0;
    const QTZ_U8 *message = reinterpret_cast<const QTZ_U8 *>(request.get());
    miPrintRequestDwords(offset, length);
    printf("after mi_prp_data as below:\n");
    miListDwordGroups(message, kListedMessage);
    printf("\n\n");
    // The listing goes through stdout while other messages use stream, so flushing here gets it
    // out before the messages that follow.
    fflush(stdout);

    // Only the first 4096 bytes of the request are sent, not its full size; the fields set above
    // must lie within them.
    QTZ_U32 status = miSend(message, kMessageLength);
    if (status != 0) {
        fprintf(stream, "MI send for VPD read failed.\n");
        return resultOfStatus(status);
    }
    std::unique_ptr<MiCommandAnswer> answer(new MiCommandAnswer());
    status = miReceiveCommandResponse(*answer);
    if (status != 0) {
        fprintf(stream, "MI receive for VPD read failed.\n");
        _close_file();
        return resultOfStatus(status);
    }
    fprintf(stream, "MI send for VPD read success.\n");
    const QTZ_U8 *data = answer->bytes + NVMEMI_RESPONSE_DATA_OFFSET;
    // Stays true without -f, so that only a file that was asked for can turn the result into 1.
    bool written = true;
    if (options.count('f')) {
        // The count is the value of -l, which is 0 when the option is missing, whereas the listing
        // in the other branch has a fixed size.
        _write_file(data, length);
        // A failed close is remembered rather than returned at once, so the controller view is
        // still printed before the command reports it.
        written = close_output_file() == 0;
    } else {
        fprintf(stream, "content.....\n");
        miListDwordGroups(data, kListedAnswer);
        printf("\n");
        fflush(stdout);
    }
    // The answer holds 4088 bytes of the data; the view reads a whole block.
    std::unique_ptr<QTZ_IDENTIFY_CONTROLLER_DATA> identify(new QTZ_IDENTIFY_CONTROLLER_DATA());
    // Copying stops at the end of the answer: 4088 of the 4096 bytes of the block are filled, and
    // the last 8 keep their initial value. Casting the answer data directly would let the view
    // read past its end.
    memcpy(identify.get(), data, NVMEMI_RECEIVE_SIZE - NVMEMI_RESPONSE_DATA_OFFSET);
    _showIDDetail(identify.get());
    return written ? 0 : 1;
}
