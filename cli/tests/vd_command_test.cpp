// The vd command end to end: the real qtz_cli on an emulated RAID host, with
// the dwords that reached the controller, stream, standard output and the
// exit status of each command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "array_cli.h"
#include "boot_guard.h"
#include "commands.h"

namespace {

using arraytest::kNsInfo;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::lines;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::CliResult;
using clitest::EmulatedHost;
using clitest::row;

// What the RAID host below varies.
struct RaidHost {
    // Pasted as a quoted string. The default takes the seven levels and JBOD that the create cases
    // use; 0x1F makes the controller refuse RAID6.
    std::string raidModes = "0xFF";
    // With 0x07 the stripe sizes 128, 256 and 512 are accepted; with 0x01 a create with 256 is
    // refused.
    std::string stripes = "0x07";
    // Pasted without quotes, so it must be the text of a JSON number. The value 2 together with a
    // limit of one namespace per VD makes the command refuse a larger count by itself.
    std::string skuid = "3";
    // Also pasted as a bare number. At the default of 4, a create with -n 4 passes and one with -n
    // 5 is refused by the controller.
    std::string maxNsPerVd = "4";
    // The whole JSON array including its brackets, unlike the single object that withFault takes.
    std::string faults = "[]";
};

// PD ids 0 to 15 (two ports of eight). VD 0 mirrors PDs 0 and 1 and holds
// the boot namespace 1; VD 1 is PD 11 alone, with namespace 2. PDs 2 to 9
// are free, 2 GiB each; PD 10 is free and has 4096-byte sectors. The
// initialization a create starts outlasts any test.
std::string raidHost(const RaidHost &h = RaidHost()) {
    // These entries follow PDs 0 and 1 in the list below, so each one starts with its own comma.
    std::string pds;
    for (int id = 2; id <= 9; ++id) pds += ", {\"id\": " + std::to_string(id) + ", \"lba\": 4194304}";
    // PD 10 has 524288 sectors of 4096 bytes, which is 2 GiB like the 4194304 sectors of 512 bytes
    // on the others. Its sector size is therefore the only thing that can make a mirror with PD 2
    // fail. Ids 12 to 15 are in range but have no PD.
    return R"({
  "adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"cntlid": 1, "subnqn": "nqn.2026-01.example:raid"},
      "info": {"port_count": 2, "max_pd_per_vd": 8, "max_vd": 4, "max_pd": 8, "max_ns_per_vd": )" +
           h.maxNsPerVd + R"(, "max_ns": 16, "support_raid_mode": ")" + h.raidModes +
           R"(", "stripe_size_supported": ")" + h.stripes + R"(", "skuid": )" + h.skuid + R"(, "features": "0x0E"},
      "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304})" +
           pds + R"(,
              {"id": 10, "lba": 524288, "sector_size": 4096}, {"id": 11, "status": 1, "lba": 4194304}],
      "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304, "name": "OS_Mirror"},
              {"id": 1, "raid_mode": 0, "members": [11], "lba": 4194304, "name": "Scratch"}],
      "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 4194304},
                     {"nsid": 2, "device_type": 1, "parent": 1, "status": 5, "lba": 4194304}],
      "bga_duration_ms": {"quick_init": 3600000},
      "faults": )" + h.faults + R"(
  }],
  "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}
})";
}

// Changes only the supported levels, so a refusal on this host comes from the level and not from
// the members.
std::string withRaidModes(const char *modes) {
    RaidHost h;
    h.raidModes = modes;
    return raidHost(h);
}
// Changes only the supported stripe sizes; the level and the members stay acceptable.
std::string withStripes(const char *stripes) {
    RaidHost h;
    h.stripes = stripes;
    return raidHost(h);
}
// The limit is 1 whatever SKUID is given, so two hosts made here differ in the SKUID alone. That
// shows whether the command or the controller refused a count of 2.
std::string withOneNamespacePerVd(const char *skuid) {
    RaidHost h;
    h.skuid = skuid;
    h.maxNsPerVd = "1";
    return raidHost(h);
}
// Takes one fault as a JSON object and adds the array brackets around it.
std::string withFault(const char *fault) {
    RaidHost h;
    h.faults = std::string("[") + fault + "]";
    return raidHost(h);
}

// The page that both the bare word and the help option print, the first with status 1 and the
// second with 0. It has to stand above the tables that copy it, as initialization follows the
// order in this file.
const std::string kHelpPage = std::string("Description") + simple_vd_sh + simple_vd_help;

