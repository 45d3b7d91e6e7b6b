// The legacy mp, rebuild and init modules through their own rows: options,
// the checks after them, the VD and activity reads and what each starts or
// stops over the pair exchange.
#include "legacy_run.h"

namespace {

using legacy::Case;
using legacy::pair;
using legacy::vdActivity;
using legacy::vdRead;
using legacy::operator+;

// VD 0 RAID1 functional and idle, VD 1 RAID5, VD 2 a degraded RAID1 missing
// a member; PD 4 is free. `bgas` sets the activities.
std::string bgaHost(const std::string &bgas = "", const std::string &features = "0x0E",
                    const std::string &faults = "[]") {
    // The arguments are pasted into the JSON as they stand. `bgas` is the inside of a list, so ""
    // gives an empty one, while `faults` brings its own brackets and `features` is put between
    // quotes. VD 3 is left out although max_vd is 4, which gives the NoVd rows an id that passes
    // the option check and then fails at the VD read. Member 65535 on VD 2 marks the missing disk.
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 6, "max_pd": 6, "max_vd": 4, "max_pd_per_vd": 4, "max_ns_per_vd": 4, "max_ns": 8,
               "support_raid_mode": "0xFF", "stripe_size_supported": 7, "features": ")" + features + R"("},
      "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
              {"id": 2, "status": 1, "lba": 4194304}, {"id": 3, "status": 1, "lba": 4194304},
              {"id": 4, "lba": 4194304}, {"id": 5, "status": 1, "lba": 4194304}],
      "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304},
              {"id": 1, "raid_mode": 5, "members": [2, 3], "lba": 4194304},
              {"id": 2, "status": 1, "raid_mode": 1, "members": [5, 65535], "lba": 4194304}],
      "bgas": [)" + bgas + R"(], "faults": )" + faults + R"(}]})";
}

// These entries go into the `bgas` argument. The id is the VD the activity runs on, and the type
// tells a stop whether it is its own activity: mp stops this one, while init answers that VD 0 is
// not initializing.
const std::string kMediaPatrolOn0 = R"({"type": 7, "id": 0, "percentage": 10, "status": 1})";
const std::string kInitOn0 = R"({"type": 2, "id": 0, "percentage": 10, "status": 1})";
// The target is the PD being rebuilt onto, here the free PD 4 for the degraded VD 2.
const std::string kRebuildOn2 = R"({"type": 3, "id": 2, "percentage": 10, "status": 1, "target": 4})";
// Differs from kInitOn0 in the status alone. With 2 in place of 1, init stop finds no activity on
// VD 0 and sends no abort.
const std::string kPausedInitOn0 = R"({"type": 2, "id": 0, "percentage": 10, "status": 2})";

// Matches the exchange that abortOf expects, class 0xE3 with sub 4. The reply status 70 is 0x46,
// which the StopRefused rows expect back as the exit status.
const std::string kAbortRefused = R"([{"opc": "0xCE", "class": "0xE3", "sub": 4, "reply_status": 70}])";
// The fault hits the activity read and leaves the VD read working, so rows on this host expect
// both reads to be sent and then status 9, with no start after them.
const std::string kActivityUnreadable =
    bgaHost("", "0x0E", R"([{"opc": "0xCE", "class": "0xE3", "sub": 2, "reply_status": 9}])");

// The id goes low byte first into bytes 0 and 1, the other two values into bytes 2 and 3. For
// example idRecord(2, 4), the rebuild of VD 2 onto PD 4, begins 02 00 04 00. The casts keep the
// low 8 bits of each value.
std::vector<uint8_t> idRecord(unsigned id, unsigned second = 0, unsigned third = 0) {
    return legacy::bytes(8, {{0, static_cast<uint8_t>(id)}, {1, static_cast<uint8_t>(id >> 8)},
                             {2, static_cast<uint8_t>(second)}, {3, static_cast<uint8_t>(third)}});
}

// The order matters, as the VD is read first and its activity second. Both are sent before the
// command judges the VD, so even the refusal of RAID5 VD 1 by mp expects the two. A VD that can't
// be read ends the command earlier, and those rows expect vdRead alone.
std::vector<std::string> reads(unsigned vd) { return vdRead(vd) + vdActivity(vd); }
// The abort carries the VD but not the kind of activity, so mp, rebuild and init share it. Each
// command therefore has to check the activity type before sending it.
std::vector<std::string> abortOf(unsigned vd) { return pair(0xE3, 0x04, legacy::listOf(vd, 0), {3}); }

