// The legacy delete and import modules through their own rows: the
// confirmation read from standard input, the activity and boot-volume
// guards, and the import of a foreign VD.
#include "boot_guard.h"
#include "legacy_run.h"

namespace {

using arraytest::kNsInfo;
using arraytest::vendorRead;
using legacy::Case;
using arraytest::ChildRun;
using legacy::pair;
using legacy::vdActivity;
using legacy::vdRead;
using legacy::operator+;

// VD 0 holds the boot namespace 1; VD 1 is idle; VD 2 initializes; VD 3 is
// foreign and importable.
std::string arrayHost(const std::string &features = "0x0E", const std::string &faults = "[]") {
    // Both arguments are pasted into the JSON as raw text, so faults must itself be a JSON array
    // and features a bare value without quotes. The boot entry names namespace 1, whose parent is
    // VD 0, and that link is what the boot-volume guard has to find. The bgas entry with id 2 is
    // what makes VD 2 busy. The cases rely on single feature bits: 0x0E allows everything tested
    // here, 0x0C drops bit 0x02 and import is refused, 0x08 drops bit 0x04 as well and gives the
    // JBOF refusal.
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 6, "max_pd": 6, "max_vd": 4, "max_pd_per_vd": 4, "max_ns_per_vd": 4, "max_ns": 8,
               "support_raid_mode": "0xFF", "stripe_size_supported": 7, "features": ")" + features + R"("},
      "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
              {"id": 2, "status": 1, "lba": 4194304}, {"id": 3, "status": 1, "lba": 4194304},
              {"id": 4, "status": 8, "lba": 4194304}, {"id": 5, "lba": 4194304}],
      "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304},
              {"id": 1, "raid_mode": 15, "members": [2], "lba": 4194304},
              {"id": 2, "raid_mode": 15, "members": [3], "lba": 4194304},
              {"id": 3, "raid_mode": 15, "members": [4], "lba": 4194304, "importable": 1, "status": 6}],
      "namespaces": [{"nsid": 1, "parent": 0, "lba": 4194304}, {"nsid": 2, "parent": 1, "lba": 4194304},
                     {"nsid": 3, "parent": 2, "lba": 4194304}],
      "bgas": [{"type": 2, "id": 2, "percentage": 10, "status": 1}],
      "faults": )" + faults + R"(}],
      "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}})";
}

// The two reads behind the question whether a VD holds the boot volume. For VD 0 the sequence ends
// right after them, because the answer refuses the delete.
const std::vector<std::string> kHasOS = {vendorRead(kNsInfo), vendorRead(0xE0)};
// The hook before a delete: the controller, its namespaces and its four VD ids.
const std::vector<std::string> kBeforeDelete =
    legacy::adapterRead() + std::vector<std::string>{vendorRead(kNsInfo)} + vdRead(0) + vdRead(1) + vdRead(2) + vdRead(3);
// A char array, so a case that appends text must wrap it in std::string first; adding two
// character arrays does not compile.
const char kPrompt[] = "Are you sure you want to delete this virtual disk? (y or n)\n";

// The VD id goes into byte 0 of an 8-byte block. The cast would cut 300 to 44, which is why the
// row has to refuse such an id before anything is sent.
std::vector<std::string> deleteOf(unsigned vd) { return pair(0xE2, 0x04, legacy::bytes(8, {{0, static_cast<uint8_t>(vd)}})); }
// Everything sent once the delete is confirmed, in order: activity check, boot check, the reads
// before the delete, the delete itself. The first vdRead is left to each case, since it comes
// before the prompt and is sent even when the answer is no.
std::vector<std::string> deleted(unsigned vd) { return vdActivity(vd) + kHasOS + kBeforeDelete + deleteOf(vd); }

class DeleteRow : public ::testing::TestWithParam<Case> {};
TEST_P(DeleteRow, Runs) { legacy::expectCase(delete_row, GetParam(), arrayHost()); }

