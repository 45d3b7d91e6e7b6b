// The reg and gpio commands end to end: register reads and writes with
// strict hexadecimal, the core id and dwords refused beyond their fields,
// and the GPIO bitmaps: defaults, given zeros and the ranges on the whole
// value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board_cli.h"
#include "child_run.h"
#include "commands.h"
#include "shell_capture.h"

namespace {

using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::vendorSend;
using boardtest::boardHost;
using boardtest::failing;
using boardtest::regRead;
using boardtest::regWrite;

// The std::string on the left makes both + signs join text; three bare char pointers could not be
// added. The same page is expected from a command given alone, with exit status 1, and from -h,
// with exit status 0.
std::string helpOf(const char *sh, const char *page) { return std::string("Description") + sh + page; }

// Goes with exit status 4 in the tables, and stands in the second expected text while the
// command's own "failed" line stands in the first.
const std::string kInvalidParameter = "Invalid parameter (Status Code: 0x704)\n";

// Carries no state of its own. Both the reg and the gpio table are run through it, so a change to
// the test body below affects both commands.
class RegGpioCommand : public ::testing::TestWithParam<CommandCase> {};
// boardHost() is called anew for each case, so a case should not count on a register written by an
// earlier one. Cases such as ReadFails bring a host of their own as a last element.
TEST_P(RegGpioCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), boardHost()); }

// Defined above the tables because they copy it while being built, and objects of one file are
// initialised from top to bottom. It follows the Data line on success; a failed read prints no
// Data line.
const std::string kReadOk = "Read register successful.\n";

// Each row gives the name, the words typed, the two expected texts, the exit status and the
// commands that must reach the host. An empty last list means that nothing may be sent. The limits
// come in pairs: core 255 and dword 4294967295 (0xFFFFFFFF) are sent whole, though the host then
// refuses that core, while 256 and 4294967296 are refused before sending. BadType has no -a
// either, which shows that a bad value is reported before a missing option. In Help, -h comes
// first, so the bad address after it is not reported.
const CommandCase kRegs[] = {
    {"Read", {"reg", "-i", "0", "-t", "read", "-a", "0xE3200000"},
     "Data:0x86bc1e, Address:0xe3200000\n" + kReadOk, "", 0, {regRead(0, 0xE3200000)}},
    {"ReadDecimalAddressOfCoreOne", {"reg", "--id=1", "--type=READ", "--address=16"},
     "Data:0x7, Address:0x10\n" + kReadOk, "", 0, {regRead(1, 0x10)}},
    {"ReadUnsetRegisterIsZero", {"reg", "-t", "read", "-a", "0x4"}, "Data:0x0, Address:0x4\n" + kReadOk, "", 0,
     {regRead(0, 4)}},
    {"ReadOfUnknownCore", {"reg", "-i", "0x12", "-t", "read", "-a", "4"}, "Read register failed.\n",
     kInvalidParameter, 4, {regRead(0x12, 4)}},
    {"ReadFails", {"reg", "-t", "read", "-a", "0xE3200000"}, "Read register failed.\n", kInvalidParameter, 4,
     {regRead(0, 0xE3200000)}, boardHost(failing(0xE0, 0x09))},
    {"Write", {"reg", "-i", "0", "-t", "write", "-d", "0x0086BC1E", "-a", "0xE3200000"},
     "Write register successful.\n", "", 0, {regWrite(0, 0xE3200000, 0x86BC1E)}},
    {"WriteWithoutDataWritesZero", {"reg", "-t", "write", "-a", "0x10"}, "Write register successful.\n", "", 0,
     {regWrite(0, 0x10, 0)}},
    {"WriteFullDwords", {"reg", "-i", "255", "-t", "write", "-d", "4294967295", "-a", "0xFFFFFFFF"},
     "Write register failed.\n", kInvalidParameter, 4, {regWrite(0xFF, 0xFFFFFFFF, 0xFFFFFFFF)}},
    {"WriteFails", {"reg", "-t", "write", "-a", "0x10", "-d", "1"}, "Write register failed.\n", kInvalidParameter, 4,
     {regWrite(0, 0x10, 1)}, boardHost(failing(0xE0, 0x0A))},
    // Refused beyond the field, never cut into another core or address.
    {"CoreBeyondEightBits", {"reg", "-i", "256", "-t", "read", "-a", "4"}, "-i : invalid PCIe ID '256'\n", "", 0, {}},
    {"CoreBeyondEightBitsInHex", {"reg", "-i", "0x100", "-t", "read", "-a", "4"}, "-i : invalid PCIe ID '0x100'\n",
     "", 0, {}},
    {"AddressBeyondThirtyTwoBits", {"reg", "-t", "read", "-a", "0x100000000"},
     "-a : invalid address '0x100000000'\n", "", 0, {}},
    {"DecimalAddressBeyondThirtyTwoBits", {"reg", "-t", "read", "-a", "4294967296"},
     "-a : invalid address '4294967296'\n", "", 0, {}},
    {"DataBeyondThirtyTwoBits", {"reg", "-t", "write", "-a", "4", "-d", "0x1FFFFFFFF"},
     "-d : invalid data '0x1FFFFFFFF'\n", "", 0, {}},
    {"HexWithoutDigits", {"reg", "-t", "read", "-a", "0x"}, "-a : invalid address '0x'\n", "", 0, {}},
    {"HexWithTrailingText", {"reg", "-t", "read", "-a", "0xE32G"}, "-a : invalid address '0xE32G'\n", "", 0, {}},
    {"HexInsideDigits", {"reg", "-t", "read", "-a", "10x5"}, "-a : invalid address '10x5'\n", "", 0, {}},
    {"NegativeData", {"reg", "-t", "write", "-a", "4", "-d", "-1"}, "-d : invalid data '-1'\n", "", 0, {}},
    {"BadType", {"reg", "-t", "copy"}, "-t : invalid type 'copy'\n", "", 0, {}},
    {"MissingAddress", {"reg", "-t", "read"}, "reg: option -a is required\n", "", 0, {}},
    {"MissingType", {"reg", "-a", "4"}, "reg: option -t is required\n", "", 0, {}},
    {"Repeated", {"reg", "-t", "read", "-a", "4", "-a", "8"}, "Duplicated option specified.\n", "", 1, {}},
    {"Alone", {"reg"}, helpOf(simple_reg_sh, simple_reg_help), "", 1, {}, "", "", true},
    {"Help", {"reg", "-h", "-a", "x"}, helpOf(simple_reg_sh, simple_reg_help), "", 0, {}},
};
// The names made by caseName must be unique within one table, or GoogleTest rejects the suite. The
// prefix Reg lets the gpio table use Alone and Help again.
INSTANTIATE_TEST_SUITE_P(Reg, RegGpioCommand, ::testing::ValuesIn(kRegs), caseName);

