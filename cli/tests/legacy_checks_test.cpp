// The legacy modules that check their options only (locate, reset, assign)
// and the legacy vpd, run through their own rows in a child process on an
// emulated host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "legacy_run.h"

namespace {

using arraytest::ChildRun;
using legacy::Case;
using legacy::caseName;
using arraytest::dataText;
using arraytest::inChild;
using arraytest::line;
using legacy::helpOf;

// There are no VDs, as the commands run here don't need one. The vpd tests edit this text by
// searching for the signature entry and for "pds", so those two must keep their exact spelling and
// spacing.
const std::string kHost = R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "info": {"port_count": 4, "max_pd": 4, "max_vd": 4, "max_ns": 8, "features": "0x0E"},
  "pds": [{"id": 0}, {"id": 1}]
}]})";

// Ties the rows of this file to kHost, so a suite only has to name its command row.
void expectRow(Command_Info &rowOf, const Case &c) { legacy::expectCase(rowOf, c, kHost); }

// ---- locate, reset, assign: nothing is ever sent ------------------------------

class LocateCommand : public ::testing::TestWithParam<Case> {};
// The command row is fixed for the suite and the parameter supplies the words and what they should
// give.
TEST_P(LocateCommand, ChecksOptions) { expectRow(locate_row, GetParam()); }

// Every row expects an empty list of sent commands, the accepted ones included. Objects and
// actions are taken in either case. The id may be left out, but if given it must be a number. A
// second -o or -i is refused even with the same value, while a second -a is let through. When both
// required options are missing, -o is the one reported. Help wins over a missing -a. Complaints
// about unknown options or missing values are expected in the last field, apart from the command's
// own text.
const Case kLocates[] = {
    {"ObjectAndAction", {"locate", "-o", "ep", "-i", "0", "-a", "on"}, "", "", 0, {}},
    {"IdNotRequired", {"locate", "-o", "EP", "-a", "OFF"}, "", "", 0, {}},
    {"RootComplexLongForms", {"locate", "--object=rc", "--id=2", "--action=on"}, "", "", 0, {}},
    {"Blink", {"locate", "-o", "rc", "-i", "1", "-a", "blink"}, "-a : invalid action 'blink', should be on or off\n",
     "", 1, {}},
    {"BadObject", {"locate", "-o", "pd", "-a", "on"},
     "-o : invalid object 'pd', should be end point or root complex\n", "", 1, {}},
    {"IdNotANumber", {"locate", "-o", "ep", "-i", "x", "-a", "on"}, "-i : ID is not a number\n", "", 1, {}},
    {"EmptyId", {"locate", "-o", "ep", "-i", "", "-a", "on"}, "-i : ID is not a number\n", "", 1, {}},
    // The value of --id is taken only after '='.
    {"LongIdApart", {"locate", "-o", "ep", "--id", "0", "-a", "on"}, "-i : ID is not a number\n", "", 1, {}},
    {"ObjectTwice", {"locate", "-o", "ep", "-o", "rc", "-a", "on"}, "Duplicated option specified.\n", "", 1, {}},
    {"IdTwice", {"locate", "-o", "ep", "-i", "1", "-i", "1", "-a", "on"}, "Duplicated option specified.\n", "", 1,
     {}},
    {"ActionTwiceIsNotRefused", {"locate", "-o", "ep", "-a", "on", "-a", "off"}, "", "", 0, {}},
    {"MissingAction", {"locate", "-o", "ep"}, "locate: option -a is required\n", "", 1, {}},
    {"MissingObject", {"locate", "-a", "on"}, "locate: option -o is required\n", "", 1, {}},
    {"WordAlone", {"locate"}, "locate: option -o is required\n", "", 1, {}},
    {"Help", {"locate", "-o", "ep", "-h"}, helpOf(locate_row), "", 0, {}},
    {"UnknownOption", {"locate", "-x"}, "", "", 1, {}, "", {}, "locate: illegal option -- x\n"},
    {"MissingValue", {"locate", "-o"}, "", "", 1, {}, "", {}, "locate: option requires an argument -- o\n"},
};
// caseName turns the row's name into the test name, so names must be unique within the table and
// use only letters and digits, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Locate, LocateCommand, ::testing::ValuesIn(kLocates), caseName);

