// The create and delete commands that no command table names, run through
// their own rows, and the free-PD scan beneath create. Each run starts the
// access library on an emulated host in a child process of its own, fills
// the controller records as main does, and runs the handler there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Functions/simple/free_pd.h"
#include "Functions/simple/unregistered.h"
#include "boot_guard.h"
#include "child_run.h"
#include "shell_capture.h"

namespace {

using arraytest::ChildRun;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::inChild;
using arraytest::joined;
using arraytest::kNsInfo;
using arraytest::kPdInfo;
using arraytest::lines;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::row;

// Shorter name for the helper that binds a row and its words into a callable. The trace tests need
// it because they set dbg_enable first and then run the handler themselves, in the same child.
const auto handler = arraytest::rowHandler;

// PD ids 0 to 3: PDs 1 and 3 are free, 0 and 2 belong to VD 0 (which holds
// the boot namespace 1) and VD 1. `pds` replaces that list.
std::string arrayHost(const std::string &info = R"("port_count": 1, "max_pd": 4)",
                      const std::string &pds = R"({"id": 0, "status": 1}, {"id": 1}, {"id": 2, "status": 1}, {"id": 3})",
                      const std::string &faults = "[]") {
    // The info text is pasted between an opening brace and ", max_vd", so it must be bare members
    // with no brace and no trailing comma; pds is likewise pasted inside its brackets, while
    // faults must bring its own. The quick_init duration of 3600000 ms is an hour, so an
    // initialization that a create starts cannot finish while a test looks at the host.
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {)" + info + R"(, "max_vd": 4, "max_pd_per_vd": 4, "max_ns_per_vd": 4, "max_ns": 8,
               "support_raid_mode": "0xFF", "stripe_size_supported": "0x07", "features": "0x0E"},
      "pds": [)" + pds + R"(],
      "vds": [{"id": 0, "raid_mode": 0, "members": [0], "lba": 2097152},
              {"id": 1, "raid_mode": 0, "members": [2], "lba": 2097152}],
      "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 2097152},
                     {"nsid": 2, "device_type": 1, "parent": 1, "status": 5, "lba": 2097152}],
      "bga_duration_ms": {"quick_init": 3600000},
      "faults": )" + faults + R"(
  }],
  "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}
})";
}

// The reads a full scan must send: one PD info request per id, from 0 upward, whether the PD is
// free, assigned or absent. The count is port_count times max_pd, up to 32: 1 * 4 gives four reads
// on the default host.
std::vector<std::string> pdReads(unsigned count) {
    std::vector<std::string> reads;
    for (unsigned id = 0; id < count; ++id) reads.push_back(vendorRead(kPdInfo, id));
    return reads;
}

// ---- the free-PD scan -----------------------------------------------------

// The scan's count, then each slot that is not 0 as "slot=value".
int printScan() {
    // The zero fill matters, because slots that still hold 0 after the scan are taken as not free
    // and are left out of the print.
    QTZ_U8 table[QTZ_FREE_PD_SLOTS] = {};
    // The scan finishes before anything is printed here, so with debugging on its traces come
    // ahead of the count in the stream.
    const QTZ_U32 free = getFreePDs(table);
    fprintf(stream, "%u:", free);
    for (unsigned slot = 0; slot < QTZ_FREE_PD_SLOTS; ++slot)
        if (table[slot] != 0) fprintf(stream, " %u=%u", slot, table[slot]);
    return 0;
}

// A free PD is stored in the slot of its own id, not packed to the front: PDs 1 and 3 fill slots 1
// and 3 and leave 0 and 2 empty. The assigned PDs are still read, hence four reads.
TEST(FreePdScan, SlotsOfTheFreePds) {
    const ChildRun r = inChild(arrayHost(), printScan);
    EXPECT_EQ(r.stream, "2: 1=1 3=3");
    EXPECT_EQ(r.sent, pdReads(4));
}

// A slot value of 0 means not free, so id 0 cannot stand for itself and is stored as 255. Ids 2
// and 3 are within the scan's range but absent from this list, and they add nothing to the count
// of 1.
TEST(FreePdScan, FreePdZeroIsMarked) {
    const ChildRun r = inChild(arrayHost(R"("port_count": 1, "max_pd": 4)", R"({"id": 0}, {"id": 1, "status": 1})"),
                          printScan);
    EXPECT_EQ(r.stream, "1: 0=255");
}

