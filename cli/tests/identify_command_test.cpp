// The identify command end to end on an emulated host: the controller and
// namespace views, the raw dump, the command sent, failures and refusals.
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
using clitest::row;
using qtzemu::testing::LoggedCommand;

// The serial number starts with blanks; the NQN is padded with NULs and
// byte 828 of Identify is 0.
const char kHost[] = R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "identify": {"serial": "   QTZSN0001", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042",
               "cntlid": 1, "subnqn": "nqn.2026-01.example:raid", "subnqn_byte828": 0, "ieee": "0x00A0F1"},
  "info": {"max_ns": 8, "features": "0x0E", "cache": 1},
  "pds": [{"id": 0, "status": 1, "model": "DC NVMe SSD", "serial": "S1", "lba": 4194304, "ssd_adapter_id": 0}],
  "namespaces": [
    {"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 2097152, "eui64": "00A0F10000C0B401", "nmic": 1}
  ]}]})";

// One line per command: opcode, namespace, dwords 10 and 11 in hex, then the length in decimal.
// Identify Controller reads "6 nsid=0 1 0 len=4096", where the 1 in dword 10 is the CNS.
std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    for (const LoggedCommand &c : log)
        text += hexWord(c.opc) + " nsid=" + hexWord(c.nsid) + " " + hexWord(c.cdw[10]) + " " + hexWord(c.cdw[11]) +
                " len=" + std::to_string(c.len) + "\n";
    return text;
}

// The line end in front of the label makes it match only at the start of a line; otherwise "VID:"
// could be found inside "SSVID:". The result keeps its own line end, as row() does, and a missing
// label gives an empty string, which no expected row equals.
std::string lineOf(const std::string &text, const std::string &label) {
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos) return std::string();
    return text.substr(at + 1, text.find('\n', at + 1) - at);
}

std::vector<std::string> identify(std::initializer_list<std::string> tail) {
    std::vector<std::string> w = {"identify"};
    w.insert(w.end(), tail);
    return w;
}

// The sizes are the namespace's 2097152 blocks, 0x200000. The EUI-64 is shown byte by byte in the
// order it is written on the host. nlbaf counts from zero, so 1 means two formats; DS is a power
// of two, 9 for 512 bytes and 0xc for 4096.
const std::string kNamespaceView =
    row(20, "NSZE:", "0x200000") + row(20, "NCAP:", "0x200000") + row(20, "NUSE:", "0x200000") +
    row(20, "NSFEAT:", "0x0") + row(20, "nlbaf:", "0x1") + row(20, "flbas:", "0x0") + row(20, "mc:", "0x0") +
    row(20, "dpc:", "0x0") + row(20, "dps:", "0x0") + row(20, "nmic:", "0x1") + row(20, "rescap:", "0x0") +
    row(20, "fpi:", "0x80") + row(20, "dlfeat:", "0x1") + row(20, "nawun:", "0x0") + row(20, "nawupf:", "0x0") +
    row(20, "nacwu:", "0x0") + row(20, "eui64[0]:", "0x0") + row(20, "eui64[1]:", "0xa0") +
    row(20, "eui64[2]:", "0xf1") + row(20, "eui64[3]:", "0x0") + row(20, "eui64[4]:", "0x0") +
    row(20, "eui64[5]:", "0xc0") + row(20, "eui64[6]:", "0xb4") + row(20, "eui64[7]:", "0x1") +
    row(20, "[LBAF]", "0") + row(20, "  MS:", "0x0") + row(20, "  DS:", "0x9") + row(20, "  RP:", "0x0") +
    row(20, "[LBAF]", "1") + row(20, "  MS:", "0x0") + row(20, "  DS:", "0xc") + row(20, "  RP:", "0x0");