class ResetCommand : public ::testing::TestWithParam<Case> {};
// Works as the locate suite does, on the reset row.
TEST_P(ResetCommand, ChecksOptions) { expectRow(reset_row, GetParam()); }

// Unlike locate, reset requires the id, and it is the one reported when both options are missing.
// Naming the same type twice is still a duplicate. As with locate's --id, the value of --pd_id
// counts only after '=', so "--pd_id 0" is refused as not a number.
const Case kResets[] = {
    {"PowerReset", {"reset", "-i", "0", "-t", "power"}, "", "", 0, {}},
    {"DeviceResetLongForms", {"reset", "--pd_id=1", "--type=DEVICE"}, "", "", 0, {}},
    {"OnlyType", {"reset", "-t", "power"}, "reset: option -i is required\n", "", 1, {}},
    {"OnlyId", {"reset", "-i", "0"}, "reset: option -t is required\n", "", 1, {}},
    {"WordAlone", {"reset"}, "reset: option -i is required\n", "", 1, {}},
    {"BadType", {"reset", "-i", "0", "-t", "warm"}, "-t : invalid type 'warm', should be power or device\n", "", 1,
     {}},
    {"IdNotANumber", {"reset", "-i", "p0", "-t", "power"}, "-i : P id is not a number\n", "", 1, {}},
    {"EmptyId", {"reset", "-i", "", "-t", "power"}, "-i : P id is not a number\n", "", 1, {}},
    {"LongIdApart", {"reset", "--pd_id", "0", "-t", "power"}, "-i : P id is not a number\n", "", 1, {}},
    {"TypeTwice", {"reset", "-i", "0", "-t", "power", "-t", "power"}, "Duplicated option specified.\n", "", 1, {}},
    {"IdTwice", {"reset", "-i", "0", "-i", "1", "-t", "power"}, "Duplicated option specified.\n", "", 1, {}},
    {"Help", {"reset", "--help"}, helpOf(reset_row), "", 0, {}},
    {"UnknownOption", {"reset", "-q"}, "", "", 1, {}, "", {}, "reset: illegal option -- q\n"},
};
INSTANTIATE_TEST_SUITE_P(Reset, ResetCommand, ::testing::ValuesIn(kResets), caseName);

class AssignCommand : public ::testing::TestWithParam<Case> {};
// The row is called spare_row, but the word that selects it is assign.
TEST_P(AssignCommand, ChecksOptions) { expectRow(spare_row, GetParam()); }

// Here the long option does take its value as a separate word, so "--pdid 1" passes where --id and
// --pd_id would not. A stray word such as "extra" is not taken for the disk id, and the command
// still asks for -d. The refusal quotes the value as typed, which leaves '' for an empty one.
const Case kAssigns[] = {
    {"Disk", {"assign", "-d", "1"}, "", "", 0, {}},
    {"LongForm", {"assign", "--pdid", "1"}, "", "", 0, {}},
    {"NotANumber", {"assign", "-d", "x"}, "-d : invalid disk id 'x'\n", "", 1, {}},
    {"Empty", {"assign", "-d", ""}, "-d : invalid disk id ''\n", "", 1, {}},
    {"Twice", {"assign", "-d", "1", "-d", "2"}, "Duplicated option specified.\n", "", 1, {}},
    {"Missing", {"assign", "extra"}, "assign: option -d is required\n", "", 1, {}},
    {"WordAlone", {"assign"}, "assign: option -d is required\n", "", 1, {}},
    {"Help", {"assign", "-h"}, helpOf(spare_row), "", 0, {}},
    {"UnknownOption", {"assign", "-q"}, "", "", 1, {}, "", {}, "assign: illegal option -- q\n"},
};
INSTANTIATE_TEST_SUITE_P(Assign, AssignCommand, ::testing::ValuesIn(kAssigns), caseName);

