// The vpd module, in no command table: reads the controller's 256-byte VPD
// (Get Log Page, log C0h) to the screen or a file, or writes it from a file
// with the vendor data write.
#include <string.h>

#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/passthru/file_routines.h"
#include "Functions/passthru/option_file.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"

// Parses the vpd options into a direction and up to two opened files, then runs one 256-byte
// transfer against the current adapter. doVPD walks the options first, opening each file as its
// option is met, and starts no transfer until the repeat and missing checks have passed. readVpd
// and writeVpd then each issue a single admin command through gCurrentAdapter, and a nonzero
// status becomes the handler's result by way of resultOfStatus. Messages go to the shared stream.
const char vpd_help[] =
    "\n"
    "vpd <-t [read|vsw]> [--outputfile <outputfile>][--inputfile <inputfile>][-o offset][-l data_len][-h]\n"
    "\n"
    "Options:\n"
    "    -t,  --type.\n"
    "         read, output the VPD data.\n"
    "         vsw, write the VPD data via vendor specific command\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    --inputfile <inputfile>\n"
    "         Input data from input file.\n"
    "    -o,  --offset\n"
    "         miw type used, setting the offset of data buffer which want to be start point for writing VPD\n"
    "    -l,  --data_len\n"
    "         miw type used, specific the length of data which want to write to VPD in data buffer.\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    vpd -t read\n"
    "    Output raw data on the screen\n"
    "\n"
    "    vpd -t read --outfile raw_data\n"
    "    Output raw data into file \x22raw_data\x22\n"
    "\n"
    "    vpd -t vsw --inputfile raw_data\n"
    "    Write VPD of input file \x22raw_data\x22 via vendor specific command\n"
    "\n";

const char vpd_sh[] = ":Read and write VPD data";

// The length is taken with sizeof, so it counts the terminating null: 4 for "vpd".
Command_Info vpd_row = {"vpd", static_cast<int>(sizeof "vpd"), doVPD, vpd_help, vpd_sh};

namespace {

constexpr QTZ_U16 kVpdSize = 256;
constexpr QTZ_U8 kGetLogPage = 0x02;
constexpr QTZ_U8 kVendorDataWrite = 0xC7;
// Log C0h, 64 dwords (the count less one in bits 16-31).
constexpr QTZ_U32 kVpdLogCdw10 = (kVpdSize / 4 - 1) << 16 | 0xC0;
// Here the dword count is plain, 64, while the log read above uses the count less one, 63, which
// makes its dword 0x003F00C0.
constexpr QTZ_U32 kVpdWriteCdw10 = kVpdSize / 4;

// The two file options have no letter of their own: they come back as '1' and '2', and the short
// option string in doVPD must list the same values.
const struct option kLongOptions[] = {
    {"type", required_argument, NULL, 't'},
    {"outputfile", required_argument, NULL, '1'},
    {"inputfile", required_argument, NULL, '2'},
    {"offset", required_argument, NULL, 'o'},
    {"data_len", required_argument, NULL, 'l'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

enum VpdType { kNoType, kRead, kWrite };

int readVpd(OptionFile &output) {
    if (output.named() && !output.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }
    QTZ_U8 vpd[kVpdSize];
    memset(vpd, 0, sizeof vpd);
    QTZ_U32 cdw10 = kVpdLogCdw10;
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, kGetLogPage, 0, &cdw10, 1, NULL, 0, vpd, kVpdSize);
    if (status != 0) {
        fputs("Read VPD failed.\n", stream);
        return resultOfStatus(status);
    }
    if (output.opened()) {
        output.write(vpd, sizeof vpd);
        if (output.closeOutput() != 0) {
            fputs("File is not exist.\n", stream);
            return 1;
        }
    } else {
        _showRAWData(vpd, sizeof vpd);
    }
    return 0;
}

int writeVpd(OptionFile &input) {
    if (!input.named()) {
        fputs("Please provide input file.", stream);
        return 0;
    }
    if (!input.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }
    // The file's first 256 bytes, a shorter file padded with zeros; a file
    // that gives no byte is never written as a VPD of zeros.
    std::vector<QTZ_U8> bytes;
    if (input.readAll(kVpdSize, bytes) != 0) return 1;
    if (bytes.empty()) return refuseEmptyInput(input.name());
    QTZ_U8 vpd[kVpdSize];
    memset(vpd, 0, sizeof vpd);
    memcpy(vpd, bytes.data(), bytes.size());
    QTZ_U32 cdw10 = kVpdWriteCdw10;
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, kVendorDataWrite, 0, &cdw10, 1, vpd, kVpdSize, NULL, 0);
    if (status != 0) {
        fputs("Write VPD via vendor specific failed.\n", stream);
        return resultOfStatus(status);
    }
    fputs("Write VPD via vendor specific successful.\n", stream);
    return 0;
}

}  // namespace

int doVPD(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "t:1:2:o:l:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    VpdType type = kNoType;
    // Each file has its handle, so the order of the options never makes the
    // write read the output file.
    OptionFile output, input;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        QTZ_U32 number;
        switch (c) {
        case 't': {
            // The index follows the order of the keyword list, so a new keyword needs its own
            // mapping on the line after the check.
            const int index = keywordOption(value, {"read", "vsw"}, "-t : invalid type '%s'\n");
            if (index < 0) return 0;
            type = index == 0 ? kRead : kWrite;
            break;
        }
        case '1':
            output.open(value, "wb");
            break;
        case '2':
            input.open(value, "r");
            break;
        case 'o':
            // Checked, not used further.
            if (!readNumberU32(value, QTZ_NUM_DEC, 0xFFFFFFFF, &number)) {
                fprintf(stream, "-o : invalid offset '%s'\n", value);
                return 0;
            }
            break;
        // Parsed with the hexadecimal mode, where -o uses the decimal one. The number is dropped:
        // writeVpd takes its length from the file alone.
        case 'l':
            if (!readNumberU32(value, QTZ_NUM_HEX, 0xFFFFFFFF, &number)) {
                fprintf(stream, "-l : invalid data_len '%s'\n", value);
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.repeated("t12ol")) return 1;
    if (options.missing("t")) return 0;
    // type can't be kNoType here: a missing -t and an unknown keyword have both returned earlier.
    return type == kRead ? readVpd(output) : writeVpd(input);
}