class MpRow : public ::testing::TestWithParam<Case> {};
// Each row becomes one test. bgaHost() is the host for rows that don't bring their own.
TEST_P(MpRow, Runs) { legacy::expectCase(mp_row, GetParam(), bgaHost()); }

// A row gives the words, the expected text, the exit status and the commands sent, then a host if
// it needs another. An empty list of commands means the refusal came before the first read, as for
// bad options or the 0x08 features of a JBOF. Without -a the action is start. A busy VD, or a stop
// with no patrol running, is reported but still ends with 0. In StartRefused the reply status 69
// comes back as 0x45.
INSTANTIATE_TEST_SUITE_P(Legacy, MpRow, ::testing::ValuesIn(std::vector<Case>{
    {"StartOnIdleMirror", {"mp", "-i", "0"}, "Start media patrol successfully\n", "", 0,
     reads(0) + pair(0xE3, 0x0A, idRecord(0))},
    {"NotRedundant", {"mp", "-a", "start", "-i", "1"}, "\nVD 1 is not an redundancy.\n", "", 1, reads(1)},
    {"NotFunctional", {"mp", "-i", "2"}, "\nVD 2 is not an functional.\n", "", 1, reads(2)},
    {"StartWhileBusy", {"mp", "-i", "0"}, "\nVD 0 is currently having background activity.\n", "", 0, reads(0),
     bgaHost(kInitOn0)},
    {"Stop", {"mp", "--action", "stop", "--vdid", "0"}, "Abort media patrol successfully\n", "", 0,
     reads(0) + abortOf(0), bgaHost(kMediaPatrolOn0)},
    {"StopRefused", {"mp", "-a", "stop", "-i", "0"}, "\nUnable to abort media patrol on VD 0\n", "", 0x46,
     reads(0) + abortOf(0), bgaHost(kMediaPatrolOn0, "0x0E", kAbortRefused)},
    {"StopWithoutPatrol", {"mp", "-a", "stop", "-i", "0"}, "\nVD 0 is not in media patrol\n", "", 0, reads(0)},
    {"StartRefused", {"mp", "-i", "0"}, "\nFailed to start media patrol on VD 0\n", "", 0x45, reads(0) + pair(0xE3, 0x0A, idRecord(0)),
     bgaHost("", "0x0E", R"([{"opc": "0xCE", "class": "0xE3", "sub": 10, "reply_status": 69}])")},
    {"NoVd", {"mp", "-i", "3"}, "\nUnable to get info of VD 3.\n", "", 1, vdRead(3)},
    {"ActivityUnreadable", {"mp", "-a", "start", "-i", "0"}, "\nFailed to start media patrol on VD 0\n", "", 9, reads(0),
     kActivityUnreadable},
    {"ActivityUnreadableNoAction", {"mp", "-i", "0"}, "\nFailed to  media patrol on VD 0\n", "", 9, reads(0),
     kActivityUnreadable},
    {"PauseIsNoAction", {"mp", "-a", "pause", "-i", "2"}, "-a : invalid action 'pause'\n", "", 1, {}},
    {"IdBeyondSixteenBits", {"mp", "-i", "65536"}, "-i : invalid vd id\n", "", 1, {}},
    {"EmptyId", {"mp", "-i", ""}, "-i : invalid vd id\n", "", 1, {}},
    {"NoId", {"mp"}, "mp: option -i is required\n", "", 1, {}},
    {"RepeatedAction", {"mp", "-a", "start", "-a", "stop", "-i", "0"}, "Duplicated option specified.\n", "", 1, {}},
    {"Jbof", {"mp", "-i", "0"}, "This feature is not support JBOF.\n", "", 1, {}, bgaHost("", "0x08")},
    {"Help", {"mp", "-h"}, legacy::helpOf(mp_row), "", 0, {}},
    {"UnknownOption", {"mp", "-z"}, "", "", 1, {}, "", {}, "mp: illegal option -- z\n"},
}), legacy::caseName);

class RebuildRow : public ::testing::TestWithParam<Case> {};
TEST_P(RebuildRow, Runs) { legacy::expectCase(rebuild_row, GetParam(), bgaHost()); }

