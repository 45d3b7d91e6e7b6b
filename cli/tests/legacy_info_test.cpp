// The legacy info, get and set modules through their own rows: what each
// object shows through the record printers, the controller settings read
// and written over the pair exchange, and the refusals.
#include "legacy_run.h"

namespace {

using arraytest::kNsInfo;
using arraytest::vendorRead;
using legacy::Case;
using legacy::pair;
using legacy::pdActivity;
using legacy::pdRead;
using legacy::vdActivity;
using legacy::vdRead;
using legacy::operator+;

// VD 0 has no namespace; VD 1 holds namespaces 1 and 2, the boot volume
// on 2, and runs media patrol; PD 1 runs media patrol too.
std::string infoHost(const std::string &features = "0x0E", const std::string &faults = "[]") {
    // The host is shaped so that neighbouring cases differ. max_vd is 3 but just VDs 0 and 1
    // exist, so a walk over all VDs ends on an absent one. Both bgas entries have id 1 and differ
    // in type: type 7 at 30 percent shows on VD 1, type 6 at 60 percent on PD 1, so mixing them up
    // changes the printed number. Sizes follow from 512-byte sectors: 4194304 sectors are 2 GB,
    // 2097152 are 1 GB. As features and faults are pasted in as text, faults must be a whole JSON
    // array.
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 3, "max_pd": 3, "max_vd": 3, "max_pd_per_vd": 4, "max_ns_per_vd": 2, "max_ns": 4,
               "support_raid_mode": "0xFF", "stripe_size_supported": 7, "features": ")" + features + R"("},
      "config": {"auto_rebuild_on": 1, "bga_rate": 2},
      "pds": [{"id": 0, "status": 1, "model": "M0", "serial": "S0", "firmware": "F0", "lba": 4194304},
              {"id": 1, "status": 3, "model": "M1", "serial": "S1", "firmware": "F1", "lba": 4194304},
              {"id": 2, "status": 1, "model": "M2", "serial": "S2", "firmware": "F2", "lba": 4194304}],
      "vds": [{"id": 0, "raid_mode": 15, "members": [0], "lba": 4194304, "name": "first"},
              {"id": 1, "raid_mode": 1, "members": [1, 2], "lba": 4194304, "name": "second"}],
      "namespaces": [{"nsid": 1, "parent": 1, "lba": 2097152}, {"nsid": 2, "parent": 1, "lba": 2097152}],
      "bgas": [{"type": 7, "id": 1, "percentage": 30, "status": 1}, {"type": 6, "id": 1, "percentage": 60, "status": 1}],
      "faults": )" + faults + R"(}],
      "boot": {"adapter": "vmhba2", "nsid": 2, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}})";
}

// The boot-volume question, sent for each VD shown, even VD 0 which has no namespace. In info it
// comes before the activity check, while delete asks it afterwards, so the order in the expected
// lists matters.
const std::vector<std::string> kHasOS = {vendorRead(kNsInfo), vendorRead(0xE0)};
// The VD id travels in the last argument of pair and the data block is empty, unlike nameRead,
// which puts the id into the data.
std::vector<std::string> nsOfVd(unsigned vd) { return pair(0xE5, 0x01, {}, {vd}); }

// Adds nothing to the base class; it gives the info cases a suite name of their own.
class InfoRow : public ::testing::TestWithParam<Case> {};
// infoHost() is the host for cases that name none, so changing its text changes the expected
// output of nearly every case in this table.
TEST_P(InfoRow, Runs) { legacy::expectCase(info_row, GetParam(), infoHost()); }

