// The hidden vm_cmd command: one vendor request wrapped in a standard admin
// command, for firmware paths that take vendor requests only through
// standard opcodes. A read travels in Get Log Page of log FBh, a write in
// Firmware Image Download; CDW15 carries "ZL", the vendor opcode and a check
// byte that makes the sixteen bytes of CDW12 to CDW15 add up to 0.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "Functions/passthru/file_routines.h"
#include "Functions/simple/simple_common.h"
#include "commands.h"
#include "qtz_api.h"

const char simple_vm_cmd_help[] =
    "\n"
    "vm_cmd -o <NUM> -2 <NUM>  -3 <NUM> -4 <NUM>  -r <read | write> -l <NUM> -f <file> --b [-h]\n"
    "\n"
    "Options:\n"
    "    -o,  --opcode\n"
    "    -2,  --CDW12\n"
    "    -3,  --CDW13\n"
    "    -4,  --CDW14\n"
    "    -r,  --req, read | write direction\n"
    "    -l,  --len, data length\n"
    "    --b,  show low data\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    vm_cmd -r write -o 0xc7 -2 0x13e0 -l 4096 -f raw_data.bin\n"
    "    Write oemdata via FW download command\n"
    "    vm_cmd -r read -o 0xe2 -2 0xe0 -l 4096 --b\n"
    "    Read HBA info via get log page command\n"
    "\n"
    "\n";

const char simple_vm_cmd_sh[] = ":For get PCIe advanced error reporting from backend PD";

