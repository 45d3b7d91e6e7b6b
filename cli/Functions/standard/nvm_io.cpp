// write, read, compare, writezero and writeuncor: the NVM I/O commands of one
// namespace of the current controller, in JBOF mode only. One handler serves
// the five; a member row says what each takes and sends. Every value must fit
// its field, so no value reaches a field beside its own.
#include <string.h>

#include <vector>

#include "Functions/passthru/file_routines.h"
#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/unregistered.h"
#include "qtz_api.h"

const char write_sh[] = ":Write to specific namespace. JBOF Support Only";
const char read_sh[] = ":Read to specific namespace. JBOF Support Only";
const char compare_sh[] = ":Compare to specific namespace. JBOF Support Only";
const char writezero_sh[] = ":Write zero to specific namespace. JBOF Support Only";
const char writeuncor_sh[] = ":Write uncorrectable to specific namespace. JBOF Support Only";

// Shared by the help of all five commands. The block count is zero-based, so 7 stands for eight
// blocks.
#define NVM_HELP_LBA                                                       \
    "    -n,  --nsid.\n         namespace id\n"                            \
    "    -s,  --slba.\n         starting LBA\n"                            \
    "    -l,  --nlb.\n         number of logical blocks (zero-based)\n"
// Shared by every help text here except that of writeuncor, which has no such options.
#define NVM_HELP_PROTECTION                                                \
    "    -4,  --prinfo.\n         protection information field (0 to 15)\n" \
    "    -5,  --fua.\n         force unit access (0 or 1)\n"               \
    "    -6,  --lr.\n         limited retry (0 or 1)\n"
// Only write and read take these, so only their help texts include them.
#define NVM_HELP_DSM                                                           \
    "    -7,  --dsmip.\n         dataset management incompressible (0 or 1)\n" \
    "    -8,  --dsmsr.\n         dataset management sequential request (0 or 1)\n" \
    "    -9,  --dsmal.\n         dataset management access latency (0 to 3)\n" \
    "    -a,  --dsmaf.\n         dataset management access frequency (0 to 15)\n" \
    "    -z,  --datasize.\n         data size in bytes\n"

const char write_help[] =
    "\nwrite -n <nsid> -s <slba> -l <nlb> [--ilbrt=<ilbrt>] [--lbat=<lbat>] [--lbatm=<lbatm>] [--dtype=<dtype>]\n"
    "      [--prinfo=<prinfo>] [--fua=<fua>] [--lr=<lr>] [--dsmip=<dsmip>] [--dsmsr=<dsmsr>] [--dsmal=<dsmal>]\n"
    "      [--dsmaf=<dsmaf>] [-z <datasize>] [-f <inputfile>] [-h]\n\nOptions:\n" NVM_HELP_LBA
    "    -0,  --ilbrt.\n         initial logical block reference tag\n"
    "    -1,  --lbat.\n         logical block application tag\n"
    "    -2,  --lbatm.\n         logical block application tag mask\n"
    "    -3,  --dtype.\n         directive type (0 to 15)\n" NVM_HELP_PROTECTION NVM_HELP_DSM
    "    -f,  --inputfile.\n         the data to write\n"
    "    -h,  --help\n"
    "Examples:\n    write -n 1 -s 0 -l 7 -z 4096 -f data.bin\n    write 4096 bytes of data.bin to LBA 0 of namespace 1.\n\n";

const char read_help[] =
    "\nread -n <nsid> -s <slba> -l <nlb> [--eilbrt=<eilbrt>] [--elbat=<elbat>] [--elbatm=<elbatm>]\n"
    "     [--prinfo=<prinfo>] [--fua=<fua>] [--lr=<lr>] [--dsmip=<dsmip>] [--dsmsr=<dsmsr>] [--dsmal=<dsmal>]\n"
    "     [--dsmaf=<dsmaf>] [-z <datasize>] [-f <outputfile>] [-h]\n\nOptions:\n" NVM_HELP_LBA
    "    -0,  --eilbrt.\n         expected initial logical block reference tag\n"
    "    -1,  --elbat.\n         expected logical block application tag\n"
    "    -2,  --elbatm.\n         expected logical block application tag mask\n" NVM_HELP_PROTECTION NVM_HELP_DSM
    "    -f,  --outputfile.\n         the file the data is written to; without it the data is shown\n"
    "    -h,  --help\n"
    "Examples:\n    read -n 1 -s 0 -l 7 -z 4096 -f data.bin\n    read 4096 bytes from LBA 0 of namespace 1 into data.bin.\n\n";

