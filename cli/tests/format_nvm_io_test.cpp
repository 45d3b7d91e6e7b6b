// Format NVM, the NVM I/O commands and virtualization management, run
// through their own rows in a child process on an emulated host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Functions/passthru/file_routines.h"
#include "Functions/standard/unregistered.h"
#include "child_run.h"
#include "commands.h"
#include "stream_text.h"

namespace {

using arraytest::ChildRun;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::inChild;
using arraytest::line;
using arraytest::rowHandler;
using clitest::row;

// One controller in JBOF mode (or in RAID mode) with namespaces 1 and 2 of
// 512-byte blocks.
std::string host(const std::string &features = "0x08") {
    // The raw string is split in two so that features lands between the quotes as a JSON string.
    // Each namespace points at its disk through parent and holds 2097152 blocks, which at 512
    // bytes is 1 GiB. IdentifyShowsTheNewFormat works out its expected size from that number, so
    // the two must change together.
    return R"({"adapters": [{
      "name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
      "info": {"port_count": 2, "max_pd": 2, "max_ns": 8, "max_ns_per_vd": 4, "features": ")" +
           features + R"("},
      "pds": [{"id": 0, "status": 1, "lba": 2097152}, {"id": 1, "status": 1, "lba": 2097152}],
      "namespaces": [{"nsid": 1, "device_type": 0, "parent": 0, "lba": 2097152},
                     {"nsid": 2, "device_type": 0, "parent": 1, "lba": 2097152}]
    }]})";
}
// 0x0C differs from the default 0x08 in bit 2 alone, and that is enough for the rows to answer
// that they support JBOF only. The definition has to stay above the case tables: they copy this
// string during static initialization, which within one file runs in order of definition.
const std::string kRaidHost = host("0x0C");

// Format NVM (80h) of a namespace with CDW10, no data.
std::string format(unsigned nsid, unsigned cdw10) { return line("vmhba3", 0x80, nsid, {cdw10, 0, 0, 0, 0, 0}, 1, 0); }

// The three parts are joined with no separator, so any line break in the help has to come from the
// row's own strings. Taking them from the row keeps the -h cases valid when the help is reworded;
// RowsAndTexts pins the short text separately.
std::string helpOf(const Command_Info &r) { return std::string("Description") + r.cmdShortHelp + r.cmdHelp; }

// ---- format ---------------------------------------------------------------------

class FormatCommand : public ::testing::TestWithParam<CommandCase> {};
// The host() given here serves the cases that name none; RaidMode carries its own as its last
// field.
TEST_P(FormatCommand, SendsAndPrints) { arraytest::expectRowCase(format_row, GetParam(), host()); }

