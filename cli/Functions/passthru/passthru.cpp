// passthru: one standard admin command, built from the options, handed to a
// backend SSD through the backend pass-through read.
#include <stdint.h>
#include <strings.h>

#include <vector>

#include "Functions/passthru/backend_frame.h"
#include "Functions/passthru/file_routines.h"
#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/smart/smart_print.h"
#include "commands.h"
#include "qtz_api.h"

// Parses the options of one admin command, packs that command into a backend pass-through frame
// and sends it to the current adapter. The loop in doPassthru reads numbers by table and the rest
// by switch, and it opens files as it meets them; the checks for missing and repeated options run
// only after it. The inner command's dword 0 travels in CDW14 and its namespace in CDW15, while
// CDW0 and CDW1 belong to the frame. A read then sends its reply to the output file or the dump,
// and a write request stops before anything is sent.
const char passthru_sh[] = ":Passthrough NVMe admin command to backend device";
const char passthru_help[] =
    "\npassthru -r <read | write> -i <SSD backend RC/Slot ID>\n"
    "         [-o <opcode>]\n"
    "         [-n <SSD backend namespace ID>][--cdw2=<cdw2>][--cdw3=<cdw3>] \n"
    "         [--cdw10=<cdw10>][--cdw11=<cdw11>][--cdw12=<cdw12>]\n"
    "         [--cdw13=<cdw13>]\n"
    "         [-d <data-len>]\n"
    "         [--outputfile <outputfile>][--inputfile <inputfile>]\n"
    "         [--showcmd][-h]\n"
    "\n"
    "Notice: CDW14 and CDW15 are used by passthru command.\n"
    "\n"
    "Options:\n"
    "    -r,  --req <read | write | none>\n"
    "         send read and write command\n"
    "         Non direct command can use read or write command to send\n"
    "    -i,  --id <SSD adapter id>\n"
    "         This will mapping to SSD adapter ID of PD info command.\n"
    "    -o,  --opcode <opcode>\n"
    "         This is opcode of standard NVMe admin command set\n"
    "         Accept value by decimal or hexadecimal.\n"
    "    -n,  --nsid <SSD backend namespace ID>\n"
    "    --cdw10 <cdw10>\n"
    "         Bytes 43:40 in admin command format.\n"
    "    --cdw11 <cdw11>\n"
    "         Bytes 47:44 in admin command format.\n"
    "    --cdw12 <cdw12>\n"
    "         Bytes 51:48 in admin command format.\n"
    "    --cdw13 <cdw13>\n"
    "         Bytes 55:52 in admin command format.\n"
    "    -d,  --data-len <data-len>\n"
    "         Set data length buffer for admin command.\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    --inputfile <inputfile>\n"
    "         Input data from input file.\n"
    "    -h,  --get help of passthru command.\n"
    "Examples:\n"
    "\tpassthru -i 0 -o 0xa -n 1 --cdw10=0x103 --data-len=4096 -r read \n"
    "\tSend a read command for default LBA Range Type of get feature to SSD backend RC/Slot ID 0 and "
    "SSD backend namespace ID 1 of Orlix.\n"
    "\n"
    "\tpassthru -i 0 -o 0x2 -n 0xffffffff --cdw10=0x7f0002 --data-len=512 -r read \n"
    "\tSend a read command for getting SMART information of SSD backend RC/Slot ID 0 of Orlix.\n"
    "\n"
    "\tpassthru -i 0 -o 6 --cdw10=1 --data-len=4096 -r read \n"
    "\tSend a read command for getting primary controller information of identify to SSD backend "
    "RC/Slot ID 0 of Orlix.\n"
    "\n"
    "\tpassthru -i 0 -o 0x6 --cdw10=1 --data-len=4096 -r read --outputfile id_data \n"
    "\tSend a read command for getting primary controller information of identify to SSD backend "
    "RC/Slot ID 0 of Orlix into output file \"id_data\".\n"
    "\n"
    "\tpassthru -i 0 -o 0x15 --cdw10=0 --data-len=4096 -n 1 --inputfile prp_data -r write \n"
    "\tSend a write command for SSD backend RC/Slot ID 0 to attach SSD backend namespace ID 1 with "
    "controller id list of input file \"prp_data\"\n";