// The reads of the OS-volume check before a delete: the namespace records,
// then the controller information.
const std::vector<std::string> kOsVolumeCheck = {vendorRead(kNsInfo), vendorRead(0xE0)};
// The full list sent by a deletion that passes the check: two reads, then the one command that
// changes the array. A changed order fails the comparison.
std::vector<std::string> afterOsCheck(const std::string &command) { return arraytest::joined(kOsVolumeCheck, {command}); }

// One fixture serves all the tables below; the first argument of each instantiation keeps their
// tests apart, so it must differ from table to table.
class VdCommand : public ::testing::TestWithParam<CommandCase> {};

// The default host is for the cases that bring none of their own. Cases such as InvalidRaidMode or
// SkuTwoTakesOne name theirs as the field after the sent commands.
TEST_P(VdCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), raidHost()); }

// Every RAID level and stripe size: CDW12 carries the stripe code in bits
// 16-19 and the level in bits 24-31, CDW13 the members, CDW14 the count.
const CommandCase kCreates[] = {
    {"Raid0", {"vd", "-a", "create", "-r", "0", "-d", "2,3"}, "cmd success\n", "", 0, {vendorSend(0x000003E2, 0xC)}},
    {"Raid1", {"vd", "-a", "create", "-r", "1", "-d", "2,3"}, "cmd success\n", "", 0, {vendorSend(0x010003E2, 0xC)}},
    {"Raid10Stripe512FourNamespaces",
     {"vd", "-a", "create", "-r", "10", "-d", "2,3,4,5", "-b", "512", "-n", "4"}, "cmd success\n", "", 0,
     {vendorSend(0x100203E2, 0x3C, 4)}},
    {"Raid5", {"vd", "-a", "create", "-r", "5", "-d", "2,3,4"}, "cmd success\n", "", 0, {vendorSend(0x050003E2, 0x1C)}},
    {"Raid50", {"vd", "-a", "create", "-r", "50", "-d", "2,3,4,5,6,7"}, "cmd success\n", "", 0,
     {vendorSend(0x500003E2, 0xFC)}},
    {"Raid6", {"vd", "-a", "create", "-r", "6", "-d", "2,3,4,5"}, "cmd success\n", "", 0,
     {vendorSend(0x060003E2, 0x3C)}},
    {"Raid60", {"vd", "-a", "create", "-r", "60", "-d", "2,3,4,5,6,7,8,9"}, "cmd success\n", "", 0,
     {vendorSend(0x600003E2, 0x3FC)}},
    {"Jbod", {"vd", "-a", "create", "-r", "JBOD", "-d", "5"}, "cmd success\n", "", 0, {vendorSend(0x0F0003E2, 0x20)}},
    {"Stripe128", {"vd", "-a", "create", "-r", "0", "-d", "2", "-b", "128"}, "cmd success\n", "", 0,
     {vendorSend(0x000003E2, 0x4)}},
    {"Stripe256", {"vd", "-a", "create", "-r", "0", "-d", "2", "-b", "256"}, "cmd success\n", "", 0,
     {vendorSend(0x000103E2, 0x4)}},
    {"Stripe512LongForms", {"vd", "--action=create", "--raidmode=0", "--pdid=2", "--sbs=512"}, "cmd success\n", "", 0,
     {vendorSend(0x000203E2, 0x4)}},
    {"ActionInAnyCase", {"vd", "-a", "CrEaTe", "-r", "1", "-d", "3,2"}, "cmd success\n", "", 0,
     {vendorSend(0x010003E2, 0xC)}},
    {"NamespacesLongForm", {"vd", "-a", "create", "-r", "0", "-d", "2", "--namespace=3"}, "cmd success\n", "", 0,
     {vendorSend(0x000003E2, 0x4, 3)}},
    {"RepeatedLevelLastCounts", {"vd", "-a", "create", "-r", "5", "-r", "1", "-d", "2,3"}, "cmd success\n", "", 0,
     {vendorSend(0x010003E2, 0xC)}},
    {"VdIdReadButUnused", {"vd", "-a", "create", "-r", "0", "-d", "2", "-i", "3"}, "cmd success\n", "", 0,
     {vendorSend(0x000003E2, 0x4)}},
    {"EmptyCountIsNone", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", ""}, "cmd success\n", "", 0,
     {vendorSend(0x000003E2, 0x4)}},
};
// Raid10Stripe512FourNamespaces as an example: the level is written as hex digits, so RAID10 is
// 0x10; 512 is stripe code 2; PDs 2 to 5 set bits 2 to 5, which is 0x3C; the count 4 goes into
// CDW14. JBOD is sent as 0x0F. Without -b the stripe code is 0, the same as for 128. A create
// sends one command and no reads, since the PDs are named by the user.
INSTANTIATE_TEST_SUITE_P(Create, VdCommand, ::testing::ValuesIn(kCreates), caseName);