// Eight ports of eight PDs make 64 ids, all of them free, yet the scan stops after id 31. Both the
// count and the reads are checked, so a scan that asked for id 32 and dropped the answer would
// fail too.
TEST(FreePdScan, AtMostThirtyTwoIds) {
    std::string pds;
    // The separator goes before every entry except the first, since JSON takes no trailing comma.
    for (int id = 0; id < 64; ++id) pds += (id ? ", " : "") + std::string("{\"id\": ") + std::to_string(id) + "}";
    const ChildRun r = inChild(arrayHost(R"("port_count": 8, "max_pd": 8)", pds), printScan);
    std::string all = "32:";
    // Slot 0 shows 255 here as well; the other 31 slots show their own id.
    for (int id = 0; id < 32; ++id) all += " " + std::to_string(id) + "=" + std::to_string(id == 0 ? 255 : id);
    EXPECT_EQ(r.stream, all);
    EXPECT_EQ(r.sent, pdReads(32));
}

TEST(FreePdScan, UnreadablePdsAreNotFreeAndTheScanGoesOn) {
    // PD 1 answers without the sign, PD 2 does not exist, PD 3 fails in the
    // completion (its status line is printed).
    const ChildRun r = inChild(arrayHost(R"("port_count": 1, "max_pd": 5)",
                                    R"({"id": 0, "status": 1}, {"id": 1}, {"id": 3}, {"id": 4})",
                                    R"([{"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 1, "bad_sign": true},
                                        {"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 3, "sc": 2}])"),
                          [] {
                              // Set inside the child, so the flag ends with that process and
                              // cannot add traces to later tests.
                              dbg_enable = 1;
                              return printScan();
                          });
    // Only PD 3 prints a status line: its fault carries a status code in the completion. The wrong
    // sign of PD 1 and the absent PD 2 show up in the stream alone.
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    // Five ids give five reads: a failed read is neither repeated nor a reason to stop.
    EXPECT_EQ(r.sent, pdReads(5));
    const std::string trace0 = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000000\ncmd_status: 0x0\n";
    // The command itself succeeded with status 0x0, so it is the comparison of the three sign
    // bytes that rejects this reply.
    const std::string trace1 = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000001\ncmd_status: 0x0\n"
                               "receive sign get 0x58 0x51 0x5a expect 0x51 0x54 0x5a\nGet PD info from ID: 1 fail\n";
    // A status other than 0 ends the attempt before the sign is compared, which is why no sign
    // line stands here.
    const std::string trace2 = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000002\ncmd_status: 0x6\n"
                               "Get PD info from ID: 2 fail\n";
    // cmd_status stays 0x0 although the completion failed. The reply was never filled, so its sign
    // reads as three zeros and the comparison rejects it.
    const std::string trace3 = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000003\ncmd_status: 0x0\n"
                               "receive sign get 0x0 0x0 0x0 expect 0x51 0x54 0x5a\nGet PD info from ID: 3 fail\n";
    const std::string trace4 = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000004\ncmd_status: 0x0\n";
    // PD 4 is free and comes after three failures in a row, so finding it proves that the scan
    // went on. PD 0 was read well but is assigned, which leaves a count of 1.
    EXPECT_EQ(r.stream, trace0 + trace1 + trace2 + trace3 + trace4 + "1: 4=4");
}

// ---- create -----------------------------------------------------------------

void expectRow(Command_Info &rowOf, const CommandCase &c) { arraytest::expectRowCase(rowOf, c, arrayHost()); }

// The help texts must be defined above the case tables that copy them, because objects at
// namespace scope in one file are initialized in the order they are written.
const std::string kCreateHelp = std::string("Description") + simple_create_sh + simple_create_help;
const std::string kDeleteHelp = std::string("Description") + simple_delete_sh + simple_delete_help;

class CreateCommand : public ::testing::TestWithParam<CommandCase> {};
// In FirstFreePds the scan finds PDs 1 and 3, so CDW13 is (1 << 1) | (1 << 3) = 0xA. CDW12
// 0x010103E2 holds level 1 in bits 24-31 and stripe code 1 in bits 16-19. With -d 1 only the
// lowest free PD is taken, and CDW13 is 0x2.
TEST_P(CreateCommand, SendsAndPrints) { expectRow(simple_create_row, GetParam()); }

