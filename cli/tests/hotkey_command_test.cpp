// The hotkey command end to end: the real qtz_cli on an emulated host, with
// the dwords that reached the controller, stream, standard output and the
// exit status; the secure erase's answers come on standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "boot_guard.h"
#include "child_run.h"
#include "commands.h"
#include "shell_capture.h"

namespace {

using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::joined;
using arraytest::kNsInfo;
using arraytest::kPdInfo;
using arraytest::kVdInfo;
using arraytest::line;
using arraytest::lines;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::CliResult;
using clitest::EmulatedHost;

// PD ids 0 to 7: PDs 1, 3 and 4 belong to VDs, the others are free. VD 0
// (PD 1) holds the boot namespace 1; VD 2 is PDs 3 and 4.
std::string hotkeyHost(const std::string &features = "0x0E", const std::string &pcie = "[]",
                       const std::string &faults = "[]", const std::string &pds = "",
                       const std::string &board = R"({"registers": []})") {
    // features is text placed inside quotes, while pcie, faults and board must be whole JSON
    // values. pds is the inside of an array without its brackets, and an empty one selects the
    // eight default PDs. PD 0 has no ssd_adapter_id there.
    const std::string pdList =
        pds.empty() ? R"({"id": 0}, {"id": 1, "status": 1, "ssd_adapter_id": 1}, {"id": 2, "ssd_adapter_id": 2},
                       {"id": 3, "status": 1, "ssd_adapter_id": 3}, {"id": 4, "status": 1, "ssd_adapter_id": 4},
                       {"id": 5, "ssd_adapter_id": 5}, {"id": 6, "ssd_adapter_id": 6},
                       {"id": 7, "ssd_adapter_id": 7})"
                    : pds;
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 1, "max_pd": 8, "max_vd": 4, "max_pd_per_vd": 8, "max_ns_per_vd": 4, "max_ns": 8,
               "support_raid_mode": "0xFF", "stripe_size_supported": "0x07", "features": ")" +
           features + R"(", "pcie": )" + pcie + R"(},
      "pds": [)" + pdList + R"(],
      "vds": [{"id": 0, "raid_mode": 0, "members": [1], "lba": 2097152},
              {"id": 2, "raid_mode": 0, "members": [3, 4], "lba": 2097152}],
      "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 2097152},
                     {"nsid": 2, "device_type": 1, "parent": 2, "status": 5, "lba": 2097152}],
      "bga_duration_ms": {"quick_init": 3600000},
      "board": )" + board + R"(,
      "faults": )" + faults + R"(
  }],
  "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}
})";
}

// The bound is the max_pd of hotkeyHost, and both must change together. The create key reads the
// whole range even when its first free PD has id 0.
std::vector<std::string> pdScan() {
    std::vector<std::string> reads;
    for (unsigned id = 0; id < 8; ++id) reads.push_back(vendorRead(kPdInfo, id));
    return reads;
}

// One read for each of the four ids that max_vd allows, including 1 and 3, which hold no VD.
std::vector<std::string> vdScan() {
    std::vector<std::string> reads;
    for (unsigned id = 0; id < 4; ++id) reads.push_back(vendorRead(kVdInfo, id));
    return reads;
}

// The two reads that decide whether a VD holds the boot volume. They are sent again for each VD
// examined: deleting VDs 0 and 2 gives this pair twice, and the delete of VD 2 follows the second
// pair.
const std::vector<std::string> kOsVolumeCheck = {vendorRead(kNsInfo), vendorRead(0xE0)};

// The PD id stands before the braces, which hold CDW10 to CDW15. That puts 0x200 in CDW10, 0x80 in
// CDW14 and 1 in CDW15, the same values the trace test at the end of the file expects.
std::string erase(unsigned pd) {
    return line("vmhba2", 0xC3, pd, {0x200, 0, 0, 0, 0x80, 1}, 1, 0);
}

// The core number goes into the upper half of CDW12 and the address into CDW13. Core 3 gives
// 0x000309E0, because the shift binds tighter than the or. The reply is a single 4-byte register.
std::string registerRead(unsigned core, unsigned address) {
    return line("vmhba2", 0xE2, 0, {0, 0, 0x09E0 | core << 16, address, 0, 0}, 1, 4);
}

