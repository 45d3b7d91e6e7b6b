// The pcie command end to end: the configuration reads through the PIO
// window of each backend device's core with their dwords on the wire, the
// capability walks over fixture configuration spaces, the link and AER
// lines, every PIO failure, the 100-poll bound, and register commands
// that fail within the walk.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Functions/simple/board.h"
#include "board_cli.h"
#include "child_run.h"
#include "commands.h"
#include "shell_capture.h"

namespace {

using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::joined;
using boardtest::boardHost;
using boardtest::regRead;
using boardtest::regWrite;

std::string helpOf(const char *sh, const char *page) { return std::string("Description") + sh + page; }

// Device 4 keeps a power management capability in front of the PCI
// Express one and a secondary PCI Express capability in front of AER;
// device 5's first entry points below 0x40.
const char kBackend[] = R"(
  {"id": 0},
  {"id": 1, "link_speed": 2, "link_width": 8, "uncorrectable": "0x4000", "correctable": "0x41"},
  {"id": 2, "link_speed": 4, "link_width": 16},
  {"id": 3, "config": [{"offset": 256, "value": 0}]},
  {"id": 4, "config": [{"offset": "0x40", "value": "0x00005001"}, {"offset": "0x50", "value": "0x00020010"},
                       {"offset": "0x60", "value": "0x00210000"}, {"offset": "0x100", "value": "0x14810019"},
                       {"offset": "0x148", "value": "0x00020001"}, {"offset": "0x14C", "value": "0x10"},
                       {"offset": "0x158", "value": "0x2000"}]},
  {"id": 5, "config": [{"offset": "0x40", "value": "0x00003C01"}]},
  {"id": 6, "pio_fault": "ur"}, {"id": 7, "pio_fault": "crs"}, {"id": 8, "pio_fault": "ca"},
  {"id": 9, "pio_fault": "timeout"}, {"id": 10, "pio_fault": "never"},
  {"id": 11, "link_speed": 1, "link_width": 1, "pio_polls": 1})";

std::string pcieHost(const std::string &faults = "[]") { return boardHost(faults, kBackend); }

// One configuration read of device d through the window of core d + 2, up
// to and with the status read; `complete` adds the data read.
std::vector<std::string> cfgStart(unsigned d, unsigned offset) {
    const unsigned core = d + 2;
    return {regWrite(core, 0xE2C00000, (d + 0x90) << 24 | 4), regRead(core, 0xE2C00000),
            regWrite(core, 0xE2C00008, (offset & 0xFFC) | 0x1000000), regWrite(core, 0xE2C0000C, 0),
            regWrite(core, 0xE2C0001C, 1)};
}
std::vector<std::string> polls(unsigned d, unsigned count) { return std::vector<std::string>(count, regRead(d + 2, 0xE2C00020)); }
std::vector<std::string> cfgUpToStatus(unsigned d, unsigned offset, unsigned pollCount = 2) {
    return joined(joined(cfgStart(d, offset), polls(d, pollCount)),
                  {regWrite(d + 2, 0xE2C00020, 1), regRead(d + 2, 0xE2C00004)});
}
std::vector<std::string> cfg(unsigned d, unsigned offset, unsigned pollCount = 2) {
    return joined(cfgUpToStatus(d, offset, pollCount), {regRead(d + 2, 0xE2C00018)});
}
std::vector<std::string> cfgs(unsigned d, std::initializer_list<unsigned> offsets, unsigned pollCount = 2) {
    std::vector<std::string> all;
    for (unsigned offset : offsets) all = joined(all, cfg(d, offset, pollCount));
    return all;
}

std::string report(const char *speed, const char *width, const char *correctable, const char *uncorrectable) {
    return std::string("Link Speed: ") + speed + "\n\rLink Width: " + width + "\n\r" + "Correctable errors: " +
           correctable + "\n\rUncorrectable errors: " + uncorrectable + "\n\r";
}

const std::string kGen3x4 = report("Gen3 8.0 GT/s", "x4", "0x0", "0x0");
const std::string kInvalidParameter = "Invalid parameter (Status Code: 0x704)\n";

class PcieCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(PcieCommand, WalksTheWindow) { arraytest::expectCase(GetParam(), pcieHost()); }

