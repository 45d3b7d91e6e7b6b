// The spi command end to end (the SPI data area read to stream or a file,
// written from a file) and the gen command's data files byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "array_cli.h"
#include "child_run.h"
#include "command_case.h"
#include "commands.h"
#include "shell_capture.h"
#include "zlsetup.h"

namespace {

using clitest::CliResult;
using clitest::EmulatedHost;

// Runs the spi command against an emulated adapter and the gen command in a child process, and
// checks the printed text, the exit status, the files left behind and the commands sent. For spi,
// spiHost describes the adapter and the faults it returns, while rawText, spiRead and spiWrite
// build the expected dump and wire lines. For gen, the helper of that name runs doGen in a
// temporary directory and hands back the data file, which block rebuilds from offsets and bytes.
// Refusals are checked for what they leave undone as well: no command sent, no data file written.
std::string spiHost(const std::string &faults = "") {
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x0E"},
        "faults": [)" + faults + "]}]}";
}

using clitest::rawText;

// Gives an empty string when nothing was sent, which is how the tests below state that a command
// was refused before it reached the adapter.
std::string wire(const std::vector<qtzemu::testing::LoggedCommand> &commands) {
    std::string text;
    for (const std::string &l : arraytest::lines(commands)) text += l + "\n";
    return text;
}

// Opcode 0x02 is Get Log Page. The upper half of 0x03FF00C0 is a count of dwords less one: 0x3FF
// stands for 1024 dwords, the 4096 bytes at the end of the line. The low byte, 0xC0, is the log
// page.
std::string spiRead() { return arraytest::line("vmhba2", 0x02, 0, {0x03FF00C0, 0, 0, 0, 0, 0}, 1, 4096) + "\n"; }

// 0x400 is 1024 dwords, again 4096 bytes. The length stays 4096 when fewer bytes are passed in:
// callers give just the file's own bytes, without the zeros that fill up the transfer.
std::string spiWrite(const std::string &bytes) {
    return arraytest::line("vmhba2", 0xC7, 0, {0x400, 0, 0x8E0, 0, 0, 0}, 0, 4096) +
           arraytest::dataText(std::vector<uint8_t>(bytes.begin(), bytes.end())) + "\n";
}

// What a fresh emulated adapter returns for the area: 4096 bytes of 0xFF. Padding zeros can
// therefore be told apart from bytes that were never written.
const std::string kErased(4096, '\xff');
const std::string kReadOk = "Read SPI successful.\n";
const std::string kWriteOk = "Write SPI successful.\n";
const std::string kWriting = "spi write data.....\n";

// Bytes 1, 8, 15 and so on, wrapping at 256. The step of 7 is odd, so the values repeat only after
// 256 bytes, and a shifted or swapped piece shows up. The first zero comes at index 73 (73 * 7 + 1
// = 512).
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
    return s;
}

// Each test gets its own temporary directory, so in.bin and out.bin of one test cannot be seen by
// another.
class Spi : public ::testing::Test {
protected:
    std::string file(const std::string &name) const { return dir.file(name); }
    qtztest::TempDir dir;
};

TEST_F(Spi, ReadToStream) {
    EmulatedHost h(spiHost());
    const CliResult r = h.run({"spi", "-t", "read"});
    EXPECT_EQ(r.stream, rawText(kErased) + kReadOk);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wire(r.commands), spiRead());
}

// -1 is the short form of --outputfile, and the type is matched in any case. With an output file
// the dump is left out of the stream. The input file is named as well, to show that a read leaves
// it alone.
TEST_F(Spi, ReadToFileWritesOnlyTheOutputFile) {
    EmulatedHost h(spiHost());
    qtztest::writeFile(file("in.bin"), "keep");
    const CliResult r = h.run({"spi", "--inputfile=" + file("in.bin"), "-t", "READ", "-1", file("out.bin")});
    EXPECT_EQ(r.stream, kReadOk);
    EXPECT_EQ(wire(r.commands), spiRead());
    EXPECT_EQ(qtztest::readFile(file("out.bin")), kErased);
    EXPECT_EQ(qtztest::readFile(file("in.bin")), "keep");
}

// The output file is opened before the command goes out, so a bad path ends the run with status 1
// and an empty wire log.
TEST_F(Spi, ReadToFileThatDoesNotOpenSendsNothing) {
    EmulatedHost h(spiHost());
    const CliResult r = h.run({"spi", "-t", "read", "--outputfile=/nonexistent-dir/out.bin"});
    EXPECT_EQ(r.stream, "File is not exist.\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");
}