const std::string kHelpPage = std::string("Description") + simple_hotkey_sh + simple_hotkey_help;

// Options take effect while they are being parsed. That is why a second -k still erases its PD
// before the command ends with the duplicate message and status 1, and why the waiver has to come
// before the key it is meant for.
class HotkeyCommand : public ::testing::TestWithParam<CommandCase> {};
// The host given here serves the rows that bring none of their own. Rows that need faults, a PCIe
// list or registers build theirs with hotkeyHost.
TEST_P(HotkeyCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), hotkeyHost()); }

// Type 0 is an end point and type 1 a root complex. The entry of type 255 ends the list, so the
// root complex after it gets no read: the view is expected to show cores 0, 1 and 2, and not core
// 3.
const std::string kTwoEndPointsOneRootComplex =
    R"([{"type": 0, "id": 0}, {"type": 0, "id": 1}, {"type": 1, "id": 0}, {"type": 255}, {"type": 1, "id": 1}])";
// The end points are shown first although a root complex opens the list. End point n is read from
// core n, root complex n from core n + 2, and each step adds 0x200000 to the address: 0xE2203148
// for core 2, 0xE2403148 for core 3. The view stops at core 5, so the last entry has no line.
const std::string kOneEndPointFourRootComplexes =
    R"([{"type": 1, "id": 0}, {"type": 0, "id": 0}, {"type": 1, "id": 1}, {"type": 1, "id": 2}, {"type": 1, "id": 3},
        {"type": 1, "id": 4}])";
// The register of each core the w key reads, and the backend devices whose
// cores (2 onwards) the controller knows. In kMissingCore backend 1 (core 3)
// is missing and core 4 has no register set, which reads 0.
const std::string kRegisters = R"({"registers": [
    {"core": 0, "address": "0xE3203148", "value": "0x0086BC1E"}, {"core": 1, "address": "0xE3403148", "value": "0x11"},
    {"core": 2, "address": "0xE2203148", "value": "0x22"}, {"core": 3, "address": "0xE2403148", "value": "0x33"},
    {"core": 4, "address": "0xE2603148", "value": "0x44"}, {"core": 5, "address": "0xE2803148", "value": "0x55"}],
  "backend": [{"id": 0}, {"id": 1}, {"id": 2}, {"id": 3}]})";
const std::string kMissingCore = R"({"registers": [
    {"core": 0, "address": "0xE3203148", "value": "0x7"}, {"core": 2, "address": "0xE2203148", "value": "0x8"}],
  "backend": [{"id": 0}, {"id": 2}]})";