const CommandCase kWalks[] = {
    {"DeviceZeroOnCoreTwo", {"pcie", "-i", "0"}, kGen3x4, "", 0, cfgs(0, {0x40, 0x50, 0x100, 0x104, 0x110})},
    {"DeviceOneOnCoreThree", {"pcie", "--id=1"}, report("Gen2 5.0 GT/s", "x8", "0x41", "0x4000"), "", 0,
     cfgs(1, {0x40, 0x50, 0x100, 0x104, 0x110})},
    // Width 16 sets bit 24 alone: the whole width field is read.
    {"Gen4SixteenLaneLink", {"pcie", "-i", "2"}, report("Gen4 16.0 GT/s", "x16", "0x0", "0x0"), "", 0,
     cfgs(2, {0x40, 0x50, 0x100, 0x104, 0x110})},
    {"NoAerCapability", {"pcie", "-i", "3"}, "Link Speed: Gen3 8.0 GT/s\n\rLink Width: x4\n\r", "", 0,
     cfgs(3, {0x40, 0x50, 0x100})},
    {"CapabilitiesFurtherDownTheLists", {"pcie", "-i", "4"}, report("Gen1 2.5GT/s", "x2", "0x2000", "0x10"), "", 0,
     cfgs(4, {0x40, 0x50, 0x60, 0x100, 0x148, 0x14C, 0x158})},
    {"NextPointerBelowTheList", {"pcie", "-i", "5"}, "", "", 0, cfg(5, 0x40)},
    {"InterruptAtTheFirstPoll", {"pcie", "-i", "11"}, report("Gen1 2.5GT/s", "x1", "0x0", "0x0"), "", 0,
     cfgs(11, {0x40, 0x50, 0x100, 0x104, 0x110}, 1)},
    {"UnsupportedRequest", {"pcie", "-i", "6"}, "", "pio_CfgRd unsupport request\n", 0, cfgUpToStatus(6, 0x40)},
    {"RetryStatus", {"pcie", "-i", "7"}, "", "pio_CfgRd completion retry status\n", 0, cfgUpToStatus(7, 0x40)},
    {"CompleterAbort", {"pcie", "-i", "8"}, "", "pio_CfgRd completer abort\n", 0, cfgUpToStatus(8, 0x40)},
    {"CompletionTimeout", {"pcie", "-i", "9"}, "", "pio_CfgRd completion timeout\n", 0, cfgUpToStatus(9, 0x40)},
    // The interrupt status never reads 1: the poll stops after 100 reads.
    {"NeverCompletes", {"pcie", "-i", "10"}, "", "pulling pio ISR v !=0x1, pio read fail\n", 0,
     joined(cfgStart(10, 0x40), polls(10, 100))},
    // The last device the control byte can name; this controller has no core for it.
    {"LastDeviceId", {"pcie", "-i", "111"}, "Write register failed.\n", kInvalidParameter, 0,
     {regWrite(113, 0xE2C00000, 0xFF000004)}},
};
INSTANTIATE_TEST_SUITE_P(Walks, PcieCommand, ::testing::ValuesIn(kWalks), caseName);

