// The passthru command end to end: read requests to backend SSDs of an
// emulated host, the output file, the refused write and none requests and
// the refused values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "command_case.h"

namespace {

using clitest::CliResult;
using clitest::CommandCase;
using clitest::EmulatedHost;
using clitest::hexWord;
using qtzemu::testing::LoggedCommand;

// Host with SSDs in slots 0 and 1 only, so tests that name slot 2 or 5 rely on those being empty.
// The temperature of slot 0 and the serial of slot 1 are checked against returned data, so change
// them together with those tests. The argument is pasted between the brackets of the faults array:
// pass JSON objects separated by commas, without brackets; the default leaves the array empty.
std::string host(const std::string &faults = "") {
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"firmware": "1.0.1042"},
      "info": {"port_count": 2, "max_pd": 2, "features": "0x0E"},
      "pds": [
        {"id": 0, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 0, "temperature": 311},
        {"id": 1, "status": 1, "model": "DC NVMe SSD 960GB", "serial": "S5KMA0R300912", "firmware": "EDA7302Q",
         "lba": 1875385008, "ssd_adapter_id": 1, "temperature": 313}
      ],
      "faults": [)" +
           faults + "]}]}";
}

// opcode, CDW1, CDW2, CDW10 to CDW15, direction and length.
std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    // One line per command in log order, so an empty text means that nothing was sent, and an
    // additional command breaks the comparison too.
    for (const LoggedCommand &c : log) {
        text += hexWord(c.opc) + " " + hexWord(c.nsid) + " " + hexWord(c.cdw2);
        // The array is indexed by dword number, so CDW10 is element 10. In these tests CDW14
        // carries the opcode from -o and CDW15 the namespace from -n.
        for (int i = 10; i <= 15; ++i) text += " " + hexWord(c.cdw[i]);
        text += " dir=" + std::to_string(c.dir) + " len=" + std::to_string(c.len) + "\n";
    }
    return text;
}

// The raw dump of bytes as passthru shows it.
std::string rawDump(const std::string &bytes) {
    std::string text;
    char item[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The break comes before each row of 16, not after it. With no bytes the loop adds nothing
        // and the result is a single newline, which is what a read without a data length shows.
        if (i % 16 == 0) text += "\n";
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. An item
        // is five characters and the terminator, which fits the buffer.
        snprintf(item, sizeof(item), "0x%02x ", static_cast<unsigned char>(bytes[i]));
        text += item;
    }
    return text + "\n";
}

// Puts the command word in front, so that a test lists just its options.
std::vector<std::string> words(std::initializer_list<std::string> tail) {
    std::vector<std::string> w = {"passthru"};
    w.insert(w.end(), tail);
    return w;
}

class PassthruCommand : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so tests do not share this member.
    qtztest::TempDir files_;
};