// A key is a RAID digit, a drive count, an optional stripe letter and g. In the create command the
// top byte of the first dword is the RAID mode and the next byte the stripe: 12bg gives 0x0101 and
// 14cg gives 0x1002, since digit 1 with four drives becomes RAID 10. The second dword has one bit
// for each PD: PDs 0, 2, 5 and 6 give 1 + 4 + 32 + 64 = 0x65. 13g shows that the command does not
// judge the drive count itself: it sends three drives, 0x25, and the controller refuses.
const CommandCase kCases[] = {
    // Create keys: the first free PDs in id order (0, 2, 5, 6, 7), one namespace.
    {"Raid1TwoDrivesStripe256", {"hotkey", "-k", "12bg"}, "cmd success\n", "", 0,
     joined(pdScan(), {vendorSend(0x010103E2, 0x5, 1)})},
    {"Raid0OneDriveStripe128", {"hotkey", "-k", "01ag"}, "cmd success\n", "", 0,
     joined(pdScan(), {vendorSend(0x000003E2, 0x1, 1)})},
    {"Raid10FourDrivesStripe512", {"hotkey", "-k", "14cg"}, "cmd success\n", "", 0,
     joined(pdScan(), {vendorSend(0x100203E2, 0x65, 1)})},
    {"Raid0DefaultStripe", {"hotkey", "--hotkey=04g"}, "cmd success\n", "", 0,
     joined(pdScan(), {vendorSend(0x000003E2, 0x65, 1)})},
    {"CharactersAfterTheKeyIgnored", {"hotkey", "-k", "01agXYZ"}, "cmd success\n", "", 0,
     joined(pdScan(), {vendorSend(0x000003E2, 0x1, 1)})},
    // Six free drives are wanted, five are free: nothing is sent, the result stays 0.
    {"NotEnoughFreeDrives", {"hotkey", "-k", "06g"}, "", "Not enough free drive(s)\n", 0, pdScan()},
    // A failed create prints its status line and text; the handler still returns 0.
    {"CreateRefused", {"hotkey", "-k", "13g"}, "cmd failed.\n", "Invalid HD count (Status Code: 0x73d)\n", 0,
     joined(pdScan(), {vendorSend(0x010003E2, 0x25, 1)})},
    // Not keys.
    {"DigitAlone", {"hotkey", "-k", "1"}, "-k : invalid type '1'\n", "", 1, {}},
    {"NoG", {"hotkey", "-k", "01a"}, "-k : invalid type '01a'\n", "", 1, {}},
    {"OtherLetter", {"hotkey", "-k", "x"}, "-k : invalid type 'x'\n", "", 1, {}},
    {"UpperCaseStripe", {"hotkey", "-k", "01Ag"}, "-k : invalid type '01Ag'\n", "", 1, {}},
    {"DriveCountNotADigit", {"hotkey", "-k", "0xg"}, "-k : invalid type '0xg'\n", "", 1, {}},
    {"RaidDigitTwo", {"hotkey", "-k", "22g"}, "-k : invalid type '22g'\n", "", 1, {}},
    {"Empty", {"hotkey", "-k", ""}, "-k : invalid type ''\n", "", 1, {}},
    // Delete every VD: the one holding the boot volume stays, the others go.
    {"DeleteAllButTheBootVd", {"hotkey", "-k", "D"},
     "\nUnable to delete VD 0. Because it contains a OS volume.\ndelete VD ID 2 success\n", "", 0,
     joined(joined(vdScan(), kOsVolumeCheck), joined(kOsVolumeCheck, {vendorSend(0x000204E2)}))},
    {"NoVd", {"hotkey", "-k", "D"}, "No virtual disk is found.\n", "", 0, vdScan(),
     hotkeyHost("0x0E", "[]", R"([{"opc": "0xE2", "class": "0xE2", "sub": 0, "reply_status": 7}])")},
    {"DeleteFails", {"hotkey", "-k", "D"},
     "\nUnable to delete VD 0. Because it contains a OS volume.\ndelete VD ID 2 cmd failed.\n",
     "Invalid Field in Command (Status Code: 0x2)\n", 0,
     joined(joined(vdScan(), kOsVolumeCheck), joined(kOsVolumeCheck, {vendorSend(0x000204E2)})),
     hotkeyHost("0x0E", "[]", R"([{"opc": "0xE2", "class": "0xE2", "sub": 4, "sc": 2}])")},
    // The register view over the end points and root complexes of the list.
    {"RegistersOfTwoEndPointsAndOneRootComplex", {"hotkey", "-k", "w"},
     "e3203148 : 0x86bc1e\ne3403148 : 0x11\ne2203148 : 0x22\n", "", 0,
     {vendorRead(0xE0), registerRead(0, 0xE3203148), registerRead(1, 0xE3403148), registerRead(2, 0xE2203148)},
     hotkeyHost("0x0E", kTwoEndPointsOneRootComplex, "[]", "", kRegisters)},
    {"RegistersOfOneEndPointAndFourRootComplexes", {"hotkey", "-k", "w"},
     "e3203148 : 0x86bc1e\ne2203148 : 0x22\ne2403148 : 0x33\ne2603148 : 0x44\ne2803148 : 0x55\n", "", 0,
     {vendorRead(0xE0), registerRead(0, 0xE3203148), registerRead(2, 0xE2203148), registerRead(3, 0xE2403148),
      registerRead(4, 0xE2603148), registerRead(5, 0xE2803148)},
     hotkeyHost("0x0E", kOneEndPointFourRootComplexes, "[]", "", kRegisters)},
    // A refused read is told once at the end; the other registers are still read.
    {"RegisterReadFails", {"hotkey", "-k", "w"}, "e3203148 : 0x7\ne2203148 : 0x8\ne2603148 : 0x0\n",
     "Invalid parameter (Status Code: 0x704)\nrc or ep fail\n", 0,
     {vendorRead(0xE0), registerRead(0, 0xE3203148), registerRead(2, 0xE2203148), registerRead(3, 0xE2403148),
      registerRead(4, 0xE2603148)},
     hotkeyHost("0x0E", R"([{"type": 0}, {"type": 1}, {"type": 1}, {"type": 1}])", "[]", "", kMissingCore)},
    {"NoEndPointsNoRegisters", {"hotkey", "-k", "w"}, "", "", 0, {vendorRead(0xE0)}},
    // Option checks.
    {"RepeatedKeyRunsBothThenRefuses", {"hotkey", "--waiveconfirmation", "-k", "s", "-k", "u"},
     "Duplicated option specified.\n", "Erase PD ID: 0\nErase PD ID: 2\n", 1,
     joined(joined(vdScan(), {erase(0)}), joined(vdScan(), {erase(2)}))},
    {"MissingKey", {"hotkey", "--waiveconfirmation"}, "hotkey: option -k is required\n", "", 1, {}},
    {"Help", {"hotkey", "-h", "-k", "s"}, kHelpPage, "", 0, {}},
    {"UnknownOption", {"hotkey", "-q"}, "", "", 1, {}, "", "hotkey: illegal option -- q\n"},
    {"MissingValue", {"hotkey", "-k"}, "", "", 1, {}, "", "hotkey: option requires an argument -- k\n", true},
};
INSTANTIATE_TEST_SUITE_P(Keys, HotkeyCommand, ::testing::ValuesIn(kCases), caseName);

