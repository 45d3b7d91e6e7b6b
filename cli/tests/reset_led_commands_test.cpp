// The reset and led commands end to end: CDW14 of each type, action and
// LED state, the refusals and the ids at their limits, and the LED target
// of a PD.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Functions/simple/board.h"
#include "board_cli.h"
#include "commands.h"

namespace {

using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::vendorSend;
using boardtest::boardHost;
using boardtest::failing;

// Builds the page expected both from the bare command (exit status 1) and from the help option
// (exit status 0).
std::string helpOf(const char *sh, const char *page) { return std::string("Description") + sh + page; }

// The exit status follows the last digit of the status code: 0x704 is expected with 4, and 0x706
// below with 6.
const std::string kInvalidParameter = "Invalid parameter (Status Code: 0x704)\n";
const std::string kInvalidHd = "Invalid HD ID (Status Code: 0x706)\n";
// CDW12 of every reset; the type, action and id travel in CDW14 instead. Its bytes E1 and 08 are
// the pair that the Fails case passes to failing().
constexpr unsigned kReset = 0x08E1;

class ResetLedCommand : public ::testing::TestWithParam<CommandCase> {};
// Shared by the reset and led tables. Each case gets a newly made host, and the two Fails cases
// name their own.
TEST_P(ResetLedCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), boardHost()); }