// Fields run: name, words, stream text, out text, status, commands sent, host. In CDW10 the format
// takes bits 0-3, metadata bit 4, protection bits 5-7, its location bit 8 and secure erase bits
// 9-11. EveryField gives 1 + 0x10 + 0x100 + (2 << 9 = 0x400) = 0x511. A value refused by the
// parser sends nothing and still ends with status 0, while a refusal by the controller ends with
// the low byte of its code: 0x10a gives 10. A value in a separate word after --pi is not taken, so
// the option reads as empty.
const CommandCase kFormats[] = {
    {"NamespaceAlone", {"format", "-n", "1"}, "Format namespace success..\n", "", 0, {format(1, 0)}},
    {"EveryField", {"format", "-n", "2", "-f", "1", "-m", "1", "-l", "1", "-s", "2"}, "Format namespace success..\n",
     "", 0, {format(2, 0x511)}},
    {"LongForms", {"format", "--namespace=1", "--lbaf=1", "--mset=0", "--pi=0", "--pil=0", "--ses=1"},
     "Format namespace success..\n", "", 0, {format(1, 0x201)}},
    // The controller's formats carry no protection information.
    {"RefusedByTheController", {"format", "-n", "1", "-i", "1"}, "Format namespace failed.\n",
     "Invalid Format (Status Code: 0x10a)\n", 10, {format(1, 0x20)}},
    {"FormatNotOffered", {"format", "-n", "1", "-f", "2"}, "Format namespace failed.\n",
     "Invalid Format (Status Code: 0x10a)\n", 10, {format(1, 2)}},
    // The whole 32-bit id travels: 257 is namespace 257, never namespace 1.
    {"FullNamespaceId", {"format", "-n", "257"}, "Format namespace failed.\n",
     "Invalid Namespace or Format (Status Code: 0xb)\n", 11, {format(257, 0)}},
    {"NamespaceBeyondThirtyTwoBits", {"format", "-n", "4294967296"}, "-n : invalid namespace ID '4294967296'\n", "", 0,
     {}},
    {"EmptyNamespace", {"format", "-n", ""}, "-n : invalid namespace ID ''\n", "", 0, {}},
    {"HexadecimalNamespace", {"format", "-n", "0x1"}, "-n : invalid namespace ID '0x1'\n", "", 0, {}},
    // Each value must fit its bits; none is cut into another.
    {"FormatBeyondFourBits", {"format", "-n", "1", "-f", "17"}, "-f : invalid LBA format '17'\n", "", 0, {}},
    {"SecureEraseBeyondThreeBits", {"format", "-n", "1", "-s", "9"}, "-s : invalid Secure Erase Settings '9'\n", "",
     0, {}},
    {"MetadataBeyondOneBit", {"format", "-n", "1", "-m", "2"}, "-m : invalid Metadata Settings '2'\n", "", 0, {}},
    {"ProtectionBeyondThreeBits", {"format", "-n", "1", "-i", "8"}, "-i : invalid Protection Information '8'\n", "",
     0, {}},
    {"LocationBeyondOneBit", {"format", "-n", "1", "-l", "2"}, "-l : invalid Protection Information Location '2'\n",
     "", 0, {}},
    {"OptionalValueApart", {"format", "-n", "1", "--pi", "2"}, "-i : invalid Protection Information ''\n", "", 0, {}},
    {"RepeatedNamespace", {"format", "-n", "1", "-n", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"MissingNamespace", {"format", "-f", "0"}, "format: option -n is required\n", "", 0, {}},
    {"NoOptions", {"format"}, "format: option -n is required\n", "", 0, {}},
    {"RaidMode", {"format", "-n", "1"}, "This feature is support JBOF only.\n", "", 1, {}, kRaidHost},
    {"Help", {"format", "-h"}, helpOf(format_row), "", 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Format, FormatCommand, ::testing::ValuesIn(kFormats), caseName);

// Format 1 in the low bits and secure erase 1 at bit 9 make 1 + 0x200 = 0x201. The trace is
// expected before the result line.
TEST(FormatNvm, TracesCdw10) {
    const ChildRun r = inChild(host(), [] {
        // Set inside the lambda because that body runs in the child: the flag stays unset in the
        // test process and cannot add trace lines to later tests.
        dbg_enable = 1;
        // rowHandler only prepares a callable from the row and its words; the trailing () runs it,
        // after the flag above is set.
        return rowHandler(format_row, {"format", "-n", "1", "-f", "1", "-s", "1"})();
    });
    EXPECT_EQ(r.stream, "cdw10: 0x201\nFormat namespace success..\n");
}

// The new sector size shows in Identify Namespace: the format in use and the
// size in blocks of the same capacity.
TEST(FormatNvm, IdentifyShowsTheNewFormat) {
    // Both commands share one child because Identify has to see the state that Format changed. A
    // second inChild call would be handed the host description afresh, with 512-byte blocks again.
    const ChildRun r = inChild(host(), [] {
        const int formatted = rowHandler(format_row, {"format", "-n", "1", "-f", "1"})();
        // The row is built by hand for this one call. Its length 9 is the eight letters of
        // "identify" plus the terminating null, the same rule RowsAndTexts checks, and the help
        // texts can be empty because -h is not used.
        Command_Info identifyRow = {"identify", 9, doIdentify, "", ""};
        // The bitwise or does not short-circuit, so Identify runs and prints even when Format
        // failed, and the combined status is 0 only if both returned 0.
        return formatted | rowHandler(identifyRow, {"identify", "-c", "0", "-n", "1"})();
    });
    EXPECT_EQ(r.status, 0);
    // 2097152 blocks of 512 bytes are 1 GiB; in blocks of 4096 bytes that is 262144, or 0x40000.
    EXPECT_NE(r.stream.find(row(20, "NSZE:", "0x40000")), std::string::npos) << r.stream;
    EXPECT_NE(r.stream.find(row(20, "flbas:", "0x1")), std::string::npos);
    // The three rows are searched as one string, so they must follow each other directly. Separate
    // searches could be met by the MS or DS row of another format. DS is a power of two: 0xc means
    // 2^12 = 4096 bytes.
    EXPECT_NE(r.stream.find(row(20, "[LBAF]", "1") + row(20, "  MS:", "0x0") + row(20, "  DS:", "0xc")),
              std::string::npos);
}

// ---- NVM I/O --------------------------------------------------------------------

// The trace of six dwords (three for Write Uncorrectable), after the data
// length when the member traces it.
std::string dwords(const std::vector<unsigned> &cdws, long length = -1) {
    std::string text;
    char lineText[40];
    // The default of -1 means the command prints no length line, as in the compare, writezero and
    // writeuncor cases. Zero is a real length and still gets its line, "PRP data len: 0x0".
    if (length >= 0) {
        snprintf(lineText, sizeof lineText, "PRP data len: 0x%lx\n", length);
        text += lineText;
    }
    for (size_t i = 0; i < cdws.size(); ++i) {
        // The first element is CDW10, so index 2 holding 7 becomes "cdw[12]: 0x00000007". The
        // buffer of 40 is ample: this line takes 20 characters, and a length line with 16 hex
        // digits takes 33.
        snprintf(lineText, sizeof lineText, "cdw[%zu]: 0x%08x\n", 10 + i, cdws[i]);
        text += lineText;
    }
    return text;
}

// One table drives five different rows, hence the row pointer. Unlike CommandCase it has no fields
// for the out text and the commands sent, since the test expects both to be empty in every case.
struct NvmCase {
    const char *name;
    Command_Info *row;
    std::vector<std::string> words;
    std::string stream;  // with dbg_enable set
    // A value outside its field, a missing required option and -h all end with 0, just as a
    // success does; a repeated option, a missing file and RAID mode end with 1. The stream text is
    // therefore what tells a refused value from a command that ran.
    int status;
    // Left empty, it makes the test use the JBOF host.
    std::string host = "";
};
// googletest finds this overload through argument-dependent lookup, so it must stay in the
// namespace of NvmCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const NvmCase &c, std::ostream *os) { *os << c.name; }

class NvmCommand : public ::testing::TestWithParam<NvmCase> {};

// Nothing of these commands reaches the controller on this platform.
TEST_P(NvmCommand, TracesAndReports) {
    const NvmCase &c = GetParam();
    const ChildRun r = inChild(c.host.empty() ? host() : c.host, [&c] {
        // The expected streams include the dword trace, which is printed only with this flag;
        // CompareTakesTheLastFile leaves it unset and sees just the result line.
        dbg_enable = 1;
        return rowHandler(*c.row, c.words)();
    });
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, std::vector<std::string>{});
}

// A line break comes before each group of 16 bytes and one more closes the dump. A length of 16
// gives a break, one row and a break; a length of 0 gives a single line break, which the read
// cases without -z rely on.
std::string zeroDump(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += (i % 16 == 0 ? "\n" : "") + std::string("0x00 ");
    return text + "\n";
}

// The starting LBA spans CDW10 (low) and CDW11 (high), so 4294967296 gives {0, 1}. CDW12 holds the
// zero-based block count in bits 0-15, dtype from bit 20, deac at bit 25, prinfo from bit 26, fua
// at bit 30 and lr at bit 31: WriteEveryField adds 0xFFFF + 0xF00000 + 0x3C000000 + 0x40000000 +
// 0x80000000 = 0xFCF0FFFF. CDW13 has dsmaf in bits 0-3 and dsmal in bits 4-5, so 0xF and 3 give
// 0x3F. CDW15 puts the tag mask above the tag: 3 and 2 give 0x30002.
const NvmCase kNvmCases[] = {
    {"WriteEightBlocksNoData", &write_row, {"write", "-n", "1", "-s", "0", "-l", "7"},
     dwords({0, 0, 7, 0, 0, 0}, 0) + "Write success.\n", 0},
    {"WriteSlbaBeyondThirtyTwoBitsDecimal", &write_row, {"write", "-n", "1", "-s", "4294967296", "-l", "0"},
     dwords({0, 1, 0, 0, 0, 0}, 0) + "Write success.\n", 0},
    {"WriteSlbaBeyondThirtyTwoBitsHex", &write_row, {"write", "-n", "1", "-s", "0x100000000", "-l", "0"},
     dwords({0, 1, 0, 0, 0, 0}, 0) + "Write success.\n", 0},
    {"WriteEveryField", &write_row,
     {"write", "-n", "1", "-s", "0x12345678", "-l", "0xFFFF", "--ilbrt=7", "--lbat=0x1234", "--lbatm=0xFFFF",
      "--dtype=15", "--prinfo=15", "--fua=1", "--lr=1", "--dsmip=1", "--dsmsr=1", "--dsmal=3", "--dsmaf=15"},
     dwords({0x12345678, 0, 0xFCF0FFFF, 0xFF, 7, 0xFFFF1234}, 0) + "Write success.\n", 0},
    // No field reaches another: values wider than their field are refused.
    {"WritePrinfoBeyondField", &write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "--prinfo=16"},
     "--prinfo: Invalid protection information field\n", 0},
    {"WriteDtypeBeyondField", &write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "--dtype=16"},
     "--dtype: Invalid directive type\n", 0},
    {"WriteNlbBeyondSixteenBits", &write_row, {"write", "-n", "1", "-s", "0", "-l", "65536"},
     "-l: Invalid number of LBA\n", 0},
    {"WriteNamespaceBeyondThirtyTwoBits", &write_row, {"write", "-n", "0x100000000", "-s", "0", "-l", "0"},
     "-n: Invalid namespace id\n", 0},
    {"WriteEmptyNamespace", &write_row, {"write", "-n", "", "-s", "0", "-l", "0"}, "-n: Invalid namespace id\n", 0},
    {"WriteBadHex", &write_row, {"write", "-n", "1", "-s", "0x1g", "-l", "0"}, "-s: Invalid starting LBA\n", 0},
    {"WriteOptionalValueApart", &write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "--fua", "1"},
     "--fua: Invalid force unit access\n", 0},
    {"WriteSizeBeyondThirtyTwoBits", &write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "-z", "4294967296"},
     "-z: Invalid data size\n", 0},
    {"WriteRepeatedSlba", &write_row, {"write", "-n", "1", "-s", "0", "-s", "0", "-l", "0"},
     "Duplicated option specified.\n", 1},
    {"WriteNoOptions", &write_row, {"write"}, "write: option -n is required\n", 0},
    {"WriteMissingNlb", &write_row, {"write", "-n", "1", "-s", "0"}, "write: option -l is required\n", 0},
    {"WriteMissingFile", &write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "-f", "/nonexistent/in.bin"},
     "File is not exist.\n", 1},
    {"WriteRaidMode", &write_row, {"write", "-n", "1", "-s", "0", "-l", "0"}, "This feature is support JBOF only.\n",
     1, kRaidHost},
    {"ReadDsmMasks", &read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "--dsmaf=0xF", "--dsmal=3", "-z", "16"},
     dwords({0, 0, 0, 0x3F, 0, 0}, 16) + zeroDump(16) + "Read success.\n", 0},
    {"ReadDsmafBeyondField", &read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "--dsmaf=0x1F"},
     "--dsmaf: Invalid dataset management access frequency\n", 0},
    {"ReadDsmalBeyondField", &read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "--dsmal=7"},
     "--dsmal: Invalid dataset management access latency\n", 0},
    {"ReadExpectedTags", &read_row,
     {"read", "-n", "1", "-s", "0", "-l", "1", "--eilbrt=9", "--elbat=2", "--elbatm=3", "--fua=1"},
     dwords({0, 0, 0x40000001, 0, 9, 0x30002}, 0) + zeroDump(0) + "Read success.\n", 0},
    {"ReadExpectedTagBeyondField", &read_row, {"read", "-n", "1", "-s", "0", "-l", "1", "--elbat=65536"},
     "--lbat: Invalid expected logical block application tag\n", 0},
    {"ReadSizeAtMostTheLimit", &read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "-z", "0x20001"},
     dwords({0, 0, 0, 0, 0, 0}, 0x20000) + zeroDump(0x20000) + "Read success.\n", 0},
    {"CompareNoFile", &compare_row, {"compare", "-n", "1", "-s", "0", "-l", "3", "--prinfo=1", "--lr=1"},
     dwords({0, 0, 0x84000003, 0, 0, 0}) + "Compare success.\n", 0},
    {"CompareMessages", &compare_row, {"compare", "-n", "1", "-s", "0", "-l", "3", "--eilbrt=x"},
     "-ilbrt: Invalid expected initial logical block reference tag\n", 0},
    {"CompareProtectionMessage", &compare_row, {"compare", "-n", "1", "-s", "0", "-l", "3", "--prinfo=16"},
     "-prinfo: Invalid protection information field\n", 0},
    {"WritezeroDeallocate", &writezero_row,
     {"writezero", "-n", "1", "-s", "0", "-l", "512", "--deac=1", "--ilbrt=5", "--lbat=1", "--lbatm=2"},
     dwords({0, 0, 0x02000200, 0, 5, 0x20001}) + "Write zero success.\n", 0},
    {"WritezeroDeallocateBeyondBit", &writezero_row, {"writezero", "-n", "1", "-s", "0", "-l", "512", "--deac=2"},
     "-deac: Invalid deallocate\n", 0},
    {"WriteuncorThreeDwords", &writeuncor_row, {"writeuncor", "-n", "1", "-s", "0x10", "-l", "3"},
     dwords({16, 0, 3}) + "Write uncorrectable success.\n", 0},
    {"WriteuncorRaidMode", &writeuncor_row, {"writeuncor", "-n", "1", "-s", "0", "-l", "3"},
     "This feature is support JBOF only.\n", 1, kRaidHost},
    {"WriteuncorHelp", &writeuncor_row, {"writeuncor", "-h"}, helpOf(writeuncor_row), 0},
};
// The name becomes the last part of the test's name, as in
// Nvm/NvmCommand.TracesAndReports/ReadDsmMasks. googletest therefore needs each name in the table
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Nvm, NvmCommand, ::testing::ValuesIn(kNvmCases),
                         [](const ::testing::TestParamInfo<NvmCase> &info) { return std::string(info.param.name); });

