// The init, mp and rebuild commands end to end: starts, the stop check with
// every kind of activity it can meet, and the options, on an emulated RAID
// host whose VDs each run one kind of activity.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "array_cli.h"
#include "commands.h"

namespace {

using arraytest::kBgaStatus;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::lines;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::CliResult;
using clitest::EmulatedHost;
using clitest::row;

// VD n runs an activity of type kTypes[n] (0: none). VD 8 is a degraded
// mirror missing one member, VD 9 a RAID0. PD 3 is free and large enough to
// rebuild VD 8 onto, PD 4 free and too small, PD 2 a member of VD 8. The
// activities a command starts outlast any test.
const int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7};
// stopCases also uses this id as the upper bound of its loop, while bgaHost writes both the VD and
// its type 9 activity out by hand, so a new value has to be changed in the JSON too.
constexpr int kUnknownTypeVd = 10;  // runs an activity of type 9

// Builds the host JSON from kTypes and a fixed tail. Each generated entry ends in a comma, so the
// hand-written VDs 8 to 10 and the type 9 activity must follow to keep the lists well formed.
std::string bgaHost() {
    std::string vds, bgas;
    for (int id = 0; id < 8; ++id) {
        // VDs 0 to 7 are mirrors over the same PDs 0 and 1. Their 4194304 sectors of 512 bytes
        // make the 2 GB that kVd0 expects. The VD with a rebuild (type 3) also gets a status of
        // its own, 10 instead of 0.
        vds += "{\"id\": " + std::to_string(id) + ", \"raid_mode\": 1, \"members\": [0, 1], \"lba\": 4194304, " +
               "\"status\": " + (kTypes[id] == 3 ? "10" : "0") + "},\n";
        // A media patrol of a disk (6) runs on a PD: VD 6 shows none.
        if (kTypes[id] != 0)
            bgas += "{\"type\": " + std::to_string(kTypes[id]) + ", \"id\": " + std::to_string(id) +
                    ", \"percentage\": 30, \"status\": 1},\n";
    }
    // Member 65535 stands for the missing disk of VD 8, which the info page shows as "?". A
    // started activity lasts 3600000 ms, one hour, so at an even pace 1% takes 36 seconds and the
    // tests can expect exactly 0%.
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 11, "max_pd_per_vd": 8, "max_vd": 11, "max_pd": 1, "max_ns_per_vd": 4, "max_ns": 16,
               "support_raid_mode": "0xFF", "stripe_size_supported": "0x07", "features": "0x0E"},
      "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
              {"id": 2, "status": 1, "lba": 4194304}, {"id": 3, "lba": 4194304}, {"id": 4, "lba": 2097152}],
      "vds": [)" + vds +
           R"({"id": 8, "status": 1, "raid_mode": 1, "members": [2, 65535], "lba": 4194304},
              {"id": 9, "raid_mode": 0, "members": [0], "lba": 4194304},
              {"id": 10, "raid_mode": 1, "members": [0, 1], "lba": 4194304}],
      "bgas": [)" + bgas + R"({"type": 9, "id": 10, "percentage": 5, "status": 1}],
      "bga_duration_ms": {"init": 3600000, "rebuild": 3600000, "media_patrol": 3600000}
  }]})";
}

class BgaCommand : public ::testing::TestWithParam<CommandCase> {};

// The rows leave their host empty, so each one runs on its own new copy of bgaHost. What one row
// starts or stops can't reach another, and their order is free.
TEST_P(BgaCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), bgaHost()); }