// The expected texts are compared with their padding, so trailing blanks after a model or serial
// belong to the result. EveryVd reads VD 2 as well, but an absent VD gets no boot or activity
// check and is not counted, hence a total of 2. A missing VD or namespace prints a message yet
// gives result 0. Host namespaces come from one read whether one, all or an absent id is asked
// for. A long option takes its value after an equals sign: "--type vd" yields an empty type.
// Parsing goes on after a bad value, which is why some cases expect two messages.
INSTANTIATE_TEST_SUITE_P(Legacy, InfoRow, ::testing::ValuesIn(std::vector<Case>{
    {"OneVd", {"info", "-o", "vd", "-i", "1"}, "VD ID:               1\nName:                second\nStatus:              Functional\nImportable:          No\nRAID Mode:           RAID1\nsize:                2 GB\nPD Count:            2\nPDs:                 1 2 \nStripe Block Size:   128K\nSector Size:         512 bytes\nOS Disk:             Is\nBGA progress:        Media Patrol is running in 30%\n", "", 0, vdRead(1) + kHasOS + vdActivity(1)},
    {"EveryVd", {"info", "-o", "LD"}, "\nVD ID:               0\nName:                first\nStatus:              Functional\nImportable:          No\nRAID Mode:           JBOD\nsize:                2 GB\nPD Count:            1\nPDs:                 0 \nStripe Block Size:   128K\nSector Size:         512 bytes\n\nVD ID:               1\nName:                second\nStatus:              Functional\nImportable:          No\nRAID Mode:           RAID1\nsize:                2 GB\nPD Count:            2\nPDs:                 1 2 \nStripe Block Size:   128K\nSector Size:         512 bytes\nOS Disk:             Is\nBGA progress:        Media Patrol is running in 30%\n\nTotal # of VD:       2\n\n", "", 0, vdRead(0) + kHasOS + vdActivity(0) + vdRead(1) + kHasOS + vdActivity(1) + vdRead(2)},
    {"AbsentVd", {"info", "-o", "vd", "-i", "2"}, "\nUnable to get info of VD\n", "", 0, vdRead(2)},
    {"OnePd", {"info", "-o", "hd", "-i", "1"}, "PD ID:                           1\nModel:                           M1                                      \nSerial:                          S1                  \nSector Size:                     512 bytes\nLBA:                             4194304\nSize:                            2 GB\nSSD backend RC/Slot ID:          0\nSSD backend Namespace ID:        1\nFirmware version:                F1      \nStatus:                          Media Patrol Executing\nAssigned:                        Yes\nSMART Critical Warning:          No\nBGA progress:           Media Patrol is running in 60%\n", "", 0, pdRead(1) + pdActivity(1)},
    {"EveryPd", {"info", "-o", "pd"}, "\nPD ID:                           0\nModel:                           M0                                      \nSerial:                          S0                  \nSector Size:                     512 bytes\nLBA:                             4194304\nSize:                            2 GB\nSSD backend RC/Slot ID:          0\nSSD backend Namespace ID:        1\nFirmware version:                F0      \nStatus:                          Idle\nAssigned:                        Yes\nSMART Critical Warning:          No\n\nPD ID:                           1\nModel:                           M1                                      \nSerial:                          S1                  \nSector Size:                     512 bytes\nLBA:                             4194304\nSize:                            2 GB\nSSD backend RC/Slot ID:          0\nSSD backend Namespace ID:        1\nFirmware version:                F1      \nStatus:                          Media Patrol Executing\nAssigned:                        Yes\nSMART Critical Warning:          No\nBGA progress:           Media Patrol is running in 60%\n\nPD ID:                           2\nModel:                           M2                                      \nSerial:                          S2                  \nSector Size:                     512 bytes\nLBA:                             4194304\nSize:                            2 GB\nSSD backend RC/Slot ID:          0\nSSD backend Namespace ID:        1\nFirmware version:                F2      \nStatus:                          Idle\nAssigned:                        Yes\nSMART Critical Warning:          No\n\nTotal # of PD:          3\n\n", "", 0, pdRead(0) + pdActivity(0) + pdRead(1) + pdActivity(1) + pdRead(2) + pdActivity(2)},
    {"HostNamespaces", {"info", "-o", "ns"}, "NS ID:               1\nSize:                1 GB\nParent VD ID:        1\nValid:               Yes\nActive:              Yes\nVD status:           Healthy\n\nNS ID:               2\nSize:                1 GB\nParent VD ID:        1\nValid:               Yes\nActive:              Yes\nVD status:           Healthy\n\nTotal # of NS:       2\n\n", "", 0, {vendorRead(kNsInfo)}},
    {"OneHostNamespace", {"info", "-o", "ns", "-i", "2", "--type=host"}, "NS ID:               2\nSize:                1 GB\nParent VD ID:        1\nValid:               Yes\nActive:              Yes\nVD status:           Healthy\n\n", "", 0, {vendorRead(kNsInfo)}},
    {"AbsentHostNamespace", {"info", "-o", "ns", "-i", "3"}, "\nUnable to get info of NS\n", "", 0, {vendorRead(kNsInfo)}},
    // Every VD in turn; the text of none found follows each VD until one is.
    {"NamespacesOfEveryVd", {"info", "-o", "ns", "--type=vd", "--vdid=255"}, "No Namespace Info Exist.\nNS ID:               1\nSize:                1 GB\nParent VD ID:        1\nValid:               Yes\nActive:              Yes\nVD status:           Healthy\n\nNS ID:               2\nSize:                1 GB\nParent VD ID:        1\nValid:               Yes\nActive:              Yes\nVD status:           Healthy\n\nTotal # of NS:       2\n\n", "", 0, nsOfVd(0) + nsOfVd(1) + nsOfVd(2)},
    {"NamespacesOfOneVd", {"info", "-o", "ns", "--type=ld", "--vdid=1", "-i", "1"}, "NS ID:               1\nSize:                1 GB\nParent VD ID:        1\nValid:               Yes\nActive:              Yes\nVD status:           Healthy\n\n", "", 0, nsOfVd(1)},
    {"NamespacesOfVdWithoutVdId", {"info", "-o", "ns", "--type=vd"}, "info: option -v is required\n", "", 1, {}},
    {"TypeWithoutValue", {"info", "-o", "ns", "--type", "vd"}, "-t : invalid type ''\n", "", 1, {}},
    {"VdIdWithoutValue", {"info", "-o", "ns", "--type=vd", "--vdid", "1"}, "-v : VD id should be a number\n", "", 1, {}},
    {"BadType", {"info", "-o", "ns", "--type=pd"}, "-t : invalid type 'pd'\n", "", 1, {}},
    {"BadId", {"info", "-o", "vd", "-i", "x"}, "-i : id should be a number\n", "", 1, {}},
    {"BadIdWithoutObject", {"info", "-i", "x"}, "-i : id should be a number\ninfo: option -o is required\n", "", 1, {}},
    {"BadTypeThenRepeatedObject", {"info", "-o", "ns", "-o", "vd", "-t", "pd"},
     "-t : invalid type 'pd'\nDuplicated option specified.\n", "", 1, {}},
    {"BadObject", {"info", "-o", "disk"}, "-o : invalid object 'disk'\n", "", 1, {}},
    {"NoObject", {"info", "-i", "0"}, "info: option -o is required\n", "", 1, {}},
    {"RepeatedObject", {"info", "-o", "vd", "-o", "pd"}, "Duplicated option specified.\n", "", 1, {}},
    {"OneController", {"info", "-o", "hba", "-i", "0"}, "NVMe Controller ID:                  0\nBus Device Fun:                      00:00.00\nDevice:                              vmhba2\nSUBNQN:                                                                                          0\nFirmware Version:                    0.0.0.0000\nVID:                                 0x1f9a\nSVID:                                0x1f9a\nDID:                                 0x2a20\nSDID:                                0x0\nRevisionID:                          A1V\nPort Count:                          3\nMax PD of Per VD:                    4\nMax VD:                              3\nMax PD:                              3\nMax NS of Per VD:                    2\nMax NS:                              4\nHost ID:                             0\nSupported RAID Mode:                 RAID0 RAID1 RAID5 RAID6 RAID10 RAID50 RAID60 JBOD \nCache:                               Off \nSupported BGA Features:              \nSupport Stripe Size:                 128KB 256KB 512KB \nSupported Features:                  Import RAID Namespace \n", "", 0, {arraytest::identify(1)}},
    {"AbsentController", {"info", "-o", "hba", "-i", "3"}, "\nUnable to get info of NVMe Controller\n", "", 0, {}},
    {"Help", {"info", "-h"}, legacy::helpOf(info_row), "", 0, {}},
}), legacy::caseName);

