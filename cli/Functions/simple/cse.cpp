// The cse command, in no command table: allows or disallows admin opcodes
// for the physical or the virtual functions, or lists the opcodes the
// controller reports in its Commands Supported and Effects log.
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"
#include "qtz_service_records.h"

const char simple_cse_help[] =
    "\n"
    "cse [-a <on|off> -c <PF|VF> -l <OPcodes> | --list | -h ]\n"
    "\n"
    "Options:\n"
    "    -a, --action <Set on/off>\n"
    "    -c, --ctl <PF|VF>\n"
    "    -l, --opcode <Opcodes>\n"
    "        Notice: only support Admin command, I/O command is not supported.\n"
    "    --list\n"
    "        Information of all support OPcodes list.\n"
    "\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    cse -a on -c VF -l 0xc2,0xc3,0xc7\n"
    "    Allow VF Opcodes 0xc2, 0xc3 and 0xc7 can be executable\n"
    "\n"
    "    cse -a off -c VF -l 0xc2,0xc3,0xc7\n"
    "    Turn off VF Opcodes 0xc2, 0xc3 and 0xc7\n"
    "\n"
    "    cse --list\n"
    "    Show current support OPcode\n"
    "\n";

const char simple_cse_sh[] = ":For set command supported";

// As the NUL is counted by sizeof, the length stored is 4.
Command_Info simple_cse_row = {"cse", static_cast<int>(sizeof "cse"), doScse, simple_cse_help, simple_cse_sh};

namespace {

// Stands for --list alone: the letter is absent from the short option string, so there is no short
// form.
constexpr int kOptList = 'L';

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"ctl", required_argument, NULL, 'c'},
    {"opcode", required_argument, NULL, 'l'},
    {"list", no_argument, NULL, kOptList},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

constexpr QTZ_U16 kMaxOpcode = 1024;
// The upper half holds the dword count less one: 0x3FF asks for 1024 dwords, which is 4096 bytes.
constexpr QTZ_U32 kCommandEffectsLog = 0x03FF0005;  // log 05h, 1024 dwords
constexpr QTZ_U32 kCSUPP = 0x1;

// The -l list: pieces between commas, each an opcode; false after the
// option's refusal, before anything is stored.
bool opcodeList(const char *value, NVME_SetCmd_Support &list) {
    // Gathered apart from the list, so a bad piece late in the text leaves the caller's record as
    // it was.
    std::vector<QTZ_U16> opcodes;
    const std::string text = value;
    size_t start = 0;
    for (;;) {
        // For "0xc2,0xc3" the first comma is at 4, giving "0xc2" and a new start of 5; the second
        // search finds none, so the rest is taken and the loop ends. A trailing comma leaves start
        // at the end of the text, which yields an empty piece and a refusal.
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        _QTZ_U64 v = 0;
        // An empty piece names no opcode: it is refused, never taken as 0.
        if (!readNumber(piece.c_str(), QTZ_NUM_HEX | QTZ_NUM_NONEMPTY, ~0ull, &v)) {
            fputs("-l : OPcode should be a number\n", stream);
            return false;
        }
        // Compared at full width before the cast to 16 bits; otherwise 0x10005 would be cut to 5
        // and pass.
        if (v > kMaxOpcode) {
            fprintf(stream, "invalid OPcode '%s', out of range\n", piece.c_str());
            return false;
        }
        // Tested before the push, so exactly QTZ_CMD_SUPPORT_MAX opcodes are accepted and the next
        // one is refused. Repeated opcodes are kept and count towards the limit.
        if (opcodes.size() == QTZ_CMD_SUPPORT_MAX) {
            fprintf(stream, "-l : too many OPcodes, the maximum is %d.\n", QTZ_CMD_SUPPORT_MAX);
            return false;
        }
        opcodes.push_back(static_cast<QTZ_U16>(v));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    list.total_cnt = static_cast<QTZ_U16>(opcodes.size());
    for (size_t i = 0; i < opcodes.size(); ++i) list.opcode[i] = opcodes[i];
    return true;
}

// Prints the opcodes of one section whose entry has CSUPP set, ten a line;
// returns how many.
unsigned showSection(const QTZ_U8 *entries) {
    unsigned shown = 0;
    for (unsigned opc = 0; opc < 256; ++opc) {
        // Each entry is a little-endian dword indexed by opcode, so opcode 0xc2 is read at byte
        // 776.
        if ((QTZ_GetLE32(entries + 4 * opc) & kCSUPP) == 0) continue;
        fprintf(stream, "0x%02x ", opc);
        // Counts printed opcodes, not examined ones, so the line breaks after the tenth and
        // twentieth shown, whatever gaps lie between.
        if (++shown % 10 == 0) fputs("\n      ", stream);
    }
    return shown;
}

}  // namespace