// The data length: the smaller of the input file and -z, at most 128 KiB.
TEST(NvmIo, WriteDataLength) {
    qtztest::TempDir dir;
    const std::string small = dir.file("small.bin"), large = dir.file("large.bin");
    // The sizes are picked around two limits: 70000 does not fit in 16 bits yet stays under 128
    // KiB (131072), while 300000 exceeds it.
    qtztest::writeFile(small, std::string(70000, 'a'));
    qtztest::writeFile(large, std::string(300000, 'b'));
    // Each row bounds the length differently: the file (70000 under 200000), the option (100 under
    // 70000), then the cap, where the smaller of 300000 and 400000 is still cut to 0x20000. The
    // last size is the largest 32-bit value; held as a signed int it would be -1 and wrongly count
    // as the smaller one.
    struct {
        std::string file;
        const char *size;
        unsigned length;
    } rows[] = {{small, "200000", 70000}, {small, "100", 100}, {large, "400000", 0x20000}, {small, "4294967295", 70000}};
    for (const auto &r : rows) {
        const ChildRun run = inChild(host(), [&r] {
            dbg_enable = 1;
            const int result =
                rowHandler(write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "-z", r.size, "-f", r.file})();
            // The check has to run in the child, whose copy of the global file pointer the command
            // changed. The write's result is kept aside first so that it remains the child's
            // status.
            fprintf(stream, "file %s\n", file == NULL ? "closed" : "open");
            return result;
        });
        // All rows share this one assertion, so the size is added to the message to show which of
        // them failed.
        EXPECT_EQ(run.stream, dwords({0, 0, 0, 0, 0, 0}, r.length) + "Write success.\nfile closed\n") << r.size;
        EXPECT_EQ(run.status, 0);
    }
}

