// The controller switch commands end to end: every member's success and
// failure texts, its dwords on the wire, its refusals, and sf, offline and
// chkalive through rows of their own in a child process.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Functions/simple/unregistered.h"
#include "board_cli.h"
#include "child_run.h"
#include "commands.h"
#include "shell_capture.h"

namespace {

using arraytest::ChildRun;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::inChild;
using arraytest::vendorRead;
using arraytest::vendorSend;
using boardtest::boardHost;
using boardtest::failing;
using clitest::row;

// Drives the switch commands through tables of cases: the words typed, the expected stream and
// output text, the exit status, the commands on the wire and, where needed, a host that fails.
// Members in the command table run through SwitchCommand, while sf, offline and chkalive have
// their handlers called through their own rows by UnregisteredSwitch. Both paths use the same case
// type and the same builders for wire lines. Separate tests cover state kept between two commands
// and the dwords traced while debugging. The shared strings come before the tables because the
// tables copy them during start-up, in order of definition.
std::string helpOf(const char *sh, const char *page) { return std::string("Description") + sh + page; }

// The exit status that goes with this text is 4, the low 8 bits of 0x704.
const std::string kInvalidParameter = "Invalid parameter (Status Code: 0x704)\n";
// Follows "enable" or "disable" on success for zlf, protect and sriov. Their failure lines end in
// "failed." and do not ask for a reboot.
const char kReboot[] = " success. Please shutdown and boot your system to make function work as normal.\n";

// Shared by the four tables below. Each table is instantiated under its own prefix, so a failing
// test names its group as well as its case.
class SwitchCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(SwitchCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), boardHost()); }

// The first number given to vendorSend is CDW12, the third CDW14, which carries 1 for on and 0 for
// off. The two bytes given to failing are the low bytes of CDW12: 0xE0 and 0x0D pick out 0x0DE0.
// ZlfAlone and ZlfMissingAction use the same words and differ in the last flag: the first expects
// the help page with status 1, the second the missing option message with status 0.
const CommandCase kOnOff[] = {
    {"ZlfOn", {"zlf", "-a", "on"}, std::string("ZLF enable") + kReboot, "", 0, {vendorSend(0x0DE0, 0, 1)}},
    {"ZlfOffAnyCase", {"zlf", "--action=OFF"}, std::string("ZLF disable") + kReboot, "", 0, {vendorSend(0x0DE0, 0, 0)}},
    {"ZlfFails", {"zlf", "-a", "on"}, "ZLF enable failed.\n", kInvalidParameter, 4, {vendorSend(0x0DE0, 0, 1)},
     boardHost(failing(0xE0, 0x0D))},
    // A failure whose low 8 bits are 0 must not exit as success.
    {"ZlfFailsWithStatus100h", {"zlf", "-a", "off"}, "ZLF disable failed.\n",
     "Completion Queue Invalid (Status Code: 0x100)\n", 1, {vendorSend(0x0DE0, 0, 0)},
     boardHost(failing(0xE0, 0x0D, R"("sct": 1, "sc": 0)"))},
    {"ProtectOn", {"protect", "-a", "on"}, std::string("Protect enable") + kReboot, "", 0, {vendorSend(0x15E0, 0, 1)}},
    {"ProtectFails", {"protect", "-a", "off"}, "Protect disable failed.\n", kInvalidParameter, 4,
     {vendorSend(0x15E0, 0, 0)}, boardHost(failing(0xE0, 0x15))},
    {"SriovOff", {"sriov", "-a", "off"}, std::string("SRIOV disable") + kReboot, "", 0, {vendorSend(0x0EE0, 0, 0)}},
    {"SriovFails", {"sriov", "-a", "on"}, "SRIOV enable failed.\n", kInvalidParameter, 4, {vendorSend(0x0EE0, 0, 1)},
     boardHost(failing(0xE0, 0x0E))},
    {"ZlfAlone", {"zlf"}, helpOf(simple_zlf_sh, simple_zlf_help), "", 1, {}, "", "", true},
    {"ZlfHelp", {"zlf", "-h"}, helpOf(simple_zlf_sh, simple_zlf_help), "", 0, {}},
    {"ZlfMissingAction", {"zlf"}, "zlf: option -a is required\n", "", 0, {}},
    {"ZlfRepeated", {"zlf", "-a", "on", "-a", "off"}, "Duplicated option specified.\n", "", 1, {}},
    {"ZlfBadAction", {"zlf", "-a", "yes"}, "-a : invalid action 'yes'.\n", "", 0, {}},
    {"ProtectBadAction", {"protect", "-a", ""}, "-a : invalid action ''.\n", "", 0, {}},
    {"SriovUnknownOption", {"sriov", "-x"}, "", "", 0, {}, "", "sriov: illegal option -- x\n"},
};
INSTANTIATE_TEST_SUITE_P(OnOff, SwitchCommand, ::testing::ValuesIn(kOnOff), caseName);