// Checks the table entries themselves without running a command.
TEST(LegacyRows, NamesAndTexts) {
    const struct {
        // A reference, so the test looks at the real row and not at a copy.
        const Command_Info &row;
        const char *word;
        const char *shortHelp;
    } rows[] = {
        {locate_row, "locate", ":Locate specific end point or root complex."},
        {reset_row, "reset", ":Reset specific PD via power off/on or device disable/enable."},
        {spare_row, "assign", ":Assign a disk as spare drive."},
        {vpd_row, "vpd", ":Read and write VPD data"},
    };
    for (const auto &r : rows) {
        EXPECT_STREQ(r.row.cmd, r.word);
        // The length counts the terminating zero as well, so "vpd" has 4. Whoever renames a
        // command must change both fields together.
        EXPECT_EQ(r.row.cmdLen, static_cast<int>(strlen(r.word)) + 1);
        EXPECT_STREQ(r.row.cmdShortHelp, r.shortHelp);
    }
}

// ---- vpd ------------------------------------------------------------------------

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    // Since 3 and 256 share no factor, 256 bytes in a row are all different, and a shifted or
    // swapped byte shows up. With seed 1 the bytes run 1, 4, 7 and so on, and wrap to 0 at index
    // 85. Two different seeds differ at every index, so data from the wrong source can't pass for
    // the right one.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 3 + seed);
    return v;
}

std::string hexOf(const std::vector<uint8_t> &bytes) {
    std::string text;
    // Two digits and the terminating zero.
    char hex[3];
    for (uint8_t b : bytes) {
        // The leading zero is needed to keep two digits per byte: 1, 4, 7 gives "010407".
        snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text;
}

// A host whose SPI area begins with the given bytes (the VPD).
std::string hostWithVpd(const std::vector<uint8_t> &vpd) {
    std::string host = kHost;
    const std::string key = R"("signature": "nvmeMgmt-vmhba2",)";
    // The entry is put back with spi_area behind it, and the closing comma joins it to the "info"
    // that follows. If the key were not found, replace would throw std::out_of_range, so a change
    // to kHost shows at once.
    host.replace(host.find(key), key.size(), key + R"( "spi_area": ")" + hexOf(vpd) + "\",");
    return host;
}

// The size is coded in the first command word as a count of dwords less one: 0x3F + 1 = 64 dwords,
// or 256 bytes, which agrees with the last argument.
const std::string kVpdRead = line("vmhba2", 0x02, 0, {0x3F00C0, 0, 0, 0, 0, 0}, 1, 256);

std::string vpdWrite(const std::vector<uint8_t> &bytes) {
    // Here the count is the plain one, 0x40 dwords of 4 bytes making 256. The data is part of the
    // expected line, so callers must pass the full 256 bytes, padding included.
    return line("vmhba2", 0xC7, 0, {0x40, 0, 0, 0, 0, 0}, 0, 256) + dataText(bytes);
}

// The 256 bytes as the raw dump shows them.
std::string rawText(const std::vector<uint8_t> &bytes) {
    std::string text;
    char hex[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The break comes before each row of 16, so the dump opens with an empty line and the last
        // row needs the extra newline added at the end.
        if (i % 16 == 0) text += "\n";
        // Five characters per byte, the blank after the last one in a row included. Pattern seed 1
        // starts "0x01 0x04 0x07 ".
        snprintf(hex, sizeof hex, "0x%02x ", bytes[i]);
        text += hex;
    }
    return text + "\n";
}

struct VpdRun {
    ChildRun run;
    std::string output;  // what the output file holds afterwards ("-" when there is none)
};