// CDW14 is the action in bits 24-31, the type in bits 16-23 and the id in bits 0-15. For PowerOff,
// off is 2, power is 1 and the pin is 1, which gives 0x02010001; cycle and device are both 0. An
// id of 65536 would reach into the type: 0x10000 is the very dword of PowerCycleOfPinZero. 65535
// still fits, so it is sent and the host refuses it. Options are judged in the order typed: in
// RefusalBeforeHelp the bad id comes before -h and is reported, while in Help it comes after and
// is not.
const CommandCase kResets[] = {
    {"Device", {"reset", "-i", "0", "-t", "device"}, "Reset success\n", "", 0, {vendorSend(kReset, 0, 0)}},
    {"PowerOff", {"reset", "-i", "1", "-t", "power", "-a", "off"}, "Reset success\n", "", 0,
     {vendorSend(kReset, 0, 0x02010001)}},
    {"PerstnOn", {"reset", "-i", "3", "-t", "PERSTN", "-a", "on"}, "Reset success\n", "", 0,
     {vendorSend(kReset, 0, 0x01020003)}},
    {"PowerCycleOfPinZero", {"reset", "-t", "power", "-a", "cycle"}, "Reset success\n", "", 0,
     {vendorSend(kReset, 0, 0x00010000)}},
    {"LongFormsWithEquals", {"reset", "--pdid=2", "--type=perstn", "--action=off"}, "Reset success\n", "", 0,
     {vendorSend(kReset, 0, 0x02020002)}},
    // Without -t the PD's device is reset; an -a given then is not sent.
    {"ActionWithoutType", {"reset", "-i", "0", "-a", "off"}, "Reset success\n", "", 0, {vendorSend(kReset, 0, 0)}},
    {"NoIdResetsPdZero", {"reset", "-t", "device"}, "Reset success\n", "", 0, {vendorSend(kReset, 0, 0)}},
    {"LastId", {"reset", "-i", "65535", "-t", "device"}, "Reset failed.\n", kInvalidHd, 6,
     {vendorSend(kReset, 0, 0xFFFF)}},
    {"Fails", {"reset", "-i", "1", "-t", "device"}, "Reset failed.\n", kInvalidParameter, 4, {vendorSend(kReset, 0, 1)},
     boardHost(failing(0xE1, 0x08))},
    // CDW14 bits 0-15: 65536 is refused, never sent as PD 0.
    {"IdBeyondSixteenBits", {"reset", "-i", "65536", "-t", "device"}, "-i : invalid device id '65536'\n", "", 0, {}},
    {"IdNegative", {"reset", "-i", "-1", "-t", "device"}, "-i : invalid device id '-1'\n", "", 0, {}},
    {"IdEmpty", {"reset", "-i", "", "-t", "device"}, "-i : invalid device id ''\n", "", 0, {}},
    {"PowerPinTwo", {"reset", "-i", "2", "-t", "power", "-a", "on"}, "Power Pin ID only support 0 or 1\n", "", 1, {}},
    {"PerstnWithoutAction", {"reset", "-t", "perstn"}, "reset: option -a is required\n", "", 0, {}},
    {"PowerWithoutAction", {"reset", "-i", "0", "-t", "power"}, "reset: option -a is required\n", "", 0, {}},
    {"DeviceWithAction", {"reset", "-i", "0", "-t", "device", "-a", "cycle"}, "Option action is not allow.\n", "", 0,
     {}},
    // --action written without "=" carries no value.
    {"ActionWithoutValue", {"reset", "-t", "power", "--action", "on"}, "-a : invalid action ''.\n", "", 0, {}},
    {"BadAction", {"reset", "-a", "reboot"}, "-a : invalid action 'reboot'.\n", "", 0, {}},
    {"BadType", {"reset", "-t", "pcie"}, "-t : invalid type 'pcie'.\n", "", 0, {}},
    {"RepeatedId", {"reset", "-i", "0", "-i", "1", "-t", "device"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedType", {"reset", "-t", "device", "-t", "power"}, "Duplicated option specified.\n", "", 1, {}},
    {"Alone", {"reset"}, helpOf(simple_reset_sh, simple_reset_help), "", 1, {}, "", "", true},
    {"Help", {"reset", "-h", "-i", "x"}, helpOf(simple_reset_sh, simple_reset_help), "", 0, {}},
    {"RefusalBeforeHelp", {"reset", "-i", "x", "-h"}, "-i : invalid device id 'x'\n", "", 0, {}},
};
// Case names need to be unique only within this table, since the prefix Reset separates them from
// the led cases of the same name.
INSTANTIATE_TEST_SUITE_P(Reset, ResetLedCommand, ::testing::ValuesIn(kResets), caseName);

// The object is chosen by CDW12, 0x07E1 for rc and 0x07E0 for ep. CDW14 holds the action above bit
// 15 and the id below it, with off 0, on 1, sb 2 and qb 3: quick blink of LED 2 is 0x30002.
// UnknownLed fills all sixteen id bits and the action stays intact, 0x1FFFF. BadObject and
// BadAction leave out other required options, so a bad value must be reported before a missing
// one.
const CommandCase kLeds[] = {
    {"RootComplexQuickBlink", {"led", "-o", "rc", "-i", "2", "-a", "qb"}, "LED control success\n", "", 0,
     {vendorSend(0x07E1, 0, 0x30002)}},
    {"EndPointOn", {"led", "-o", "EP", "-i", "0", "-a", "on"}, "LED control success\n", "", 0,
     {vendorSend(0x07E0, 0, 0x10000)}},
    {"EndPointSlowBlink", {"led", "--object=ep", "--id=3", "--action=sb"}, "LED control success\n", "", 0,
     {vendorSend(0x07E0, 0, 0x20003)}},
    {"EndPointOff", {"led", "-o", "ep", "-i", "1", "-a", "off"}, "LED control success\n", "", 0,
     {vendorSend(0x07E0, 0, 1)}},
    {"UnknownLed", {"led", "-o", "ep", "-i", "65535", "-a", "on"}, "LED control failed.\n", kInvalidParameter, 4,
     {vendorSend(0x07E0, 0, 0x1FFFF)}},
    // Refused, never sent as LED 4464.
    {"IdBeyondSixteenBits", {"led", "-o", "ep", "-i", "70000", "-a", "on"}, "-i : invalid id '70000'\n", "", 0, {}},
    {"IdEmpty", {"led", "-o", "ep", "-i", "", "-a", "on"}, "-i : invalid id ''\n", "", 0, {}},
    {"Fails", {"led", "-o", "rc", "-i", "0", "-a", "off"}, "LED control failed.\n", kInvalidParameter, 4,
     {vendorSend(0x07E1, 0, 0)}, boardHost(failing(0xE1, 0x07))},
    {"MissingId", {"led", "-o", "ep", "-a", "on"}, "led: option -i is required\n", "", 0, {}},
    {"MissingObject", {"led", "-i", "0", "-a", "on"}, "led: option -o is required\n", "", 0, {}},
    {"MissingAction", {"led", "-o", "ep", "-i", "0"}, "led: option -a is required\n", "", 0, {}},
    {"BadObject", {"led", "-o", "pd"}, "-o : invalid object 'pd'.\n", "", 0, {}},
    {"BadAction", {"led", "-a", "blink"}, "-a : invalid action 'blink'.\n", "", 0, {}},
    {"Repeated", {"led", "-o", "ep", "-o", "rc", "-i", "0", "-a", "on"}, "Duplicated option specified.\n", "", 1, {}},
    {"Alone", {"led"}, helpOf(simple_led_sh, simple_led_help), "", 1, {}, "", "", true},
    {"Help", {"led", "--help"}, helpOf(simple_led_sh, simple_led_help), "", 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Led, ResetLedCommand, ::testing::ValuesIn(kLeds), caseName);

// PDs 1 and 2 trade places, so the target is not simply the PD number: PD 1 gives 2 and PD 2 gives
// 1. Anything outside 0 to 3 gives 255.
TEST(LedTarget, PdsZeroToThreeAndNoOther) {
    // 4 and -1 are the nearest values outside the range; INT_MIN and INT_MAX check that both ends
    // are bounded for every int.
    const struct {
        int pd;
        int target;
    } kTargets[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 255}, {-1, 255}, {INT_MIN, 255}, {INT_MAX, 255}};
    // The PD is added to the failure message because all rows share this line. EXPECT lets the
    // remaining rows run after a mismatch.
    for (const auto &t : kTargets) EXPECT_EQ(getLEDTargetID(t.pd), t.target) << t.pd;
}

}  // namespace