// CDW14 holds the VD id in bits 0-15 and, above it, 2 for init or the PD id for rebuild: PD 3 onto
// VD 8 gives 0x00030008. Starting the kind that already runs answers 745h, another kind 742h. The
// exit status is the low byte of the status code, so 0x745 gives 0x45, which is 69. A missing -d
// is found before anything is sent and exits 0.
const CommandCase kStarts[] = {
    {"InitDefaultsToStart", {"init", "-i", "0"}, "cmd success\n", "", 0, {vendorSend(0x000006E3, 0, 0x00020000)}},
    {"InitOfVdTwoCarriesKindTwo", {"init", "-i", "2"}, "cmd failed.\n", "BGA is running (Status Code: 0x745)\n", 69,
     {vendorSend(0x000006E3, 0, 0x00020002)}},
    {"InitWhileQuickInitRuns", {"init", "-a", "start", "-i", "1"}, "cmd failed.\n", "LD has BGA (Status Code: 0x742)\n",
     66, {vendorSend(0x000006E3, 0, 0x00020001)}},
    {"MediaPatrol", {"mp", "-a", "start", "-i", "0"}, "cmd success\n", "", 0, {vendorSend(0x00000AE3, 0, 0)}},
    {"MediaPatrolOfVdOne", {"mp", "-a", "START", "-i", "1"}, "cmd failed.\n", "LD has BGA (Status Code: 0x742)\n", 66,
     {vendorSend(0x00000AE3, 0, 1)}},
    {"MediaPatrolTwice", {"mp", "--action=start", "--vd_id=7"}, "cmd failed.\n", "BGA is running (Status Code: 0x745)\n",
     69, {vendorSend(0x00000AE3, 0, 7)}},
    {"MediaPatrolNotRedundant", {"mp", "-i", "9"}, "cmd failed.\n", "LD is not redundant (Status Code: 0x733)\n", 51,
     {vendorSend(0x00000AE3, 0, 9)}},
    {"Rebuild", {"rebuild", "-i", "8", "-d", "3"}, "cmd success\n", "", 0, {vendorSend(0x000007E3, 0, 0x00030008)}},
    {"RebuildLastPdCounts", {"rebuild", "-i", "8", "-d", "4", "--pd_id=3"}, "cmd success\n", "", 0,
     {vendorSend(0x000007E3, 0, 0x00030008)}},
    {"RebuildTargetTooSmall", {"rebuild", "-i", "8", "-d", "4"}, "cmd failed.\n",
     "Rebuild target is too small (Status Code: 0x748)\n", 72, {vendorSend(0x000007E3, 0, 0x00040008)}},
    {"RebuildFunctionalVd", {"rebuild", "-i", "0", "-d", "3"}, "cmd failed.\n", "LD is functional (Status Code: 0x736)\n",
     54, {vendorSend(0x000007E3, 0, 0x00030000)}},
    {"RebuildOntoMember", {"rebuild", "-i", "8", "-d", "2"}, "cmd failed.\n", "HD is assigned (Status Code: 0x73b)\n", 59,
     {vendorSend(0x000007E3, 0, 0x00020008)}},
    {"RebuildNeedsPd", {"rebuild", "-i", "0"}, "rebuild: option -d is required\n", "", 0, {}},
    {"RebuildStartNeedsPd", {"rebuild", "-a", "start", "-i", "0"}, "rebuild: option -d is required\n", "", 0, {}},
};
// The case name becomes part of the test name, so within one table names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Start, BgaCommand, ::testing::ValuesIn(kStarts), caseName);

// The stop check of each command against each kind of activity: its own
// kinds are stopped (abort, 3, in CDW14 bits 16-31), the family's other
// kinds are named, anything else (none, synchronisation, migration, a
// disk's media patrol, an unknown kind) stops nothing in silence.
struct Family {
    const char *word;
    // Activity types, numbered as in kTypes, that this command may abort.
    std::vector<int> own;
    // Ends the refusal sentence, after "it's not allowed to stop".
    const char *stopsWhat;
};
const Family kFamily[] = {
    {"init", {1, 2}, "VD initialization"},
    {"mp", {7}, "media patrol"},
    {"rebuild", {3}, "VD rebuild"},
};

// The words that follow "BGA is " in a refusal. nullptr marks the types for which a stop prints
// nothing. Types 1 and 2 share one text, as both count as initialization.
const char *runningText(int type) {
    switch (type) {
    case 1:
    case 2: return "doing VD initialization";
    case 3: return "rebuilding";
    case 7: return "doing media patrol";
    default: return nullptr;
    }
}