namespace {

// Each number is refused with its own text when it does not fit its field.
const NumberOption kNumberOptions[] = {
    {'o', 0xFF, "-o: OPCode should be a decimal or hexadecimal\n"},
    {'f', 0x3, "-f: FUSE should be a decimal or hexadecimal\n"},
    {'p', 0x3, "-p: PSDT should be a decimal or hexadecimal\n"},
    {'n', 0xFFFFFFFF, "-n: Backend Namespace ID should be a decimal or hexadecimal\n"},
    {'2', 0xFFFFFFFF, "--cdw2: CDW2 should be a decimal or hexadecimal\n"},
    {'3', 0xFFFFFFFF, "--cdw3: CDW3 should be a decimal or hexadecimal\n"},
    {'4', 0xFFFFFFFF, "--cdw10: CDW10 should be a decimal or hexadecimal\n"},
    {'5', 0xFFFFFFFF, "--cdw11: CDW11 should be a decimal or hexadecimal\n"},
    {'6', 0xFFFFFFFF, "--cdw12: CDW12 should be a decimal or hexadecimal\n"},
    {'7', 0xFFFFFFFF, "--cdw13: CDW13 should be a decimal or hexadecimal\n"},
    // The transfer length travels in 16 bits.
    {'d', 0xFFFF, "-d: data length id should be a decimal or hexadecimal\n"},
    {'m', 0xFFFF, "-m: Metadata length id should be a decimal or hexadecimal\n"},
};

// The dword options and the command dword each fills.
struct DwordOption {
    // The character the option loop returns, which for the long options is a digit and not the
    // dword's number.
    int option;
    int dword;
};

// The digit and the dword differ from the third row on: --cdw10 comes back as '4' and fills dword
// 10, --cdw13 as '7' and fills dword 13. The namespace has no row because it goes to CDW15, away
// from its usual place in dword 1, which holds the backend id.
const DwordOption kDwordOptions[] = {{'2', 2}, {'3', 3}, {'4', 10}, {'5', 11}, {'6', 12}, {'7', 13}};

// Every option but the show option is refused when repeated.
const char kCountedOptions[] = "tiurpfonmd23456789";

// The numbers read, by option.
using NumberValues = OptionValues<>;

// The output file stays in `file` until the data is written; every way out
// of the handler closes it.
using OutputFileGuard = CloseFileOnExit;

// The input file is opened to check that it exists and closed at once: its
// data is never sent, and `file` stays with the output file. Its name is
// read as open_file reads one.
bool inputFileExists(const char *name) {
    // A local copy keeps this check away from open_file, which would close the output file held in
    // `file`.
    char path[QTZ_FILE_NAME_MAX + 1];
    if (noQuoteStrncpy(path, name, sizeof(path)) != 0 || path[0] == '\0') return false;
    FILE *input = fopen(path, "r");
    if (input == NULL) return false;
    fclose(input);
    return true;
}

}  // namespace