// The controller checks the members and the level against its PDs and
// limits, and refuses with its own codes (status code type 7).
const CommandCase kControllerRefusals[] = {
    {"HdIsAssigned", {"vd", "-a", "create", "-r", "1", "-d", "0,2"}, "cmd failed.\n",
     "HD is assigned (Status Code: 0x73b)\n", 59, {vendorSend(0x010003E2, 0x5)}},
    {"InvalidRaidMode", {"vd", "-a", "create", "-r", "6", "-d", "2,3,4,5"}, "cmd failed.\n",
     "Invalid RAID mode (Status Code: 0x73c)\n", 60, {vendorSend(0x060003E2, 0x3C)}, withRaidModes("0x1F")},
    {"InvalidHdCountForMirror", {"vd", "-a", "create", "-r", "1", "-d", "2,3,4"}, "cmd failed.\n",
     "Invalid HD count (Status Code: 0x73d)\n", 61, {vendorSend(0x010003E2, 0x1C)}},
    {"InvalidHdCountOddRaid10", {"vd", "-a", "create", "-r", "10", "-d", "2,3,4,5,6"}, "cmd failed.\n",
     "Invalid HD count (Status Code: 0x73d)\n", 61, {vendorSend(0x100003E2, 0x7C)}},
    {"InvalidSbs", {"vd", "-a", "create", "-r", "0", "-d", "2", "-b", "256"}, "cmd failed.\n",
     "Invalid SBS (Status Code: 0x73e)\n", 62, {vendorSend(0x000103E2, 0x4)}, withStripes("0x01")},
    {"InvalidNamespaceCount", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "5"}, "cmd failed.\n",
     "Invalid Namespace count (Status Code: 0x74a)\n", 74, {vendorSend(0x000003E2, 0x4, 5)}},
    {"SectorSizeMismatch", {"vd", "-a", "create", "-r", "1", "-d", "2,10"}, "cmd failed.\n",
     "HD sector size mismatch (Status Code: 0x740)\n", 64, {vendorSend(0x010003E2, 0x404)}},
    {"AbsentPd", {"vd", "-a", "create", "-r", "0", "-d", "31"}, "cmd failed.\n",
     "Invalid HD ID (Status Code: 0x706)\n", 6, {vendorSend(0x000003E2, 0x80000000)}},
};
// In these cases the command line is well formed, so the create is sent and the refusal comes
// back. The exit status keeps only the low byte of the code: 0x73b ends as 0x3b = 59 and 0x74a as
// 0x4a = 74. PDs 2 and 10 give the members 0x404, and id 31 the top bit, 0x80000000.
INSTANTIATE_TEST_SUITE_P(ControllerRefuses, VdCommand, ::testing::ValuesIn(kControllerRefusals), caseName);