namespace {

// The long names "o" to "l" select no option: they show the help page.
constexpr int kLongNameOnly = 0x200;
constexpr int kOptShowData = 'B';

const struct option kLongOptions[] = {
    {"o", required_argument, NULL, kLongNameOnly},
    {"2", required_argument, NULL, kLongNameOnly},
    {"3", required_argument, NULL, kLongNameOnly},
    {"4", required_argument, NULL, kLongNameOnly},
    {"r", required_argument, NULL, kLongNameOnly},
    {"f", required_argument, NULL, kLongNameOnly},
    {"l", required_argument, NULL, kLongNameOnly},
    {"bbb", no_argument, NULL, kOptShowData},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

constexpr QTZ_U32 kDataSize = 4096;
constexpr size_t kFileNameMax = 63;
constexpr QTZ_U32 kWrappedLogCdw10 = 0x03FF00FB;  // log page FBh, 1024 dwords
constexpr QTZ_U32 kDownloadCdw10 = 0x3FF;          // 1024 dwords

enum Direction { kNone, kRead, kWrite };

// The values the number options give.
struct Values {
    QTZ_U32 opcode = 0;
    QTZ_U32 cdw12 = 0;
    QTZ_U32 cdw13 = 0;
    QTZ_U32 cdw14 = 0;
    QTZ_U32 length = 0;
};

// The number options, each with the largest value its field holds.
struct NumberRow {
    int option;
    QTZ_U32 Values::*value;
    QTZ_U32 maxValue;
    const char *refusal;
};
const NumberRow kNumbers[] = {
    {'o', &Values::opcode, 0xFF, "-o : invalid OPcode '%s'\n"},
    {'2', &Values::cdw12, 0xFFFFFFFF, "-2 : invalid CDW 12 value '%s'\n"},
    {'3', &Values::cdw13, 0xFFFFFFFF, "-3 : invalid CDW 13 value '%s'\n"},
    {'4', &Values::cdw14, 0xFFFFFFFF, "-4 : invalid CDW 14 value '%s'\n"},
    {'l', &Values::length, 0xFFFFFFFF, "-l : data length '%s'\n"},
};

const NumberRow *numberRow(int option) {
    for (const NumberRow &row : kNumbers)
        if (row.option == option) return &row;
    return NULL;
}

// Closes the data file on every way out of the handler.
struct DataFile {
    FILE *f = NULL;
    ~DataFile() {
        if (f != NULL) fclose(f);
    }
};

FILE *openDataFile(const char *name, bool forWrite) {
    if (forWrite) return fopen(name, "rb");
    const int fd = open(name, O_RDWR | O_CREAT, 0666);
    if (fd < 0) return NULL;
    FILE *f = fdopen(fd, "r+");
    if (f == NULL) close(fd);
    return f;
}

}  // namespace

QTZ_U8 __u8_checksumResult(const QTZ_U8 *data, QTZ_U8 len, QTZ_U8 check) {
    QTZ_U8 sum = 0;
    for (QTZ_U8 i = 0; i < len; ++i) sum = static_cast<QTZ_U8>(sum + data[i]);
    return check != 0 ? sum : static_cast<QTZ_U8>(0u - sum);
}

void _showLowData(const QTZ_U8 *data, QTZ_U32 data_len) {
    printf("\n%04x:", 0);
    for (QTZ_U32 i = 0; i < data_len; ++i) {
        printf("%02x ", data[i]);
        if ((i & 0xF) == 0xF) printf("\n%04x:", i + 1);
    }
    printf("\n");
}

int doSVM_cmd(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:2:3:4:r:f:l:b:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    Values numbers;
    Direction direction = kNone;
    bool showData = false;
    const char *fileName = NULL;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        if (const NumberRow *row = numberRow(c)) {
            if (!readNumberU32(value, QTZ_NUM_HEX, row->maxValue, &(numbers.*row->value))) {
                fprintf(stream, row->refusal, value);
                return 0;
            }
            continue;
        }
        switch (c) {
        case 'r':
            // One direction: the last -r wins, so one command is sent.
            if (strstr(value, "read") != NULL) {
                direction = kRead;
            } else if (strstr(value, "write") != NULL) {
                direction = kWrite;
            } else {
                fprintf(stream, "-r : invalid parameter '%s'\n", value);
                return 0;
            }
            break;
        case 'f':
            fileName = value;
            break;
        case 'b':
        case kOptShowData:
            showData = true;
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // The missing -o is told before the repeats.
    if (options.endChecks("", "o", 0)) return options.result();
    if (options.endChecks("234", "", 0)) return options.result();

    const QTZ_U32 length = numbers.length;
    DataFile data;
    if (fileName != NULL) {
        // Only a write takes its data from the file: then it is opened for
        // reading and never created, so a mistyped name cannot become a write
        // of zeros. Otherwise it is opened for reading and writing and
        // created when missing. A name longer than the command holds is a
        // failed open.
        if (strlen(fileName) <= kFileNameMax) data.f = openDataFile(fileName, direction == kWrite);
        if (data.f == NULL) {
            printf("open file:%s fail\n", fileName);
            return 1;
        }
    }
    if (direction != kNone && length > kDataSize) {
        printf("Invalid data length: %d\n", static_cast<int>(length));
        return 1;
    }

    std::vector<QTZ_U8> buffer(kDataSize, 0);
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof cmd);
    if (direction == kWrite) {
        if (length == 0) {
            printf("Invalid data length: %d\n", 0);
            return 1;
        }
        // The data length's bytes, every one of them read from the file or
        // standard input: a shorter input is refused, never sent with zeros
        // in place of what it lacked.
        FILE *in = data.f != NULL ? data.f : stdin;
        const char *inName = data.f != NULL ? fileName : NULL;
        std::vector<QTZ_U8> bytes;
        if (readInputData(in, inName, length, bytes) != 0) return 1;
        if (bytes.size() < length) return refuseShortInput(inName, bytes.size(), length);
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        if (showData) _showLowData(buffer.data(), length);
        cmd.CDW[0] = nvme_admin_download_fw;
        cmd.CDW[10] = kDownloadCdw10;
    } else if (direction == kRead) {
        cmd.CDW[0] = nvme_admin_get_log_page;
        cmd.CDW[10] = kWrappedLogCdw10;
    }
    cmd.CDW[12] = numbers.cdw12;
    cmd.CDW[13] = numbers.cdw13;
    cmd.CDW[14] = numbers.cdw14;
    printf(" admin_cmd.CDW[0]:%02x\n", cmd.CDW[0]);
    printf(" admin_cmd.CDW[10]:%02x\n", cmd.CDW[10]);
    printf(" admin_cmd.CDW[12]:%02x\n", cmd.CDW[12]);
    printf(" admin_cmd.CDW[13]:%02x\n", cmd.CDW[13]);
    printf(" admin_cmd.CDW[14]:%02x\n", cmd.CDW[14]);
    printf(" admin_cmd.CDW[15]:%02x\n", cmd.CDW[15]);

    // CDW12 to CDW15 as the sixteen bytes that the check byte balances.
    QTZ_U8 frame[16];
    memcpy(frame, &cmd.CDW[12], sizeof frame);
    printf(" data len=%d, __u8_checksumResult =0x%x\n", 16, __u8_checksumResult(frame, 16, 0));
    frame[12] = 'Z';
    frame[13] = 'L';
    frame[14] = static_cast<QTZ_U8>(numbers.opcode);
    frame[15] = 0;
    frame[15] = __u8_checksumResult(frame, 16, 0);
    cmd.CDW[15] = QTZ_GetLE32(frame + 12);
    printf("CDW[15].Byte0 = %c\n", frame[12]);
    printf("CDW[15].Byte1 = %c\n", frame[13]);
    printf("CDW[15].Byte2 = 0x%x\n", frame[14]);
    printf("CDW[15].Byte3 = 0x%x\n", frame[15]);

    if (direction == kNone) return 0;
    const QTZ_U32 status =
        direction == kRead
            ? QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, buffer.data(), kDataSize)
            : QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, buffer.data(), kDataSize, NULL, 0);
    if (status != 0) {
        fputs("Cmd failed.\n", stream);
        return 1;
    }
    fputs("Cmd successfully.\n", stream);
    if (direction == kRead) _showLowData(buffer.data(), length);
    return 0;
}