// A start needs -d, while a stop does without it. StartRefused sets no fault: the command sends
// the request for the functional VD 0 and the emulated device itself answers 0x36. An unreadable
// VD gives 7 here and in init, but 1 in mp.
INSTANTIATE_TEST_SUITE_P(Legacy, RebuildRow, ::testing::ValuesIn(std::vector<Case>{
    {"Start", {"rebuild", "-i", "2", "-d", "4"}, "Start rebuild successfully\n", "", 0,
     reads(2) + pair(0xE3, 0x07, idRecord(2, 4))},
    {"StartRefused", {"rebuild", "-i", "0", "-d", "4"},
     "\nUnable to start rebuild on VD 0 with PD 4 (error 0x36: Unknown error).\n", "", 0x36,
     reads(0) + pair(0xE3, 0x07, idRecord(0, 4))},
    {"StartWhileBusy", {"rebuild", "-i", "0", "-d", "4"}, "\nVD 0 is currently having background activities.\n", "", 0,
     reads(0), bgaHost(kInitOn0)},
    {"Stop", {"rebuild", "-a", "stop", "--id", "2"}, "Abort successfully\n", "", 0, reads(2) + abortOf(2),
     bgaHost(kRebuildOn2)},
    {"StopRefused", {"rebuild", "-a", "stop", "-i", "2"},
     "\nUnable to abort rebuild on VD 2 (error 0x46: Unknown error).\n", "", 0x46, reads(2) + abortOf(2),
     bgaHost(kRebuildOn2, "0x0E", kAbortRefused)},
    {"StopNotRebuilding", {"rebuild", "-a", "stop", "-i", "0"}, "\nVD 0 is not rebuilding.\n", "", 0, reads(0)},
    {"NoPdToStart", {"rebuild", "-i", "1"}, "rebuild: option -d is required\n", "", 1, {}},
    // The VD id is 8 bits: 300 is refused, not taken as 44.
    {"IdBeyondEightBits", {"rebuild", "-i", "300", "-d", "2"}, "-i : VD id should be a number\n", "", 1, {}},
    {"PdBeyondEightBits", {"rebuild", "-i", "2", "--pdid", "256"}, "-d : PD id should be a number\n", "", 1, {}},
    {"NoVd", {"rebuild", "-i", "3", "-d", "4"}, "\nUnable to get info of VD 3.\n", "", 7, vdRead(3)},
}), legacy::caseName);

class InitRow : public ::testing::TestWithParam<Case> {};
TEST_P(InitRow, Runs) { legacy::expectCase(init_row, GetParam(), bgaHost()); }

// Init doesn't check the state of the VD before a start, so the degraded VD 2 gets its request and
// the refusal 0x35 comes from the device. The start record carries 2 in its third byte. A stop
// tells two cases apart: no running activity, which includes a paused one, and a running activity
// of another type. Both end with 0 and send no abort.
INSTANTIATE_TEST_SUITE_P(Legacy, InitRow, ::testing::ValuesIn(std::vector<Case>{
    {"StartFull", {"init", "-i", "0"}, "Start initialization successfully\n", "", 0,
     reads(0) + pair(0xE3, 0x06, idRecord(0, 2))},
    {"StartRefused", {"init", "-i", "2"}, "\nUnable to start initialization on VD 2.\n", "", 0x35,
     reads(2) + pair(0xE3, 0x06, idRecord(2, 2))},
    {"StopWhileInitializing", {"init", "-a", "stop", "-i", "0"}, "Abort successfully\n", "", 0, reads(0) + abortOf(0),
     bgaHost(kInitOn0)},
    {"StopPaused", {"init", "-a", "stop", "-i", "0"}, "\nVD 0 is not having any background activity.\n", "", 0,
     reads(0), bgaHost(kPausedInitOn0)},
    {"StopNotInitializing", {"init", "-a", "stop", "-i", "0"}, "\nVD 0 is not initializing.\n", "", 0, reads(0),
     bgaHost(kMediaPatrolOn0)},
    {"NoVd", {"init", "-i", "3"}, "Unable to get info of VD 3.\n", "", 7, vdRead(3)},
    {"ActivityUnreadable", {"init", "-i", "0"}, "\nUnable to get status of VD 0.\n", "", 9, reads(0),
     kActivityUnreadable},
    {"Jbof", {"init", "-i", "0"}, "This feature is not support JBOF.\n", "", 1, {}, bgaHost("", "0x08")},
}), legacy::caseName);

}  // namespace