// The controller information read that start-up makes before every command.
size_t startupInformationReads() {
    // runRaw keeps the start-up commands that run would remove, and version is the run that
    // EmulatedHost itself uses to measure start-up. Counting on a fresh host means the test below
    // need not fix the number.
    EmulatedHost host(hotkeyHost());
    size_t n = 0;
    for (const std::string &l : lines(host.runRaw({"version"}).commands))
        if (l.find("cdw12=000000e0 ") != std::string::npos) ++n;
    return n;
}

TEST(HotkeyCommand, RegisterViewWhenTheInformationReadFails) {
    // The fault lets the start-up reads of two runs through: the host's
    // first run and this one.
    const std::string skip = std::to_string(2 * startupInformationReads());
    // If start-up reads the information once, skip is 2: the first read belongs to the version run
    // in the constructor, the second to the start-up of the hotkey run, and the third, sent by the
    // w key itself, is the one that fails.
    EmulatedHost host(
        hotkeyHost("0x0E", "[]", R"([{"opc": "0xE2", "class": "0xE0", "sub": 0, "sc": 2, "skip": )" + skip + "}]"));
    const CliResult r = host.run({"hotkey", "-k", "w"});
    // The failed read stops the view before any register is read. The closing line on standard
    // output is the same as for a refused register, and the exit status stays 0.
    EXPECT_EQ(r.stream, "\nUnable to get info of Adapter\n");
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\nrc or ep fail\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.commands), std::vector<std::string>{vendorRead(0xE0)});
}

TEST(HotkeyCommand, WordAloneShowsTheHelpPage) {
    EmulatedHost host(hotkeyHost());
    // runAsTyped is needed because the -output words that run adds would mean the word no longer
    // stands alone. The page is the same as for -h, but the status is 1 where -h gives 0.
    const CliResult r = host.runAsTyped({"hotkey"});
    EXPECT_EQ(r.out, kHelpPage);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.commands.empty());
}

// ---- the secure erase and its confirmation ----------------------------------

struct EraseCase {
    const char *name;
    std::vector<std::string> words;
    std::string input;
    std::string stream;
    std::string out;
    std::vector<std::string> sent;
    // The features decide which question is asked. The default gets the RAID wording, and the last
    // row sets 0x08 to get the other one.
    std::string features = "0x0E";
};
// gtest finds this by the namespace of the struct, so it has to stay beside EraseCase. Without it
// a failure would print the raw bytes of the row.
void PrintTo(const EraseCase &c, std::ostream *os) { *os << c.name; }

// The question is expected once for each erase. A wrong answer repeats kAgain alone, so two bad
// lines give the question, kAgain twice and then the outcome.
const std::string kRaidQuestion =
    "If PD is a member of VD, the data of VD will be lost.\n"
    "Are you sure you want to secure erase this disk? (y or n)\n";
const std::string kJbofQuestion =
    "The data of PD will be lost.\nAre you sure you want to secure erase this disk? (y or n)\n";