// The first free PDs in id order (1 and 3), stripe code 1 (256 KB) unless -b
// names another.
const CommandCase kCreates[] = {
    {"FirstFreePds", {"create", "-r", "1", "-d", "2"}, "cmd success\n", "", 0,
     joined(pdReads(4), {vendorSend(0x010103E2, 0xA, 0)})},
    {"OneFreePd", {"create", "-r", "JBOD", "-d", "1"}, "cmd success\n", "", 0,
     joined(pdReads(4), {vendorSend(0x0F0103E2, 0x2, 0)})},
    {"StripeAndNamespaces", {"create", "-r", "1", "-d", "2", "-b", "512", "-n", "3"}, "cmd success\n", "", 0,
     joined(pdReads(4), {vendorSend(0x010203E2, 0xA, 3)})},
    {"LongForms", {"create", "--raidmode=0", "--disk=2", "--sbs=128", "--namespace=2"}, "cmd success\n", "", 0,
     joined(pdReads(4), {vendorSend(0x000003E2, 0xA, 2)})},
    {"RepeatedLevelLastCounts", {"create", "-r", "5", "-r", "0", "-d", "1"}, "cmd success\n", "", 0,
     joined(pdReads(4), {vendorSend(0x000103E2, 0x2, 0)})},
    {"NotEnoughFreePds", {"create", "-r", "0", "-d", "3", "-b", "128", "-n", "2"}, "", "Not enough free drive(s)\n", 1,
     pdReads(4)},
    {"BadLevel", {"create", "-r", "5x", "-d", "1"}, "-r : invalid raid mode 5x\n", "", 0, {}},
    {"BadCount", {"create", "-d", "x"}, "-d : invalid vd members 'x'.\n", "", 0, {}},
    // Read in full: a count that wraps 32 bits to 2 is refused.
    {"CountBeyondThirtyTwoBits", {"create", "-r", "0", "-d", "4294967298"}, "-d : invalid vd members '4294967298'.\n",
     "", 0, {}},
    {"BadStripe", {"create", "-r", "0", "-d", "1", "-b", "1024"}, "-b : invalid stripe block size '1024'.\n", "", 0, {}},
    {"StripeWithoutValue", {"create", "-r", "0", "-d", "1", "--sbs"}, "-b : invalid stripe block size ''.\n", "", 0, {}},
    {"NamespacesNotANumber", {"create", "-r", "0", "-d", "1", "-n", "x"}, "-n : invalid namespaces 'x'.\n", "", 0, {}},
    // The count travels in 8 bits: 256 is refused, never sent as 0.
    {"NamespacesBeyondEightBits", {"create", "-r", "0", "-d", "1", "-n", "256"}, "-n : invalid namespaces '256'.\n",
     "", 0, {}},
    {"NamespacesWithoutValue", {"create", "-r", "0", "-d", "1", "--namespace"}, "-n : invalid namespaces ''.\n", "", 0,
     {}},
    {"MissingLevel", {"create", "-d", "1"}, "create: option -r is required\n", "", 0, {}},
    {"MissingCount", {"create", "-r", "0"}, "create: option -d is required\n", "", 0, {}},
    {"RepeatedCount", {"create", "-r", "0", "-d", "1", "-d", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedStripe", {"create", "-r", "0", "-d", "1", "-b", "128", "-b", "128"}, "Duplicated option specified.\n", "",
     1, {}},
    {"RepeatedNamespaces", {"create", "-r", "0", "-d", "1", "-n", "1", "-n", "1"}, "Duplicated option specified.\n", "",
     1, {}},
    {"WordAlone", {"create"}, kCreateHelp, "", 1, {}},
    {"Help", {"create", "-r", "0", "-h"}, kCreateHelp, "", 0, {}},
    {"LetterAShowsHelp", {"create", "-a", "create", "-r", "0", "-d", "1"}, kCreateHelp, "", 0, {}},
    {"LetterIShowsHelp", {"create", "-i", "1"}, kCreateHelp, "", 0, {}},
    {"UnknownOption", {"create", "-q"}, "", "", 0, {}, "", "create: illegal option -- q\n"},
};
// The options are judged before the scan: cases with a refused, missing or repeated option send
// nothing, not even the PD reads. NotEnoughFreePds is the one that reads all four PDs and then
// sends no create. Refused values and missing options end with result 0, repeated options with 1.
INSTANTIATE_TEST_SUITE_P(Create, CreateCommand, ::testing::ValuesIn(kCreates), caseName);

// ---- delete -----------------------------------------------------------------

class DeleteCommand : public ::testing::TestWithParam<CommandCase> {};
// The VD id sits in bits 16-31 of CDW12 above 0x04E2, so VD 1 gives 0x000104E2 and VD 7 gives
// 0x000704E2. Unlike create, delete sends no PD reads.
TEST_P(DeleteCommand, SendsAndPrints) { expectRow(simple_delete_row, GetParam()); }

// The namespace records and then the controller information, read before a deletion to find the VD
// of the boot volume. For VD 0 these two reads are all that is sent.
const std::vector<std::string> kOsVolumeCheck = {vendorRead(kNsInfo), vendorRead(0xE0)};

// MissingId carries an extra word because "delete" alone shows the help with result 1 and would
// never reach the check for -i. AbsentVd passes the OS-volume check and is refused by the
// controller; its result 7 is the low byte of 0x707.
const CommandCase kDeletes[] = {
    {"OtherVd", {"delete", "-i", "1"}, "cmd success\n", "", 0, joined(kOsVolumeCheck, {vendorSend(0x000104E2)})},
    {"AbsentVd", {"delete", "--vd_id=7"}, "cmd failed.\n", "Invalid LD ID (Status Code: 0x707)\n", 7,
     joined(kOsVolumeCheck, {vendorSend(0x000704E2)})},
    // The VD that holds the boot volume stays, as with vd -a delete.
    {"OsVolumeStays", {"delete", "-i", "0"}, "\nUnable to delete VD 0. Because it contains a OS volume.\n", "", 0,
     kOsVolumeCheck},
    // The id travels in 16 bits: 65536 is refused, never cut to VD 0.
    {"IdBeyondSixteenBits", {"delete", "-i", "65536"}, "-i : invalid vd id '65536'.\n", "", 0, {}},
    {"EmptyId", {"delete", "-i", ""}, "-i : invalid vd id ''.\n", "", 0, {}},
    {"IdNotANumber", {"delete", "-i", "one"}, "-i : invalid vd id 'one'.\n", "", 0, {}},
    {"MissingId", {"delete", "extra"}, "delete: option -i is required\n", "", 0, {}},
    {"RepeatedId", {"delete", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"WordAlone", {"delete"}, kDeleteHelp, "", 1, {}},
    {"Help", {"delete", "--help"}, kDeleteHelp, "", 0, {}},
    {"UnknownOption", {"delete", "-q"}, "", "", 0, {}, "", "delete: illegal option -- q\n"},
};
INSTANTIATE_TEST_SUITE_P(Delete, DeleteCommand, ::testing::ValuesIn(kDeletes), caseName);

// A guard that cannot decide refuses the boot VD and the other alike, as it
// refuses the boot VD: nothing of the delete is sent and the VD stays.
class UnregisteredDeleteUndecided : public ::testing::TestWithParam<guardtest::Undecided> {};

TEST_P(UnregisteredDeleteUndecided, RefusesAndTheVdStays) {
    const guardtest::Undecided &u = GetParam();
    for (unsigned vd : {0u, 1u}) {
        SCOPED_TRACE(vd);
        const std::string host =
            guardtest::withToolOutput(arrayHost(R"("port_count": 1, "max_pd": 4)",
                                                R"({"id": 0, "status": 1}, {"id": 1}, {"id": 2, "status": 1}, {"id": 3})",
                                                guardtest::faultsOf(u, arrayHost(), 0)),
                                      u.toolOutput);
        const ChildRun r = guardtest::runThenReadBack(simple_delete_row, {"delete", "-i", std::to_string(vd)}, host,
                                                      static_cast<QTZ_U16>(vd), u.tools);
        EXPECT_EQ(r.stream, guardtest::refusal(vd));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.sent, joined(u.check, {vendorRead(arraytest::kVdInfo, vd)}));
    }
}
INSTANTIATE_TEST_SUITE_P(Guard, UnregisteredDeleteUndecided, ::testing::ValuesIn(guardtest::undecidedConditions()),
                         guardtest::conditionName);

// Both words have six letters and cmdLen is 7, so the length takes in the terminating null. A
// renamed command needs its length changed with it.
TEST(UnregisteredRows, NamesAndTexts) {
    EXPECT_STREQ(simple_create_row.cmd, "create");
    EXPECT_EQ(simple_create_row.cmdLen, 7);
    EXPECT_STREQ(simple_create_row.cmdShortHelp, ":For VD create");
    EXPECT_STREQ(simple_delete_row.cmd, "delete");
    EXPECT_EQ(simple_delete_row.cmdLen, 7);
    EXPECT_STREQ(simple_delete_row.cmdShortHelp, ":For VD delete");
}

TEST(UnregisteredTraces, DwordsWhileDebugging) {
    const ChildRun created = inChild(arrayHost(), [] {
        dbg_enable = 1;
        return handler(simple_create_row, {"create", "-r", "1", "-d", "2"})();
    });
    // Only the end of the stream is compared with this, since the traces of the four PD reads come
    // before it.
    const std::string createTrace =
        "CDW[0] : 0x000000e2\nCDW[12]: 0x010103e2\nCDW[13]: 0x0000000a\nCDW[14]: 0x00000000\ncmd success\n";
    // The min keeps the start offset from wrapping below zero: a stream shorter than the expected
    // trace is then compared whole and fails as a mismatch, instead of substr throwing.
    EXPECT_EQ(created.stream.substr(created.stream.size() - std::min(created.stream.size(), createTrace.size())),
              createTrace);
    const ChildRun deleted = inChild(arrayHost(), [] {
        dbg_enable = 1;
        return handler(simple_delete_row, {"delete", "-i", "1"})();
    });
    // The whole stream is compared, so the two reads of the OS-volume check must leave no trace.
    // This command traces only CDW 0 and 12, whereas create also shows 13 and 14.
    EXPECT_EQ(deleted.stream, "CDW[0] : 0x000000e2\nCDW[12]: 0x000104e2\ncmd success\n");
}

}  // namespace