// Runs vpd with the words, where "{out}" and "{in}" name files of a fresh
// directory; the input file holds `input` unless it is empty.
VpdRun runVpd(std::vector<std::string> words, const std::vector<uint8_t> &input,
              const std::vector<uint8_t> &vpd = pattern(256, 1)) {
    // Has to live until the output file has been read back, as both paths lie inside it.
    qtztest::TempDir dir;
    const std::string out = dir.file("out.bin"), in = dir.file("in.bin");
    // With no input the file is not created, and "{in}" then names a path that doesn't exist.
    if (!input.empty()) qtztest::writeFile(in, std::string(input.begin(), input.end()));
    for (std::string &w : words) {
        // Replaces the mark inside the word, not the whole word. So "--outputfile=..." keeps its
        // option name and quotes, and "{out}.none" becomes a path beside the output file. The
        // numbers 5 and 4 are the lengths of the marks.
        if (w.find("{out}") != std::string::npos) w.replace(w.find("{out}"), 5, out);
        if (w.find("{in}") != std::string::npos) w.replace(w.find("{in}"), 4, in);
    }
    VpdRun r;
    // The words must be filled in by now, since the handler is built from them.
    r.run = inChild(hostWithVpd(vpd), legacy::rowHandler(vpd_row, words));
    // Opening the file first tells a missing file from an empty one. Both matter: "-" means it was
    // never created, "" that it was created and nothing was written.
    FILE *f = fopen(out.c_str(), "rb");
    r.output = f != NULL ? qtztest::readFile(out) : "-";
    if (f != NULL) fclose(f);
    return r;
}

TEST(VpdCommand, ReadShowsSixteenRowsOfSixteenBytes) {
    const VpdRun r = runVpd({"vpd", "-t", "read"}, {});
    EXPECT_EQ(r.run.stream, rawText(pattern(256, 1)));
    EXPECT_EQ(r.run.status, 0);
    // Comparing the whole list also proves that nothing else was sent.
    EXPECT_EQ(r.run.sent, std::vector<std::string>{kVpdRead});
}

TEST(VpdCommand, ReadIntoTheOutputFileInEitherOrder) {
    // The VPD uses seed 9 and the input file seed 7, so mixing up the two files would change the
    // result.
    const std::vector<uint8_t> vpd = pattern(256, 9);
    // Covers the long names and the short -1 and -2, in both orders. The quotes in the third set
    // reach the command as typed, because no shell strips them, and the file must still appear
    // under the bare path.
    for (const auto &words : std::vector<std::vector<std::string>>{
             {"vpd", "-t", "read", "--outputfile", "{out}", "--inputfile", "{in}"},
             {"vpd", "--inputfile", "{in}", "-1", "{out}", "-t", "READ"},
             {"vpd", "-2", "{in}", "--outputfile=\"{out}\"", "-t", "read"}}) {
        const VpdRun r = runVpd(words, pattern(256, 7), vpd);
        EXPECT_EQ(r.run.stream, "");
        EXPECT_EQ(r.run.status, 0);
        // Built from the range because the pattern contains a zero byte, which would end a C
        // string early.
        EXPECT_EQ(r.output, std::string(vpd.begin(), vpd.end()));
        EXPECT_EQ(r.run.sent, std::vector<std::string>{kVpdRead});
    }
}

TEST(VpdCommand, WriteFromTheInputFileInEitherOrder) {
    const std::vector<uint8_t> input = pattern(256, 5);
    // The same orders for the write, with the type also in capitals and after '='.
    for (const auto &words : std::vector<std::vector<std::string>>{
             {"vpd", "-t", "vsw", "--inputfile", "{in}", "--outputfile", "{out}"},
             {"vpd", "--outputfile", "{out}", "--inputfile", "{in}", "-t", "vsw"},
             {"vpd", "-1", "{out}", "-2", "{in}", "--type=VSW"}}) {
        const VpdRun r = runVpd(words, input);
        EXPECT_EQ(r.run.stream, "Write VPD via vendor specific successful.\n");
        EXPECT_EQ(r.run.status, 0);
        // The output file is made empty and never read.
        EXPECT_EQ(r.output, "");
        // A single write is expected, with no read before or after it to compare.
        EXPECT_EQ(r.run.sent, std::vector<std::string>{vpdWrite(input)});
    }
}