// The PD list: decimal ids 0 to 31 separated by commas; a repeated id is
// dropped; what follows an id's digits up to the next comma is ignored.
const CommandCase kPdLists[] = {
    {"RepeatedIdDropped", {"vd", "-a", "create", "-r", "1", "-d", "2,2,3"}, "cmd success\n", "", 0,
     {vendorSend(0x010003E2, 0xC)}},
    {"TextAfterDigitsIgnored", {"vd", "-a", "create", "-r", "1", "-d", "3x,4y"}, "cmd success\n", "", 0,
     {vendorSend(0x010003E2, 0x18)}},
    {"LeadingZeros", {"vd", "-a", "create", "-r", "JBOD", "-d", "0007"}, "cmd success\n", "", 0,
     {vendorSend(0x0F0003E2, 0x80)}},
    {"Above31", {"vd", "-a", "create", "-r", "0", "-d", "32"}, "-d : invalid PD ID '32'\n", "", 0, {}},
    {"Id255", {"vd", "-a", "create", "-r", "0", "-d", "2,255"}, "-d : invalid PD ID '2,255'\n", "", 0, {}},
    {"EmptyItem", {"vd", "-a", "create", "-r", "0", "-d", "1,,2"}, "-d : invalid PD ID '1,,2'\n", "", 0, {}},
    {"TrailingComma", {"vd", "-a", "create", "-r", "0", "-d", "1,"}, "-d : invalid PD ID '1,'\n", "", 0, {}},
    {"LeadingComma", {"vd", "-a", "create", "-r", "0", "-d", ",1"}, "-d : invalid PD ID ',1'\n", "", 0, {}},
    {"NotADigit", {"vd", "-a", "create", "-r", "0", "-d", "x"}, "-d : invalid PD ID 'x'\n", "", 0, {}},
    {"Negative", {"vd", "-a", "create", "-r", "0", "-d", "-1"}, "-d : invalid PD ID '-1'\n", "", 0, {}},
    {"Empty", {"vd", "-a", "create", "-r", "0", "-d", ""}, "-d : invalid PD ID ''\n", "", 0, {}},
    // Read in full: a number that wraps a narrower type to 2 is no PD 2.
    {"HugeNumber", {"vd", "-a", "create", "-r", "0", "-d", "18446744073709551618"},
     "-d : invalid PD ID '18446744073709551618'\n", "", 0, {}},
    // The whole run of digits is read: many leading zeros still name PD 2,
    // and a long run that is a large number is refused.
    {"LongRunOfLeadingZeros", {"vd", "-a", "create", "-r", "0", "-d", "00000000000000000000002,3"}, "cmd success\n",
     "", 0, {vendorSend(0x000003E2, 0xC)}},
    {"LongRunOfDigits", {"vd", "-a", "create", "-r", "0", "-d", "10000000000000000000002"},
     "-d : invalid PD ID '10000000000000000000002'\n", "", 0, {}},
};
// Refusals quote the whole list, not the item at fault, as in '2,255'. They send nothing and still
// end with status 0. An empty item is refused wherever it stands: first, in the middle or last.
// HugeNumber is 2^64 + 2, which a 64-bit counter would wrap to 2. In RepeatedIdDropped the list
// 2,2,3 yields the same 0xC as 2,3, enough for a mirror.
INSTANTIATE_TEST_SUITE_P(PdList, VdCommand, ::testing::ValuesIn(kPdLists), caseName);

// A controller that holds one namespace per VD (SKUID 2) refuses a count of
// two or more while the options are read; others leave it to the controller.
const CommandCase kNamespaceCounts[] = {
    {"SkuTwoRefusesTwo", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "2"},
     "-n : invalid number of namespace '2'.\n", "", 0, {}, withOneNamespacePerVd("2")},
    {"SkuTwoTakesOne", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "1"}, "cmd success\n", "", 0,
     {vendorSend(0x000003E2, 0x4, 1)}, withOneNamespacePerVd("2")},
    {"OtherSkuSendsTwo", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "2"}, "cmd failed.\n",
     "Invalid Namespace count (Status Code: 0x74a)\n", 74, {vendorSend(0x000003E2, 0x4, 2)},
     withOneNamespacePerVd("3")},
    // The count travels in 8 bits: 300 is refused, never sent as 44.
    {"CountBeyondEightBits", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "300"},
     "-n : invalid number of namespace '300'.\n", "", 0, {}},
    {"CountNotANumber", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "4x"}, "-n : invalid namespaces '4x'.\n",
     "", 0, {}},
    {"CountLongFormWithoutValue", {"vd", "-a", "create", "-r", "0", "-d", "2", "--namespace", "4"},
     "-n : invalid namespaces ''.\n", "", 0, {}},
};
// Two messages tell the causes apart: text that is no number gives "invalid namespaces", a number
// too large gives "invalid number of namespace". A long form takes its value only after '=', so in
// "--namespace 4" the value is empty and is refused. An empty value after -n is different:
// EmptyCountIsNone above shows it sent as 0.
INSTANTIATE_TEST_SUITE_P(NamespaceCount, VdCommand, ::testing::ValuesIn(kNamespaceCounts), caseName);