const std::string kCancel = "Cancel secure erase command.\n";
const std::string kAgain = "Please input y or n.\n";

class HotkeyErase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(HotkeyErase, AsksThenErases) {
    const EraseCase &c = GetParam();
    EmulatedHost host(hotkeyHost(c.features));
    std::vector<std::string> words = c.words;
    // A file of its own beside the log, because the words redirect the stream here and r.stream,
    // which runRaw reads from another file, stays empty.
    const std::string streamFile = host.log() + ".stream";
    words.push_back("-output");
    words.push_back(streamFile);
    const CliResult r = host.runRaw(words, c.input);
    EXPECT_EQ(qtztest::readFile(streamFile), c.stream);
    EXPECT_EQ(r.out, c.out);
    // A cancelled erase is not an error either: each row ends with 0, so scripts cannot tell a
    // refusal from an erase by the status.
    EXPECT_EQ(r.status, 0);
    // Start-up's commands come first; the erase is the last one, if any.
    const std::vector<std::string> all = lines(r.commands);
    // The commands are filtered by opcode, so this test says whether an erase was sent and for
    // which PD, but not what was read before it. HotkeyEraseGuard compares the whole sequence.
    std::vector<std::string> erases;
    for (const std::string &l : all)
        if (l.find("opc=c3") != std::string::npos) erases.push_back(l);
    EXPECT_EQ(erases, c.sent);
}

// The keys s, u and v stand for PDs 0, 2 and 3. In EmptyLineThenNo the empty line and xy each
// bring kAgain, and n then cancels. In EndOfInputAfterAWord the text without a newline still
// counts as one wrong answer, and the end of the input after it cancels, so missing input cannot
// start an erase.
const EraseCase kErases[] = {
    {"Yes", {"hotkey", "-k", "s"}, "y\n", kRaidQuestion, "Erase PD ID: 0\n", {erase(0)}},
    {"UpperYesWithMoreOnTheLine", {"hotkey", "-k", "v"}, "Yes please\n", kRaidQuestion, "Erase PD ID: 3\n",
     {erase(3)}},
    {"No", {"hotkey", "-k", "u"}, "N\n", kRaidQuestion + kCancel, "", {}},
    {"AnotherWordThenYes", {"hotkey", "-k", "u"}, "maybe\ny\n", kRaidQuestion + kAgain, "Erase PD ID: 2\n",
     {erase(2)}},
    // An empty line is anything else, and only the first character of each whole line counts.
    {"EmptyLineThenNo", {"hotkey", "-k", "s"}, "\nxy\nn\n", kRaidQuestion + kAgain + kAgain + kCancel, "", {}},
    {"EndOfInputIsNo", {"hotkey", "-k", "s"}, "", kRaidQuestion + kCancel, "", {}},
    {"EndOfInputAfterAWord", {"hotkey", "-k", "s"}, "perhaps", kRaidQuestion + kAgain + kCancel, "", {}},
    {"WaivedBeforeTheKey", {"hotkey", "--waiveconfirmation", "-k", "u"}, "", "", "Erase PD ID: 2\n", {erase(2)}},
    {"WaivedAfterTheKeyStillAsks", {"hotkey", "-k", "u", "--waiveconfirmation"}, "n\n", kRaidQuestion + kCancel, "",
     {}},
    {"JbofQuestion", {"hotkey", "-k", "s"}, "y\n", kJbofQuestion, "Erase PD ID: 0\n", {erase(0)}, "0x08"},
};
// The row name becomes part of the test name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, HotkeyErase, ::testing::ValuesIn(kErases),
                         [](const ::testing::TestParamInfo<EraseCase> &i) { return std::string(i.param.name); });