// The fault makes opcode 2 fail with status code 2, which is also the exit status. No data reaches
// the output file.
TEST_F(Spi, ReadFails) {
    EmulatedHost h(spiHost(R"({"opc": 2, "sct": 0, "sc": 2})"));
    const CliResult r = h.run({"spi", "-t", "read", "--outputfile", file("out.bin")});
    EXPECT_EQ(r.stream, "Read SPI failed.\n");
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(qtztest::readFile(file("out.bin")), "");
}

// The quotes around the path are part of the argument and have to be stripped by the command. The
// dump shows the ten bytes read from the file, not the padding. Both runs use the same host, which
// keeps the written area, so the read back proves the other 4086 bytes became zero.
TEST_F(Spi, ShortFileIsPaddedWithZerosAndReadBack) {
    EmulatedHost h(spiHost());
    const std::string ten = pattern(10);
    qtztest::writeFile(file("in.bin"), ten);
    CliResult r = h.run({"spi", "-t", "write", "--inputfile=\"" + file("in.bin") + "\""});
    EXPECT_EQ(r.out, kWriting);
    EXPECT_EQ(r.stream, rawText(ten) + kWriteOk);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wire(r.commands), spiWrite(ten));
    r = h.run({"spi", "-t", "read", "--outputfile", file("back.bin")});
    EXPECT_EQ(qtztest::readFile(file("back.bin")), ten + std::string(4086, '\0'));
}

// The 904 bytes beyond 4096 are dropped without a message, both from the dump and from the
// transfer. -2 is the short form of --inputfile.
TEST_F(Spi, LongFileGivesItsFirst4096Bytes) {
    EmulatedHost h(spiHost());
    const std::string bytes = pattern(5000);
    qtztest::writeFile(file("in.bin"), bytes);
    const CliResult r = h.run({"spi", "-t", "write", "-2", file("in.bin")});
    EXPECT_EQ(r.stream, rawText(bytes.substr(0, 4096)) + kWriteOk);
    EXPECT_EQ(wire(r.commands), spiWrite(bytes.substr(0, 4096)));
}

// Whichever file is named last, the write reads the input file: the area is
// never overwritten with the zeros of an emptied output file.
TEST_F(Spi, WriteReadsTheInputFileWhateverTheOrder) {
    const std::string bytes = pattern(64);
    qtztest::writeFile(file("in.bin"), bytes);
    for (const auto &words : std::vector<std::vector<std::string>>{
             {"spi", "-t", "write", "--inputfile=" + file("in.bin"), "--outputfile=" + file("out.bin")},
             {"spi", "--outputfile=" + file("out.bin"), "--inputfile=" + file("in.bin"), "-t", "write"}}) {
        // A new host for each order of words, so the second pass cannot profit from what the first
        // one wrote.
        EmulatedHost h(spiHost());
        const CliResult r = h.run(words);
        EXPECT_EQ(r.stream, rawText(bytes) + kWriteOk);
        EXPECT_EQ(wire(r.commands), spiWrite(bytes));
        EXPECT_EQ(qtztest::readFile(file("out.bin")), "");
    }
}