TEST(VpdCommand, ShortAndLongInputFiles) {
    const std::vector<uint8_t> ten = pattern(10, 1);
    const VpdRun shortFile = runVpd({"vpd", "-t", "vsw", "--inputfile", "{in}"}, ten);
    std::vector<uint8_t> padded = ten;
    // The write always carries 256 bytes, so ten bytes from the file are followed by 246 zeros.
    padded.resize(256, 0);
    EXPECT_EQ(shortFile.run.sent, std::vector<std::string>{vpdWrite(padded)});
    // Of 300 bytes the first 256 are sent in one command. The other 44 are dropped without an
    // error.
    const std::vector<uint8_t> long300 = pattern(300, 2);
    const VpdRun longFile = runVpd({"vpd", "-t", "vsw", "--inputfile", "{in}"}, long300);
    EXPECT_EQ(longFile.run.sent,
              std::vector<std::string>{vpdWrite(std::vector<uint8_t>(long300.begin(), long300.begin() + 256))});
}

TEST(VpdCommand, WriteIsSeenByTheNextRead) {
    qtztest::TempDir dir;
    const std::string in = dir.file("in.bin");
    const std::vector<uint8_t> input = pattern(256, 11);
    qtztest::writeFile(in, std::string(input.begin(), input.end()));
    // Both commands run in one child, so the emulated device still holds what the first one wrote
    // when the second reads. Seeds 1 and 11 keep the old and new contents apart.
    const ChildRun r = inChild(hostWithVpd(pattern(256, 1)), [&] {
        const int written = legacy::rowHandler(vpd_row, {"vpd", "-t", "vsw", "--inputfile", in})();
        // Marks where the output of the write ends and that of the read begins.
        fprintf(stream, "|");
        // The bitwise or keeps the failure of either command and, unlike ||, runs the read even
        // after a failed write.
        return written | legacy::rowHandler(vpd_row, {"vpd", "-t", "read"})();
    });
    EXPECT_EQ(r.stream, "Write VPD via vendor specific successful.\n|" + rawText(input));
    EXPECT_EQ(r.status, 0);
}

struct VpdCase {
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    int status;
    // True when one VPD read is expected, false when nothing may be sent.
    bool sendsRead;
};
// GoogleTest finds this by the type's namespace and prints the name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const VpdCase &c, std::ostream *os) { *os << c.name; }

class VpdRefusal : public ::testing::TestWithParam<VpdCase> {};
TEST_P(VpdRefusal, SendsNothingButAsked) {
    const VpdCase &c = GetParam();
    // The input file exists for all rows, so a row about a missing one has to name another path.
    const VpdRun r = runVpd(c.words, pattern(16, 3));
    EXPECT_EQ(r.run.stream, c.stream);
    EXPECT_EQ(r.run.status, c.status);
    EXPECT_EQ(r.run.sent, c.sendsRead ? std::vector<std::string>{kVpdRead} : std::vector<std::string>{});
}

const std::string kVpdHelp = helpOf(vpd_row);