TEST(HotkeyErase, FailedEraseShowsItsStatusLine) {
    // The PD list holds PD 0 alone while VD 2 still names PD 3 as a member. The guard can
    // therefore decide as usual, and the refusal comes from the controller without any fault being
    // set.
    EmulatedHost host(hotkeyHost("0x0E", "[]", "[]", R"({"id": 0})"));
    // PD 3 has no backend SSD: the controller refuses the erase.
    const CliResult r = host.run({"hotkey", "--waiveconfirmation", "-k", "v"});
    // The line with the PD id is printed whether or not the erase succeeds, so it is no sign of
    // success. The status line after it tells the failure, and the exit status remains 0.
    EXPECT_EQ(r.out, "Erase PD ID: 3\nInvalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.stream, "");
    EXPECT_EQ(r.status, 0);
    // PD 3 belongs to VD 2, which holds no boot namespace.
    EXPECT_EQ(lines(r.commands), joined(joined({vendorRead(kVdInfo, 0), vendorRead(kVdInfo, 1), vendorRead(kVdInfo, 2)},
                                               kOsVolumeCheck),
                                        {vendorRead(kVdInfo, 3), erase(3)}));
}

// ---- the boot-volume guard of the delete and the erase -----------------------

// A guard that cannot decide skips each VD it cannot tell about, with its
// line, and nothing of that delete is sent; the VDs stay.
class HotkeyDeleteUndecided : public ::testing::TestWithParam<guardtest::Undecided> {};

TEST_P(HotkeyDeleteUndecided, SkipsEveryVdAndTheyStay) {
    const guardtest::Undecided &u = GetParam();
    // The host is built in two steps: the faults of the condition go into the JSON first, then its
    // tool output is added. u.tools decides whether the run finds the emulated host tools on its
    // PATH.
    EmulatedHost host(guardtest::withToolOutput(hotkeyHost("0x0E", "[]", guardtest::faultsOf(u, hotkeyHost(), 1)),
                                                u.toolOutput),
                      u.tools);
    const CliResult r = host.run({"hotkey", "-k", "D"});
    // Ids 1 and 3 hold no VD and get no line. A line for them would mean that an empty slot was
    // taken for a VD.
    EXPECT_EQ(r.stream, guardtest::refusal(0) + guardtest::refusal(2));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // The reads of the condition appear once for each VD. One undecided check does not end the
    // key, and no delete follows either of them.
    EXPECT_EQ(lines(r.commands), joined(joined(vdScan(), u.check), u.check));
    // A later run asks for each VD again, since the missing delete command alone does not show
    // that the controller still has them. A result of 0 from find means that the page starts with
    // this row.
    for (const char *vd : {"0", "2"})
        EXPECT_EQ(host.run({"info", "-o", "vd", "-i", vd}).stream.find(clitest::row(20, "VD ID:", vd)), 0u) << vd;
}
INSTANTIATE_TEST_SUITE_P(Guard, HotkeyDeleteUndecided, ::testing::ValuesIn(guardtest::undecidedConditions()),
                         guardtest::conditionName);

TEST(HotkeyDeleteUndecided, GoesOnWithTheOthers) {
    // Only the first check's namespace read fails: VD 0 stays, VD 2 goes.
    EmulatedHost host(hotkeyHost("0x0E", "[]", R"([{"opc": "0xE2", "class": "0xE5", "sub": 0, "reply_status": 4, "count": 1}])"));
    const CliResult r = host.run({"hotkey", "-k", "D"});
    EXPECT_EQ(r.stream, guardtest::refusal(0) + "delete VD ID 2 success\n");
    EXPECT_EQ(r.status, 0);
    // The failed namespace read ends the check of VD 0 at once, which is why its second read is
    // absent. VD 2 gets the full pair and then the delete, 0x000204E2, with the VD id in the upper
    // half.
    EXPECT_EQ(lines(r.commands),
              joined(joined(vdScan(), {vendorRead(kNsInfo)}), joined(kOsVolumeCheck, {vendorSend(0x000204E2)})));
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "0"}).stream.find(clitest::row(20, "VD ID:", "0")), 0u);
}

struct EraseGuardCase {
    const char *name;
    std::vector<std::string> words;
    std::string input;
    std::string stream;
    std::string out;
    std::vector<std::string> sent;
    // The default is a whole JSON array, not its inside, because hotkeyHost places it as it is.
    std::string faults = "[]";
};
void PrintTo(const EraseGuardCase &c, std::ostream *os) { *os << c.name; }

class HotkeyEraseGuard : public ::testing::TestWithParam<EraseGuardCase> {};

TEST_P(HotkeyEraseGuard, ReadsTheVdsFirst) {
    const EraseGuardCase &c = GetParam();
    EmulatedHost host(hotkeyHost("0x0E", "[]", c.faults));
    const CliResult r = host.run(c.words, c.input);
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
    // The whole list is compared in order, so a guard read sent after the erase, or one read too
    // many, fails the row.
    EXPECT_EQ(lines(r.commands), c.sent);
}