// Write reads only a file it opened itself: one left open before it gives
// no data, and is closed on the way out.
TEST(NvmIo, WriteIgnoresAFileLeftOpen) {
    qtztest::TempDir dir;
    const std::string left = dir.file("left.bin");
    qtztest::writeFile(left, std::string(4096, 'x'));
    const ChildRun run = inChild(host(), [&left] {
        dbg_enable = 1;
        // This puts an open handle in the global file pointer before the command starts, as an
        // earlier command could have done.
        open_file(left.c_str(), "r");
        const int result = rowHandler(write_row, {"write", "-n", "1", "-s", "0", "-l", "0", "-z", "100"})();
        fprintf(stream, "file %s\n", file == NULL ? "closed" : "open");
        return result;
    });
    // With no -f the length is 0 even though -z asks for 100. Had the leftover file been used, the
    // smaller of 4096 and 100 would show here as 0x64.
    EXPECT_EQ(run.stream, dwords({0, 0, 0, 0, 0, 0}, 0) + "Write success.\nfile closed\n");
}

// Compare may name -f twice: the second file replaces the first.
TEST(NvmIo, CompareTakesTheLastFile) {
    qtztest::TempDir dir;
    const std::string first = dir.file("first.bin"), second = dir.file("second.bin");
    qtztest::writeFile(first, std::string(10, 'a'));
    qtztest::writeFile(second, std::string(20, 'b'));
    // The same option given twice ends most rows here with "Duplicated option specified."; for
    // compare's -f the expected result is success, so a general ban on repeats would break this
    // case.
    const ChildRun run = inChild(host(), [&] {
        return rowHandler(compare_row, {"compare", "-n", "1", "-s", "0", "-l", "0", "-f", first, "-f", second})();
    });
    EXPECT_EQ(run.stream, "Compare success.\n");
    EXPECT_EQ(run.status, 0);
}