// Fetches the whole log into a zeroed buffer, then runs showSection over its admin and I/O halves
// and adds up the counts. If the read fails, only the failure text is printed.
void ShowSupportOpcode(void) {
    std::vector<QTZ_U8> log(QTZ_REPLY_BLOCK_SIZE, 0);
    QTZ_U32 cdws[1] = {kCommandEffectsLog};
    if (QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_get_log_page, 0xFFFFFFFF, cdws, 1, NULL, 0, log.data(),
                          QTZ_REPLY_BLOCK_SIZE) != 0) {
        fputs("\nFailed to get commands supported and effects log.\n", stream);
        return;
    }
    fputs("Opcodes Supported List(hexadecimal):\n    ", stream);
    fputs("Admin Opcodes:\n      ", stream);
    unsigned total = showSection(log.data());
    fputs("\n    ", stream);
    fputs("I/O Opcodes:\n      ", stream);
    // The I/O entries follow the 256 admin entries of 4 bytes each, hence the offset 1024.
    total += showSection(log.data() + 1024);
    fputs("\n\n", stream);
    fprintf(stream, "Total # of support OPcode:    %d\n", total);
}

// Either lists the supported opcodes or sends a change, depending on whether -a was given. For a
// change, the parsed list is copied into a full reply-sized block that goes to the controller as
// data.
int doScse(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:c:l:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    // The value -1 means that -a was not given, which later selects between listing and changing.
    int action = -1;  // 0 on, 1 off
    // Without -c the change applies to the physical functions.
    bool vf = false;
    std::vector<QTZ_U8> block(QTZ_REPLY_BLOCK_SIZE, 0);
    NVME_SetCmd_Support list;
    memset(&list, 0, sizeof list);

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'a':
            if ((action = actionOption(value, {"on", "off"})) < 0) return 0;
            break;
        case 'c':
            if (strcasecmp(value, "PF") == 0) {
                vf = false;
            } else if (strcasecmp(value, "VF") == 0) {
                vf = true;
            } else {
                fprintf(stream, "-c : invalid action '%s'.\n", value);
                return 0;
            }
            break;
        case 'l':
            if (!opcodeList(value, list)) return 0;
            break;
        case kOptList:
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("aclL", "", 0)) return options.result();
    if (action < 0 && options.count(kOptList) == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'a');
        return 0;
    }
    // The check above has already refused a call with neither option, so a missing -a here means
    // that --list was given.
    if (action < 0) {
        ShowSupportOpcode();
        return 0;
    }

    // The block was zeroed when created, so the bytes after the list go out as zeros.
    memcpy(block.data(), &list, sizeof list);
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_SetCommandSupport, 0), 0x5401);
    // This command carries data to the controller, so the opcode in CDW0 is set to the vendor
    // write before sending.
    cmd.CDW[0] = nvme_admin_vendor_data_write;
    cmd.CDW[10] = 0x3FF;
    // "-a on -c VF" sets both flags, while "-a off -c PF" sends 0.
    cmd.CDW[14] = (vf ? QTZ_CMD_SUPPORT_VF : 0) | (action == 0 ? QTZ_CMD_SUPPORT_ON : 0);
    traceCommand(cmd, {10, 12, 14});
    if (dbg_enable) {
        fprintf(stream, "Total Cnt= %02x\n", list.total_cnt);
        fprintf(stream, "\n%04x:", 0);
        // Dumps the first 1024 bytes, sixteen a row. After byte 15 the next row is headed 0010,
        // the hexadecimal offset of its first byte.
        for (int j = 0; j < 1024; ++j) {
            fprintf(stream, "%02x ", block[j]);
            if ((j & 0xF) == 0xF) fprintf(stream, "\n%04x:", j + 1);
        }
        fprintf(stream, "%s\n", "End list");
    }
    const QTZ_U32 status =
        QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, block.data(), QTZ_REPLY_BLOCK_SIZE, NULL, 0);
    if (status != 0) {
        fprintf(stream, "cse command failed.(error code: 0x%02x)\n", status);
        // The raw status is printed above; the caller gets it converted by resultOfStatus.
        return resultOfStatus(status);
    }
    fputs("cse command success.\n", stream);
    return 0;
}