// Unlike vdScan this can stop early, as the guard does. For PD 1 it reads VD 0, finds the member
// and refuses, so {0} is enough. For PD 3 it reads VDs 0, 1 and 2, checks VD 2, and then still
// reads VD 3 before the erase, because a PD may be a member of more than one VD.
std::vector<std::string> vdReads(std::initializer_list<unsigned> ids) {
    std::vector<std::string> reads;
    for (unsigned id : ids) reads.push_back(vendorRead(kVdInfo, id));
    return reads;
}

// The same text is expected with and without the waiver: --waiveconfirmation drops the question
// but not the guard.
const std::string kBootMember =
    "\nUnable to erase PD 1. Because it belongs to VD 0, which contains a OS volume.\n";
// PD 1 belongs to VD 0 (the boot VD), PD 3 to VD 2, PDs 0 and 2 to none. A
// refused PD is refused before the question and sends nothing of the erase.
const EraseGuardCase kEraseGuards[] = {
    {"BootVdMember", {"hotkey", "-k", "t"}, "y\n", kBootMember, "", joined(vdReads({0}), kOsVolumeCheck)},
    {"BootVdMemberWaived", {"hotkey", "--waiveconfirmation", "-k", "t"}, "", kBootMember, "",
     joined(vdReads({0}), kOsVolumeCheck)},
    {"MemberOfAnotherVd", {"hotkey", "--waiveconfirmation", "-k", "v"}, "", "", "Erase PD ID: 3\n",
     joined(joined(vdReads({0, 1, 2}), kOsVolumeCheck), {vendorRead(kVdInfo, 3), erase(3)})},
    {"FreePd", {"hotkey", "--waiveconfirmation", "-k", "s"}, "", "", "Erase PD ID: 0\n", joined(vdScan(), {erase(0)})},
    {"FreePdAsked", {"hotkey", "-k", "u"}, "y\n", kRaidQuestion, "Erase PD ID: 2\n", joined(vdScan(), {erase(2)})},
    // A VD whose record cannot be read may hold any PD.
    {"VdReadFails", {"hotkey", "-k", "s"}, "y\n",
     "\nUnable to erase PD 0. Because the OS volume check of VD 2 failed.\n", "", vdReads({0, 1, 2}),
     R"([{"opc": "0xE2", "class": "0xE2", "sub": 0, "cdw14": 2, "reply_status": 4}])"},
    {"VdReplyWithoutSign", {"hotkey", "--waiveconfirmation", "-k", "u"}, "",
     "\nUnable to erase PD 2. Because the OS volume check of VD 0 failed.\n", "", vdReads({0}),
     R"([{"opc": "0xE2", "class": "0xE2", "sub": 0, "cdw14": 0, "bad_sign": true}])"},
    {"VdReadRefusedInTheCompletion", {"hotkey", "--waiveconfirmation", "-k", "u"}, "",
     "\nUnable to erase PD 2. Because the OS volume check of VD 1 failed.\n",
     "Internal Error (Status Code: 0x6)\n", vdReads({0, 1}),
     R"([{"opc": "0xE2", "class": "0xE2", "sub": 0, "cdw14": 1, "sc": 6}])"},
    // The boot VD's check cannot read its namespaces.
    {"BootVdCheckFails", {"hotkey", "-k", "t"}, "y\n",
     "\nUnable to erase PD 1. Because the OS volume check of VD 0 failed.\n", "",
     joined(vdReads({0}), {vendorRead(kNsInfo)}),
     R"([{"opc": "0xE2", "class": "0xE5", "sub": 0, "reply_status": 4}])"},
};
INSTANTIATE_TEST_SUITE_P(Erase, HotkeyEraseGuard, ::testing::ValuesIn(kEraseGuards),
                         [](const ::testing::TestParamInfo<EraseGuardCase> &i) { return std::string(i.param.name); });

// A guard that cannot decide refuses every member of a VD, the boot VD's and
// the other's, and nothing of the erase is sent; a PD of no VD is erased.
class HotkeyEraseUndecided : public ::testing::TestWithParam<guardtest::Undecided> {};