// One host serves all three runs, since the write has to outlast its own command to be read back.
TEST(RegState, WrittenRegisterIsReadBack) {
    clitest::EmulatedHost host(boardHost());
    // An ASSERT, because the reads below would prove nothing if the write had failed.
    ASSERT_EQ(host.run({"reg", "-i", "1", "-t", "write", "-a", "0x20", "-d", "0xCAFE"}).stream,
              "Write register successful.\n");
    EXPECT_EQ(host.run({"reg", "-i", "1", "-t", "read", "-a", "0x20"}).stream, "Data:0xcafe, Address:0x20\n" + kReadOk);
    // Another core's register of that address is another register.
    EXPECT_EQ(host.run({"reg", "-i", "0", "-t", "read", "-a", "0x20"}).stream, "Data:0x0, Address:0x20\n" + kReadOk);
}

// The core id sits above bit 15 of CDW12: a read on core 0 gives 0x000009e0, a write on core 1
// gives 0x00010ae0. The low bytes, E0 then 09 or 0A, are the pairs given to failing() in the table
// above. CDW13 holds the address, and CDW14 the data of a write.
TEST(RegTraces, ReadAndWriteDwordsWhileDebugging) {
    Command_Info regRow = {"reg", 4, doSReg, simple_reg_help, simple_reg_sh};
    // Each call starts from a new boardHost(), so the write below does not depend on the read
    // before it. regRow can be held by reference because it lives until the test ends.
    auto run = [&regRow](std::vector<std::string> words) {
        return arraytest::inChild(boardHost(), [&regRow, words] {
            // Must be set before the handler runs: the CDW lines are expected here, while the same
            // read in the table above prints none.
            dbg_enable = 1;
            // A named local, so the words stay alive until the handler has returned.
            shelltest::Words w(words);
            return regRow.cmdHandler(w.argc(), w.argv(), &regRow);
        });
    };
    EXPECT_EQ(run({"reg", "-t", "read", "-a", "0xE3200000"}).stream,
              "CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000009e0\nCDW[13]: 0xe3200000\n"
              "Data:0x86bc1e, Address:0xe3200000\n" + kReadOk);
    EXPECT_EQ(run({"reg", "-i", "1", "-t", "write", "-a", "8", "-d", "9"}).stream,
              "CDW[0] : 0x000000e2\nCDW[12]: 0x00010ae0\nCDW[13]: 0x00000008\nCDW[14]: 0x00000009\n"
              "Write register successful.\n");
}