// Crosses the three commands with nine VDs, which gives 27 cases. For example, mp on VD 3 meets
// type 3, which is not its own 7, so it expects "BGA is rebuilding, it's not allowed to stop media
// patrol" and only the read on the wire.
std::vector<CommandCase> stopCases() {
    std::vector<CommandCase> cases;
    for (const Family &f : kFamily) {
        for (int vd = 0; vd <= kUnknownTypeVd; ++vd) {
            // VDs 8 and 9 run no activity and lie past the end of kTypes, so they must be skipped
            // before the lookup below.
            if (vd == 8 || vd == 9) continue;
            const int type = vd == kUnknownTypeVd ? 9 : kTypes[vd];
            CommandCase c;
            // Named after the type, not the VD. This stays unique only while no two VDs in the
            // loop have the same type.
            c.name = std::string(f.word) + "StopsType" + std::to_string(type);
            c.words = {f.word, "-a", "stop", "-i", std::to_string(vd)};
            // The activity read is expected in every case and comes first, because its answer
            // decides whether an abort follows.
            c.sent = {vendorRead(kBgaStatus, vd)};
            // A refused or silent stop also exits 0. The field has no default, so it must be set
            // here.
            c.status = 0;
            // A disk's media patrol (6) does not show as the VD's activity.
            const int shown = type == 6 ? 0 : type;
            // The own kinds must be tested first: runningText has a text for them too, and asking
            // it first would turn each expected success into a refusal.
            if (std::find(f.own.begin(), f.own.end(), shown) != f.own.end()) {
                c.stream = "cmd success\n";
                // For VD 7 this is 0x00030007.
                c.sent.push_back(vendorSend(0x000004E3, 0, 0x00030000u | vd));
            } else if (const char *running = runningText(shown)) {
                c.stream = std::string("BGA is ") + running + ", it's not allowed to stop " + f.stopsWhat + "\n";
            }
            cases.push_back(c);
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Stop, BgaCommand, ::testing::ValuesIn(stopCases()), caseName);

std::string helpPage(const char *sh, const char *page) { return std::string("Description") + sh + page; }

// No row here sends a command. A word alone prints its help on standard output and exits 1, while
// -h prints it on stream, exits 0 and wins over a bad value such as "-i x". Bad or missing values
// exit 0, but a repeated -a or -i exits 1, unlike a repeated -d, where the last one counts. PD id
// 65539 is 0x10003 and would become the free PD 3 if it were cut to 16 bits.
const CommandCase kOptions[] = {
    {"InitWordAlone", {"init"}, helpPage(simple_init_sh, simple_init_help), "", 1, {}, "", "", true},
    {"MpWordAlone", {"mp"}, helpPage(simple_mp_sh, simple_mp_help), "", 1, {}, "", "", true},
    {"RebuildWordAlone", {"rebuild"}, helpPage(simple_rebuild_sh, simple_rebuild_help), "", 1, {}, "", "", true},
    {"InitHelp", {"init", "-h"}, helpPage(simple_init_sh, simple_init_help), "", 0, {}},
    {"MpHelp", {"mp", "-i", "0", "--help"}, helpPage(simple_mp_sh, simple_mp_help), "", 0, {}},
    {"RebuildHelp", {"rebuild", "-h", "-i", "x"}, helpPage(simple_rebuild_sh, simple_rebuild_help), "", 0, {}},
    {"BadAction", {"init", "-a", "pause", "-i", "0"}, "-a : invalid action 'pause'.\n", "", 0, {}},
    {"NegativeVdId", {"init", "-i", "-1"}, "-i : invalid vd id '-1'.\n", "", 0, {}},
    {"EmptyVdId", {"mp", "-i", ""}, "-i : invalid vd id ''.\n", "", 0, {}},
    // CDW14 bits 0-15: 65536 is refused, never cut to VD 0.
    {"VdIdBeyondSixteenBits", {"mp", "-a", "stop", "-i", "65536"}, "-i : invalid vd id '65536'.\n", "", 0, {}},
    {"BadPdId", {"rebuild", "-i", "8", "-d", "x"}, "-d : invalid pd id 'x'.\n", "", 0, {}},
    {"EmptyPdId", {"rebuild", "-i", "8", "-d", ""}, "-d : invalid pd id ''.\n", "", 0, {}},
    {"PdIdBeyondSixteenBits", {"rebuild", "-i", "8", "-d", "65539"}, "-d : invalid pd id '65539'.\n", "", 0, {}},
    {"MissingVdId", {"init", "-a", "start"}, "init: option -i is required\n", "", 0, {}},
    {"MissingVdIdOfStop", {"rebuild", "-a", "stop", "-d", "1"}, "rebuild: option -i is required\n", "", 0, {}},
    {"RepeatedAction", {"mp", "-a", "start", "-a", "stop", "-i", "0"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedVdId", {"rebuild", "-i", "0", "-i", "1", "-d", "3"}, "Duplicated option specified.\n", "", 1, {}},
    {"InitHasNoPd", {"init", "-i", "0", "-d", "3"}, "", "", 0, {}, "", "init: illegal option -- d\n"},
};
INSTANTIATE_TEST_SUITE_P(Options, BgaCommand, ::testing::ValuesIn(kOptions), caseName);

// ---- activities that run ----------------------------------------------------

const std::string kVd0 = row(20, "VD ID:", "0") + row(20, "Name:", "") + row(20, "Status:", "Functional") +
                         row(20, "Importable:", "No") + row(20, "RAID Mode:", "RAID1") + row(20, "size:", "2 GB") +
                         row(20, "PD Count:", "2") + row(20, "PDs:", "0 1 ") + row(20, "Stripe Block Size:", "128K") +
                         row(20, "Sector Size:", "512 bytes");

TEST(BgaActivities, MediaPatrolStartsShowsAndStops) {
    // One host serves the whole test, so each command sees the state the one before it left.
    EmulatedHost host(bgaHost());
    ASSERT_EQ(host.run({"mp", "-i", "0"}).stream, "cmd success\n");
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "0"}).stream,
              kVd0 + row(20, "BGA progress:", "Media Patrol is running in 0%"));
    // Media patrol is not initialization: init may not stop it.
    EXPECT_EQ(host.run({"init", "-a", "stop", "-i", "0"}).stream,
              "BGA is doing media patrol, it's not allowed to stop VD initialization\n");
    EXPECT_EQ(host.run({"mp", "-a", "stop", "-i", "0"}).stream, "cmd success\n");
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "0"}).stream, kVd0);
    // Nothing runs: the stop check stops nothing, in silence.
    const CliResult again = host.run({"mp", "-a", "stop", "-i", "0"});
    EXPECT_EQ(again.stream, "");
    // The read alone went out, with no abort after it.
    EXPECT_EQ(lines(again.commands), std::vector<std::string>{vendorRead(kBgaStatus, 0)});
}