// A case lists its name, the words, the stream text, the out text, the result and the commands
// sent, then optionally a host that replaces arrayHost() and the text for standard input. The list
// of commands shows how far the row got: a no leaves just the first VD read and result 0, while a
// bad option value leaves nothing. In Refused the reply status 68 comes back as the result, 0x44.
// In LongLineIsOneAnswer the 5000 x and the trailing y must cause one repeated question; a line
// split into pieces would ask more often or take the y as consent.
INSTANTIATE_TEST_SUITE_P(Legacy, DeleteRow, ::testing::ValuesIn(std::vector<Case>{
    {"Waived", {"delete", "-i", "1", "--waiveconfirmation"}, "Delete VD 1 successfully.\n", "", 0, vdRead(1) + deleted(1)},
    {"ConfirmedByY", {"delete", "-o", "VD", "-i", "1"}, std::string(kPrompt) + "Delete VD 1 successfully.\n", "", 0,
     vdRead(1) + deleted(1), "", std::string("Yes please\n")},
    // Each whole line is one answer, decided on its first character.
    {"AskedAgainThenNo", {"delete", "-i", "1"}, std::string(kPrompt) + "Please input y or n.\n", "", 0, vdRead(1), "",
     std::string("maybe\nNo\ny\n")},
    {"LongLineIsOneAnswer", {"delete", "-i", "1"}, std::string(kPrompt) + "Please input y or n.\n", "", 0, vdRead(1), "",
     std::string(5000, 'x') + "y\nn\n"},
    {"EndOfInputIsNo", {"delete", "-i", "1"}, kPrompt, "", 0, vdRead(1), "", std::string("")},
    {"BootVolumeStays", {"delete", "-i", "0", "--waiveconfirmation"},
     "\nUnable to delete VD 0. Because it is a OS volume.\n", "", 1, vdRead(0) + vdActivity(0) + kHasOS},
    {"ActivityRunning", {"delete", "-i", "2", "--waiveconfirmation"},
     "\nUnable to delete VD 2. Because BGA is running.\n", "", 1, vdRead(2) + vdActivity(2)},
    {"Refused", {"delete", "-i", "1", "--waiveconfirmation"}, "Failed to delete VD 1.\n", "", 0x44, vdRead(1) + deleted(1),
     arrayHost("0x0E", R"([{"opc": "0xCE", "class": "0xE2", "sub": 4, "reply_status": 68}])")},
    {"NoSuchVd", {"delete", "-i", "5"}, "\nUnable to get info of VD 5.\n", "", 1, vdRead(5)},
    {"IdOfEightBits", {"delete", "-i", "300"}, "-i : invalid id 300\n", "", 1, {}},
    {"IdBeyondThirtyTwoBits", {"delete", "-i", "4294967296"}, "-i : invalid id '4294967296'\n", "", 1, {}},
    {"EmptyId", {"delete", "-i", ""}, "-i : invalid id ''\n", "", 1, {}},
    {"NotAVd", {"delete", "-o", "pd", "-i", "0"}, "-o : invalid object 'pd'\n", "", 1, {}},
    {"RepeatedId", {"delete", "-i", "1", "-i", "2"}, "Duplicated option specified.\n", "", 1, {}},
    {"NoId", {"delete", "-o", "vd"}, "delete: option -i is required\n", "", 1, {}},
    {"WordAlone", {"delete"}, legacy::helpOf(delete_row), "", 1, {}},
    {"Jbof", {"delete", "-i", "1"}, "This feature is not support JBOF.\n", "", 1, {}, arrayHost("0x08")},
}), legacy::caseName);

// A guard that cannot decide refuses as it refuses the boot VD (result 1),
// the boot VD and the idle one alike, after the confirmation and the
// activity check; nothing of the delete is sent and the VD stays.
class LegacyDeleteUndecided : public ::testing::TestWithParam<guardtest::Undecided> {};