// One VD's name is read with its own pair, so showing all names costs one exchange per id,
// including the absent id 2.
std::vector<std::string> nameRead(unsigned vd) { return pair(0xE2, 0x01, legacy::listOf(vd, 24)); }
// Two entries, the send block first and the receive block second; kSendOnly below depends on that
// order.
const std::vector<std::string> kConfigRead = pair(0xE0, 0x01);
// Both settings share one 16-byte block, auto rebuild in byte 0 and the rate in byte 1. A write
// therefore replaces both, and a change to one needs the other from a read made just before. The
// rate bytes in these cases are 0x20 for low, 2 for medium and 0 for high.
std::vector<std::string> configWrite(uint8_t autoRebuild, uint8_t rate) {
    return pair(0xE0, 0x02, legacy::bytes(16, {{0, autoRebuild}, {1, rate}}));
}

// Separate from SetRow so that the reading side of the settings can be run and filtered by itself.
class GetRow : public ::testing::TestWithParam<Case> {};
TEST_P(GetRow, Runs) { legacy::expectCase(get_row, GetParam(), infoHost()); }

// The expected results come from the last exchange. EveryVdName prints both names and still gives
// 7, because VD 2 is asked last; it prints no message for it, whereas asking for VD 2 alone does.
// ControllerRefused hands the reply status 9 on as the result, while set turns the same failure
// into 1. The Controller case shows the host's config values 1 and 2 as "on" and "Medium". An id
// is refused from 65536 on, one above the largest 16-bit number, and the option errors and the
// JBOF refusal are found before anything is sent.
INSTANTIATE_TEST_SUITE_P(Legacy, GetRow, ::testing::ValuesIn(std::vector<Case>{
    {"Controller", {"get", "-o", "hba"}, "Auto Rebuild:            on\nBGA Rate:                Medium\n\n", "", 0, kConfigRead},
    // The last VD asked (2, absent) gives the result.
    {"EveryVdName", {"get", "-o", "vd"}, "\nvirtual disk id:         0\nName:                    first\n\n\nvirtual disk id:         1\nName:                    second\n\n\n", "", 7, nameRead(0) + nameRead(1) + nameRead(2)},
    {"OneVdName", {"get", "-o", "ld", "-i", "1"}, "virtual disk id:         1\nName:                    second\n\n", "", 0, nameRead(1)},
    {"AbsentVd", {"get", "-o", "vd", "-i", "2"}, "\nUnable to get configuration of vd 2\n", "", 7, nameRead(2)},
    {"ControllerRefused", {"get", "-o", "hba"}, "\nUnable to get configuration of NVMe Controller\n", "", 9, kConfigRead,
     infoHost("0x0E", R"([{"opc": "0xCE", "class": "0xE0", "sub": 1, "reply_status": 9}])")},
    {"ControllerWithId", {"get", "-o", "hba", "-i", "0"}, "'-o hba' does not support '-i' action\n", "", 1, {}},
    {"BadObject", {"get", "-o", "pd"}, "-o : invalid object 'pd', should be VD or NVMe Controller\n", "", 1, {}},
    {"IdNotANumber", {"get", "-o", "vd", "-i", "x"}, "-i : id is not a number\n", "", 1, {}},
    {"IdBeyondSixteenBits", {"get", "-o", "vd", "-i", "65536"}, "-i : invalid id '65536'\n", "", 1, {}},
    {"NoObject", {"get", "-i", "1"}, "get: option -o is required\n", "", 1, {}},
    {"WordAlone", {"get"}, legacy::helpOf(get_row), "", 1, {}},
    {"Jbof", {"get", "-o", "hba"}, "This feature is not support JBOF.\n", "", 1, {}, infoHost("0x08")},
}), legacy::caseName);

