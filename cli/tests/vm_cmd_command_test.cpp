// The vm_cmd command end to end: the wrapped vendor request on the wire
// (the "ZL" bytes and the check byte of CDW15), the dwords and dump it
// prints, data from a file or standard input, and each refusal.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "commands.h"

namespace {

using arraytest::dataText;
using arraytest::line;
using arraytest::lines;
using clitest::CliResult;
using clitest::EmulatedHost;

// A host with one controller and one port. The faults argument is spliced in as JSON text, so it
// must be a whole array; the default empty array makes no command fail.
std::string vmHost(const std::string &faults = "[]") {
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"uefi_version": "1.0.0.1031", "port_count": 1, "max_pd": 1, "features": "0x0E"},
      "faults": )" + faults + R"(
  }]})";
}

// Adds the four bytes modulo 256: each shift brings another byte down to the low eight bits, and
// the cast drops the carries above them. 0x80000001 gives 0x81.
uint8_t byteSum(uint32_t dw) { return static_cast<uint8_t>(dw + (dw >> 8) + (dw >> 16) + (dw >> 24)); }

// CDW15 as vm_cmd fills it: "ZL", the opcode, the byte that balances the sum.
uint32_t tagOf(uint8_t opc, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14) {
    // The sum takes in CDW12 to CDW14 and the three lower bytes of CDW15, so the fourth byte can
    // bring all sixteen to 0 modulo 256. For opcode 0xE2 with CDW12 0xE0 and the rest 0: 0xE0 +
    // 0x5A + 0x4C + 0xE2 = 0x268, cut to 0x68, so the check byte is 0x98 and CDW15 is 0x98E24C5A.
    const uint8_t sum = static_cast<uint8_t>(byteSum(cdw12) + byteSum(cdw13) + byteSum(cdw14) + 'Z' + 'L' + opc);
    // The shifts bind tighter than the ORs. The check byte is widened to unsigned first, since a
    // byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
    return 'Z' | 'L' << 8 | static_cast<uint32_t>(opc) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(0 - sum)) << 24;
}

// What vm_cmd prints of the command before it sends it.
std::string framePrint(uint32_t cdw0, uint32_t cdw10, uint8_t opc, uint32_t cdw12, uint32_t cdw13 = 0,
                       uint32_t cdw14 = 0) {
    char text[512];
    // This printed checksum balances CDW12 to CDW14 alone, with CDW15 still 0, so it differs from
    // the Byte3 that is sent. For opcode 0xE2 and CDW12 0xE0 it is 0x20, while Byte3 is 0x98.
    const uint8_t before = static_cast<uint8_t>(0 - (byteSum(cdw12) + byteSum(cdw13) + byteSum(cdw14)));
    // CDW15 is the fixed text 00 here because the dwords are printed before it is filled; its
    // bytes follow on the last lines. A zero dword prints as 00, because %02x sets only a least
    // width.
    snprintf(text, sizeof text,
             " admin_cmd.CDW[0]:%02x\n admin_cmd.CDW[10]:%02x\n admin_cmd.CDW[12]:%02x\n admin_cmd.CDW[13]:%02x\n"
             " admin_cmd.CDW[14]:%02x\n admin_cmd.CDW[15]:00\n data len=16, __u8_checksumResult =0x%x\n"
             "CDW[15].Byte0 = Z\nCDW[15].Byte1 = L\nCDW[15].Byte2 = 0x%x\nCDW[15].Byte3 = 0x%x\n",
             cdw0, cdw10, cdw12, cdw13, cdw14, before, opc, tagOf(opc, cdw12, cdw13, cdw14) >> 24);
    return text;
}

// Opcode 0x02 is Get Log Page: the low byte of CDW10 is the log id 0xFB, and the upper half is the
// dword count less one, so 0x3FF asks for 1024 dwords, or 4096 bytes. The whole block is read
// whatever -l says; -l limits only the dump.
std::string wrappedRead(uint8_t opc, uint32_t cdw12, uint32_t cdw13 = 0, uint32_t cdw14 = 0) {
    return line("vmhba2", 0x02, 0, {0x03FF00FB, 0, cdw12, cdw13, cdw14, tagOf(opc, cdw12, cdw13, cdw14)}, 1, 4096);
}