// Missing or invalid options end with 0 here, unlike in the other commands, while duplicates and
// files that don't open end with 1. The offset 4294967296 is 2 to the 32nd, one above the largest
// 32-bit value. In "0x1g" the prefix is accepted and the last digit is what fails. A valid offset
// and length change nothing in the read that is sent.
const VpdCase kVpdRefusals[] = {
    {"MissingType", {"vpd", "--inputfile", "{in}"}, "vpd: option -t is required\n", 0, false},
    {"WordAlone", {"vpd"}, "vpd: option -t is required\n", 0, false},
    {"BadType", {"vpd", "-t", "miw"}, "-t : invalid type 'miw'\n", 0, false},
    {"BadOffset", {"vpd", "-t", "read", "-o", "abc"}, "-o : invalid offset 'abc'\n", 0, false},
    {"OffsetBeyondThirtyTwoBits", {"vpd", "-t", "read", "-o", "4294967296"}, "-o : invalid offset '4294967296'\n", 0,
     false},
    {"BadLength", {"vpd", "-t", "read", "-l", "ten"}, "-l : invalid data_len 'ten'\n", 0, false},
    {"BadHexLength", {"vpd", "-t", "read", "-l", "0x1g"}, "-l : invalid data_len '0x1g'\n", 0, false},
    {"OffsetAndLengthAreOnlyChecked", {"vpd", "-o", "4", "-l", "0x10", "-t", "read", "--outputfile", "{out}"}, "",
     0, true},
    {"TypeTwice", {"vpd", "-t", "read", "-t", "read"}, "Duplicated option specified.\n", 1, false},
    {"OutputFileTwice", {"vpd", "-t", "read", "-1", "{out}", "-1", "{out}"}, "Duplicated option specified.\n", 1,
     false},
    {"InputFileTwice", {"vpd", "-t", "vsw", "-2", "{in}", "--inputfile", "{in}"}, "Duplicated option specified.\n",
     1, false},
    {"LengthTwice", {"vpd", "-t", "read", "-l", "1", "-l", "2"}, "Duplicated option specified.\n", 1, false},
    {"WriteWithoutInputFile", {"vpd", "-t", "vsw", "--outputfile", "{out}"}, "Please provide input file.", 0, false},
    {"InputFileMissing", {"vpd", "-t", "vsw", "--inputfile", "{out}.none"}, "File is not exist.\n", 1, false},
    {"OutputFileDoesNotOpen", {"vpd", "-t", "read", "--outputfile", "/nonexistent/vpd.bin"}, "File is not exist.\n",
     1, false},
    // The read does not look at the input file, nor the write at the output file.
    {"ReadIgnoresMissingInputFile", {"vpd", "-t", "read", "-2", "/nonexistent/in", "-1", "{out}"}, "", 0, true},
    {"Help", {"vpd", "-t", "read", "-h"}, kVpdHelp, 0, false},
};
// VpdCase is a type of its own, so caseName doesn't fit and the name is taken from the row here.
INSTANTIATE_TEST_SUITE_P(Vpd, VpdRefusal, ::testing::ValuesIn(kVpdRefusals),
                         [](const ::testing::TestParamInfo<VpdCase> &i) { return std::string(i.param.name); });

TEST(VpdCommand, FailedReadWritesNoFile) {
    std::string host = hostWithVpd(pattern(256, 1));
    // Puts a fault list in front of "pds" by replacing those 5 characters with the list and the
    // same key again.
    host.replace(host.find("\"pds\""), 5, R"("faults": [{"opc": "0x02", "sc": 2}], "pds")");
    qtztest::TempDir dir;
    const std::string out = dir.file("out.bin");
    const ChildRun r = inChild(host, legacy::rowHandler(vpd_row, {"vpd", "-t", "read", "--outputfile", out}));
    EXPECT_EQ(r.stream, "Read VPD failed.\n");
    // The text for the device status goes to a different output than the command's own message, so
    // the two are compared separately.
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.status, 2);
    // The output file is opened before the read is sent, so after a failure it is there but empty.
    EXPECT_EQ(qtztest::readFile(out), "");
}

TEST(VpdCommand, FailedWriteGivesItsStatus) {
    std::string host = hostWithVpd(pattern(256, 1));
    // The status type sits above the 8-bit code, so type 1 with code 0 makes 0x100. An exit status
    // keeps only the low 8 bits, which would be 0 and look like success.
    host.replace(host.find("\"pds\""), 5, R"("faults": [{"opc": "0xC7", "sct": 1, "sc": 0}], "pds")");
    qtztest::TempDir dir;
    const std::string in = dir.file("in.bin");
    // Three bytes are enough, since a short file is padded and still sent.
    qtztest::writeFile(in, "vpd");
    const ChildRun r = inChild(host, legacy::rowHandler(vpd_row, {"vpd", "-t", "vsw", "--inputfile", in}));
    EXPECT_EQ(r.stream, "Write VPD via vendor specific failed.\n");
    EXPECT_EQ(r.status, 1);  // 0x100: a failure whose low 8 bits are 0 still fails
}

}  // namespace