const char compare_help[] =
    "\ncompare -n <nsid> -s <slba> -l <nlb> [--eilbrt=<eilbrt>] [--elbat=<elbat>] [--elbatm=<elbatm>]\n"
    "        [--prinfo=<prinfo>] [--fua=<fua>] [--lr=<lr>] [-f <inputfile>] [-h]\n\nOptions:\n" NVM_HELP_LBA
    "    -0,  --eilbrt.\n         expected initial logical block reference tag\n"
    "    -1,  --elbat.\n         expected logical block application tag\n"
    "    -2,  --elbatm.\n         expected logical block application tag mask\n" NVM_HELP_PROTECTION
    "    -f,  --inputfile.\n         the data to compare with\n"
    "    -h,  --help\n"
    "Examples:\n    compare -n 1 -s 0 -l 7 -f data.bin\n    compare LBA 0 to 7 of namespace 1 with data.bin.\n\n";

// The example follows from the zero-based count: -l 512 covers 513 blocks, LBA 0 to 512.
const char writezero_help[] =
    "\nwritezero -n <nsid> -s <slba> -l <nlb> [--ilbrt=<ilbrt>] [--lbat=<lbat>] [--lbatm=<lbatm>] [--deac=<deac>]\n"
    "          [--prinfo=<prinfo>] [--fua=<fua>] [--lr=<lr>] [-h]\n\nOptions:\n" NVM_HELP_LBA
    "    -0,  --ilbrt.\n         initial logical block reference tag\n"
    "    -1,  --lbat.\n         logical block application tag\n"
    "    -2,  --lbatm.\n         logical block application tag mask\n"
    "    -3,  --deac.\n         deallocate (0 or 1)\n" NVM_HELP_PROTECTION
    "    -h,  --help\n"
    "Examples:\n    writezero -n 1 -s 0 -l 512\n    write zeroes to LBA 0 to 512 of namespace 1.\n\n";

const char writeuncor_help[] =
    "\nwriteuncor -n <nsid> -s <slba> -l <nlb> [-h]\n\nOptions:\n" NVM_HELP_LBA
    "    -h,  --help\n"
    "Examples:\n    writeuncor -n 1 -s 0 -l 7\n    mark LBA 0 to 7 of namespace 1 uncorrectable.\n\n";

// In these rows sizeof counts the terminating null of the name, so "write" gives 6.
Command_Info write_row = {"write", static_cast<int>(sizeof "write"), doWrite, write_help, write_sh};
Command_Info read_row = {"read", static_cast<int>(sizeof "read"), doRead, read_help, read_sh};
Command_Info compare_row = {"compare", static_cast<int>(sizeof "compare"), doCompare, compare_help, compare_sh};
Command_Info writezero_row = {"writezero", static_cast<int>(sizeof "writezero"), doWritezero, writezero_help,
                              writezero_sh};
Command_Info writeuncor_row = {"writeuncor", static_cast<int>(sizeof "writeuncor"), doWriteuncor,
                               writeuncor_help, writeuncor_sh};

