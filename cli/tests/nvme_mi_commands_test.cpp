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
#include "tempdir.h"

namespace {

using arraytest::lines;
using clitest::CliResult;
using clitest::CommandCase;
using clitest::EmulatedHost;
using qtzemu::testing::LoggedCommand;

// Byte i at offset i of the 256-byte VPD, as hexadecimal text.
std::string vpdText() {
    std::string text;
    char hex[3];
    for (unsigned i = 0; i < 256; ++i) {
        snprintf(hex, sizeof hex, "%02x", i);
        text += hex;
    }
    return text;
}

// The VPD holds byte i at offset i; the SSDs sit on RC/Slots 0 and 3.
std::string host(const std::string &faults = "[]") {
    return R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "identify": {"serial": "QTZSN0001", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042"},
  "info": {"max_ns": 8, "features": "0x0E"},
  "pds": [{"id": 0, "status": 1, "model": "DC NVMe SSD", "serial": "SSD0SERIAL", "firmware": "EDA7302Q",
           "lba": 4194304, "ssd_adapter_id": 0},
          {"id": 1, "status": 1, "model": "DC NVMe SSD 2", "serial": "SSD3SERIAL", "firmware": "EDA7302Q",
           "lba": 4194304, "ssd_adapter_id": 3}],
  "vpd": ")" + vpdText() + R"(",
  "faults": )" + faults + R"(}]})";
}

std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    for (const std::string &l : lines(log)) text += l + "\n";
    return text;
}

// NVMe-MI Send of a message (its bytes up to the last that is not zero).
std::string send(unsigned cdw11, unsigned length, const std::string &data) {
    return arraytest::line("vmhba2", 0x1D, 0, {0, cdw11, 0, 0, 0, 0}, 0, length) + " data=" + data + "\n";
}
std::string receive(unsigned length = 4096) {
    return arraytest::line("vmhba2", 0x1E, 0, {0, 0, 0, 0, 0, 0}, 1, length) + "\n";
}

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
    for (unsigned i = 0; i < count; ++i) {
        if (i % 8 == 0) text += "\n";
        snprintf(byte, sizeof byte, "0x%02x ", (first + i) & 0xFF);
        text += byte;
    }
    return text + "\n";
}

const std::string kVpdHelp = clitest::helpPageOf(vpdread_sh, vpdread_help);

class VpdRead : public ::testing::TestWithParam<CommandCase> {};

TEST_P(VpdRead, Runs) {
    const CommandCase &c = GetParam();
    clitest::expectCase(host(c.faults.empty() ? "[]" : c.faults), "vpdread", c, wire);
}

const std::string kRead32 = send(0x103, 1040, "84080000050000000000000020") + receive();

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

TEST(VpdReadCommand, WordAloneShowsTheHelpPage) {
    clitest::expectWordAlone(host(), "vpdread", kVpdHelp, wire);
}

TEST(VpdReadCommand, OutputFileGetsTheBytes) {
    qtztest::TempDir dir;
    EmulatedHost h(host());
    const std::string path = dir.file("vpd.bin");
    CliResult r = h.run({"vpdread", "-o", "2", "-l", "5", "-f", "\"" + path + "\""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stream, "MI send for VPD read success.\n");
    EXPECT_EQ(r.out, offsets(2, 5));
    EXPECT_EQ(qtztest::readFile(path), std::string("\x02\x03\x04\x05\x06", 5));
}

TEST(VpdReadCommand, FailedReceiveWritesNothingToTheFile) {
    qtztest::TempDir dir;
    EmulatedHost h(host());
    const std::string path = dir.file("vpd.bin");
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
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(wire(r.commands), "");
}

}  // namespace