TEST_F(PassthruCommand, SmartReadShowsDumpAndFullView) {
    EmulatedHost h(host());
    // The same full view as smart shows for that SSD.
    const std::string view = h.run({"smart", "-i", "0"}).stream;
    const std::string out = files_.file("smart.bin");
    // The upper half of CDW10 is the zero-based dword count of an NVMe log page read: 0x7f is 127,
    // so 128 dwords or 512 bytes, which matches -d. The lower part, 2, selects the SMART log.
    CliResult stored = h.run(words({"-i", "0", "-o", "2", "-n", "0xffffffff", "--cdw10=0x7f0002", "-d", "512",
                                    "-r", "read", "--outputfile", out}));
    // The data goes to the file instead of the dump; the view still follows.
    EXPECT_EQ(stored.stream, "CDW[0]: 0x2\n" + view + "Passthrough command is success.\n");
    const std::string log = qtztest::readFile(out);
    // Must stop the test on a mismatch, because the next check indexes into the data.
    ASSERT_EQ(log.size(), 512u);
    // The temperature is little-endian at bytes 1 and 2: 311 is 0x137, so byte 1 holds 0x37 and
    // byte 2 holds 0x01.
    EXPECT_EQ(static_cast<unsigned char>(log[1]) | static_cast<unsigned char>(log[2]) << 8, 311);  // kelvin

    CliResult r = h.run(words({"-i", "0", "-o", "2", "-n", "0xffffffff", "--cdw10=0x7f0002", "-d", "512", "-r",
                               "read"}));
    // The stored bytes serve as the expected dump, so this second read has to return the same data
    // as the first.
    EXPECT_EQ(r.stream, "CDW[0]: 0x2\n" + rawDump(log) + view + "Passthrough command is success.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The command sent has opcode 0xC2, with the slot in CDW1. The SSD's own opcode, 2, moves to
    // CDW14 and the namespace to CDW15.
    EXPECT_EQ(wire(r.commands), "c2 0 0 7f0002 0 0 0 2 ffffffff dir=1 len=512\n");
}

TEST_F(PassthruCommand, ShortSmartReadShowsNoView) {
    EmulatedHost h(host());
    // Differs from the full read only in the length, so it is the 100 bytes that keep the view
    // away.
    CliResult r = h.run(words({"-i", "0", "-o", "2", "-n", "0xffffffff", "--cdw10=0x7f0002", "-d", "100", "-r",
                               "read"}));
    EXPECT_EQ(r.stream.find("NVME SMART Information"), std::string::npos);
    // The success line is 32 characters with its newline. A shorter stream would wrap the
    // subtraction and make substr throw.
    EXPECT_EQ(r.stream.substr(r.stream.size() - 32), "Passthrough command is success.\n");
    EXPECT_EQ(wire(r.commands), "c2 0 0 7f0002 0 0 0 2 ffffffff dir=1 len=100\n");
}

TEST_F(PassthruCommand, OutputFileGetsTheDataWhateverTheFileOrder) {
    EmulatedHost h(host());
    const std::string out = files_.file("id_data");
    const std::string in = files_.file("prp_data");
    qtztest::writeFile(in, "input bytes stay as they are");
    for (const bool inputLast : {false, true}) {
        // Long option names, a hexadecimal opcode and an upper-case request are accepted as well,
        // and the wire line below shows they give an ordinary read.
        std::vector<std::string> w = words({"-i", "1", "-o", "0x6", "--cdw10=1", "--data-len=4096", "--req", "READ"});
        const std::vector<std::string> files = {"--outputfile", out, "--inputfile", in};
        if (inputLast) {
            w.insert(w.end(), files.begin(), files.end());
        } else {
            // The vector holds two option and value pairs, so splitting at index 2 keeps each
            // option next to its value while the pairs swap places.
            w.insert(w.end(), files.begin() + 2, files.end());
            w.insert(w.end(), files.begin(), files.begin() + 2);
        }
        CliResult r = h.run(w);
        EXPECT_EQ(r.stream, "CDW[0]: 0x6\nPassthrough command is success.\n");
        EXPECT_EQ(r.status, 0);
        const std::string data = qtztest::readFile(out);
        // Both passes write to the same path, so a size of 4096 on the second one also shows that
        // the file is replaced and not appended to.
        ASSERT_EQ(data.size(), 4096u) << inputLast;
        // The serial number field of the identify data starts at byte 4 and is 20 bytes wide: 13
        // characters, then 7 spaces. It belongs to slot 1, which shows that -i chose the SSD.
        EXPECT_EQ(data.substr(4, 20), "S5KMA0R300912       ");
        EXPECT_EQ(qtztest::readFile(in), "input bytes stay as they are");
        EXPECT_EQ(wire(r.commands), "c2 1 0 1 0 0 0 6 0 dir=1 len=4096\n");
    }
}

TEST_F(PassthruCommand, WithoutDataLengthNoBuffer) {
    EmulatedHost h(host());
    CliResult r = h.run(words({"-i", "0", "-o", "6", "--cdw10=1", "-r", "read"}));
    // The blank line is the dump of zero bytes.
    EXPECT_EQ(r.stream, "CDW[0]: 0x6\n\nPassthrough command is success.\n");
    EXPECT_EQ(wire(r.commands), "c2 0 0 1 0 0 0 6 0 dir=1 len=0\n");
}

TEST_F(PassthruCommand, FailedRead) {
    // The fault matches the opcode on the wire, 0xC2, and not the 6 given with -o, which travels
    // in CDW14.
    EmulatedHost h(host(R"({"opc": "0xC2", "sct": 0, "sc": 2})"));
    const std::string out = files_.file("out.bin");
    CliResult r = h.run(words({"-i", "0", "-o", "6", "--cdw10=1", "-d", "4096", "-r", "read", "--outputfile", out}));
    EXPECT_EQ(r.stream, "CDW[0]: 0x6\nPassthrough command is failed.\n");
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(qtztest::readFile(out), "");
}

// A slot that holds no SSD answers with an error, and no data is shown or stored.
TEST_F(PassthruCommand, ReadOfASlotWithoutAnSsdFails) {
    EmulatedHost h(host());
    const std::string out = files_.file("out.bin");
    for (bool toFile : {false, true}) {
        std::vector<std::string> w = words({"-i", "5", "-o", "6", "--cdw10=1", "-d", "16", "-r", "read"});
        if (toFile) w.insert(w.end(), {"--outputfile", out});
        CliResult r = h.run(w);
        EXPECT_EQ(r.stream, "CDW[0]: 0x6\nPassthrough command is failed.\n") << toFile;
        EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n") << toFile;
        EXPECT_EQ(r.err, "") << toFile;
        EXPECT_EQ(r.status, 2) << toFile;
        // The command does go out: the error is the controller's answer, not a check made before
        // sending.
        EXPECT_EQ(wire(r.commands), "c2 5 0 1 0 0 0 6 0 dir=1 len=16\n") << toFile;
    }
    EXPECT_EQ(qtztest::readFile(out), "");
}

TEST_F(PassthruCommand, OutputFileThatCannotBeWrittenFailsTheCommand) {
    EmulatedHost h(host());
    // On Linux this device opens normally and fails writes with a full-disk error, so the failure
    // comes after the open and the read have succeeded.
    CliResult r = h.run(
        words({"-i", "0", "-o", "6", "--cdw10=1", "-d", "4096", "-r", "read", "--outputfile", "/dev/full"}));
    // The data was read, but it never reached the file: no success is claimed.
    EXPECT_EQ(r.stream, "CDW[0]: 0x6\n");
    EXPECT_EQ(r.err, "Cannot write output file '/dev/full': No space left on device\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "c2 0 0 1 0 0 0 6 0 dir=1 len=4096\n");
}

TEST_F(PassthruCommand, WriteAndNoneAreRefusedAfterTheRecordIsShown) {
    EmulatedHost h(host());
    const std::string in = files_.file("prp_data");
    qtztest::writeFile(in, std::string(4096, '\0'));
    // The capitalised word checks that refusal does not depend on case.
    for (const char *request : {"write", "none", "Write"}) {
        CliResult r = h.run(words({"-i", "0", "-o", "0x15", "--cdw10=0", "--data-len=4096", "-n", "1", "--inputfile",
                                   in, "-r", request}));
        EXPECT_EQ(r.stream, "CDW[0]: 0x15\nVMware does not support passthrough write command .\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(wire(r.commands), "");
    }
    // The first line packs three options: opcode 0x10, fuse 1 at bit 8 and PSDT 1 at bit 14 give
    // 0x10 + 0x100 + 0x4000 = 0x4110. The record repeats it in CDW14, with the slot in CDW01 and
    // the namespace in CDW15. CDW00 is 0xc3 here, where reads go out as 0xc2.
    CliResult r = h.run(words({"-i", "2", "-o", "0x10", "-f", "1", "-p", "1", "--cdw2=5", "--cdw3=6", "--cdw11=0x11",
                               "--cdw12=12", "--cdw13=13", "-n", "7", "-r", "none", "--showcmd"}));
    EXPECT_EQ(r.stream,
              "CDW[0]: 0x4110\n[Command Format]\n"
              "CDW00: 0xc3\nCDW01: 0x2\nCDW02: 0x5\nCDW03: 0x6\nCDW04: 0x0\nCDW05: 0x0\nCDW06: 0x0\n"
              "CDW07: 0x0\nCDW08: 0x0\nCDW09: 0x0\nCDW10: 0x0\nCDW11: 0x11\nCDW12: 0xc\nCDW13: 0xd\n"
              "CDW14: 0x4110\nCDW15: 0x7\n"
              "VMware does not support passthrough write command .\n");
    EXPECT_EQ(wire(r.commands), "");
}

class PassthruRefusal : public ::testing::TestWithParam<CommandCase> {};

// Hands over the wire formatter, so the shared check can render commands in the same form as the
// tests above.
TEST_P(PassthruRefusal, SendsNothing) { clitest::expectCase(host(), "passthru", GetParam(), wire); }

std::string helpPage() { return clitest::helpPageOf(passthru_sh, passthru_help); }

// Holds the three required options with valid values, so a case that adds one bad option is
// refused for that option alone.
const std::vector<std::string> kRead = {"-i", "0", "-o", "6", "-r", "read"};

std::vector<std::string> readWith(std::initializer_list<std::string> more) {
    std::vector<std::string> w = kRead;
    w.insert(w.end(), more);
    return w;
}

// Limits are tested just past the edge where possible: 65536 needs 17 bits, 0x100 needs 9,
// 0x100000000 needs 33, and a fuse of 4 needs 3 where the field has 2. The slot id takes decimal
// only, so 0x1 is refused there though other options accept hexadecimal. Refused values expect 0,
// while files that cannot be used expect 1.
INSTANTIATE_TEST_SUITE_P(
    Values, PassthruRefusal,
    ::testing::Values(
        // The transfer length travels in 16 bits: a longer one is refused.
        CommandCase{"DataLengthTooLarge", "", readWith({"-d", "65536"}),
                    "-d: data length id should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"MetadataLengthTooLarge", "", readWith({"-m", "0x11170"}),
                    "-m: Metadata length id should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"OpcodeWiderThanAByte", "", {"-i", "0", "-o", "0x100", "-r", "read"},
                    "-o: OPCode should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"HexWithoutDigits", "", {"-i", "0", "-o", "0x", "-r", "read"},
                    "-o: OPCode should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"FuseTooLarge", "", readWith({"-f", "4"}), "-f: FUSE should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"PsdtNotANumber", "", readWith({"-p", "x"}), "-p: PSDT should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"NamespaceTooLarge", "", readWith({"-n", "0x100000000"}),
                    "-n: Backend Namespace ID should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"Cdw12NotANumber", "", readWith({"--cdw12=1x"}),
                    "--cdw12: CDW12 should be a decimal or hexadecimal\n", "", 0, ""},
        CommandCase{"IdNotANumber", "", {"-i", "0x1", "-o", "6", "-r", "read"},
                    "-i: SSD backend RC/Slot ID should be a number\n", "", 0, ""},
        CommandCase{"IdTooLarge", "", {"-i", "65536", "-o", "6", "-r", "read"},
                    "-i : invalid SSD backend RC/Slot ID '65536'.\n", "", 0, ""},
        CommandCase{"BadRequest", "", {"-i", "0", "-o", "6", "-r", "rw"}, "-r : invalid request 'rw'\n", "", 0, ""},
        CommandCase{"BadAction", "", readWith({"-t", "io"}), "-t : invalid action 'io'\n", "", 0, ""},
        CommandCase{"NoId", "", {"-o", "6", "-r", "read"}, "passthru: option -i is required\n", "", 0, ""},
        CommandCase{"NoRequest", "", {"-i", "0", "-o", "6"}, "passthru: option -r is required\n", "", 0, ""},
        CommandCase{"NoOpcode", "", {"-i", "0", "-r", "read"}, "passthru: option -o is required\n", "", 0, ""},
        CommandCase{"Repeated", "", readWith({"-n", "1", "-n", "2"}), "Duplicated option specified.\n", "", 0, ""},
        CommandCase{"OutputFileThatDoesNotOpen", "", readWith({"--outputfile", "/nonexistent/dir/out.bin"}),
                    "File is not exist.\n", "", 1, ""},
        CommandCase{"InputFileMissing", "", readWith({"--inputfile", "/nonexistent/in.bin"}), "File is not exist.\n", "", 1, ""},
        // Named as every file routine takes a name: a leading single quote is refused.
        CommandCase{"InputFileInSingleQuotes", "", readWith({"--inputfile", "'prp_data'"}), "File is not exist.\n",
                    "Please use double quotation mark to include strings.\n", 1, ""},
        CommandCase{"OutputFileNameTooLong", "", readWith({"--outputfile", std::string(1024, 'o')}),
                    "File is not exist.\n", "", 1, ""},
        CommandCase{"Help", "", readWith({"-h"}), helpPage(), "", 0, ""}),
    clitest::caseName);

// With no options at all the help page is shown; once some are given, a missing one is named
// instead, as in the NoId case.
TEST(PassthruCommandWord, AloneShowsTheHelpPage) { clitest::expectWordAlone(host(), "passthru", helpPage(), wire); }

}  // namespace
