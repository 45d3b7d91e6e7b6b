// vpdread, mi_passthruwrite and mi_passthruread end to end on an emulated
// host: the NVMe-MI messages that reached the controller, what each command
// prints on stream and on standard output, the files it writes, refusals
// before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "command_case.h"
#include "commands.h"
#include "nvme_mi_host.h"
#include "tempdir.h"

namespace {

using arraytest::lines;
using clitest::CliResult;
using clitest::CommandCase;
using clitest::EmulatedHost;
using qtzemu::testing::LoggedCommand;
using mitest::host;

// An empty log gives an empty string, so comparing the result with "" checks that no command
// reached the controller.
std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    for (const std::string &l : lines(log)) text += l + "\n";
    return text;
}

// NVMe-MI Send of a message (its bytes up to the last that is not zero).
std::string send(unsigned cdw11, unsigned length, const std::string &data) {
    // CDW11 is the number of dwords in the message less one, rounded down: 1040 / 4 - 1 = 0x103,
    // 1056 / 4 - 1 = 0x107, 4096 / 4 - 1 = 0x3FF. The caller passes it beside the length, so the
    // two have to be changed together. The data text stops at the last nonzero byte, while the
    // length still counts the zeros behind it.
    return arraytest::line("vmhba2", 0x1D, 0, {0, cdw11, 0, 0, 0, 0}, 0, length) + " data=" + data + "\n";
}
// The answer is fetched with a separate command whose dwords are all zero, so its log line is the
// same whatever the preceding Send asked for.
std::string receive(unsigned length = 4096) {
    return arraytest::line("vmhba2", 0x1E, 0, {0, 0, 0, 0, 0, 0}, 1, length) + "\n";
}

// Both values are listed in hexadecimal however they were typed: an offset of 250 shows as 0xfa.
// The commands print these two lines after the options are accepted and before the Send, so they
// are still expected when the Send or the Receive fails, but not after a refusal.
std::string offsets(unsigned offset, unsigned length) {
    char text[128];
    snprintf(text, sizeof text, "offset mi_prp_data->Request_DW0: 0x%x\noffset mi_prp_data->Request_DW1: 0x%x\n",
             offset, length);
    return text;
}

// The bytes first .. first + count - 1 of the VPD as listed, eight a row.
std::string vpdRows(unsigned first, unsigned count) {
    std::string text;
    char byte[8];
    // The emulated VPD initially holds at each address the low byte of that address, so the
    // expected bytes can be computed from the offset alone.
    for (unsigned i = 0; i < count; ++i) {
        // Rows are counted from the first byte read, not from VPD address 0, and the break comes
        // before a row. A read of 12 bytes from address 2 therefore breaks before address 10, and
        // a read of no bytes leaves only the final newline.
        if (i % 8 == 0) text += "\n";
        snprintf(byte, sizeof byte, "0x%02x ", (first + i) & 0xFF);
        text += byte;
    }
    return text + "\n";
}

// Strings at namespace scope are initialised in the order they are defined in a file, so this one
// stays above the cases and tests that use it.
const std::string kVpdHelp = clitest::helpPageOf(vpdread_sh, vpdread_help);

class VpdRead : public ::testing::TestWithParam<CommandCase> {};

TEST_P(VpdRead, Runs) {
    const CommandCase &c = GetParam();
    // A case without faults leaves that column empty, which becomes an empty JSON list for the
    // host. The log is passed through wire, so the last column of a case is compared as text.
    clitest::expectCase(host(c.faults.empty() ? "[]" : c.faults), "vpdread", c, wire);
}

// In the message, byte 4 is 05 for a VPD read, the offset starts at byte 8 and the length at byte
// 12, both low byte first. Here the offset is 0 and the length 32, which gives 20 as the last
// nonzero byte.
const std::string kRead32 = send(0x103, 1040, "84080000050000000000000020") + receive();