namespace {

// The modules' own names of the shared file routines.
int (*const comp_open_file)(const char *, const char *) = open_file;
int (*const write_open_file)(const char *, const char *) = open_file;
int (*const read_open_file)(const char *, const char *) = open_file;
size_t (*const read_write_file)(const void *, size_t) = write_file;

// One option of a member: its letter, long name, whether the long form's
// value is optional, the largest value its field holds and its refusal.
struct NvmOption {
    int letter;
    const char *name;
    // With optional_argument getopt_long takes a value only in the form --fua=1. Written as --fua
    // 1 it yields no value, which runNvm refuses; the short form -5 1 works because the short
    // option string asks for a value.
    int hasArg;
    // This limit is what keeps a value from spilling into its neighbours when runNvm shifts the
    // fields together, so it must match the width of the field.
    _QTZ_U64 maxValue;
    const char *refusal;
};

// The three options every member takes and runNvm requires. The starting LBA has no limit below 64
// bits, as it fills two whole dwords; the block count is held to the low 16 bits of CDW12.
#define NVM_OPTION_LBA                                                          \
    {'n', "nsid", required_argument, 0xFFFFFFFFull, "-n: Invalid namespace id\n"}, \
    {'s', "slba", required_argument, ~0ull, "-s: Invalid starting LBA\n"},        \
    {'l', "nlb", required_argument, 0xFFFFull, "-l: Invalid number of LBA\n"}

// The first four limits match widths of 1, 1, 2 and 4 bits, which together fill the low byte of
// CDW13. The data size is no command field: it only decides how long the buffer is.
#define NVM_OPTION_DSM                                                                               \
    {'7', "dsmip", optional_argument, 0x1, "--dsmip: Invalid dataset management incompressible\n"},     \
    {'8', "dsmsr", optional_argument, 0x1, "--dsmsr: Invalid dataset management sequential request\n"}, \
    {'9', "dsmal", optional_argument, 0x3, "--dsmal: Invalid dataset management access latency\n"},     \
    {'a', "dsmaf", optional_argument, 0xF, "--dsmaf: Invalid dataset management access frequency\n"},   \
    {'z', "datasize", optional_argument, 0xFFFFFFFFull, "-z: Invalid data size\n"}

// Option '3' is the directive type here, four bits wide, while writezero uses the same letter for
// a single bit.
const NvmOption kWriteOptions[] = {
    NVM_OPTION_LBA,
    {'0', "ilbrt", optional_argument, 0xFFFFFFFFull, "--ilbrt: Invalid initial logical block reference tag\n"},
    {'1', "lbat", optional_argument, 0xFFFF, "--lbat: Invalid logical block application tag\n"},
    {'2', "lbatm", optional_argument, 0xFFFF, "--lbatm: Invalid logical block application tag mask\n"},
    {'3', "dtype", optional_argument, 0xF, "--dtype: Invalid directive type\n"},
    {'4', "prinfo", optional_argument, 0xF, "--prinfo: Invalid protection information field\n"},
    {'5', "fua", optional_argument, 0x1, "--fua: Invalid force unit access\n"},
    {'6', "lr", optional_argument, 0x1, "--lr: Invalid limited retry\n"},
    NVM_OPTION_DSM,
};

// There is no option '3', so for a read the bits it would set in CDW12 are left to the initial
// value in OptionValues.
const NvmOption kReadOptions[] = {
    NVM_OPTION_LBA,
    {'0', "eilbrt", optional_argument, 0xFFFFFFFFull,
     "--ilbrt: Invalid expected initial logical block reference tag\n"},
    {'1', "elbat", optional_argument, 0xFFFF, "--lbat: Invalid expected logical block application tag\n"},
    {'2', "elbatm", optional_argument, 0xFFFF, "--lbatm: Invalid expected logical block application tag mask\n"},
    {'4', "prinfo", optional_argument, 0xF, "--prinfo: Invalid protection information field\n"},
    {'5', "fua", optional_argument, 0x1, "--fua: Invalid force unit access\n"},
    {'6', "lr", optional_argument, 0x1, "--lr: Invalid limited retry\n"},
    NVM_OPTION_DSM,
};

// The same three fields and limits as in the write and read tables; only the refusal texts differ,
// beginning with one dash instead of two.
#define NVM_OPTION_PROTECTION_SHORT                                                      \
    {'4', "prinfo", optional_argument, 0xF, "-prinfo: Invalid protection information field\n"}, \
    {'5', "fua", optional_argument, 0x1, "-fua: Invalid force unit access\n"},               \
    {'6', "lr", optional_argument, 0x1, "-lr: Invalid limited retry\n"}

const NvmOption kCompareOptions[] = {
    NVM_OPTION_LBA,
    {'0', "eilbrt", optional_argument, 0xFFFFFFFFull,
     "-ilbrt: Invalid expected initial logical block reference tag\n"},
    {'1', "elbat", optional_argument, 0xFFFF, "-lbat: Invalid expected logical block application tag\n"},
    {'2', "elbatm", optional_argument, 0xFFFF, "-lbatm: Invalid expected logical block application tag mask\n"},
    NVM_OPTION_PROTECTION_SHORT,
};

// Option '3' is limited to 1 because its bit 25 sits directly below the protection information
// field, which starts at bit 26.
const NvmOption kWritezeroOptions[] = {
    NVM_OPTION_LBA,
    {'0', "ilbrt", optional_argument, 0xFFFFFFFFull, "-ilbrt: Invalid initial logical block reference tag\n"},
    {'1', "lbat", optional_argument, 0xFFFF, "-lbat: Invalid logical block application tag\n"},
    {'2', "lbatm", optional_argument, 0xFFFF, "-lbatm: Invalid logical block application tag mask\n"},
    {'3', "deac", optional_argument, 0x1, "-deac: Invalid deallocate\n"},
    NVM_OPTION_PROTECTION_SHORT,
};

const NvmOption kWriteuncorOptions[] = {NVM_OPTION_LBA};

// How a member's data length is found.
enum class DataLength {
    None,         // no data
    FileAndSize,  // the smaller of the input file and -z (0 without -z)
    Size,         // -z (0 without it)
    File,         // the input file
};

// Upper bound in bytes, 131072, applied by dataLengthOf to every length it computes.
constexpr size_t kMaxDataLength = 0x20000;

struct NvmMember {
    QTZ_U8 opcode;
    const char *shortOptions;
    const NvmOption *options;
    size_t optionCount;
    const char *fileName;  // the long name of -f; NULL when the member has none
    int (*openFile)(const char *name, const char *mode);
    bool readsFile;        // the data to the controller come from the -f file
    const char *fileMode;
    bool fileCounted;      // a second -f is a repeated option
    DataLength length;
    bool toController;     // the data goes to the controller (else from it)
    bool deac;             // -3 is DEAC (CDW12 bit 25), not DTYPE (bits 20-23)
    bool traceLength;      // the trace begins with the data length
    int tracedDwords;      // CDW10 onwards
    const char *success;
    const char *failure;   // with the status word in hexadecimal
};

// Takes the table by reference, so the count is deduced from the array type and stays in step when
// rows are added; a plain pointer would not compile.
template <size_t N> constexpr size_t countOf(const NvmOption (&)[N]) { return N; }

const NvmMember kWrite = {nvme_cmd_write, "n:s:l:0:1:2:3:4:5:6:7:8:9:a:z:f:" CLI_OPT_OUTPUT_SHORT "h",
                          kWriteOptions, countOf(kWriteOptions), "inputfile", write_open_file, true, "r", true,
                          DataLength::FileAndSize, true, false, true, 6, "Write success.\n",
                          "Write failed. (result:0x%x)\n"};
const NvmMember kRead = {nvme_cmd_read, "n:s:l:0:1:2:4:5:6:7:8:9:a:z:f:" CLI_OPT_OUTPUT_SHORT "h",
                         kReadOptions, countOf(kReadOptions), "outputfile", read_open_file, false, "wb", true,
                         DataLength::Size, false, false, true, 6, "Read success.\n", "Read failed.(error 0x%x)\n"};
const NvmMember kCompare = {nvme_cmd_compare, "n:s:l:0:1:2:4:5:6:f:" CLI_OPT_OUTPUT_SHORT "h",
                            kCompareOptions, countOf(kCompareOptions), "inputfile", comp_open_file, true, "r", false,
                            DataLength::File, true, false, false, 6, "Compare success.\n",
                            "Compare failed.(error 0x%x)\n"};
const NvmMember kWritezero = {nvme_cmd_write_zero, "n:s:l:0:1:2:3:4:5:6:" CLI_OPT_OUTPUT_SHORT "h",
                              kWritezeroOptions, countOf(kWritezeroOptions), NULL, NULL, false, NULL, false,
                              DataLength::None, false, true, false, 6, "Write zero success.\n",
                              "Write zero failed. (result:0x%x)\n"};
const NvmMember kWriteuncor = {nvme_cmd_write_uncor, "n:s:l:" CLI_OPT_OUTPUT_SHORT "h", kWriteuncorOptions,
                               countOf(kWriteuncorOptions), NULL, NULL, false, NULL, false, DataLength::None, false,
                               false, false, 3, "Write uncorrectable success.\n",
                               "Write uncorrectable failed.(error 0x%x)\n"};

// Returns NULL for a letter without a table row, such as 'h'; the caller takes that as a request
// for help.
const NvmOption *findOption(const NvmMember &m, int letter) {
    for (size_t i = 0; i < m.optionCount; ++i)
        if (m.options[i].letter == letter) return &m.options[i];
    return NULL;
}

// Builds the getopt_long table from the member's own rows, so long names and letters are kept in
// one place. The entries borrow the name pointers, which point at string literals.
std::vector<struct option> longOptionsOf(const NvmMember &m) {
    std::vector<struct option> longs;
    // The NULL flag makes getopt_long return the letter, so the long and the short form of an
    // option arrive in the loop alike.
    for (size_t i = 0; i < m.optionCount; ++i)
        longs.push_back({m.options[i].name, m.options[i].hasArg, NULL, m.options[i].letter});
    if (m.fileName != NULL) longs.push_back({m.fileName, required_argument, NULL, 'f'});
    longs.push_back(CLI_LONG_OUTPUT);
    longs.push_back(CLI_LONG_HELP);
    // Has to stay last, because getopt_long reads the array until its end entry.
    longs.push_back(CLI_LONG_END);
    return longs;
}

// The most data a member sends or takes: the file is read up to it, so the
// data length of a file member is the smaller of the file's length and it.
size_t dataBoundOf(const NvmMember &m, bool sizeGiven, _QTZ_U64 size) {
    _QTZ_U64 bound = 0;
    switch (m.length) {
    case DataLength::None:
        return 0;
    case DataLength::FileAndSize:
    case DataLength::Size:
        bound = sizeGiven ? size : 0;
        break;
    case DataLength::File:
        bound = kMaxDataLength;
        break;
    }
    return static_cast<size_t>(bound < kMaxDataLength ? bound : kMaxDataLength);
}

int runNvm(const NvmMember &m, int argc, char *argv[], PCommand_Info cmdInfo) {
    // The file this call opens is closed on every way out.
    CloseFileOnExit closeFile;
    const std::vector<struct option> longs = longOptionsOf(m);
    OptionLoop options(argc, argv, cmdInfo, m.shortOptions, longs.data());
    OptionValues<_QTZ_U64> values;
    bool fileOpened = false;

    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (c == 'f' && m.fileName != NULL) {
            char name[QTZ_FILE_NAME_MAX + 1];
            fileOpened = false;
            if (optionFileName(options.value(), name) != 0 || m.openFile(name, m.fileMode) != 0) {
                fputs("File is not exist.\n", stream);
                return 1;
            }
            fileOpened = true;
            continue;
        }
        const NvmOption *option = findOption(m, c);
        if (option == NULL) return options.help();
        // The namespace names what is written; an optional long value given
        // apart is missing. Both are refused like a bad value.
        const unsigned flags = QTZ_NUM_HEX | (c == 'n' ? QTZ_NUM_NONEMPTY : 0);
        if (options.value() == NULL || !readNumber(options.value(), flags, option->maxValue, &values[c])) {
            fputs(option->refusal, stream);
            return 0;
        }
    }
    for (size_t i = 0; i < m.optionCount; ++i) {
        if (options.count(m.options[i].letter) > 1 || (m.fileCounted && options.count('f') > 1)) {
            fputs(ErrorDuplicate, stream);
            return 1;
        }
    }
    for (int required : {'n', 's', 'l'}) {
        if (options.count(required) == 0) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, required);
            return 0;
        }
    }
    if (refusedInRaidMode()) return 1;

    // A member that sends file data sends only bytes read from the file.
    const size_t bound = dataBoundOf(m, options.count('z') != 0, values['z']);
    std::vector<QTZ_U8> buffer;
    if (m.readsFile) {
        if (fileOpened && bound != 0 && readInputData(file, open_file_name(), bound, buffer) != 0) return 1;
    } else {
        buffer.assign(bound, 0);
    }
    const size_t length = buffer.size();

    const QTZ_U32 dtypeOrDeac = static_cast<QTZ_U32>(values['3']) << (m.deac ? 25 : 20);
    QTZ_U32 cdws[6] = {
        static_cast<QTZ_U32>(values['s']),
        static_cast<QTZ_U32>(values['s'] >> 32),
        static_cast<QTZ_U32>(values['l']) | dtypeOrDeac | static_cast<QTZ_U32>(values['4']) << 26 |
            static_cast<QTZ_U32>(values['5']) << 30 | static_cast<QTZ_U32>(values['6']) << 31,
        static_cast<QTZ_U32>(values['a'] | values['9'] << 4 | values['8'] << 6 | values['7'] << 7),
        static_cast<QTZ_U32>(values['0']),
        static_cast<QTZ_U32>(values['1'] | values['2'] << 16),
    };
    if (dbg_enable) {
        if (m.traceLength) fprintf(stream, "PRP data len: 0x%zx\n", length);
        for (int i = 0; i < m.tracedDwords; ++i) fprintf(stream, "cdw[%d]: 0x%08x\n", 10 + i, cdws[i]);
    }

    // The length travels whole: 70000 bytes are handed on as 70000.
    QTZ_U8 *data = length != 0 ? buffer.data() : NULL;
    const QTZ_U32 callLength = static_cast<QTZ_U32>(length);
    const QTZ_U32 status =
        m.toController
            ? QTZ_Adapter_NVM(gCurrentAdapter, m.opcode, static_cast<QTZ_U32>(values['n']), cdws, 6, data, callLength,
                              NULL, 0)
            : QTZ_Adapter_NVM(gCurrentAdapter, m.opcode, static_cast<QTZ_U32>(values['n']), cdws, 6, NULL, 0,
                              m.length == DataLength::None ? NULL : data, callLength);
    if (status != 0) {
        fprintf(stream, m.failure, status);
        return resultOfStatus(status);
    }
    if (m.opcode == nvme_cmd_read) {
        if (fileOpened) {
            read_write_file(buffer.data(), length);
            if (close_output_file() != 0) return 1;
        } else {
            _showRAWData(buffer.data(), length);
        }
    }
    fputs(m.success, stream);
    return 0;
}

}  // namespace

// The five entry points differ only in the row they pass; behaviour is changed in the row or in
// runNvm, where it reaches all of them.
int doWrite(int argc, char *argv[], PCommand_Info cmdInfo) { return runNvm(kWrite, argc, argv, cmdInfo); }
int doRead(int argc, char *argv[], PCommand_Info cmdInfo) { return runNvm(kRead, argc, argv, cmdInfo); }
int doCompare(int argc, char *argv[], PCommand_Info cmdInfo) { return runNvm(kCompare, argc, argv, cmdInfo); }
int doWritezero(int argc, char *argv[], PCommand_Info cmdInfo) { return runNvm(kWritezero, argc, argv, cmdInfo); }
int doWriteuncor(int argc, char *argv[], PCommand_Info cmdInfo) { return runNvm(kWriteuncor, argc, argv, cmdInfo); }