// Deleting: the OS-volume check reads the namespaces first; the VD that holds
// the boot volume stays.
const CommandCase kDeletes[] = {
    {"OsVolumeStays", {"vd", "-a", "delete", "-i", "0"}, "\nUnable to delete VD 0. Because it contains a OS volume.\n",
     "", 0, kOsVolumeCheck},
    {"OtherVd", {"vd", "-a", "delete", "-i", "1"}, "cmd success\n", "", 0,
     afterOsCheck(vendorSend(0x000104E2))},
    {"LongForms", {"vd", "--action=DELETE", "--vd_id=1"}, "cmd success\n", "", 0,
     afterOsCheck(vendorSend(0x000104E2))},
    {"AbsentVd", {"vd", "-a", "delete", "-i", "3"}, "cmd failed.\n", "Invalid LD ID (Status Code: 0x707)\n", 7,
     afterOsCheck(vendorSend(0x000304E2))},
    // A check that cannot read the namespaces never lets the deletion go on.
    {"UnreadableNamespacesRefuse", {"vd", "-a", "delete", "-i", "0"},
     "\nUnable to delete VD 0. Because its OS volume check failed.\n", "", 0, {vendorRead(kNsInfo)},
     withFault(R"({"opc": "0xE2", "class": "0xE5", "sub": 0, "reply_status": 1})")},
    // The tools place the boot device on none of the controllers: no VD holds it.
    {"BootDeviceElsewhere", {"vd", "-a", "delete", "-i", "0"}, "cmd success\n", "", 0,
     afterOsCheck(vendorSend(0x000004E2)),
     guardtest::withToolOutput(raidHost(), R"({"tool": "esxcfg-info", "output": "\n"})")},
    // The id travels in 16 bits: 65536 is refused, never cut to VD 0.
    {"IdBeyondSixteenBits", {"vd", "-a", "delete", "-i", "65536"}, "-i : invalid id '65536'\n", "", 0, {}},
    {"IdBeyondThirtyTwoBits", {"vd", "-a", "delete", "-i", "4294967297"}, "-i : invalid id '4294967297'\n", "", 0, {}},
    {"EmptyId", {"vd", "-a", "delete", "-i", ""}, "-i : invalid vd id ''.\n", "", 0, {}},
    {"IdNotANumber", {"vd", "-a", "delete", "-i", "1x"}, "-i : invalid vd id '1x'.\n", "", 0, {}},
    {"CreateOptionsReadButUnused", {"vd", "-a", "delete", "-i", "1", "-r", "5", "-b", "512"}, "cmd success\n", "", 0,
     afterOsCheck(vendorSend(0x000104E2))},
};
// The id sits in bits 16-31 of CDW12, so VD 3 gives 0x000304E2. Values are judged before the
// OS-volume check, and a refused id sends no reads either. Empty or non-numeric text gives
// "invalid vd id", a number beyond 16 bits "invalid id". AbsentVd shows that an unknown VD passes
// the check and is left to the controller.
INSTANTIATE_TEST_SUITE_P(Delete, VdCommand, ::testing::ValuesIn(kDeletes), caseName);