class SetRow : public ::testing::TestWithParam<Case> {};
// A case without its own host starts from auto rebuild 1 and rate 2, the values that an unchanged
// setting must carry into the write.
TEST_P(SetRow, Runs) { legacy::expectCase(set_row, GetParam(), infoHost()); }

// A controller change is a read followed by a write of both bytes. RateOnly writes 1 and 0x20: the
// 1 comes from the read. WriteRefused asks for "on" where it is already on, and the write of 1 and
// 2 is still sent. A refused read must stop the row before the write, or it would send settings it
// does not know. For a VD, a name of 16 characters passes the option check and is refused later as
// a setting, while 17 characters fail at the option itself and add "error!" to the out text. The
// last field of UnknownOption is the option parser's own message.
INSTANTIATE_TEST_SUITE_P(Legacy, SetRow, ::testing::ValuesIn(std::vector<Case>{
    // Only the rate changes; auto rebuild stays as read.
    {"RateOnly", {"set", "-o", "hba", "-r", "low"}, "HBA configuration is updated.\n", "", 0, kConfigRead + configWrite(1, 0x20)},
    {"Both", {"set", "-o", "HBA", "--autorebuild", "OFF", "--bgarate", "High"}, "HBA configuration is updated.\n", "", 0,
     kConfigRead + configWrite(0, 0)},
    {"ReadRefused", {"set", "-o", "hba", "-a", "on"}, "\nUnable to get configuration info\n", "", 1, kConfigRead,
     infoHost("0x0E", R"([{"opc": "0xCE", "class": "0xE0", "sub": 1, "reply_status": 9}])")},
    {"WriteRefused", {"set", "-o", "hba", "-a", "on"}, "\nFailed to configure hba\n", "", 1, kConfigRead + configWrite(1, 2),
     infoHost("0x0E", R"([{"opc": "0xCE", "class": "0xE0", "sub": 2, "reply_status": 9}])")},
    {"VdSettings", {"set", "-o", "vd", "-i", "0", "-n", "abc"}, "Invalid setting(s) for VD\n", "", 1, {}},
    {"ControllerName", {"set", "-o", "hba", "-n", "abc"}, "Invalid setting(s) for HBA\n", "", 1, {}},
    {"ControllerWithId", {"set", "-o", "hba", "-i", "0"}, "'-o hba' does not support '-i' action\n", "", 1, {}},
    {"SixteenCharacters", {"set", "-o", "vd", "-i", "0", "-n", "abcdefghijklmnop"}, "Invalid setting(s) for VD\n", "", 1, {}},
    {"SeventeenCharacters", {"set", "-o", "vd", "-i", "0", "-n", "abcdefghijklmnopq"},
     "-n : length of name should be no more than 16 characters\n", "error!\n", 1, {}},
    {"NameWithHyphen", {"set", "-o", "vd", "-i", "0", "-n", "My-VD"},
     "-n, name must be numeric, character, space or underline. Now is My-VD\n", "", 1, {}},
    {"SingleQuotedName", {"set", "-o", "vd", "-i", "0", "-n", "'a'"}, "",
     "Please use double quotation mark to include strings.\nerror!\n", 1, {}},
    {"BadAutoRebuild", {"set", "-o", "hba", "-a", "maybe"}, "-a : invalid auto rebuild mode 'maybe'\n", "error!\n", 1, {}},
    {"BadRate", {"set", "-o", "hba", "-r", "fast"}, "-r : invalid BGA rate 'fast'\n", "error!\n", 1, {}},
    {"BadObject", {"set", "-o", "pd", "-i", "0"}, "-o : invalid object 'pd'\n", "error!\n", 1, {}},
    {"BadId", {"set", "-o", "vd", "-i", "x"}, "-i : invalid id 'x'\n", "error!\n", 1, {}},
    {"NoId", {"set", "-o", "vd", "-n", "abc"}, "set: option -i is required\n", "", 1, {}},
    {"NoObject", {"set", "-i", "0", "-r", "low"}, "set: option -o is required\n", "", 1, {}},
    {"RepeatedRate", {"set", "-o", "hba", "-r", "low", "-r", "high"}, "Duplicated option specified.\n", "", 1, {}},
    {"HelpOfC", {"set", "-c", "x"}, legacy::helpOf(set_row), "", 0, {}},
    {"UnknownOption", {"set", "-z"}, "", "error!\n", 1, {}, "", {}, "set: illegal option -- z\n"},
    {"WordAlone", {"set"}, legacy::helpOf(set_row), "", 1, {}},
    {"Jbof", {"set", "-o", "hba", "-r", "low"}, "This feature is not support JBOF.\n", "", 1, {}, infoHost("0x08")},
}), legacy::caseName);