// A result of 0 does not prove that a command was sent, since refused option values and write
// requests return it too. A file that cannot be opened or written gives 1, as does a call without
// arguments, and a failed command gives resultOfStatus of its status.
int doPassthru(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"id", required_argument, NULL, 'i'},
        {"request", required_argument, NULL, 'r'},
        {"psdt", required_argument, NULL, 'p'},
        {"fuse", required_argument, NULL, 'f'},
        {"opcode", required_argument, NULL, 'o'},
        {"nsid", required_argument, NULL, 'n'},
        {"cdw2", required_argument, NULL, '2'},
        {"cdw3", required_argument, NULL, '3'},
        {"metadata-len", required_argument, NULL, 'm'},
        {"data-len", required_argument, NULL, 'd'},
        {"cdw10", required_argument, NULL, '4'},
        {"cdw11", required_argument, NULL, '5'},
        {"cdw12", required_argument, NULL, '6'},
        {"cdw13", required_argument, NULL, '7'},
        {"outputfile", required_argument, NULL, '8'},
        {"inputfile", required_argument, NULL, '9'},
        CLI_LONG_OUTPUT,
        {"showcmd", no_argument, NULL, 's'},
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    // Declared ahead of the loop so that every return below closes an output file opened by
    // --outputfile. After write_output_file it has nothing left to do, because `file` is NULL by
    // then.
    OutputFileGuard outputGuard;
    NumberValues values;
    QTZ_U32 backendId = 0;
    QTZ_U8 requestOpcode = nvme_admin_backend_passthru_read;
    bool outputFile = false;
    char outputName[QTZ_FILE_NAME_MAX + 1] = "";
    std::vector<QTZ_U8> data;

    OptionLoop options(argc, argv, cmdInfo, "t:i:u:r:p:f:o:n:m:d:" CLI_OPT_OUTPUT_SHORT "s:h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        // Numeric options are settled here through the table and never reach the switch, so a new
        // one needs a row in kNumberOptions and not a case.
        if (const NumberOption *number = findNumberOption(kNumberOptions, c)) {
            if (!readNumberOption(*number, optarg, &values[c])) return 0;
            // Sizes the reply buffer at once and fills it with zeros: 4096 gives 4096 zero bytes,
            // and 0 leaves it empty. The table's limit of 0xFFFF keeps the size within the 16-bit
            // length used for the transfer.
            if (c == 'd') data.assign(values[c], 0);
            continue;
        }
        char name[QTZ_FILE_NAME_MAX + 1];
        switch (c) {
        case 'i':
            if (!isNumber(optarg)) {
                fprintf(stream, "-i: SSD backend RC/Slot ID should be a number\n");
                return 0;
            }
            // Text that is not a number was refused above with its own message; this step adds the
            // range, so 65535 passes and 65536 is reported as invalid.
            if (!readId(optarg, QTZ_NUM_DEC, QTZ_BACKEND_ID_MAX, &backendId)) {
                fprintf(stream, "-i : invalid SSD backend RC/Slot ID '%s'.\n", optarg);
                return 0;
            }
            break;
        case 'r':
            if (strcasecmp(optarg, "read") == 0) {
                requestOpcode = nvme_admin_backend_passthru_read;
            } else if (strcasecmp(optarg, "write") == 0 || strcasecmp(optarg, "none") == 0) {
                // none shares the write opcode, so it also ends at the write refusal further down.
                requestOpcode = nvme_admin_backend_passthru_write;
            } else {
                fprintf(stream, "-r : invalid request '%s'\n", optarg);
                return 0;
            }
            break;
        case 't':
            // The value is only checked, in either letter case; nothing later reads it, and the
            // frame is an admin one for both words.
            if (strcasecmp(optarg, "admin") != 0 && strcasecmp(optarg, "nvm") != 0) {
                fprintf(stream, "-t : invalid action '%s'\n", optarg);
                return 0;
            }
            break;
        case '8':
            // Opening the file while parsing means a bad path is refused before any command goes
            // to the SSD.
            if (optionFileName(optarg, name) != 0 || open_file(name, "wb") != 0) {
                fprintf(stream, "File is not exist.\n");
                return 1;
            }
            outputFile = true;
            // name lives for one pass of the loop only, so the copy is what write_output_file can
            // later show in its error text. Both arrays have the same size, which lets the whole
            // array be copied.
            memcpy(outputName, name, sizeof(outputName));
            break;
        case '9':
            if (optionFileName(optarg, name) != 0 || !inputFileExists(name)) {
                fprintf(stream, "File is not exist.\n");
                return 1;
            }
            break;
        case 's':
            // Needs no work here, because options.count('s') is asked once the frame is built.
            break;
        default:
            return options.help();
        }
    }

    // Must come before the check for required options, or a bare call would be told that -i is
    // missing and never see the help page.
    if (argc == 1) {
        showHelpPage(cmdInfo);
        return 1;
    }
    for (const char *c = kCountedOptions; *c; ++c) {
        if (options.count(*c) > 1) {
            fprintf(stream, ErrorDuplicate);
            return 0;
        }
    }
    // The order decides the message: with several options missing, only the first of i, r and o is
    // named.
    for (int required : {'i', 'r', 'o'}) {
        if (options.count(required) == 0) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, required);
            return 0;
        }
    }

    // Builds the inner dword 0 with the opcode in bits 0 to 7, FUSE from bit 8 and PSDT from bit
    // 14. Opcode 0x6 with -f 1 and -p 1 gives 0x6 | 0x100 | 0x4000 = 0x4106. The limits in
    // kNumberOptions keep the three parts from overlapping. The flag 0x4003 names dwords 0, 1 and
    // 14, which backendCommand fills.
    qtz_admin_command_format cmd =
        backendCommand(requestOpcode, backendId, values['o'] | values['f'] << 8 | values['p'] << 14, 0x4003);
    for (const DwordOption &row : kDwordOptions) {
        // Presence is tested by count and not by value, so an explicit zero is still marked as
        // filled.
        if (options.count(row.option) == 0) continue;
        cmd.CDW[row.dword] = values[row.option];
        // With --cdw10 alone the flag grows from 0x4003 to 0x4403.
        cmd.cdw_flag |= static_cast<QTZ_U16>(1u << row.dword);
    }
    if (options.count('n')) {
        cmd.CDW[15] = values['n'];
        // Bit 15 marks CDW15 as filled; without -n both the dword and its bit stay clear.
        cmd.cdw_flag |= 1u << 15;
    }
    // The cast loses nothing, as readId has already held the id to QTZ_BACKEND_ID_MAX.
    cmd.control_id = static_cast<QTZ_U16>(backendId);

    // Without -d, or with -d 0, the command goes out with a NULL buffer and length 0.
    QTZ_U8 *buffer = data.empty() ? NULL : data.data();
    const QTZ_U16 length = static_cast<QTZ_U16>(data.size());
    // The label speaks of the inner command, whose dword 0 sits in CDW14 of the frame.
    fprintf(stream, "CDW[0]: 0x%x\n", cmd.CDW[14]);
    if (options.count('s'))
        _showCommandFormat(&cmd, static_cast<QTZ_U32>(reinterpret_cast<uintptr_t>(buffer)), length);
    // Placed after the frame is built and shown, so --showcmd also works for a write request.
    if (requestOpcode != nvme_admin_backend_passthru_read) {
        fprintf(stream, "VMware does not support passthrough write command .\n");
        return 0;
    }

    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, buffer, length);
    if (status != 0) {
        fprintf(stream, "Passthrough command is failed.\n");
        return resultOfStatus(status);
    }
    if (outputFile) {
        // The data goes either to the file or to the dump, never to both. A zero length is fine
        // for both: the file ends up empty, and the dump prints just a line end.
        if (write_output_file(outputName, buffer, length) != 0) return 1;
    } else {
        _showRAWData(buffer, length);
    }
    // The decoded view comes on top of the file or dump. The opcode and CDW10 must both match, and
    // the length test keeps showLogSmartInfo from reading past a buffer shorter than the log
    // record.
    if (cmd.CDW[10] == QTZ_SMART_LOG_CDW10 && values['o'] == nvme_admin_get_log_page &&
        length >= sizeof(qtz_smart_log))
        showLogSmartInfo(reinterpret_cast<p_qtz_smart_log>(buffer), 0);
    fprintf(stream, "Passthrough command is success.\n");
    return 0;
}