// The options and the end-of-options checks; a refused value sends nothing.
const CommandCase kOptions[] = {
    {"WordAlone", {"vd"}, kHelpPage, "", 1, {}, "", "", true},
    {"Help", {"vd", "-h"}, kHelpPage, "", 0, {}},
    {"HelpAfterOptions", {"vd", "-a", "create", "--help", "-r", "x"}, kHelpPage, "", 0, {}},
    {"NoAction", {"vd", "-r", "0", "-d", "1"}, "Error action!\n", "", 1, {}},
    {"BadAction", {"vd", "-a", "modify"}, "-a : invalid action 'modify'.\n", "", 0, {}},
    {"BadLevel", {"vd", "-a", "create", "-r", "2", "-d", "2"}, "-r : invalid raid mode 2\n", "", 0, {}},
    {"LevelIsCaseSensitive", {"vd", "-a", "create", "-r", "jbod", "-d", "2"}, "-r : invalid raid mode jbod\n", "", 0, {}},
    {"BadStripe", {"vd", "-a", "create", "-r", "0", "-d", "2", "-b", "64"}, "-b : invalid stripe block size '64'.\n",
     "", 0, {}},
    {"StripeLongFormWithoutValue", {"vd", "-a", "create", "-r", "0", "-d", "2", "--sbs", "256"},
     "-b : invalid stripe block size ''.\n", "", 0, {}},
    {"MissingLevel", {"vd", "-a", "create", "-d", "2"}, "vd: option -r is required\n", "", 0, {}},
    {"MissingPds", {"vd", "-a", "create", "-r", "0"}, "vd: option -d is required\n", "", 0, {}},
    {"MissingVdId", {"vd", "-a", "delete"}, "vd: option -i is required\n", "", 0, {}},
    {"RepeatedPds", {"vd", "-a", "create", "-r", "0", "-d", "2", "-d", "3"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedAction", {"vd", "-a", "create", "-a", "delete", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedVdId", {"vd", "-a", "delete", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedCount", {"vd", "-a", "create", "-r", "0", "-d", "2", "-n", "1", "-n", "1"},
     "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedStripe", {"vd", "-a", "create", "-r", "0", "-d", "2", "-b", "128", "--sbs=128"},
     "Duplicated option specified.\n", "", 1, {}},
    {"RepeatBeatsMissing", {"vd", "-a", "create", "-d", "2", "-d", "2"}, "Duplicated option specified.\n", "", 1, {}},
    {"UnknownOption", {"vd", "-a", "create", "-q"}, "", "", 0, {}, "", "vd: illegal option -- q\n"},
    {"MissingValue", {"vd", "-a", "delete", "-i"}, "", "", 0, {}, "",
     "vd: option requires an argument -- i\n", true},
};
// The statuses differ by cause: a refused value or a missing option ends with 0, while a repeated
// option, a missing action or the bare word ends with 1. RepeatBeatsMissing lacks -r as well, so
// repeats must be reported before missing options. In HelpAfterOptions the help ends the reading
// before the bad level behind it is seen. The level is the option that may be repeated, as
// RepeatedLevelLastCounts shows.
INSTANTIATE_TEST_SUITE_P(Options, VdCommand, ::testing::ValuesIn(kOptions), caseName);

// ---- what the controller made -------------------------------------------

struct MadeVd {
    // Becomes the last part of the test's name, so it must be unique in kMade and hold only
    // letters, digits or underscores.
    const char *name;
    std::vector<std::string> create;  // the options after "vd -a create"
    std::string level;
    // As the info command prints it, in units of 1024: 8388608 sectors of 512 bytes read "4 GB".
    std::string size;
    // The ids in info's own form, with a space after each one including the last. The test counts
    // those spaces to get the PD count, so "2 3 " means two PDs.
    std::string members;
    std::string stripe;
    // Null for the levels whose page has no such line; the test then leaves the line out of what
    // it expects.
    const char *parity;  // the parity line of RAID6 and RAID60
    // One entry per namespace, in id order. The number of entries is also the total that info must
    // report.
    std::vector<std::string> namespaceSizes;
};
// GoogleTest picks this up by its name and argument types and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const MadeVd &c, std::ostream *os) { *os << c.name; }

class VdMade : public ::testing::TestWithParam<MadeVd> {};

// The new VD takes the lowest free id (2), its size from its members and
// level, its namespaces share it, and its initialization starts.
TEST_P(VdMade, RecordAndNamespaces) {
    const MadeVd &c = GetParam();
    // One host serves every run below. It keeps its state between them, so the info commands see
    // what the create made.
    EmulatedHost host(raidHost());
    std::vector<std::string> words = {"vd", "-a", "create"};
    words.insert(words.end(), c.create.begin(), c.create.end());
    // Asserted rather than expected, because without the new VD the pages below would only add
    // failures that explain nothing.
    ASSERT_EQ(host.run(words).stream, "cmd success\n");

    // The width of the label column on the VD and namespace pages. The PD page further down uses
    // 32.
    const size_t w = 20;
    std::string vd = row(w, "VD ID:", "2") + row(w, "Name:", "") + row(w, "Status:", "Functional") +
                     row(w, "Importable:", "No") + row(w, "RAID Mode:", c.level) + row(w, "size:", c.size) +
                     row(w, "PD Count:", std::to_string(std::count(c.members.begin(), c.members.end(), ' '))) + row(w, "PDs:", c.members);
    // The line has a fixed place on the page, between the members and the stripe size, and the
    // page is compared as one string.
    if (c.parity) vd += row(w, "Parity Disk Number:", c.parity);
    // The progress is still 0% because the host's quick initialization takes an hour.
    vd += row(w, "Stripe Block Size:", c.stripe) + row(w, "Sector Size:", "512 bytes") +
          row(w, "BGA progress:", "Initializing is running in 0%");
    // The id is fixed at 2 since the host starts with VDs 0 and 1 and each case makes one VD on a
    // fresh host.
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "2"}).stream, vd);

    std::string namespaces;
    // Namespaces 1 and 2 exist already, so the new ones are numbered from 3: the four of Raid10
    // become 3 to 6.
    for (size_t k = 0; k < c.namespaceSizes.size(); ++k)
        namespaces += row(w, "NS ID:", std::to_string(3 + k)) + row(w, "Size:", c.namespaceSizes[k]) +
                      row(w, "Parent VD ID:", "2") + row(w, "Valid:", "Yes") + row(w, "Active:", "Yes") +
                      row(w, "VD status:", "Healthy") + "\n";
    namespaces += row(w, "Total # of NS:", std::to_string(c.namespaceSizes.size())) + "\n";
    EXPECT_EQ(host.run({"info", "-o", "ns", "-t", "vd", "-v", "2"}).stream, namespaces);

    // PD 2 is a member in every case of kMade, so one look at it covers them all. Only the
    // Assigned line is searched for, and the page is printed when it is missing.
    const std::string pd2 = host.run({"info", "-o", "pd", "-i", "2"}).stream;
    EXPECT_NE(pd2.find(row(32, "Assigned:", "Yes")), std::string::npos) << pd2;
}