TEST(IdentifyCommand, ControllerView) {
    EmulatedHost h(kHost);
    CliResult r = h.run(identify({"-c", "1"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The controller view needs one command, with CNS 1 and no namespace.
    EXPECT_EQ(wire(r.commands), "6 nsid=0 1 0 len=4096\n");
    // The heading is 30 characters long, with its leading line end and the blank line after it.
    EXPECT_EQ(r.stream.substr(0, 30), "\nNVME identify Information :\n\n");
    EXPECT_EQ(lineOf(r.stream, "VID:"), row(24, "VID:", "0x1f9a"));
    // Leading blanks dropped, trailing ones kept.
    EXPECT_EQ(lineOf(r.stream, "SN:"), row(24, "SN:", "QTZSN0001        "));
    EXPECT_EQ(lineOf(r.stream, "MN:"), row(24, "MN:", "QTZ NVMe RAID Controller                "));
    EXPECT_EQ(lineOf(r.stream, "FR:"), row(24, "FR:", "1.0.1042"));
    // The identifier 0x00A0F1 is stored lowest byte first, so index 0 holds 0xf1.
    EXPECT_EQ(lineOf(r.stream, "IEEE[0]:"), row(24, "IEEE[0]:", "0xf1"));
    EXPECT_EQ(lineOf(r.stream, "FRMW:"), row(24, "FRMW:", "0x6"));
    EXPECT_EQ(lineOf(r.stream, "NN:"), row(24, "NN:", "0x8"));
    // All of the disk, and what the one namespace leaves of it.
    EXPECT_EQ(lineOf(r.stream, "TNVMCAP_LOW:"), row(24, "TNVMCAP_LOW:", "0x80000000"));
    // 4194304 blocks of 512 bytes are 2147483648 bytes, which is 2 in units of 2^30.
    EXPECT_EQ(lineOf(r.stream, "TNVMCAP(GB):"), row(24, "TNVMCAP(GB):", "2"));
    // The namespace takes 2097152 blocks, 1073741824 bytes, and leaves the same amount of the
    // 2147483648.
    EXPECT_EQ(lineOf(r.stream, "UNVMCAP(Bytes):"), row(24, "UNVMCAP(Bytes):", "1073741824"));
    EXPECT_EQ(lineOf(r.stream, "VWC:"), row(24, "VWC:", "0x1"));
    // The NUL padding shows as blanks, then byte 828 as a number.
    EXPECT_EQ(lineOf(r.stream, "SUBNQN:"),
              row(24, "SUBNQN:", "nqn.2026-01.example:raid" + std::string(36, ' ') + "0"));
    EXPECT_EQ(r.stream.substr(r.stream.size() - 2), "\n\n");
    size_t lines = 0;
    // Each comparison adds 0 or 1, so this counts line ends. A row added to or dropped from the
    // view changes the total even if no check above names it.
    for (char c : r.stream) lines += c == '\n';
    EXPECT_EQ(lines, 3u + 40u + 1u);  // heading, the 40 rows, the closing line
}

TEST(IdentifyCommand, RawDataAfterTheView) {
    EmulatedHost h(kHost);
    // Taken first on the same host, as the exact text the second run must start with.
    CliResult view = h.run(identify({"-c", "1"}));
    CliResult r = h.run(identify({"-c", "1", "--rawdata"}));
    EXPECT_EQ(r.out, "\n");  // the separating line end goes to standard output
    // An assertion that stops the test, because the substr below throws when the stream is shorter
    // than the view.
    ASSERT_EQ(r.stream.compare(0, view.stream.size(), view.stream), 0);
    const std::string dump = r.stream.substr(view.stream.size());
    EXPECT_EQ(dump.compare(0, 11, "[RAW Data]\n"), 0);
    // 4096 bytes at 16 a row put the last row at 255 * 16 = 4080. The line end and the two blanks
    // tie the match to the offset column.
    EXPECT_NE(dump.find("\n4080  "), std::string::npos);  // the last of 256 rows
    EXPECT_EQ(dump.find("\n4096  "), std::string::npos);
    // One command only: the dump shows the data already read for the view and does not ask the
    // controller again.
    EXPECT_EQ(wire(r.commands), "6 nsid=0 1 0 len=4096\n");
}

class IdentifyCommandRow : public ::testing::TestWithParam<CommandCase> {};

// wire is handed over so that the shared check can turn the log into the text the rows expect.
TEST_P(IdentifyCommandRow, StreamStatusAndWire) { clitest::expectCase(kHost, "identify", GetParam(), wire); }

std::string helpPage() { return clitest::helpPageOf(identify_sh, identify_help); }

const char kReadNamespace1[] = "6 nsid=1 0 0 len=4096\n";

// Rows ending in true give only the beginning of the stream, since a dump or the rest of the view
// follows. The limits are one byte for the CNS and 16 bits for the controller identifier, so 0x100
// and 0x10000 are the first values refused. Long options take a value only after an equals sign:
// "--cntid 3" is read as empty. A bad value or a missing -n ends with status 0, a repeated option
// with 1, and a failed command with its own status code, 0xb being 11.
INSTANTIATE_TEST_SUITE_P(
    Rows, IdentifyCommandRow,
    ::testing::Values(
        CommandCase{"Namespace", "", {"-c", "0", "-n", "1"}, kNamespaceView, "", 0, kReadNamespace1},
        CommandCase{"NamespaceLongOption", "", {"--cns=0x0", "--namepsace=1"}, kNamespaceView, "", 0, kReadNamespace1},
        CommandCase{"NamespaceWithRawData", "", {"-c", "0", "-n", "1", "-r", "x"}, kNamespaceView + "[RAW Data]\n",
                    "\n", 0, kReadNamespace1, true},
        // Another CNS is a raw dump only, with or without --rawdata.
        CommandCase{"ActiveListIsDumped", "", {"-c", "2", "--rawdata"}, "[RAW Data]\n", "", 0,
                    "6 nsid=0 2 0 len=4096\n", true},
        // The controller identifier is checked, not sent.
        CommandCase{"ControllerIdNotSent", "", {"-c", "1", "--cntid=3"}, "\nNVME identify Information :\n\n", "", 0,
                    "6 nsid=0 1 0 len=4096\n", true},
        CommandCase{"NoOptionsIsNamespaceZero", "", {}, "get identify info failed.\n",
                    "Invalid Namespace or Format (Status Code: 0xb)\n", 11, "6 nsid=0 0 0 len=4096\n"},
        // Refusals: nothing is sent.
        CommandCase{"NamespaceStructureNeedsId", "", {"-c", "0"}, "identify: option -n is required\n", "", 0, ""},
        CommandCase{"CnsWiderThanAByte", "", {"-c", "0x100"},
                    "-c : invalid controller or namepsace structure '0x100'\n", "", 0, ""},
        CommandCase{"CnsNotANumber", "", {"-c", "one"}, "-c : invalid controller or namepsace structure 'one'\n", "", 0,
                    ""},
        CommandCase{"CnsTwice", "", {"-c", "1", "-c", "1"}, "Duplicated option specified.\n", "", 1, ""},
        CommandCase{"RawDataTwice", "", {"-c", "1", "--rawdata", "--rawdata"}, "Duplicated option specified.\n", "", 1,
                    ""},
        CommandCase{"ControllerIdWithoutValue", "", {"-c", "1", "--cntid", "3"},
                    "-i : invalid controller identifier ''\n", "", 0, ""},
        CommandCase{"ControllerIdTooLarge", "", {"-c", "1", "-i", "0x10000"},
                    "-i : invalid controller identifier '0x10000'\n", "", 0, ""},
        CommandCase{"NamespaceIdBadHex", "", {"-c", "0", "-n", "0x1g"}, "-n : invalid namepsace id '0x1g'\n", "", 0,
                    ""},
        CommandCase{"Help", "", {"-c", "1", "-h"}, helpPage(), "", 0, ""}),
    clitest::caseName);

}  // namespace