// Each way the settings read over the pair exchange can fail: the send or
// the receive block refused by its status word (0x100 too), a receive
// block with a failed status byte, without its sign, or with no data.
// legacy get shows no settings of it and legacy set writes nothing back.
struct FailedPairRead {
    // Also becomes the end of the test's name, so it must be unique in the table and keep to
    // letters, digits and underscores.
    const char *name;
    // Written without the braces, which the test adds around it together with the array brackets.
    std::string fault;                  // a rule's match and answer
    // One list serves both commands, since get and set begin with the same read and neither may
    // send more once it has failed.
    std::vector<std::string> sent;      // what reached the controller
    std::string out;                    // the status lines
    // Just get needs a field for this. It returns the reply's status byte when there is one, 4 in
    // ReceiveStatusByte, and 1 for the other failures; set gives 1 for all of them.
    int getResult;
};
// GoogleTest finds this by the type's namespace and uses it in failure messages; without it the
// parameter would be printed as raw bytes.
void PrintTo(const FailedPairRead &f, std::ostream *os) { *os << f.name; }

// Must stay below kConfigRead: objects in one source file are initialized from top to bottom, and
// this one copies an element out of it.
const std::vector<std::string> kSendOnly = {kConfigRead[0]};

// Opcode 0xCB matches the send block and 0xCE the receive block. When the send is refused the
// receive must not follow, so that row expects one command and the others two. In
// ReceiveRefused0x100 the status type 1 and status code 0 make the word 1 * 256 + 0 = 0x100. Its
// low byte is zero, so code that kept eight bits of the status would take the refusal for success.
// The last three rows are receive blocks that are answered, but with a failed status, a wrong sign
// or no data.
const FailedPairRead kFailedPairReads[] = {
    {"SendRefused", R"("opc": "0xCB", "class": "0xE0", "sub": 1, "sct": 0, "sc": 2)", kSendOnly, "", 1},
    {"ReceiveRefused0x100", R"("opc": "0xCE", "class": "0xE0", "sub": 1, "sct": 1, "sc": 0)", kConfigRead, "", 1},
    {"ReceiveStatusByte", R"("opc": "0xCE", "class": "0xE0", "sub": 1, "reply_status": 4)", kConfigRead, "", 4},
    {"ReceiveWithoutSign", R"("opc": "0xCE", "class": "0xE0", "sub": 1, "bad_sign": true)", kConfigRead, "", 1},
    {"ReceiveWithoutData", R"("opc": "0xCE", "class": "0xE0", "sub": 1, "no_data": true)", kConfigRead, "", 1},
};