// Every link speed and width line: a device with the case's Link Status
// fields, as the emulated backend device reports them in its configuration
// dword at 0x50.
struct LinkCase {
    const char *name;
    unsigned speed;
    unsigned width;
    const char *speedText;
    const char *widthText;
};
const LinkCase kLinks[] = {
    {"Gen1x1", 1, 1, "Gen1 2.5GT/s", "x1"},
    {"Gen2x2", 2, 2, "Gen2 5.0 GT/s", "x2"},
    {"Gen3x4", 3, 4, "Gen3 8.0 GT/s", "x4"},
    {"Gen3x8", 3, 8, "Gen3 8.0 GT/s", "x8"},
    {"Gen4x12", 4, 12, "Gen4 16.0 GT/s", "x12"},
    {"Gen4x16", 4, 16, "Gen4 16.0 GT/s", "x16"},
    {"Gen5x16", 5, 16, "Gen5 32.0 GT/s", "x16"},
    {"Gen6x32", 6, 32, "Gen6 64.0 GT/s", "x32"},
    // Values without a line of their own take the first one's.
    {"NoSpeedNoWidth", 0, 0, "Gen1 2.5GT/s", "x1"},
    {"SpeedSevenWidthThree", 7, 3, "Gen1 2.5GT/s", "x1"},
    {"HighestSpeedAndWidth", 15, 63, "Gen1 2.5GT/s", "x1"},
    // Widths whose low four bits name a known width are still other widths.
    {"Width24IsNotEight", 3, 24, "Gen3 8.0 GT/s", "x1"},
    {"Width36IsNotFour", 3, 36, "Gen3 8.0 GT/s", "x1"},
    {"Width18IsNotTwo", 3, 18, "Gen3 8.0 GT/s", "x1"},
};
void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class PcieLink : public ::testing::TestWithParam<LinkCase> {};
TEST_P(PcieLink, SpeedAndWidthLines) {
    const LinkCase &c = GetParam();
    const std::string device = R"({"id": 0, "link_speed": )" + std::to_string(c.speed) + R"(, "link_width": )" +
                               std::to_string(c.width) + "}";
    const CommandCase run{c.name, {"pcie", "-i", "0"}, report(c.speedText, c.widthText, "0x0", "0x0"), "", 0,
                          cfgs(0, {0x40, 0x50, 0x100, 0x104, 0x110})};
    arraytest::expectCase(run, boardHost("[]", device));
}
INSTANTIATE_TEST_SUITE_P(Links, PcieLink, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// A Link Status dword given whole: the speed field is bits 16 to 19 and the
// width field bits 20 to 25; Link Control and the bits above the width
// (training, slot clock, the link status bits) do not change the lines.
TEST(PcieLink, OtherBitsOfTheLinkDwordAreNotRead) {
    const std::string device = R"({"id": 0, "config": [{"offset": "0x50", "value": "0xFD04FFFF"}]})";
    const CommandCase run{"OtherBits", {"pcie", "-i", "0"}, report("Gen4 16.0 GT/s", "x16", "0x0", "0x0"), "", 0,
                          cfgs(0, {0x40, 0x50, 0x100, 0x104, 0x110})};
    arraytest::expectCase(run, boardHost("[]", device));
}

const CommandCase kOptions[] = {
    // Device 112 would be named as device 0 by the control byte.
    {"DeviceBeyondTheWindow", {"pcie", "-i", "112"}, "-i : invalid device id '112'\n", "", 0, {}},
    {"DeviceThatWrapsToCoreZero", {"pcie", "-i", "254"}, "-i : invalid device id '254'\n", "", 0, {}},
    {"DeviceBeyondEightBits", {"pcie", "-i", "256"}, "-i : invalid device id '256'\n", "", 0, {}},
    {"NegativeDevice", {"pcie", "-i", "-1"}, "-i : invalid device id '-1'\n", "", 0, {}},
    {"DeviceInHex", {"pcie", "-i", "0x1"}, "-i : invalid device id '0x1'\n", "", 0, {}},
    {"Repeated", {"pcie", "-i", "0", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"Missing", {"pcie"}, "pcie: option -i is required\n", "", 0, {}},
    {"TypeShowsHelp", {"pcie", "-t", "x"}, helpOf(simple_pcie_sh, simple_pcie_help), "", 0, {}},
    {"Alone", {"pcie"}, helpOf(simple_pcie_sh, simple_pcie_help), "", 1, {}, "", "", true},
};
INSTANTIATE_TEST_SUITE_P(Options, PcieCommand, ::testing::ValuesIn(kOptions), caseName);

// A register command of device 0's core that fails once, after `skip`
// matching ones went through.
std::string failsOnce(unsigned cdw12, unsigned address, unsigned skip = 0) {
    return R"([{"opc": "0xE2", "cdw12": )" + std::to_string(cdw12) + R"(, "cdw13": )" + std::to_string(address) +
           R"(, "skip": )" + std::to_string(skip) + R"(, "count": 1, "sct": 7, "sc": 4}])";
}
constexpr unsigned kCoreTwoRead = 0x209E0;
constexpr unsigned kCoreTwoWrite = 0x20AE0;

const CommandCase kFailures[] = {
    // The link dword was not read: the report ends, and shows no speed it did not read.
    {"DataReadFailsMidWalk", {"pcie", "-i", "0"}, "Read register failed.\n", kInvalidParameter, 0,
     joined(cfg(0, 0x40), cfg(0, 0x50)), pcieHost(failsOnce(kCoreTwoRead, 0xE2C00018, 1))},
    {"StatusReadFails", {"pcie", "-i", "0"}, "Read register failed.\n", kInvalidParameter, 0,
     joined(cfg(0, 0x40), cfgUpToStatus(0, 0x50)), pcieHost(failsOnce(kCoreTwoRead, 0xE2C00004, 1))},
    // No error lines from a status dword that was not read.
    {"AerReadFails", {"pcie", "-i", "0"}, "Link Speed: Gen3 8.0 GT/s\n\rLink Width: x4\n\rRead register failed.\n",
     kInvalidParameter, 0, joined(cfgs(0, {0x40, 0x50, 0x100, 0x104}), cfg(0, 0x110)),
     pcieHost(failsOnce(kCoreTwoRead, 0xE2C00018, 4))},
    // A failed poll is one more read that is not 1.
    {"PollReadFails", {"pcie", "-i", "0"}, "Read register failed.\n" + kGen3x4, kInvalidParameter, 0,
     joined(cfg(0, 0x40, 3), cfgs(0, {0x50, 0x100, 0x104, 0x110})), pcieHost(failsOnce(kCoreTwoRead, 0xE2C00020))},
    // The control read-back is not looked at.
    {"ControlReadBackFails", {"pcie", "-i", "0"}, "Read register failed.\n" + kGen3x4, kInvalidParameter, 0,
     cfgs(0, {0x40, 0x50, 0x100, 0x104, 0x110}), pcieHost(failsOnce(kCoreTwoRead, 0xE2C00000))},
    {"WindowWriteFails", {"pcie", "-i", "0"}, "Write register failed.\n", kInvalidParameter, 0,
     {regWrite(2, 0xE2C00000, 0x90000004), regRead(2, 0xE2C00000), regWrite(2, 0xE2C00008, 0x1000040)},
     pcieHost(failsOnce(kCoreTwoWrite, 0xE2C00008))},
};
INSTANTIATE_TEST_SUITE_P(Failures, PcieCommand, ::testing::ValuesIn(kFailures), caseName);

// The debug lines of a walk, without the register traces of each command.
std::string walkTrace(const std::string &stream) {
    std::istringstream in(stream);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("CDW[", 0) != 0 && line.rfind("Data:", 0) != 0) kept += line + "\n";
    return kept;
}

TEST(PcieTraces, CapabilityWalksWhileDebugging) {
    const arraytest::ChildRun r = arraytest::inChild(pcieHost(), [] {
        dbg_enable = 1;
        fprintf(stream, "std 0x%x\n", pci_find_cap(4, 0x40, 0x10));
        fprintf(stream, "ext 0x%x\n", pci_find_exp_cap(4, 0x100, 1));
        return 0;
    });
    EXPECT_EQ(walkTrace(r.stream),
              "CfgRd at 40 read data is 5001 \n"
              "find cap 0x10 pos 0x40 next_pos 0x5001 id 0x1\n"
              "cap 0x10 is not match id 0x1 in pos 0x40\n"
              "CfgRd at 50 read data is 20010 \n"
              "find cap 0x10 pos 0x50 next_pos 0x20010 id 0x10\n"
              "find cap 0x10 id 0x10 pos 0x50\n"
              "std 0x50\n"
              "CfgRd at 100 read data is 14810019 \n"
              "find cap 0x1 pos 0x100 next_pos 0x14810019 id 0x19\n"
              "cap 0x1 is not match id 0x19 in pos 0x100\n"
              "CfgRd at 148 read data is 20001 \n"
              "find cap 0x1 pos 0x148 next_pos 0x20001 id 0x1\n"
              "find cap 0x1 id 0x1 pos 0x148\n"
              "ext 0x148\n");
    // Each register read traces its dwords and value.
    EXPECT_NE(r.stream.find("CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000609e0\nCDW[13]: 0xe2c00018\n"
                            "Data:0x5001, Address:0xe2c00018\n"),
              std::string::npos);
}

TEST(PcieWalk, StandardListEndsAfterSixteenEntries) {
    // Sixteen entries that each point to the next, none of them the PCI Express capability.
    std::string config;
    for (unsigned i = 0; i < 17; ++i) {
        const unsigned offset = 0x40 + 4 * i;
        config += (i ? ", " : "") + std::string("{\"offset\": ") + std::to_string(offset) + ", \"value\": " +
                  std::to_string((offset + 4) << 8 | 0x05) + "}";
    }
    const std::string host = boardHost("[]", R"({"id": 0, "config": [)" + config + "]}");
    const arraytest::ChildRun r = arraytest::inChild(host, [] { return static_cast<int>(pci_find_cap(0, 0x40, 0x10)); });
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> reads;
    for (unsigned i = 0; i < 16; ++i) reads = joined(reads, cfg(0, 0x40 + 4 * i));
    EXPECT_EQ(r.sent, reads);
}

}  // namespace