// Opcode 0x11 carries its dword count less one in CDW10, so 0x3FF again means 4096 bytes, even for
// the eight bytes of kList. CDW13 is fixed at 0, so a write case that gives -3 can't use this
// helper.
std::string wrappedWrite(uint8_t opc, uint32_t cdw12, uint32_t cdw14, const std::vector<uint8_t> &data) {
    return line("vmhba2", 0x11, 0, {0x3FF, 0, cdw12, 0, cdw14, tagOf(opc, cdw12, 0, cdw14)}, 0, 4096) +
           dataText(data);
}

// The allowed-command list of three opcodes.
const std::vector<uint8_t> kList = {0x03, 0x00, 0xC2, 0x00, 0xC3, 0x00, 0xC7, 0x00};
const std::string kListDump = "\n0000:03 00 c2 00 c3 00 c7 00 \n";

// Lets a search in the host's JSON ignore how it is laid out. Blanks inside quoted strings go too,
// so the text searched for must hold none.
std::string withoutBlanks(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

const std::string kHelpPage = std::string("Description") + simple_vm_cmd_sh + simple_vm_cmd_help;

// Twenty bytes make one full row of sixteen and a second row of four, which ends without another
// label.
TEST(VmCmdCommand, ReadWrapsTheVendorCommandInLogFBAndDumpsTheAnswer) {
    EmulatedHost host(vmHost());
    const CliResult r = host.run({"vm_cmd", "-r", "read", "-o", "0xe2", "-2", "0xe0", "-l", "20"});
    // The controller information: "QTZ", status 0, then the UEFI version 1.0.0.1031.
    EXPECT_EQ(r.out, framePrint(0x02, 0x03FF00FB, 0xE2, 0xE0) +
                         "\n0000:51 54 5a 00 00 00 00 00 01 00 00 00 00 00 07 04 \n0010:00 00 00 00 \n");
    EXPECT_EQ(r.stream, "Cmd successfully.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.commands), std::vector<std::string>{wrappedRead(0xE2, 0xE0)});
    // The sixteen bytes of CDW12 to CDW15 add up to 0.
    const auto &c = r.commands.at(0);
    // Adds up the dwords that were really sent, so this check does not lean on tagOf: 0xE0 + 0x5A
    // + 0x4C + 0xE2 + 0x98 = 0x300, whose low byte is 0.
    EXPECT_EQ(static_cast<uint8_t>(byteSum(c.cdw[12]) + byteSum(c.cdw[13]) + byteSum(c.cdw[14]) + byteSum(c.cdw[15])),
              0);
}

// The opcode and CDW12 are given in decimal here: 226 is 0xE2 and 224 is 0xE0. CDW14 has its top
// bit set, so it must pass as an unsigned 32-bit value. With CDW13 at 7 the check byte becomes
// 0x10.
TEST(VmCmdCommand, SixteenBytesDumpAsOneRowAndTheNextLabel) {
    EmulatedHost host(vmHost());
    const CliResult r = host.run({"vm_cmd", "-r", "read", "-o", "226", "-2", "224", "-3", "7", "-4", "0x80000001",
                                  "-l", "16"});
    EXPECT_EQ(r.out, framePrint(0x02, 0x03FF00FB, 0xE2, 0xE0, 7, 0x80000001) +
                         "\n0000:51 54 5a 00 00 00 00 00 01 00 00 00 00 00 07 04 \n0010:\n");
    EXPECT_EQ(lines(r.commands), std::vector<std::string>{wrappedRead(0xE2, 0xE0, 7, 0x80000001)});
}

TEST(VmCmdCommand, WriteSendsTheFileAndRunsTheVendorDataWrite) {
    EmulatedHost host(vmHost());
    const std::string file = host.log() + ".bin";
    // Built from iterators, because the list holds zero bytes at which a C string would end.
    qtztest::writeFile(file, std::string(kList.begin(), kList.end()));
    const CliResult r = host.run({"vm_cmd", "-r", "write", "-o", "0xc7", "-2", "0x16e0", "-4", "0x101", "-l", "8",
                                  "-f", file, "--b"});
    // A write dumps its data before the frame, while a read dumps the answer after it.
    EXPECT_EQ(r.out, kListDump + framePrint(0x11, 0x3FF, 0xC7, 0x16E0, 0, 0x101));
    EXPECT_EQ(r.stream, "Cmd successfully.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.commands), std::vector<std::string>{wrappedWrite(0xC7, 0x16E0, 0x101, kList)});
    // The wrapped request changed the controller.
    EXPECT_NE(withoutBlanks(qtztest::readFile(host.host())).find(R"("vf":[194,195,199])"), std::string::npos);
}

TEST(VmCmdCommand, WriteTakesStandardInputWithoutAFile) {
    EmulatedHost host(vmHost());
    const std::string streamFile = host.log() + ".stream";
    const CliResult r = host.runRaw({"vm_cmd", "-r", "write", "-o", "0xc7", "-2", "0x16e0", "-4", "0x100", "-l", "8", "-b", "x",
                                     "-output", streamFile},
                                    std::string(kList.begin(), kList.end()));
    EXPECT_EQ(qtztest::readFile(streamFile), "Cmd successfully.\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> sent = lines(r.commands);
    // Only the last command is compared, since a raw run also records the reads made at start-up.
    EXPECT_EQ(sent.back(), wrappedWrite(0xC7, 0x16E0, 0x100, kList));
    EXPECT_EQ(r.out.substr(0, kListDump.size()), kListDump);
    // 194, 195 and 199 are 0xC2, 0xC3 and 0xC7, the opcodes after the first two bytes of kList.
    // CDW14 0x100 changes "pf" here, where 0x101 changed "vf" in the test with a file.
    EXPECT_NE(withoutBlanks(qtztest::readFile(host.host())).find(R"("pf":[194,195,199])"), std::string::npos);
}

// The data length's bytes all come from the input: a shorter or empty input
// (a file or standard input) is refused, never sent with zeros after it.
TEST(VmCmdCommand, InputShorterThanTheLengthSendsNothing) {
    EmulatedHost host(vmHost());
    const std::string empty = host.log() + ".empty";
    qtztest::writeFile(empty, "");
    struct Row {
        const char *name;
        std::vector<std::string> words;
        std::string input;
        std::string err;
    };
    // Rows without -f read standard input, which the message then names in place of a path. Each
    // run asks for 16 bytes, so the three of "abc" fall short.
    const Row rows[] = {
        {"EmptyFile", {"-f", empty}, "", "Input file '" + empty + "' is empty.\n"},
        {"EmptyStandardInput", {}, "", "Input file '(standard input)' is empty.\n"},
        {"ShortStandardInput", {}, "abc", "Input file '(standard input)' holds 3 bytes, fewer than the 16 to send.\n"},
    };
    for (const Row &row : rows) {
        std::vector<std::string> words = {"vm_cmd", "-r", "write", "-o", "0xc7", "-l", "16"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        const std::string streamFile = host.log() + ".stream";
        words.push_back("-output");
        words.push_back(streamFile);
        const CliResult r = host.runRaw(words, row.input);
        EXPECT_EQ(qtztest::readFile(streamFile), "") << row.name;
        EXPECT_EQ(r.out, "") << row.name;
        EXPECT_EQ(r.err, row.err) << row.name;
        EXPECT_EQ(r.status, 1) << row.name;
        // The list may hold start-up reads, so the test looks only for the write opcode instead of
        // expecting no commands at all.
        for (const std::string &l : lines(r.commands)) EXPECT_EQ(l.find("opc=11"), std::string::npos) << row.name;
    }
}

// The printed code joins the type and the code: type 1 above code 9 gives 0x109. The exit status
// is a plain 1, not the controller's code as with vd.
TEST(VmCmdCommand, FailedSendPrintsItsStatusLineAndFails) {
    EmulatedHost host(vmHost(R"([{"opc": 2, "sc": 9, "sct": 1}])"));
    const CliResult r = host.run({"vm_cmd", "-r", "read", "-o", "0xe2", "-2", "0xe0", "-l", "16"});
    EXPECT_EQ(r.out, framePrint(0x02, 0x03FF00FB, 0xE2, 0xE0) + "Invalid Log Page (Status Code: 0x109)\n");
    EXPECT_EQ(r.stream, "Cmd failed.\n");
    EXPECT_EQ(r.status, 1);
}

// A repeated -r or -o is accepted, unlike a repeated -2 or -4. The read also passes without -l,
// though a write of length 0 is refused.
TEST(VmCmdCommand, LastDirectionWinsAndOneCommandIsSent) {
    EmulatedHost host(vmHost());
    const CliResult r = host.run({"vm_cmd", "-r", "write", "-r", "read", "-o", "0xe2", "-o", "0xe2", "-2", "0xe0"});
    EXPECT_EQ(lines(r.commands), std::vector<std::string>{wrappedRead(0xE2, 0xE0)});
    EXPECT_EQ(r.status, 0);
}

// With no direction CDW0 and CDW10 stay 0, yet the frame is still printed with CDW15 filled. The
// length of 4097 is not refused here, as it is for a read or a write.
TEST(VmCmdCommand, WithoutADirectionNothingIsSent) {
    EmulatedHost host(vmHost());
    const CliResult r = host.run({"vm_cmd", "-o", "0xc7", "-2", "0x13e0", "-l", "4097"});
    EXPECT_EQ(r.out, framePrint(0, 0, 0xC7, 0x13E0));
    EXPECT_EQ(r.stream, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.commands.empty());
}

TEST(VmCmdCommand, MissingFileIsNeverCreated) {
    EmulatedHost host(vmHost());
    const std::string missing = host.log() + ".missing";
    const CliResult r =
        host.run({"vm_cmd", "-r", "write", "-o", "0xc7", "-2", "0x13e0", "-l", "4096", "-f", missing});
    // Nothing else is printed: the file is opened before the dump and the frame.
    EXPECT_EQ(r.out, "open file:" + missing + " fail\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.commands.empty());
    FILE *f = fopen(missing.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f != nullptr) fclose(f);
}

TEST(VmCmdCommand, ReadTakesNoDataFromItsFileAndCreatesAMissingOne) {
    EmulatedHost host(vmHost());
    const std::string missing = host.log() + ".read";
    const CliResult r = host.run({"vm_cmd", "-r", "read", "-o", "0xe2", "-2", "0xe0", "-l", "4", "-f", missing});
    EXPECT_EQ(r.out, framePrint(0x02, 0x03FF00FB, 0xE2, 0xE0) + "\n0000:51 54 5a 00 \n");
    EXPECT_EQ(r.stream, "Cmd successfully.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.commands), std::vector<std::string>{wrappedRead(0xE2, 0xE0)});
    FILE *f = fopen(missing.c_str(), "rb");
    // An assertion that stops the test, because the calls below would get a null stream.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), EOF);
    fclose(f);
}

// One command line that must send nothing. A "%s" in the expected output stands for the path that
// replaces a placeholder word.
struct Refusal {
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    std::string out;
    int status;
    std::string input = "";
};
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

class VmCmdRefusal : public ::testing::TestWithParam<Refusal> {};
TEST_P(VmCmdRefusal, NothingIsSent) {
    const Refusal &c = GetParam();
    EmulatedHost host(vmHost());
    std::vector<std::string> words = c.words;
    // The paths depend on the host, so the table holds placeholders that are replaced in place.
    // The word is overwritten last, since the lines before still compare it.
    for (std::string &w : words)
        if (w == "@empty" || w == "@long") {
            // The 64 added letters alone pass the limit of 63, however short the log path is.
            const std::string path = w == "@empty" ? host.log() + ".empty" : host.log() + std::string(64, 'n');
            // The long name is of a file that exists: only its length refuses it.
            qtztest::writeFile(path, w == "@empty" ? "" : "data");
            w = path;
        }
    const std::string streamFile = host.log() + ".stream";
    words.push_back("-output");
    words.push_back(streamFile);
    const CliResult r = host.runRaw(words, c.input);
    std::string out = c.out;
    const size_t at = out.find("%s");
    // The two -output words come last, so the third from the end is the row's own last word. A row
    // that uses "%s" must therefore end with its placeholder.
    if (at != std::string::npos) out.replace(at, 2, words[words.size() - 3]);
    EXPECT_EQ(qtztest::readFile(streamFile), c.stream);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.status, c.status);
    for (const std::string &l : lines(r.commands)) {
        EXPECT_EQ(l.find("opc=02"), std::string::npos);
        EXPECT_EQ(l.find("opc=11"), std::string::npos);
    }
}

// Bad values and a missing -o are reported on the stream with exit status 0, repeats there with 1,
// and bad lengths or files on standard output with 1. A missing -o is reported before a repeat,
// the reverse of vd. Opcode 0x1c7 would become 0xc7 if cut to eight bits, so it must be refused.
const Refusal kRefusals[] = {
    {"OpcodeBeyondEightBits", {"vm_cmd", "-r", "read", "-o", "0x1c7"}, "-o : invalid OPcode '0x1c7'\n", "", 0},
    {"OpcodeNotANumber", {"vm_cmd", "-o", "c7"}, "-o : invalid OPcode 'c7'\n", "", 0},
    {"Cdw12BeyondThirtyTwoBits", {"vm_cmd", "-o", "1", "-2", "0x100000000"},
     "-2 : invalid CDW 12 value '0x100000000'\n", "", 0},
    {"Cdw13NotANumber", {"vm_cmd", "-o", "1", "-3", "1O"}, "-3 : invalid CDW 13 value '1O'\n", "", 0},
    {"Cdw14HexWithoutDigits", {"vm_cmd", "-o", "1", "-4", "0x"}, "-4 : invalid CDW 14 value '0x'\n", "", 0},
    {"LengthNotANumber", {"vm_cmd", "-o", "1", "-l", "-1"}, "-l : data length '-1'\n", "", 0},
    {"BadDirection", {"vm_cmd", "-o", "1", "-r", "READ"}, "-r : invalid parameter 'READ'\n", "", 0},
    {"MissingOpcodeBeforeRepeats", {"vm_cmd", "-2", "1", "-2", "2"}, "vm_cmd: option -o is required\n", "", 0},
    {"RepeatedCdw12", {"vm_cmd", "-o", "1", "-2", "1", "-2", "2"}, "Duplicated option specified.\n", "", 1},
    {"RepeatedCdw14", {"vm_cmd", "-o", "1", "-4", "1", "-4", "2"}, "Duplicated option specified.\n", "", 1},
    {"WriteOfNoLength", {"vm_cmd", "-r", "write", "-o", "0xc7"}, "", "Invalid data length: 0\n", 1},
    {"LengthAboveTheBlock", {"vm_cmd", "-r", "read", "-o", "0xe2", "-l", "4097"}, "", "Invalid data length: 4097\n",
     1},
    {"WriteAboveTheBlock", {"vm_cmd", "-r", "write", "-o", "0xc7", "-l", "0x1001"}, "",
     "Invalid data length: 4097\n", 1},
    {"NameLongerThanSixtyThree", {"vm_cmd", "-r", "write", "-o", "0xc7", "-l", "16", "-f", "@long"}, "",
     "open file:%s fail\n", 1},
    {"LongNameShowsHelp", {"vm_cmd", "--o=0xe2", "-r", "read"}, kHelpPage, "", 0},
    {"LongNameLenShowsHelp", {"vm_cmd", "-o", "1", "--l", "4"}, kHelpPage, "", 0},
    {"Help", {"vm_cmd", "-o", "1", "-h"}, kHelpPage, "", 0},
};
INSTANTIATE_TEST_SUITE_P(Values, VmCmdRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// The bare word prints the page on standard output and exits with 1; -h puts the same page on the
// stream and exits with 0.
TEST(VmCmdCommand, WordAloneShowsTheHelpPage) {
    EmulatedHost host(vmHost());
    const CliResult r = host.runAsTyped({"vm_cmd"});
    EXPECT_EQ(r.out, kHelpPage);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.commands.empty());
}

}  // namespace