// After the name come the faults, the words typed, the text on stream, the text on standard
// output, the exit status and the log. A bad value or a missing option ends with status 0, a
// repeated option with 1, and a failure reported by the controller or endpoint with a nonzero
// status. The emulated VPD ends after address 255: 250 + 6 is read in full and 250 + 7 gets Status
// 4. The length limit of 4088 is the 4096 bytes received less 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, VpdRead,
    ::testing::Values(
        CommandCase{"FirstBytes", "", {"-o", "0", "-l", "32"}, "MI send for VPD read success.\ncontent.....\n",
                    offsets(0, 32) + vpdRows(0, 32), 0, kRead32},
        CommandCase{"HexValues", "", {"-o", "0x10", "-l", "0x20"}, "MI send for VPD read success.\ncontent.....\n",
                    offsets(16, 32) + vpdRows(16, 32), 0,
                    send(0x103, 1040, "84080000050000001000000020") + receive()},
        CommandCase{"LongNames", "", {"--offset=250", "--datalen", "6"},
                    "MI send for VPD read success.\ncontent.....\n", offsets(250, 6) + vpdRows(250, 6), 0,
                    send(0x103, 1040, "8408000005000000fa00000006") + receive()},
        CommandCase{"NoBytes", "", {"-o", "0", "-l", "0"}, "MI send for VPD read success.\ncontent.....\n",
                    offsets(0, 0) + "\n", 0, send(0x103, 1040, "8408000005") + receive()},
        // The endpoint's Status 04h: nothing of the answer is shown.
        CommandCase{"PastTheEnd", "", {"-o", "250", "-l", "7"}, "MI receive for VPD read failed.\n",
                    offsets(250, 7), 4, send(0x103, 1040, "8408000005000000fa00000007") + receive()},
        CommandCase{"OffsetBeyond16Bits", "", {"-o", "70000", "-l", "1"}, "-o: Invalid offset value\n", "", 0, ""},
        CommandCase{"OffsetNotANumber", "", {"-o", "1a", "-l", "1"}, "-o: Invalid offset value\n", "", 0, ""},
        CommandCase{"OffsetBareHex", "", {"-o", "0x", "-l", "1"}, "-o: Invalid offset value\n", "", 0, ""},
        CommandCase{"LengthBeyondTheAnswer", "", {"-o", "0", "-l", "4089"}, "-l: Invalid data length value\n", "",
                    0, ""},
        CommandCase{"LengthAllTheAnswerHolds", "", {"-o", "0", "-l", "4088"}, "MI receive for VPD read failed.\n",
                    offsets(0, 4088), 4, send(0x103, 1040, "840800000500000000000000f80f") + receive()},
        CommandCase{"NoOffset", "", {"-l", "4"}, "vpdread: option -o is required\n", "", 0, ""},
        CommandCase{"NoLength", "", {"-o", "4"}, "vpdread: option -l is required\n", "", 0, ""},
        CommandCase{"RepeatedOffset", "", {"-o", "4", "-o", "5", "-l", "1"}, "Duplicated option specified.\n", "", 1,
                    ""},
        CommandCase{"Help", "", {"-h"}, kVpdHelp, "", 0, ""},
        CommandCase{"SendFails", R"([{"opc": "0x1D", "sc": 2}])", {"-o", "0", "-l", "4"},
                    "MI send for VPD read failed.\n", offsets(0, 4) + "Invalid Field in Command (Status Code: 0x2)\n",
                    2, send(0x103, 1040, "84080000050000000000000004")},
        // A status word whose low 8 bits are 0 still fails.
        CommandCase{"ReceiveFails", R"([{"opc": "0x1E", "sct": 1, "sc": 0}])", {"-o", "0", "-l", "4"},
                    "MI receive for VPD read failed.\n", offsets(0, 4) + "Completion Queue Invalid (Status Code: 0x100)\n", 1,
                    send(0x103, 1040, "84080000050000000000000004") + receive()}),
    clitest::caseName);

// With no options this command shows its help, whereas mi_passthruwrite complains about a missing
// option and mi_passthruread runs with its defaults.
TEST(VpdReadCommand, WordAloneShowsTheHelpPage) {
    clitest::expectWordAlone(host(), "vpdread", kVpdHelp, wire);
}