// The parameter is a way of failing instead of a whole case, because each one is run through two
// different commands.
class LegacyConfigFailedRead : public ::testing::TestWithParam<FailedPairRead> {};

// Get and set are separate runs on the same host text, so the fault is there for both and nothing
// done by the first can hide it from the second.
TEST_P(LegacyConfigFailedRead, GetShowsNothingSetWritesNothing) {
    const FailedPairRead &f = GetParam();
    // Turns the fragment into an array with one rule, the form infoHost expects. Features are
    // spelled out as the usual 0x0E because faults is the second argument.
    const std::string host = infoHost("0x0E", "[{" + f.fault + "}]");
    // The expected text is the failure message alone. Had the row gone on with an unfilled block,
    // auto rebuild and rate lines would appear here and fail the comparison.
    legacy::expectCase(get_row,
                       {"Get", {"get", "-o", "hba"}, "\nUnable to get configuration of NVMe Controller\n", f.out,
                        f.getResult, f.sent},
                       host);
    // The words are valid, and with a good read they would lead to a write of 1 and 0x20.
    // Expecting f.sent without that write proves that the failed read is what stopped the row.
    legacy::expectCase(set_row,
                       {"Set", {"set", "-o", "hba", "-r", "low"}, "\nUnable to get configuration info\n", f.out, 1,
                        f.sent},
                       host);
}

// The case name replaces the running number that GoogleTest would use, so a failing test says
// which kind of failed read it was.
INSTANTIATE_TEST_SUITE_P(Legacy, LegacyConfigFailedRead, ::testing::ValuesIn(kFailedPairReads),
                         [](const ::testing::TestParamInfo<FailedPairRead> &info) { return std::string(info.param.name); });

}  // namespace