// CDW12 with the default flag clear. --set-default=yes adds bit 16, which turns 0x11E0 into
// 0x111E0.
constexpr unsigned kGpio = 0x11E0;

// The three numbers after CDW12 are func-switch, level and value in that order, as AllBitmaps
// shows with 0xF0, 0x10 and 0xC0. A bitmap left out is sent as 0x30. Accepted bitmaps use bits 4
// to 7 only, so 0x31, 0x0F and 256 are refused, with the message in the second text; text that is
// no number is refused in the first. Unlike reg, a repeated option is no error here and the last
// one counts.
const CommandCase kGpios[] = {
    {"SetDefaultYes", {"gpio", "--set-default=yes"}, "GPIO setting success.\n", "", 0,
     {vendorSend(0x111E0, 0x30, 0x30, 0x30)}},
    {"SetDefaultNoAnyCase", {"gpio", "--set-default=NO"}, "GPIO setting success.\n", "", 0,
     {vendorSend(kGpio, 0x30, 0x30, 0x30)}},
    // A bitmap given as 0 is sent as 0, not as the default.
    {"ValueZero", {"gpio", "--value=0x00"}, "GPIO setting success.\n", "", 0, {vendorSend(kGpio, 0x30, 0x30, 0)}},
    {"AllZero", {"gpio", "--func-switch", "0", "--level=0", "--value=0"}, "GPIO setting success.\n", "", 0,
     {vendorSend(kGpio, 0, 0, 0)}},
    {"AllBitmaps", {"gpio", "--func-switch", "0xF0", "--level=0x10", "--value=0xC0", "--set-default=yes"},
     "GPIO setting success.\n", "", 0, {vendorSend(0x111E0, 0xF0, 0x10, 0xC0)}},
    {"LastValueCounts", {"gpio", "--func-switch=0xC0", "--func-switch=0xF0", "--level=192"},
     "GPIO setting success.\n", "", 0, {vendorSend(kGpio, 0xF0, 0xC0, 0x30)}},
    {"ShortForms", {"gpio", "-0", "0x30", "-1", "0x20", "-2", "0x10", "-3", "yes"}, "GPIO setting success.\n", "", 0,
     {vendorSend(0x111E0, 0x30, 0x20, 0x10)}},
    {"Fails", {"gpio", "--set-default=no"}, "GPIO setting failed.\n", kInvalidParameter, 4,
     {vendorSend(kGpio, 0x30, 0x30, 0x30)}, boardHost(failing(0xE0, 0x11))},
    {"FuncSwitchOutsideGpio", {"gpio", "--func-switch", "0x31"}, "", "Func-switch value is not correct: 0x00000031\n",
     0, {}},
    {"LevelOutsideGpio", {"gpio", "--level", "0x0F"}, "", "Level value is not correct: 0x0000000f\n", 0, {}},
    {"ValueOutsideGpio", {"gpio", "--value=256"}, "", "Default value is not correct: 0x00000100\n", 0, {}},
    // The range is tested on the whole value: 0x100000030 is not 0x30.
    {"FuncSwitchBeyondThirtyTwoBits", {"gpio", "--func-switch=0x100000030"},
     "--func-switch: Function switch range is not correct. \n", "", 0, {}},
    {"LevelNotHex", {"gpio", "--level=0x"}, "--level: Level range is not correct. \n", "", 0, {}},
    {"ValueNotANumber", {"gpio", "--value=high"}, "--value: Value range is not correct. \n", "", 0, {}},
    {"SetDefaultOne", {"gpio", "--set-default=1"}, "--set-default: Set default is not correct \n", "", 0, {}},
    {"Alone", {"gpio"}, helpOf(simple_gpio_sh, simple_gpio_help), "", 1, {}, "", "", true},
    {"Help", {"gpio", "-h"}, helpOf(simple_gpio_sh, simple_gpio_help), "", 0, {}},
};
// Runs on the fixture shared with reg; only the prefix keeps the two sets of test names apart.
INSTANTIATE_TEST_SUITE_P(Gpio, RegGpioCommand, ::testing::ValuesIn(kGpios), caseName);

}  // namespace