// Sizes follow from members of 2 GiB. RAID5 on three PDs keeps two, 4 GB; RAID50 on six loses two
// to parity, 8 GB; RAID6 on four loses two, 4 GB; RAID60 on eight loses four, 8 GB. The namespaces
// split the VD evenly, so four on a 4 GB RAID10 get 1 GB each. A new case has to include PD 2 and
// use only the free PDs 2 to 9.
const MadeVd kMade[] = {
    {"Raid0", {"-r", "0", "-d", "2,3"}, "RAID0", "4 GB", "2 3 ", "128K", nullptr, {"4 GB"}},
    {"Raid1", {"-r", "1", "-d", "2,3", "-b", "256"}, "RAID1", "2 GB", "2 3 ", "256K", nullptr, {"2 GB"}},
    {"Raid10", {"-r", "10", "-d", "2,3,4,5", "-b", "512", "-n", "4"}, "RAID10", "4 GB", "2 3 4 5 ", "512K", nullptr,
     {"1 GB", "1 GB", "1 GB", "1 GB"}},
    {"Raid5", {"-r", "5", "-d", "2,3,4"}, "RAID5", "4 GB", "2 3 4 ", "128K", nullptr, {"4 GB"}},
    {"Raid50", {"-r", "50", "-d", "2,3,4,5,6,7", "-n", "2"}, "RAID50", "8 GB", "2 3 4 5 6 7 ", "128K", nullptr,
     {"4 GB", "4 GB"}},
    {"Raid6", {"-r", "6", "-d", "2,3,4,5"}, "RAID6", "4 GB", "2 3 4 5 ", "128K", "2", {"4 GB"}},
    {"Raid60", {"-r", "60", "-d", "2,3,4,5,6,7,8,9"}, "RAID60", "8 GB", "2 3 4 5 6 7 8 9 ", "128K", "4", {"8 GB"}},
    {"Jbod", {"-r", "JBOD", "-d", "2"}, "JBOD", "2 GB", "2 ", "128K", nullptr, {"2 GB"}},
};
INSTANTIATE_TEST_SUITE_P(Vd, VdMade, ::testing::ValuesIn(kMade),
                         [](const auto &info) { return std::string(info.param.name); });

// A guard that cannot decide refuses every VD of the controller, the boot
// VD and the other alike, sends nothing of the delete, and the VD stays.
class VdDeleteUndecided : public ::testing::TestWithParam<guardtest::Undecided> {};

TEST_P(VdDeleteUndecided, RefusesAndTheVdStays) {
    const guardtest::Undecided &u = GetParam();
    for (unsigned vd : {0u, 1u}) {
        SCOPED_TRACE(vd);
        RaidHost h;
        h.faults = guardtest::faultsOf(u, raidHost(), 1);
        EmulatedHost host(guardtest::withToolOutput(raidHost(h), u.toolOutput), u.tools);
        const CliResult r = host.run({"vd", "-a", "delete", "-i", std::to_string(vd)});
        EXPECT_EQ(r.stream, guardtest::refusal(vd));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(lines(r.commands), u.check);
        EXPECT_EQ(host.run({"info", "-o", "vd", "-i", std::to_string(vd)}).stream.find(row(20, "VD ID:", std::to_string(vd))),
                  0u);
    }
}
INSTANTIATE_TEST_SUITE_P(Guard, VdDeleteUndecided, ::testing::ValuesIn(guardtest::undecidedConditions()),
                         guardtest::conditionName);

// The check's controller information read fails (the start-up reads of the
// host's first run and of this one pass): the VD stays.
TEST(VdDeleteUndecided, UnreadableInformationRefuses) {
    size_t startupReads = 0;
    for (const std::string &l : lines(EmulatedHost(raidHost()).runRaw({"version"}).commands))
        if (l.find("cdw12=000000e0 ") != std::string::npos) ++startupReads;
    EmulatedHost host(withFault((R"({"opc": "0xE2", "class": "0xE0", "sub": 0, "sc": 6, "count": 1, "skip": )" +
                                 std::to_string(2 * startupReads) + "}")
                                    .c_str()));
    const CliResult r = host.run({"vd", "-a", "delete", "-i", "1"});
    EXPECT_EQ(r.stream, guardtest::refusal(1));
    EXPECT_EQ(r.out, "");  // the information read is silent
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.commands), kOsVolumeCheck);
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "1"}).stream.find(row(20, "VD ID:", "1")), 0u);
}