// A missing option ends with status 0, a file that does not open with status 1. The name of 1100
// characters must end in the same message as any other file that cannot be opened. One host serves
// all three runs and sees no command.
TEST_F(Spi, WriteRefusals) {
    EmulatedHost h(spiHost());
    CliResult r = h.run({"spi", "-t", "write"});
    EXPECT_EQ(r.stream, "Please provide input file.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wire(r.commands), "");
    r = h.run({"spi", "-t", "write", "--inputfile=" + file("missing.bin")});
    EXPECT_EQ(r.stream, "File is not exist.\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");
    r = h.run({"spi", "-t", "write", "--inputfile=" + std::string(1100, 'n')});
    EXPECT_EQ(r.stream, "File is not exist.\n");
    EXPECT_EQ(wire(r.commands), "");
}

// The dump and the progress line come before the command is sent, so they appear although the
// write fails.
TEST_F(Spi, WriteFails) {
    EmulatedHost h(spiHost(R"({"opc": "0xC7", "sct": 0, "sc": 2})"));
    qtztest::writeFile(file("in.bin"), "ab");
    const CliResult r = h.run({"spi", "-t", "write", "--inputfile=" + file("in.bin")});
    EXPECT_EQ(r.stream, rawText("ab") + "Write SPI failed.\n");
    EXPECT_EQ(r.out, kWriting + "Invalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.status, 2);
}

class SpiOptions : public ::testing::TestWithParam<clitest::CommandCase> {};
TEST_P(SpiOptions, AreRefused) { clitest::expectCase(spiHost(), "spi", GetParam(), wire); }
// The paths /a and /b need not exist: these rows are decided while the options are checked. A
// repeated option gives status 1, whereas a bad type or a missing -t gives 0.
const clitest::CommandCase kSpiOptionCases[] = {
    {"BadType", "", {"-t", "erase"}, "-t : invalid type 'erase'\n", "", 0, ""},
    {"RepeatedType", "", {"-t", "read", "-t", "read"}, "Duplicated option specified.\n", "", 1, ""},
    {"RepeatedInput", "", {"-t", "write", "-2", "/a", "-2", "/b"}, "Duplicated option specified.\n", "", 1, ""},
    {"TypeRequired", "", {"--inputfile=/a"}, "spi: option -t is required\n", "", 0, ""},
    {"Help", "", {"-h"}, clitest::helpPageOf(spi_sh, spi_help), "", 0, ""},
    {"UnknownOption", "", {"-x"}, "", "", 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Spi, SpiOptions, ::testing::ValuesIn(kSpiOptionCases), clitest::caseName);

TEST(SpiAlone, ShowsHelpAndSendsNothing) {
    clitest::expectWordAlone(spiHost(), "spi", clitest::helpPageOf(spi_sh, spi_help), wire);
}

// ---- gen -------------------------------------------------------------------

// The gen row of the hidden table.
PCommand_Info genRow() {
    for (QTZ_U16 i = 0; i < hiddenCmdTableV1Size(); ++i)
        if (std::string(hiddenCmdTableV1[i].cmd) == "gen") return &hiddenCmdTableV1[i];
    return nullptr;
}

struct GenRun {
    arraytest::ChildRun run;
    std::string data;  // prp_data, or "missing"
};

// Runs gen with the words in a working directory of its own.
GenRun gen(const std::vector<std::string> &words, bool blockFile = false) {
    qtztest::TempDir dir;
    if (blockFile) mkdir(dir.file("prp_data").c_str(), 0755);
    const std::string where = dir.file("");
    GenRun g;
    g.run = arraytest::inChild(spiHost(), [&] {
        if (chdir(where.c_str()) != 0) return 99;
        std::vector<std::string> all = {"gen"};
        all.insert(all.end(), words.begin(), words.end());
        shelltest::Words w(all);
        return doGen(w.argc(), w.argv(), genRow());
    });
    // Must be read here, while dir still exists. With blockFile the access check alone would
    // succeed on the directory, hence the second condition.
    g.data = access(dir.file("prp_data").c_str(), F_OK) == 0 && !blockFile ? qtztest::readFile(dir.file("prp_data"))
                                                                           : "missing";
    return g;
}

// Each field replaces as many bytes as it has, so the block stays at 4096 bytes as long as offset
// plus length does not pass the end.
std::string block(const std::vector<std::pair<size_t, std::string>> &fields) {
    std::string data(4096, '\0');
    for (const auto &f : fields) data.replace(f.first, f.second.size(), f.second);
    return data;
}

// The block starts with a 16-bit count, low byte first, followed by 16-bit ids: 0,1 gives 02 00,
// 00 00, 01 00. The explicit string lengths keep the zero bytes. In the second list the empty
// items are skipped and 513 (0x0201) is stored as 01 02; --nsze has no effect on this type.
TEST(Gen, AttachList) {
    const GenRun g = gen({"-t", "attachns", "--list=0,1"});
    const std::string expected = block({{0, std::string("\x02\x00\x00\x00\x01\x00", 6)}});
    EXPECT_EQ(g.data, expected);
    EXPECT_EQ(g.run.stream, rawText(expected));
    EXPECT_EQ(g.run.status, 0);
    EXPECT_TRUE(g.run.sent.empty());
    EXPECT_EQ(gen({"-t", "ATTACHNS", "--list=,,513,,", "--nsze=9"}).data,
              block({{0, std::string("\x01\x00\x01\x02", 4)}}));
}

// 4096 bytes hold 2048 16-bit values, one count and 2047 ids. The count 2047 is 0x07FF, stored as
// ff 07, and the last id sits at 2 + 2 * 2046 = 4094. The list ends in a comma, so adding 7 makes
// a 2048th id, which is refused before a file is written.
TEST(Gen, ListOfAllThatFit) {
    std::string list;
    for (int i = 0; i < 2047; ++i) list += std::to_string(65535 - i) + ",";
    const GenRun g = gen({"-t", "attachns", "--list=" + list});
    // Fatal on purpose: substr(4094, 2) throws when the data is shorter, as it would be for
    // "missing".
    ASSERT_EQ(g.data.size(), 4096u);
    EXPECT_EQ(g.data.substr(0, 4), std::string("\xff\x07\xff\xff", 4));
    EXPECT_EQ(g.data.substr(4094, 2), std::string("\x01\xf8", 2));  // 65535 - 2046
    const GenRun over = gen({"-t", "attachns", "--list=" + list + "7"});
    EXPECT_EQ(over.run.stream, "--list : controller ids should be a number\n");
    EXPECT_EQ(over.data, "missing");
}

// nsze takes bytes 0 to 7, ncap 8 to 15 (2000 is 0x7D0, stored as d0 07), flbas byte 26, dps 29
// and nmic 30. Hex and decimal are both read, options may come before -t, and --list is ignored
// here. The second run takes the largest 64-bit value and leaves the fields not given at zero.
TEST(Gen, CreateFields) {
    const GenRun g = gen({"--nsze=0x10", "--ncap=2000", "--flbas=0x2", "--dps=1", "--nmic=255", "-t", "createns",
                          "--list=4"});
    EXPECT_EQ(g.data, block({{0, std::string("\x10\0\0\0\0\0\0\0\xd0\x07", 10)}, {26, "\x02"}, {29, "\x01\xff"}}));
    EXPECT_EQ(gen({"-t", "createns", "--nsze=18446744073709551615"}).data,
              block({{0, std::string(8, '\xff')}}));
}

TEST(Gen, Refusals) {
    struct Refusal {
        std::vector<std::string> words;
        std::string stream;
        int status;
    };
    // The numbers sit just past each field: 65536 for a 16-bit id, 256 for a byte, 2^64 in hex and
    // in decimal. List ids are decimal only, so 0x1 is refused there although --nsze accepts hex.
    // Bad values end with status 0, repeated options with 1.
    const Refusal refusals[] = {
        {{"-t", "attachns", "--list=1a"}, "--list : controller ids should be a number\n", 0},
        {{"-t", "attachns", "--list=65536"}, "--list : controller ids should be a number\n", 0},
        {{"-t", "attachns", "--list=0x1"}, "--list : controller ids should be a number\n", 0},
        {{"-t", "createns", "--flbas=256"}, "--flbas : invalid flbas value '256'\n", 0},
        {{"-t", "createns", "--dps=0x100"}, "--dps : invalid dps value '0x100'\n", 0},
        {{"-t", "createns", "--nmic=300"}, "--nmic : invalid nmic value '300'\n", 0},
        {{"-t", "createns", "--nsze=0x10000000000000000"}, "--nsze : invalid nsze value '0x10000000000000000'\n", 0},
        {{"-t", "createns", "--ncap=18446744073709551616"}, "--ncap : invalid ncap value '18446744073709551616'\n", 0},
        {{"-t", "createns", "--nsze=0x"}, "--nsze : invalid nsze value '0x'\n", 0},
        {{"-t", "createns", "--ncap=12ab"}, "--ncap : invalid ncap value '12ab'\n", 0},
        {{"-t", "format"}, "-t : invalid type 'format'\n", 0},
        {{"-t", "createns", "--dps=1", "--dps=1"}, "Duplicated option specified.\n", 1},
        {{"-t", "attachns", "--list=1", "--list=2"}, "Duplicated option specified.\n", 1},
        {{"--list=1"}, "gen: option -t is required\n", 0},
        {{}, "gen: option -t is required\n", 0},
    };
    for (const Refusal &r : refusals) {
        const GenRun g = gen(r.words);
        EXPECT_EQ(g.run.stream, r.stream) << r.stream;
        EXPECT_EQ(g.run.status, r.status) << r.stream;
        // No file may be left behind, so the values have to be checked before prp_data is created.
        EXPECT_EQ(g.data, "missing") << r.stream;
    }
    const GenRun help = gen({"-h"});
    EXPECT_EQ(help.run.stream, clitest::helpPageOf(gen_sh, gen_help));
}

TEST(Gen, DataFileThatDoesNotOpen) {
    const GenRun g = gen({"-t", "attachns", "--list=1"}, true);
    EXPECT_EQ(g.run.stream, "File is not exist.\n");
    EXPECT_EQ(g.run.status, 1);
}

}  // namespace