// Read writes the data length of bytes to its output file, made when the
// option is read.
TEST(NvmIo, ReadWritesTheOutputFile) {
    qtztest::TempDir dir;
    const std::string out = dir.file("out.bin");
    // The flag for tracing is left unset and the data goes to a file, so the stream should hold
    // neither the dwords nor a dump, only the result.
    const ChildRun run = inChild(host(), [&out] {
        return rowHandler(read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "-z", "32", "-f", out})();
    });
    EXPECT_EQ(run.stream, "Read success.\n");
    // The file must hold exactly the 32 bytes asked for with -z. They are zero because no read
    // reaches the controller to fill the buffer. The count constructor is needed, as a literal of
    // null characters would convert to an empty string.
    EXPECT_EQ(qtztest::readFile(out), std::string(32, '\0'));
    // A missing output file is normally created, so the failure is provoked with a directory that
    // does not exist. It stops the command with status 1 before any success line is printed.
    const ChildRun refused = inChild(host(), [&dir] {
        return rowHandler(read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "-f", dir.file("none/out.bin")})();
    });
    EXPECT_EQ(refused.stream, "File is not exist.\n");
    EXPECT_EQ(refused.status, 1);
}

TEST(NvmIo, RowsAndTexts) {
    const struct {
        Command_Info *row;
        const char *word;
        const char *shortHelp;
    } rows[] = {
        {&write_row, "write", ":Write to specific namespace. JBOF Support Only"},
        {&read_row, "read", ":Read to specific namespace. JBOF Support Only"},
        {&compare_row, "compare", ":Compare to specific namespace. JBOF Support Only"},
        {&writezero_row, "writezero", ":Write zero to specific namespace. JBOF Support Only"},
        {&writeuncor_row, "writeuncor", ":Write uncorrectable to specific namespace. JBOF Support Only"},
        {&format_row, "format", ":Format namespace. JBOF Support Only"},
        {&vf_manage_row, "vf-manage", ":For virtualization management control."},
    };
    for (const auto &r : rows) {
        EXPECT_STREQ(r.row->cmd, r.word);
        // The length counts the terminating null, so "write" has 6. A comparison over that many
        // bytes takes in the null, which keeps "write" from matching the start of "writezero".
        // Renaming a command means changing both fields.
        EXPECT_EQ(r.row->cmdLen, static_cast<int>(strlen(r.word) + 1));
        EXPECT_STREQ(r.row->cmdShortHelp, r.shortHelp);
    }
}