// esxcli fails for the second controller only: its VDs stay, while the
// first controller, decided, still deletes the VD without the boot volume.
TEST(VdDeleteUndecided, EsxcliFailingForOneControllerKeepsOnlyItsVds) {
    std::string host = raidHost();
    const std::string second = R"(,
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
       "info": {"port_count": 2, "max_vd": 4, "max_pd": 8, "max_ns": 16, "features": "0x0E"},
       "pds": [{"id": 0, "status": 1}], "vds": [{"id": 0, "raid_mode": 15, "members": [0]}],
       "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5}]}],
  "boot")";
    host.replace(host.find("}],\n  \"boot\""), 12, "}" + second);
    EmulatedHost h(guardtest::withToolOutput(
        host, R"({"tool": "esxcli", "adapter": "vmhba3", "output": "garbage\n", "exit_status": 1})"));
    const CliResult other = h.run({"1", "vd", "-a", "delete", "-i", "0"});
    EXPECT_EQ(other.stream, guardtest::refusal(0));
    EXPECT_EQ(lines(other.commands), (std::vector<std::string>{vendorRead(kNsInfo, 0, "vmhba3"), vendorRead(0xE0, 0, "vmhba3")}));
    EXPECT_EQ(h.run({"1", "info", "-o", "vd", "-i", "0"}).stream.find(row(20, "VD ID:", "0")), 0u);
    const CliResult decided = h.run({"vd", "-a", "delete", "-i", "1"});
    EXPECT_EQ(decided.stream, "cmd success\n");
    EXPECT_EQ(lines(decided.commands), afterOsCheck(vendorSend(0x000104E2)));
    EXPECT_EQ(h.run({"vd", "-a", "delete", "-i", "0"}).stream,
              "\nUnable to delete VD 0. Because it contains a OS volume.\n");
}

// VD 1 is the one to delete because VD 0 holds the boot volume and would be kept. Its single
// member PD 11 and its namespace 2 make the effects easy to see.
TEST(VdDelete, FreesMembersAndDropsNamespaces) {
    EmulatedHost host(raidHost());
    // The rest of the test reads the state after the deletion, so a failure here stops it.
    ASSERT_EQ(host.run({"vd", "-a", "delete", "-i", "1"}).stream, "cmd success\n");
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "1"}).stream, "\nUnable to get info of VD\n");
    const std::string pd = host.run({"info", "-o", "pd", "-i", "11"}).stream;
    // PD 11 was assigned at the start, so this line can only come from the deletion.
    EXPECT_NE(pd.find(row(32, "Assigned:", "No")), std::string::npos) << pd;
    EXPECT_EQ(host.run({"info", "-o", "ns", "-i", "2"}).stream, "\nUnable to get info of NS\n");
    // Its PD makes a new VD.
    EXPECT_EQ(host.run({"vd", "-a", "create", "-r", "JBOD", "-d", "11"}).stream, "cmd success\n");
}

TEST(VdTraces, DwordsWhileDebugging) {
    EmulatedHost host(raidHost());
    // The session writes its stream into this file, named after the host's own path, and the test
    // reads it back once the program has ended.
    const std::string streamFile = host.host() + ".out";
    // The second text is typed into an interactive session: --debug comes first so that both vd
    // commands are traced, and exit ends the session. The vd lines are the same words that the
    // other tests pass as arguments.
    host.runRaw({"--vid=0x1F9A", "-output", streamFile},
                "--debug\nvd -a create -r 1 -d 2,3 -n 2\nvd -a delete -i 1\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // A search rather than a comparison, since the session's stream may hold more than these
    // lines. PDs 2 and 3 show as 0x0000000c and the two namespaces as CDW14.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[12]: 0x010003e2\nCDW[13]: 0x0000000c\nCDW[14]: 0x00000002\n"
                          "cmd success\n"),
              std::string::npos)
        << stream;
    // A deletion uses neither CDW13 nor CDW14, yet both are traced here as zeros.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[12]: 0x000104e2\nCDW[13]: 0x00000000\nCDW[14]: 0x00000000\n"
                          "cmd success\n"),
              std::string::npos)
        << stream;
}

}  // namespace