TEST_P(HotkeyEraseUndecided, RefusesTheMembers) {
    const guardtest::Undecided &u = GetParam();
    // The faults are worked out from the plain host first and then built into a second one, so the
    // two calls of hotkeyHost must agree in everything but the faults.
    const std::string faults = guardtest::faultsOf(u, hotkeyHost(), 1);
    EmulatedHost host(guardtest::withToolOutput(hotkeyHost("0x0E", "[]", faults), u.toolOutput), u.tools);
    // The y is there to be ignored. If the guard ran after the question, the question would appear
    // in the stream and the answer would let the erase go ahead.
    const CliResult boot = host.run({"hotkey", "-k", "t"}, "y\n");
    EXPECT_EQ(boot.stream, "\nUnable to erase PD 1. Because the OS volume check of VD 0 failed.\n");
    EXPECT_EQ(boot.out, "");
    EXPECT_EQ(lines(boot.commands), joined(vdReads({0}), u.check));
    if (u.bootIdentifyFails) return;  // the fault held for one start-up only
    // The other VD does not hold the boot volume, but a check that cannot decide has to refuse its
    // members too. Its member is found at the third read, so the check follows VDs 0, 1 and 2.
    const CliResult other = host.run({"hotkey", "--waiveconfirmation", "-k", "v"});
    EXPECT_EQ(other.stream, "\nUnable to erase PD 3. Because the OS volume check of VD 2 failed.\n");
    EXPECT_EQ(other.out, "");
    EXPECT_EQ(lines(other.commands), joined(vdReads({0, 1, 2}), u.check));
    // PD 0 is in no VD, so the scan finds no reason for a boot-volume check. The undecided
    // condition does not matter here, and the erase is sent right after the four reads.
    const CliResult free = host.run({"hotkey", "--waiveconfirmation", "-k", "s"});
    EXPECT_EQ(free.out, "Erase PD ID: 0\n");
    EXPECT_EQ(lines(free.commands), joined(vdScan(), {erase(0)}));
}
INSTANTIATE_TEST_SUITE_P(Guard, HotkeyEraseUndecided, ::testing::ValuesIn(guardtest::undecidedConditions()),
                         guardtest::conditionName);

TEST(HotkeyTraces, DwordsWhileDebugging) {
    const arraytest::ChildRun r = arraytest::inChild(hotkeyHost(), [] {
        // The handler is called directly with tracing switched on, so neither start-up commands
        // nor the program's own lines appear in the captured text.
        dbg_enable = 1;
        shelltest::Words w({"hotkey", "--waiveconfirmation", "-k", "s"});
        return doHotkey(w.argc(), w.argv(), NULL);
    });
    // The VD reads of the guard, then the erase.
    std::string vdReads;
    // The id is appended to seven zeros to make eight hex digits, which holds for ids below 10.
    // The loop must follow the max_vd of hotkeyHost, as vdScan does.
    for (int id = 0; id < 4; ++id)
        vdReads += "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e2\nCDW[14]: 0x0000000" + std::to_string(id) + "\n";
    // The erase traces a fixed choice of dwords: CDW1 is shown although it is 0 for PD 0, while
    // CDW11 to CDW13 are left out.
    EXPECT_EQ(r.stream, vdReads +
                            "CDW[0] : 0x000000c3\nCDW[1] : 0x00000000\nCDW[10]: 0x00000200\nCDW[14]: 0x00000080\n"
                            "CDW[15]: 0x00000001\n");
    EXPECT_EQ(r.out, "Erase PD ID: 0\n");
    // One end point keeps the expected text short: the information read, then one register read of
    // core 0.
    const arraytest::ChildRun w = arraytest::inChild(hotkeyHost("0x0E", R"([{"type": 0}])", "[]", "", kRegisters), [] {
            dbg_enable = 1;
            shelltest::Words words({"hotkey", "-k", "w"});
            return doHotkey(words.argc(), words.argv(), NULL);
        });
    // The trace of a command comes before the value it returned. CDW10 is printed for the register
    // read even though it is 0, and CDW12 and CDW13 carry the core and address as registerRead
    // builds them.
    EXPECT_EQ(w.stream,
              "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e0\n"
              "CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000009e0\nCDW[13]: 0xe3203148\n"
              "e3203148 : 0x86bc1e\n");
    EXPECT_EQ(w.out, "");
}

}  // namespace