TEST_P(LegacyDeleteUndecided, RefusesAndTheVdStays) {
    const guardtest::Undecided &u = GetParam();
    // VD 1 would be deleted if the guard could decide, so it proves that the refusal comes from
    // the missing answer and not from the VD being the boot volume.
    for (unsigned vd : {0u, 1u}) {
        SCOPED_TRACE(vd);
        // The faults are worked out from the plain host first, then the host is built again with
        // them, and the tool output is added last.
        const std::string host =
            guardtest::withToolOutput(arrayHost("0x0E", guardtest::faultsOf(u, arrayHost(), 0)), u.toolOutput);
        // The confirmation is waived so that no input is needed and the guard is the one thing
        // that can stop the delete.
        const ChildRun r = guardtest::runThenReadBack(delete_row, {"delete", "-i", std::to_string(vd), "--waiveconfirmation"},
                                                      host, static_cast<QTZ_U16>(vd), u.tools);
        EXPECT_EQ(r.stream, guardtest::refusal(vd));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
        // After the guard's own commands in u.check comes just one read of the VD, the read back.
        // A read from kBeforeDelete or a delete block between them would fail the comparison.
        EXPECT_EQ(r.sent, vdRead(vd) + vdActivity(vd) + u.check + std::vector<std::string>{vendorRead(arraytest::kVdInfo, vd)});
    }
}
INSTANTIATE_TEST_SUITE_P(Guard, LegacyDeleteUndecided, ::testing::ValuesIn(guardtest::undecidedConditions()),
                         guardtest::conditionName);

// Same command class as the delete but sub 0x06, with a list block in place of the 8 bytes of
// deleteOf.
std::vector<std::string> importOf(unsigned vd) { return pair(0xE2, 0x06, legacy::listOf(vd, 0)); }

class ImportRow : public ::testing::TestWithParam<Case> {};
TEST_P(ImportRow, Runs) { legacy::expectCase(import_row, GetParam(), arrayHost()); }

// Here -i names the controller and -l the VD, whereas delete takes the VD from -i. The limits
// follow: 256 is too large for a controller id, 65536 for a VD id, and controller 5 is well formed
// but absent. An import sends no activity or boot check, just the VD read and the import pair.
// Results differ from delete too: a missing VD gives 7 instead of 1, and a VD that is not
// importable gives 0 with nothing sent after its read.
INSTANTIATE_TEST_SUITE_P(Legacy, ImportRow, ::testing::ValuesIn(std::vector<Case>{
    {"Imports", {"import", "-l", "3"}, "VD 3 import successfully. Please shutdown and power on the system.\n", "", 0,
     vdRead(3) + importOf(3)},
    {"OnNamedController", {"import", "-i", "0", "--vd_id", "3"},
     "VD 3 import successfully. Please shutdown and power on the system.\n", "", 0, vdRead(3) + importOf(3)},
    {"NotImportable", {"import", "-l", "1"}, "\nVD 1 is not importable.\n", "", 0, vdRead(1)},
    // The failed import's status is the result, never 0.
    {"Refused", {"import", "-l", "3"}, "\nFail to import VD 3.\n", "", 57, vdRead(3) + importOf(3),
     arrayHost("0x0E", R"([{"opc": "0xCE", "class": "0xE2", "sub": 6, "reply_status": 57}])")},
    {"NoSuchVd", {"import", "-l", "9"}, "\nUnable to get info of VD\n", "", 7, vdRead(9)},
    {"NotSupported", {"import", "-l", "3"}, "Importable not support or parameters error.\n", "", 0, {}, arrayHost("0x0C")},
    {"NoController", {"import", "-i", "5", "-l", "0"}, "NVMe Controller 5 does not exist.\n", "", 1, {}},
    {"ControllerBeyondEightBits", {"import", "-i", "256", "-l", "0"}, "-i : invalid NVMe Controller id '256'\n", "", 1, {}},
    {"VdBeyondSixteenBits", {"import", "-l", "65536"}, "-l : invalid vd id '65536'\n", "", 1, {}},
    {"NoVdId", {"import", "-i", "0"}, "import: option -l is required\n", "", 1, {}},
    {"RepeatedVdId", {"import", "-l", "1", "-l", "1"}, "Duplicated option specified.\n", "", 1, {}},
}), legacy::caseName);

}  // namespace