// ---- vf-manage ------------------------------------------------------------------

class VfManageCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(VfManageCommand, RefusedOrNeverSent) {
    const CommandCase &c = GetParam();
    // The child is run directly here because the expected streams contain the CDW lines, which
    // need the debug flag set inside it.
    const ChildRun r = inChild(host(), [&c] {
        dbg_enable = 1;
        return rowHandler(vf_manage_row, c.words)();
    });
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

// This text is expected in the out field, apart from the CDW lines on the stream. Like kRaidHost,
// it must be defined before the table that copies it.
const std::string kNotSent = "Invalid Command Opcode (Status Code: 0x1)\n";

// The controller id sits in the upper half of CDW10, so 3 gives 3 << 16 = 0x00030000, and the low
// half is 1 in both accepted cases. Here -n is the resource count and goes to CDW11. 65535 is the
// largest id that fits; 65537 cut to 16 bits would silently become controller 1, so it must be
// refused. Accepted values still end with status 1 and an empty sent list, whereas refused values
// end with 0 and print no CDW lines.
const CommandCase kVfManages[] = {
    {"ControllerAndResources", {"vf-manage", "-c", "3", "-n", "4"},
     "CDW 10 : 0x00030001\nCDW 11 : 0x00000004\ncmd success failed\n", kNotSent, 1, {}},
    {"LongForms", {"vf-manage", "--cntlid=65535", "--nr=1"},
     "CDW 10 : 0xffff0001\nCDW 11 : 0x00000001\ncmd success failed\n", kNotSent, 1, {}},
    {"ControllerBeyondSixteenBits", {"vf-manage", "-c", "65537"}, "-c : invalid controller identifier '65537'\n", "",
     0, {}},
    {"ResourcesBeyondSixteenBits", {"vf-manage", "-c", "1", "-n", "65536"},
     "-n : invalid number of controller '65536'\n", "", 0, {}},
    {"HexadecimalController", {"vf-manage", "-c", "0x3"}, "-c : invalid controller identifier '0x3'\n", "", 0, {}},
    {"EmptyController", {"vf-manage", "-c", ""}, "-c : invalid controller identifier ''\n", "", 0, {}},
    {"ResourcesApart", {"vf-manage", "-c", "1", "--nr", "4"}, "-n : invalid number of controller ''\n", "", 0, {}},
    {"MissingController", {"vf-manage", "-n", "5"}, "vf-manage: option -c is required\n", "", 0, {}},
    {"NoOptions", {"vf-manage"}, "vf-manage: option -c is required\n", "", 0, {}},
    {"RepeatedResources", {"vf-manage", "-c", "1", "-n", "1", "-n", "2"}, "Duplicated option specified.\n", "", 1, {}},
};
INSTANTIATE_TEST_SUITE_P(VfManage, VfManageCommand, ::testing::ValuesIn(kVfManages), caseName);

}  // namespace