TEST(BgaActivities, RebuildTakesThePdAndItsStopGivesItBack) {
    EmulatedHost host(bgaHost());
    // Without -a the action is start. The later checks depend on this rebuild, so a failure ends
    // the test here.
    ASSERT_EQ(host.run({"rebuild", "-i", "8", "-d", "3"}).stream, "cmd success\n");
    const std::string rebuilding = host.run({"info", "-o", "vd", "-i", "8"}).stream;
    EXPECT_NE(rebuilding.find(row(20, "Status:", "Rebuilding")), std::string::npos) << rebuilding;
    // PD 3 has taken the slot of the missing member, shown as "?" before and after the rebuild.
    EXPECT_NE(rebuilding.find(row(20, "PDs:", "2 3 ")), std::string::npos) << rebuilding;
    EXPECT_NE(rebuilding.find(row(20, "BGA progress:", "Rebuilding is running in 0%")), std::string::npos) << rebuilding;
    // The refusal must leave the rebuild running, or the next stop would have nothing to abort and
    // print no success.
    EXPECT_EQ(host.run({"mp", "-a", "stop", "-i", "8"}).stream,
              "BGA is rebuilding, it's not allowed to stop media patrol\n");
    EXPECT_EQ(host.run({"rebuild", "-a", "stop", "-i", "8"}).stream, "cmd success\n");
    const std::string degraded = host.run({"info", "-o", "vd", "-i", "8"}).stream;
    EXPECT_NE(degraded.find(row(20, "Status:", "Degrade")), std::string::npos) << degraded;
    EXPECT_NE(degraded.find(row(20, "PDs:", "2 ? ")), std::string::npos) << degraded;
    const std::string pd = host.run({"info", "-o", "pd", "-i", "3"}).stream;
    EXPECT_NE(pd.find(row(32, "Assigned:", "No")), std::string::npos) << pd;
}

TEST(BgaActivities, StopOfAnAbsentVd) {
    // The host defines VDs 0 to 10, so 12 is a well-formed id that no VD has.
    EmulatedHost host(bgaHost());
    // The activity read answers a failed status byte: nothing is stopped or
    // printed. A start fails in the completion.
    const CliResult stop = host.run({"init", "-a", "stop", "-i", "12"});
    EXPECT_EQ(stop.stream, "");
    EXPECT_EQ(stop.status, 0);
    EXPECT_EQ(lines(stop.commands), std::vector<std::string>{vendorRead(kBgaStatus, 12)});
    const CliResult start = host.run({"init", "-i", "12"});
    EXPECT_EQ(start.stream, "cmd failed.\n");
    EXPECT_EQ(start.out, "Invalid LD ID (Status Code: 0x707)\n");
    EXPECT_EQ(start.status, 7);
}

TEST(BgaTraces, DwordsWhileDebugging) {
    EmulatedHost host(bgaHost());
    const std::string streamFile = host.host() + ".out";
    // Both commands run in one session, so the debug setting made by the first line still holds
    // for the stop.
    host.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nrebuild -i 8 -d 3\nrebuild -a stop -i 8\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // CDW14 is 0x00030008 in both traces for different reasons: here the 3 is the PD id, in the
    // stop below it is the abort code. The 8 is the VD in both.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[12]: 0x000007e3\nCDW[14]: 0x00030008\ncmd success\n"),
              std::string::npos)
        << stream;
    // The activity read traces CDW12 only; the stop then traces CDW12 and CDW14.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[12]: 0x000002e3\nCDW[0] : 0x000000e2\nCDW[12]: 0x000004e3\n"
                          "CDW[14]: 0x00030008\ncmd success\n"),
              std::string::npos)
        << stream;
}

}  // namespace