TEST(VpdReadCommand, OutputFileGetsTheBytes) {
    qtztest::TempDir dir;
    EmulatedHost h(host());
    const std::string path = dir.file("vpd.bin");
    // The quotation marks must not become part of the file name, since the bytes are read back
    // below from the path without them.
    CliResult r = h.run({"vpdread", "-o", "2", "-l", "5", "-f", "\"" + path + "\""});
    EXPECT_EQ(r.status, 0);
    // With an output file, the "content....." line and the rows of bytes are left out, and
    // standard output ends after the two offset lines.
    EXPECT_EQ(r.stream, "MI send for VPD read success.\n");
    EXPECT_EQ(r.out, offsets(2, 5));
    EXPECT_EQ(qtztest::readFile(path), std::string("\x02\x03\x04\x05\x06", 5));
}

TEST(VpdReadCommand, FailedReceiveWritesNothingToTheFile) {
    qtztest::TempDir dir;
    EmulatedHost h(host());
    const std::string path = dir.file("vpd.bin");
    // Address 255 is the last one, so a length of 2 runs one byte past the end. The Send succeeds
    // and the failure only shows in the answer.
    CliResult r = h.run({"vpdread", "-o", "255", "-l", "2", "-f", path});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.stream, "MI receive for VPD read failed.\n");
    EXPECT_EQ(qtztest::readFile(path), "");
}