// vpd puts its target in CDW14, 1 for SPI and 0 for EEPROM. debuglv puts it in CDW12 from bit 16
// up: level 1 gives 0x10000 + 0x12E0 = 0x112E0. A bad target is refused even after a good one was
// seen, and then nothing is sent.
const CommandCase kTargets[] = {
    {"VpdSpi", {"vpd", "-t", "SPI"}, "VPD access to SPI success.\n", "", 0, {vendorSend(0x10E0, 0, 1)}},
    {"VpdEeprom", {"vpd", "--target=eeprom"}, "VPD access to EEPROM success.\n", "", 0, {vendorSend(0x10E0, 0, 0)}},
    // -t may repeat, and once spi was seen the target stays SPI.
    {"VpdSpiStays", {"vpd", "-t", "spi", "-t", "eeprom"}, "VPD access to SPI success.\n", "", 0,
     {vendorSend(0x10E0, 0, 1)}},
    {"VpdLastEepromAfterEeprom", {"vpd", "-t", "eeprom", "-t", "eeprom"}, "VPD access to EEPROM success.\n", "", 0,
     {vendorSend(0x10E0, 0, 0)}},
    {"VpdEepromThenSpi", {"vpd", "-t", "eeprom", "-t", "spi"}, "VPD access to SPI success.\n", "", 0,
     {vendorSend(0x10E0, 0, 1)}},
    {"VpdFails", {"vpd", "-t", "spi"}, "VPD access to SPI failed.\n", kInvalidParameter, 4, {vendorSend(0x10E0, 0, 1)},
     boardHost(failing(0xE0, 0x10))},
    {"VpdBadTarget", {"vpd", "-t", "spi", "-t", "flash"}, "-t : invalid target 'flash'.\n", "", 0, {}},
    {"VpdMissingTarget", {"vpd"}, "vpd: option -t is required\n", "", 0, {}},
    {"DebugLevelNormal", {"debuglv", "-t", "0"}, "debug level access to normal success.\n", "", 0,
     {vendorSend(0x12E0)}},
    {"DebugLevelErrorOnly", {"debuglv", "-t", "1"}, "debug level access to error only success.\n", "", 0,
     {vendorSend(0x112E0)}},
    {"DebugLevelFails", {"debuglv", "-t", "1"}, "debug level access to error only failed.\n", kInvalidParameter, 4,
     {vendorSend(0x112E0)}, boardHost(failing(0xE0, 0x12))},
    {"DebugLevelTwo", {"debuglv", "-t", "2"}, "-t : invalid target '2'.\n", "", 0, {}},
    // "0" and "1" are whole texts.
    {"DebugLevelLeadingZero", {"debuglv", "-t", "01"}, "-t : invalid target '01'.\n", "", 0, {}},
    {"DebugLevelRepeated", {"debuglv", "-t", "0", "-t", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"DebugLevelAlone", {"debuglv"}, helpOf(simple_debuglv_sh, simple_debuglv_help), "", 1, {}, "", "", true},
};
INSTANTIATE_TEST_SUITE_P(Targets, SwitchCommand, ::testing::ValuesIn(kTargets), caseName);

// The channel goes into CDW12 from bit 16 up, so channel 4 gives 0x40000 + 0x14E0 = 0x414E0.
// Channels 1, 2 and 4 are accepted; 0, 3 and hex spellings are refused. 65537 is 0x10001, whose
// low 16 bits are 1, so the range has to be checked before the number is narrowed. -t and -a lead
// to the help page, even next to a valid -i.
const CommandCase kI2c[] = {
    {"ChannelOne", {"i2c", "-i", "1"}, "Pass\n", "", 0, {vendorSend(0x114E0)}},
    {"ChannelTwo", {"i2c", "--id=2"}, "Pass\n", "", 0, {vendorSend(0x214E0)}},
    {"ChannelFour", {"i2c", "-i", "4"}, "Pass\n", "", 0, {vendorSend(0x414E0)}},
    // The result is 0 whatever the test found.
    {"Fails", {"i2c", "-i", "2"}, "Fail\n", kInvalidParameter, 0, {vendorSend(0x214E0)},
     boardHost(failing(0xE0, 0x14))},
    {"ChannelThree", {"i2c", "-i", "3"}, "-i : invalid device id '3'\n", "", 0, {}},
    {"ChannelZero", {"i2c", "-i", "0"}, "-i : invalid device id '0'\n", "", 0, {}},
    {"ChannelInHex", {"i2c", "-i", "0x1"}, "-i : invalid device id '0x1'\n", "", 0, {}},
    {"ChannelEmpty", {"i2c", "-i", ""}, "-i : invalid device id ''\n", "", 0, {}},
    // A channel that wraps 16 bits to 1 is refused, never sent.
    {"ChannelBeyondSixteenBits", {"i2c", "-i", "65537"}, "-i : invalid device id '65537'\n", "", 0, {}},
    {"TypeShowsHelp", {"i2c", "-t", "1", "-i", "1"}, helpOf(simple_i2c_sh, simple_i2c_help), "", 0, {}},
    {"ActionShowsHelp", {"i2c", "-a", "x"}, helpOf(simple_i2c_sh, simple_i2c_help), "", 0, {}},
    {"Repeated", {"i2c", "-i", "1", "-i", "2"}, "Duplicated option specified.\n", "", 1, {}},
    {"MissingChannel", {"i2c"}, "i2c: option -i is required\n", "", 0, {}},
};
INSTANTIATE_TEST_SUITE_P(I2c, SwitchCommand, ::testing::ValuesIn(kI2c), caseName);

// Must stand before kInverse, whose rows are built from it at start-up. The label has 30
// characters, more than the width of 23 passed to row, so no padding is added and only the single
// blank separates it from the value.
const std::string kInverseLine = "GPIO 8,9,10,11 Inverse Status:";

// Reading and setting are different functions, 0x1AE0 and 0x19E0. Setting carries the new state in
// bit 16: 0x119E0 for inverse, 0x19E0 for noinverse. A failed get still prints its status line
// before the failure line. The two set actions share one success text, so only the wire line tells
// them apart.
const CommandCase kInverse[] = {
    {"Get", {"inverse", "-a", "get"}, row(23, kInverseLine, "No Inverse") + "Get Inverse Status success.\n", "", 0,
     {vendorRead(0x1AE0)}},
    // The buffer keeps its 0xFF bytes: the state is unknown.
    {"GetFails", {"inverse", "-a", "GET"},
     row(23, kInverseLine, "Unknown Status") + "Get Inverse Status failed.(error code: 0x704)\n", kInvalidParameter, 4,
     {vendorRead(0x1AE0)}, boardHost(failing(0xE0, 0x1A))},
    {"SetInverse", {"inverse", "-a", "inverse"}, "Set Inverse success.\n", "", 0, {vendorSend(0x119E0)}},
    {"SetNoInverse", {"inverse", "-a", "noinverse"}, "Set Inverse success.\n", "", 0, {vendorSend(0x19E0)}},
    {"SetFails", {"inverse", "-a", "inverse"}, "Set Inverse failed.(error code: 0x704)\n", kInvalidParameter, 4,
     {vendorSend(0x119E0)}, boardHost(failing(0xE0, 0x19))},
    {"BadAction", {"inverse", "-a", "set"}, "-a : invalid action 'set'.\n", "", 0, {}},
    {"Repeated", {"inverse", "-a", "get", "-a", "get"}, "Duplicated option specified.\n", "", 1, {}},
    {"Missing", {"inverse"}, "inverse: option -a is required\n", "", 0, {}},
    {"Alone", {"inverse"}, helpOf(simple_inverse_sh, simple_inverse_help), "", 1, {}, "", "", true},
};
INSTANTIATE_TEST_SUITE_P(Inverse, SwitchCommand, ::testing::ValuesIn(kInverse), caseName);

// All four runs share one host, because the state set by one command has to be there for the next.
// Both directions are tested: a get that gave the same answer each time would fail one of them.
// The sets are asserted, since a get after a failed set would prove nothing.
TEST(SwitchState, InverseSetIsReadBack) {
    clitest::EmulatedHost host(boardHost());
    ASSERT_EQ(host.run({"inverse", "-a", "inverse"}).stream, "Set Inverse success.\n");
    EXPECT_EQ(host.run({"inverse", "-a", "get"}).stream,
              row(23, kInverseLine, "Inverse") + "Get Inverse Status success.\n");
    ASSERT_EQ(host.run({"inverse", "-a", "noinverse"}).stream, "Set Inverse success.\n");
    EXPECT_EQ(host.run({"inverse", "-a", "get"}).stream,
              row(23, kInverseLine, "No Inverse") + "Get Inverse Status success.\n");
}

// ---- the members in no command table ---------------------------------------

std::function<int()> handler(Command_Info &rowOf, const std::vector<std::string> &words, bool debug = false) {
    return [&rowOf, words, debug] {
        dbg_enable = debug ? 1 : 0;
        shelltest::Words w(words);
        return rowOf.cmdHandler(w.argc(), w.argv(), &rowOf);
    };
}

// Adds to a case the row whose handler is to run, since these commands cannot be found by name in
// a command table.
struct RowCase {
    CommandCase c;
    Command_Info *row;
};
// Found by GoogleTest through argument-dependent lookup. Without it a failing case would be
// reported as a dump of the struct's bytes.
void PrintTo(const RowCase &r, std::ostream *os) { *os << r.c.name; }

class UnregisteredSwitch : public ::testing::TestWithParam<RowCase> {};

TEST_P(UnregisteredSwitch, SendsAndPrints) {
    const CommandCase &c = GetParam().c;
    // An empty host text in a case means the ordinary board; the failure cases bring their own.
    const ChildRun r = inChild(c.host.empty() ? boardHost() : c.host, handler(*GetParam().row, c.words));
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    // Compares the whole list, so an extra command fails the test just as a missing one does, and
    // an empty list states that a refusal sent nothing.
    EXPECT_EQ(r.sent, c.sent);
}

// Short names for the table below. They point at the shared rows themselves, so handler passes the
// real row on to the command.
Command_Info *const kSf = &simple_sf_row;
Command_Info *const kOffline = &simple_offline_row;
Command_Info *const kChkAlive = &simple_chkalive_row;

// The argument sits in CDW12 from bit 16 up: sf target 1 gives 0x121E0, and offline id 3 gives
// 0x30000 + 0x0BE1 = 0x30BE1. Id 65535 is the largest that fits, giving 0xFFFF0BE1; it is sent,
// and the adapter refuses it as it does id 5. Their exit status 6 is the low 8 bits of 0x706. sf
// and offline without options show help with status 1, unlike chkalive.
const RowCase kRows[] = {
    {{"SfSinglePort", {"sf", "-t", "0"}, "Switch feature to single port success.\n", "", 0, {vendorSend(0x21E0)}}, kSf},
    {{"SfDualPort", {"sf", "--target=1"}, "Switch feature to dual port success.\n", "", 0, {vendorSend(0x121E0)}}, kSf},
    {{"SfFails", {"sf", "-t", "1"}, "Switch feature to dual port failed.\n", kInvalidParameter, 4,
      {vendorSend(0x121E0)}, boardHost(failing(0xE0, 0x21))},
     kSf},
    {{"SfBadTarget", {"sf", "-t", "dual"}, "-t : invalid target 'dual'.\n", "", 0, {}}, kSf},
    {{"SfAlone", {"sf"}, helpOf(simple_sf_sh, simple_sf_help), "", 1, {}}, kSf},
    {{"SfHelp", {"sf", "-h"}, helpOf(simple_sf_sh, simple_sf_help), "", 0, {}}, kSf},
    {{"OfflinePd", {"offline", "-i", "3"}, "offline command success.\n", "", 0, {vendorSend(0x30BE1)}}, kOffline},
    {{"OfflineUnknownPd", {"offline", "-i", "5"}, "offline command failed.(error code: 0x706)\n",
      "Invalid HD ID (Status Code: 0x706)\n", 6, {vendorSend(0x50BE1)}},
     kOffline},
    {{"OfflineLastId", {"offline", "-i", "65535"}, "offline command failed.(error code: 0x706)\n",
      "Invalid HD ID (Status Code: 0x706)\n", 6, {vendorSend(0xFFFF0BE1)}},
     kOffline},
    // CDW12 bits 16-31: 65536 is refused, never sent as PD 0.
    {{"OfflineBeyondSixteenBits", {"offline", "-i", "65536"}, "invalid id '65536'\n", "", 0, {}}, kOffline},
    {{"OfflineNotANumber", {"offline", "-i", "1a"}, "-i: id should be a number\n", "", 0, {}}, kOffline},
    {{"OfflineEmpty", {"offline", "-i", ""}, "-i: id should be a number\n", "", 0, {}}, kOffline},
    {{"OfflineRepeated", {"offline", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}}, kOffline},
    {{"OfflineHelp", {"offline", "-h"}, helpOf(simple_offline_sh, simple_offline_help), "", 0, {}}, kOffline},
    {{"OfflineAlone", {"offline"}, helpOf(simple_offline_sh, simple_offline_help), "", 1, {}}, kOffline},
    // The word alone sends.
    {{"ChkAliveAlone", {"chkalive"}, "Check adapter is alive.\n", "", 0, {vendorSend(0x1EE0)}}, kChkAlive},
    {{"ChkAliveFails", {"chkalive"}, "Check adapter alive failed.(error code: 0x704)\n", kInvalidParameter, 4,
      {vendorSend(0x1EE0)}, boardHost(failing(0xE0, 0x1E))},
     kChkAlive},
    {{"ChkAliveHelp", {"chkalive", "-h"}, helpOf(simple_chkalive_sh, simple_chkalive_help), "", 0, {}}, kChkAlive},
    {{"ChkAliveUnknownOption", {"chkalive", "-x"}, "", "", 0, {}, "", "chkalive: illegal option -- x\n"},
     kChkAlive},
};
// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, UnregisteredSwitch, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RowCase> &i) { return i.param.c.name; });

// The word alone would show the help page with status 1, as OfflineAlone expects. A second word is
// needed to get as far as the check for -i, which ends with status 0 and sends nothing.
TEST(UnregisteredSwitch, MissingValueOptionIsRequired) {
    // Only the shared output option: the value option is missing.
    const ChildRun r = inChild(boardHost(), handler(simple_offline_row, {"offline", "-\x01utput"}));
    EXPECT_EQ(r.stream, "offline: option -i is required\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.sent.empty());
}

// With debugging on, the dwords are printed before the result line, so the trace is there even if
// the command then fails. zlf also traces CDW14, where its on or off value travels. sf and offline
// carry their argument in CDW12 and print just two lines.
TEST(SwitchTraces, DwordsOfEachMemberWhileDebugging) {
    // zlf has no row of its own to borrow here, so one is built locally. handler keeps a reference
    // to it, which is valid because inChild finishes before the test returns.
    Command_Info zlfRow = {"zlf", 4, doSZLF, simple_zlf_help, simple_zlf_sh};
    const ChildRun zlf = inChild(boardHost(), handler(zlfRow, {"zlf", "-a", "on"}, true));
    EXPECT_EQ(zlf.stream, std::string("CDW[0] : 0x000000e2\nCDW[12]: 0x00000de0\nCDW[14]: 0x00000001\nZLF enable") +
                              kReboot);
    const ChildRun sf = inChild(boardHost(), handler(simple_sf_row, {"sf", "-t", "1"}, true));
    EXPECT_EQ(sf.stream, "CDW[0] : 0x000000e2\nCDW[12]: 0x000121e0\nSwitch feature to dual port success.\n");
    // Id 2 shows up as 0x20000 + 0x0BE1 = 0x00020be1, the same layout that the offline rows above
    // check on the wire.
    const ChildRun offline = inChild(boardHost(), handler(simple_offline_row, {"offline", "-i", "2"}, true));
    EXPECT_EQ(offline.stream, "CDW[0] : 0x000000e2\nCDW[12]: 0x00020be1\noffline command success.\n");
}

}  // namespace