TEST(VpdReadCommand, OutputFileThatDoesNotOpenSendsNothing) {
    EmulatedHost h(host());
    CliResult r = h.run({"vpdread", "-o", "0", "-l", "4", "-f", "/nonexistent/dir/vpd.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stream, "File is not exist.\n");
    // Even the offset lines are missing, so the file has to be opened before they are printed, not
    // just before the Send.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(wire(r.commands), "");
}

// ---- mi_passthruwrite ------------------------------------------------------

// A file of `content` in a directory of its own.
struct InputFile {
    // dir has to be declared before path: members are initialised in order of declaration, and the
    // initialiser of path calls dir.file.
    qtztest::TempDir dir;
    std::string path;
    explicit InputFile(const std::string &content) : path(dir.file("input.bin")) {
        qtztest::writeFile(path, content);
    }
};

TEST(MiPassthruWriteCommand, WritesTheFileBytesAndAReadInASecondRunSeesThem) {
    InputFile input("ABCDEFGHIJKLMNOP");
    EmulatedHost h(host());
    CliResult w = h.run({"mi_passthruwrite", "-o", "4", "-l", "8", "-f", input.path});
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.stream, "MI send for VPD write success.\n");
    // The row break falls before VPD address 8.
    EXPECT_EQ(w.out, offsets(4, 8) + "0x41 0x42 0x43 0x44 \n0x45 0x46 0x47 0x48 \n");
    // 16 + 1040 bytes, no Receive after it.
    EXPECT_EQ(wire(w.commands), send(0x107, 1056, "84080000060000000400000008000000" "4142434445464748"));
    // The same host serves both runs, so the write is still there. Addresses 4 to 11 hold the new
    // bytes, while 2, 3, 12 and 13 around them keep their initial values.
    CliResult r = h.run({"vpdread", "-o", "2", "-l", "12"});
    EXPECT_EQ(r.out, offsets(2, 12) + "\n0x02 0x03 0x41 0x42 0x43 0x44 0x45 0x46 \n0x47 0x48 0x0c 0x0d \n");
}

// The bytes written are all read from the file: a length beyond it is
// refused, never made up with zeros over the VPD.
TEST(MiPassthruWriteCommand, LengthBeyondTheFileIsRefusedAndTheVpdKept) {
    InputFile input("abc");
    EmulatedHost h(host());
    CliResult w = h.run({"mi_passthruwrite", "--offset=16", "--datalen=5", "--outputfile", input.path});
    EXPECT_EQ(w.status, 1);
    EXPECT_EQ(w.stream, "");
    EXPECT_EQ(w.out, "");
    EXPECT_EQ(w.err, "Input file '" + input.path + "' holds 3 bytes, fewer than the 5 to send.\n");
    EXPECT_EQ(wire(w.commands), "");
    CliResult r = h.run({"vpdread", "-o", "16", "-l", "6"});
    EXPECT_EQ(r.out, offsets(16, 6) + "\n0x10 0x11 0x12 0x13 0x14 0x15 \n");
}

TEST(MiPassthruWriteCommand, Refusals) {
    InputFile small("abc");
    InputFile large(std::string(64496, 'x'));
    InputFile largest(std::string(64495, 'x'));
    struct Case {
        const char *name;
        std::vector<std::string> words;
        std::string stream;
        int status;
        std::string err = "";
    };
    const Case cases[] = {
        {"alone", {}, "mi_passthruwrite: option -o is required\n", 0},
        {"no length", {"-o", "0", "-f", small.path}, "mi_passthruwrite: option -l is required\n", 0},
        {"no file", {"-o", "0", "-l", "1"}, "mi_passthruwrite: option -f is required\n", 0},
        {"repeated file", {"-o", "0", "-l", "1", "-f", small.path, "-f", small.path},
         "Duplicated option specified.\n", 1},
        {"offset beyond 16 bits", {"-o", "65536", "-l", "1", "-f", small.path}, "-o: Invalid offset value\n", 0},
        {"length beyond 16 bits", {"-o", "0", "-l", "0x10000", "-f", small.path}, "-l: Invalid data length value\n",
         0},
        {"length beyond the data area", {"-o", "0", "-l", "1028", "-f", small.path}, "", 1,
         "Input file '" + small.path + "' holds 3 bytes, fewer than the 1028 to send.\n"},
        {"file too large", {"-o", "0", "-l", "1", "-f", large.path}, "Input file is too large.\n", 1},
        {"largest file and too long a length", {"-o", "0", "-l", "65520", "-f", largest.path}, "", 1,
         "Input file '" + largest.path + "' holds 64495 bytes, fewer than the 65520 to send.\n"},
        {"file missing", {"-o", "0", "-l", "1", "-f", small.dir.file("none")}, "File is not exist.\n", 1},
    };
    EmulatedHost h(host());
    for (const Case &c : cases) {
        std::vector<std::string> words = {"mi_passthruwrite"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        CliResult r = h.run(words);
        EXPECT_EQ(r.stream, c.stream) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(wire(r.commands), "") << c.name;
    }
}

// Unlike vpdread, the word alone shows no page: it lacks -o.
TEST(MiPassthruWriteCommand, WordAloneLacksTheOffset) {
    EmulatedHost h(host());
    CliResult r = h.runAsTyped({"mi_passthruwrite"});
    EXPECT_EQ(r.out, "mi_passthruwrite: option -o is required\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wire(r.commands), "");
}

TEST(MiPassthruWriteCommand, LengthOfTheWholeFileIsSent) {
    InputFile whole(std::string(1027, 'w'));
    EmulatedHost h(host());
    CliResult r = h.run({"mi_passthruwrite", "-o", "0", "-l", "1027", "-f", whole.path});
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0].len, 2067u);
    EXPECT_EQ(r.stream, "MI send for VPD write success.\n");
}

TEST(MiPassthruWriteCommand, FailedSend) {
    InputFile input("abcd");
    EmulatedHost h(host(R"([{"opc": "0x1D", "sc": 2}])"));
    CliResult r = h.run({"mi_passthruwrite", "-o", "0", "-l", "2", "-f", input.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.stream, "MI send for VPD write failed.\n");
    // The bytes to be written are listed before the Send, so they appear even though it fails.
    // Only the 2 bytes asked for are shown, not the 4 in the file.
    EXPECT_EQ(r.out, offsets(0, 2) + "\n0x61 0x62 \nInvalid Field in Command (Status Code: 0x2)\n");
}

// ---- mi_passthruread -------------------------------------------------------

// The message's 16 groups as listed before the Send.
std::string messageGroups(unsigned pdId) {
    std::string text = "after mi_prp_data as below:\n";
    // Group g shows message bytes 4g to 4g + 3. These values must agree with passthruMessage,
    // which spells the same message as hex digits.
    for (int g = 0; g < 16; ++g) {
        unsigned b[4] = {0, 0, 0, 0};
        if (g == 0) b[0] = 0x84, b[1] = 0x10;
        if (g == 1) b[0] = 0xC2;
        // The pd id is stored low byte first, so 3 gives 0x03 0x00.
        if (g == 2) b[0] = pdId & 0xFF, b[1] = (pdId >> 8) & 0xFF;
        if (g == 11) b[0] = 1;
        if (g == 15) b[0] = 6;
        char line[64];
        snprintf(line, sizeof line, "\nCDW%d 0x%02x 0x%02x 0x%02x 0x%02x ", g, b[0], b[1], b[2], b[3]);
        text += line;
    }
    return text + "\n\n";
}

std::string passthruMessage(unsigned pdId) {
    char text[128];
    snprintf(text, sizeof text, "84100000c2000000%02x%02x0000", pdId & 0xFF, (pdId >> 8) & 0xFF);
    // The first 12 bytes are followed by 32 zero bytes, which puts 01 at byte 44, the start of
    // group 11. Another 15 zero bytes put 06 at byte 60, the start of group 15. The zeros after
    // that, up to 4096 bytes, are not part of the logged data.
    return send(0x3FF, 4096, std::string(text) + std::string(64, '0') + "01" + std::string(30, '0') + "06");
}

// Returns the line that starts with label, including its newline, or an empty string if there is
// none. The label must follow a newline, so a match on the very first line of text is not found.
// In "x\nSN: 1\n" the match is at 1 and the next newline at 7, so 6 characters are taken from
// position 2.
std::string lineOf(const std::string &text, const std::string &label) {
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos) return std::string();
    return text.substr(at + 1, text.find('\n', at + 1) - at);
}

TEST(MiPassthruReadCommand, WordAloneReadsTheSsdOnSlot0) {
    EmulatedHost h(host());
    // Run this way, the messages that other tests find on stream arrive in standard output
    // together with the listings, so a single string can check their order.
    CliResult r = h.runAsTyped({"mi_passthruread"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wire(r.commands), passthruMessage(0) + receive());
    const std::string head = offsets(0, 0) + messageGroups(0) + "MI send for VPD read success.\ncontent.....\n" +
                             "\nCDW0 0xa0 0x1f 0xa0 0x1f \nCDW1 0x53 0x53 0x44 0x30 ";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // 128 groups of the answer, then the view.
    EXPECT_NE(r.out.find("\nCDW127 0x00 0x00 0x00 0x00 \n\nNVME identify Information :\n"), std::string::npos);
    EXPECT_EQ(lineOf(r.out, "SN:"), clitest::row(24, "SN:", "SSD0SERIAL          "));
}

TEST(MiPassthruReadCommand, PdIdGoesToSqeDword1) {
    EmulatedHost h(host());
    // The offset and length only show up in the two listed lines: the message expected below
    // depends on the pd id alone.
    CliResult r = h.run({"mi_passthruread", "-i", "3", "-o", "7", "-l", "9"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wire(r.commands), passthruMessage(3) + receive());
    EXPECT_EQ(r.out.substr(0, offsets(7, 9).size() + messageGroups(3).size()), offsets(7, 9) + messageGroups(3));
    const std::string head = "MI send for VPD read success.\ncontent.....\n\nNVME identify Information :\n";
    EXPECT_EQ(r.stream.substr(0, head.size()), head);
    EXPECT_EQ(lineOf(r.stream, "SN:"), clitest::row(24, "SN:", "SSD3SERIAL          "));
    EXPECT_EQ(lineOf(r.stream, "MN:"), clitest::row(24, "MN:", "DC NVMe SSD 2                           "));
}

TEST(MiPassthruReadCommand, OutputFileGetsLengthBytesAndTheViewIsShown) {
    // A length of 0 is accepted and leaves the file empty, and the view is still shown. Each round
    // has its own directory, so the file from the first cannot affect the second.
    for (const char *length : {"16", "0"}) {
        qtztest::TempDir dir;
        EmulatedHost h(host());
        CliResult r = h.run({"mi_passthruread", "-l", length, "-f", dir.file("id.bin")});
        EXPECT_EQ(r.status, 0);
        const std::string head = "MI send for VPD read success.\n\nNVME identify Information :\n\n";
        EXPECT_EQ(r.stream.substr(0, head.size()), head);
        // This compares the whole output, which shows that the groups of the answer are not listed
        // when they go to a file.
        EXPECT_EQ(r.out, offsets(0, static_cast<unsigned>(atoi(length))) + messageGroups(0));
        // The first 20 bytes of the answer, more than the longest length tried. The escape \x1f
        // ends at the S because that is not a hex digit; a letter from A to F there would be taken
        // into it.
        const std::string expected = std::string("\xa0\x1f\xa0\x1fSSD0SERIAL      ", 20);
        EXPECT_EQ(qtztest::readFile(dir.file("id.bin")), expected.substr(0, static_cast<size_t>(atoi(length))));
    }
}

TEST(MiPassthruReadCommand, Refusals) {
    struct Case {
        const char *name;
        std::vector<std::string> words;
        std::string stream;
        int status;
    };
    // Offset and length are checked although the message does not carry them, and the length has
    // the same limit of 4088 as in vpdread.
    const Case cases[] = {
        {"pd id beyond 16 bits", {"-i", "70000"}, "-i: Invalid pd id value\n", 0},
        {"pd id not a number", {"-i", "x"}, "-i: Invalid pd id value\n", 0},
        {"offset beyond 16 bits", {"-o", "0x10000"}, "-o: Invalid offset value\n", 0},
        {"length beyond the answer", {"-l", "4089"}, "-l: Invalid data length value\n", 0},
        {"file missing", {"-f", "/nonexistent/dir/id.bin"}, "File is not exist.\n", 1},
        {"help", {"--help"}, clitest::helpPageOf(mi_passthruread_sh, mi_passthruread_help), 0},
    };
    EmulatedHost h(host());
    for (const Case &c : cases) {
        std::vector<std::string> words = {"mi_passthruread"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        CliResult r = h.run(words);
        EXPECT_EQ(r.stream, c.stream) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(wire(r.commands), "") << c.name;
    }
}

// The SSDs sit on RC/Slots 0 and 3: the endpoint cannot deliver the read to
// slot 9, the Send fails, and no view of zero data is shown as the SSD's.
TEST(MiPassthruReadCommand, SlotWithoutAnSsdFailsTheSend) {
    qtztest::TempDir dir;
    EmulatedHost h(host());
    for (bool toFile : {false, true}) {
        std::vector<std::string> words = {"mi_passthruread", "-i", "9", "-l", "8"};
        if (toFile) words.insert(words.end(), {"-f", dir.file("id.bin")});
        CliResult r = h.run(words);
        EXPECT_EQ(r.status, 2) << toFile;
        EXPECT_EQ(r.stream, "MI send for VPD read failed.\n") << toFile;
        EXPECT_EQ(r.out, offsets(0, 8) + messageGroups(9) + "Invalid Field in Command (Status Code: 0x2)\n") << toFile;
        EXPECT_EQ(r.err, "") << toFile;
        EXPECT_EQ(wire(r.commands), passthruMessage(9)) << toFile;
    }
    EXPECT_EQ(qtztest::readFile(dir.file("id.bin")), "");
}

TEST(MiPassthruReadCommand, FailedReceiveClosesTheFileUnwritten) {
    qtztest::TempDir dir;
    EmulatedHost h(host(R"([{"opc": "0x1E", "sc": 4}])"));
    CliResult r = h.run({"mi_passthruread", "-l", "8", "-f", dir.file("id.bin")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.stream, "MI receive for VPD read failed.\n");
    // The message groups are printed before the Send, so they precede the error text even though
    // no answer is listed.
    EXPECT_EQ(r.out, offsets(0, 8) + messageGroups(0) + "Data Transfer Error (Status Code: 0x4)\n");
    EXPECT_EQ(qtztest::readFile(dir.file("id.bin")), "");
}

}  // namespace
