// The legacy ns and id modules through their own rows, and the two id views
// on fixture Identify data.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "legacy_run.h"
#include "print_capture.h"

namespace {

using legacy::Case;
using legacy::caseName;
using arraytest::joined;
using arraytest::line;
using arraytest::nsAttachment;
using legacy::helpOf;

// RAID mode with namespace management (features 0x0E); VD 0 of PDs 0 and 1
// holds namespace 1, attached to this controller (id 0) only. The info
// values come first so that a case can replace them.
std::string nsHost(const std::string &info = R"("features": "0x0E", "max_vd": 2, "max_ns": 8)",
                   const std::string &vds = R"({"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 2097152})",
                   const std::string &faults = "[]") {
    // Each argument is pasted in as raw JSON. info needs at least one member and no comma at its
    // end, because the literal adds one after it. vds sits inside brackets, so an empty string
    // means no VDs, while faults must bring its own brackets. cntlid 0 and primary_cntlid 5 differ
    // so that the primary query cannot pass by printing this controller's own id. max_pd is 3 with
    // two PDs, and max_vd is 2 with one VD, which leaves one absent id of each kind.
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"cntlid": 0, "primary_cntlid": 5},
      "info": {)" + info + R"(, "port_count": 3, "max_pd": 3, "max_pd_per_vd": 2, "support_raid_mode": "0xFF"},
      "pds": [{"id": 0, "status": 1, "ssd_adapter_id": 0, "model": "SSD M0", "serial": "S0", "firmware": "F0", "lba": 4194304},
              {"id": 1, "status": 1, "ssd_adapter_id": 1, "model": "  SSD M1", "serial": "S1", "firmware": "F1", "lba": 2097152}],
      "vds": [)" + vds + R"(],
      "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 2097152}],
      "faults": )" + faults + R"(
  }]})";
}

// The reads expected when a command looks at every possible PD. count is the controller's maximum
// and not the number of PDs present: the cases pass 3, so PD 2 is read as well although the host
// has only 0 and 1.
std::vector<std::string> pdChecks(unsigned count) {
    std::vector<std::string> sent;
    // The ids must rise from 0, as the lists are compared in order. A count of 0 leaves the list
    // empty.
    for (unsigned id = 0; id < count; ++id) sent = joined(sent, legacy::pdRead(id));
    return sent;
}

// The same for VDs, with a count of 2 from max_vd. Both reads are expected even though VD 0 is
// found at once, so the command does not stop at the first hit.
std::vector<std::string> vdChecks(unsigned count) {
    std::vector<std::string> sent;
    for (unsigned id = 0; id < count; ++id) sent = joined(sent, legacy::vdRead(id));
    return sent;
}

// An Identify command, opcode 0x06, with 0x14 in its first command word and a 4096-byte answer.
// The fault in PrimaryQueryFails names the same two numbers, so the two have to change together.
const std::string kPrimaryQuery = line("vmhba2", 0x06, 0, {0x14, 0, 0, 0, 0, 0}, 1, 4096);

// ---- ns -------------------------------------------------------------------------

class NsLegacy : public ::testing::TestWithParam<Case> {};
// Cases without a host of their own run on nsHost() with its defaults, that is features 0x0E and
// one VD.
TEST_P(NsLegacy, SendsAndPrints) { legacy::expectCase(ns_row, GetParam(), nsHost()); }

// Mistakes in the command words give 0 and send nothing, but a missing -i or -d is noticed only
// after the VD reads. Some numbers are chosen for what cutting them would do: 4294967297 is 2^32 +
// 1 and would become namespace 1, and 65536 would become controller 0. AlreadyAttached prints
// 0x118 but returns 0x18, its low byte. Against 0x0E, features 0x06 lacks bit 0x08 and loses
// namespace management, while 0x0A lacks bit 0x04 and makes the command count PDs, so having no
// VDs is no obstacle there.
const Case kNsCases[] = {
    {"AttachToTwoControllers", {"ns", "-a", "attach", "-i", "1", "-d", "1,2"}, "Attach namespace success\n", "", 0,
     joined(vdChecks(2), {nsAttachment(1, 0, {1, 2})})},
    {"DetachFromThisController", {"ns", "-a", "DETACH", "-i", "1", "-d", "0"}, "Detach namespace success\n", "", 0,
     joined(vdChecks(2), {nsAttachment(1, 1, {0})})},
    {"LongForms", {"ns", "--action=attach", "--nsid=1", "--control=3"}, "Attach namespace success\n", "", 0,
     joined(vdChecks(2), {nsAttachment(1, 0, {3})})},
    {"HighestControllerId", {"ns", "-a", "attach", "-i", "1", "-d", "65535"}, "Attach namespace success\n", "", 0,
     joined(vdChecks(2), {nsAttachment(1, 0, {65535})})},
    // The controller refuses: its status is the result.
    {"AlreadyAttached", {"ns", "-a", "attach", "-i", "1", "-d", "0"}, "",
     "Namespace Already Attached (Status Code: 0x118)\n", 0x18, joined(vdChecks(2), {nsAttachment(1, 0, {0})})},
    {"PrimaryController", {"ns", "-l", "CTRL"}, "Primary Controller Id is 5\n", "", 0,
     joined(vdChecks(2), {kPrimaryQuery})},
    // An action with -l attaches and does not query.
    {"ActionWinsOverList", {"ns", "-a", "attach", "-i", "1", "-d", "1", "-l", "ctrl"}, "Attach namespace success\n",
     "", 0, joined(vdChecks(2), {nsAttachment(1, 0, {1})})},
    {"BadAction", {"ns", "-a", "share"}, "-a : invalid action 'share'\n", "", 0, {}},
    {"NamespaceNotANumber", {"ns", "-a", "attach", "-i", "x"}, "-i: Namespace id should be a number\n", "", 0, {}},
    {"NamespaceBeyondThirtyTwoBits", {"ns", "-a", "attach", "-i", "4294967297", "-d", "0"},
     "-i: Namespace id should be a number\n", "", 0, {}},
    {"NamespaceZero", {"ns", "-a", "attach", "-i", "0", "-d", "0"}, "invalid namespace id 0\n", "", 0, {}},
    {"ControllerNotANumber", {"ns", "-a", "attach", "-i", "1", "-d", "0,x"},
     "-d : controller ids should be a number\n", "", 0, {}},
    {"ControllerBeyondSixteenBits", {"ns", "-a", "attach", "-i", "1", "-d", "65536"},
     "-d : controller ids should be a number\n", "", 0, {}},
    {"EmptyPiece", {"ns", "-a", "attach", "-i", "1", "-d", "0,,1"}, "-d : controller ids should be a number\n", "", 0,
     {}},
    {"TrailingComma", {"ns", "-a", "attach", "-i", "1", "-d", "0,"}, "-d : controller ids should be a number\n", "",
     0, {}},
    {"EmptyList", {"ns", "-a", "attach", "-i", "1", "-d", ""}, "-d : controller ids should be a number\n", "", 0, {}},
    {"BadList", {"ns", "-l", "ns"}, "-l : invalid list 'ns'\n", "", 0, {}},
    {"ActionTwice", {"ns", "-a", "attach", "-a", "attach", "-i", "1", "-d", "0"}, "Duplicated option specified.\n",
     "", 0, {}},
    {"ListTwice", {"ns", "-d", "0", "-d", "1", "-a", "attach", "-i", "1"}, "Duplicated option specified.\n", "", 0,
     {}},
    {"NoActionNorList", {"ns", "-i", "1"}, "ns: option -a is required\n", "", 0, {}},
    {"WordAlone", {"ns"}, "ns: option -a is required\n", "", 0, {}},
    {"MissingNamespace", {"ns", "-a", "attach", "-d", "0"}, "ns: option -i is required\n", "", 0, vdChecks(2)},
    {"MissingControllers", {"ns", "-a", "detach", "-i", "1"}, "ns: option -d is required\n", "", 0, vdChecks(2)},
    {"NoNamespaceManagement", {"ns", "-a", "attach", "-i", "1", "-d", "0"},
     "Namespace management and attachment is not support.\n", "", 0, {},
     nsHost(R"("features": "0x06", "max_vd": 2, "max_ns": 8)")},
    {"NoVirtualDisk", {"ns", "-l", "ctrl"}, "No virtual disk is found.\n", "", 0, vdChecks(2),
     nsHost(R"("features": "0x0E", "max_vd": 2, "max_ns": 8)", "")},
    // JBOF mode counts the PDs instead.
    {"JbofCountsPds", {"ns", "-l", "ctrl"}, "Primary Controller Id is 5\n", "", 0, joined(pdChecks(3), {kPrimaryQuery}),
     nsHost(R"("features": "0x0A", "max_vd": 2, "max_ns": 8)", "")},
    {"NoMaxNs", {"ns", "-l", "ctrl"}, "Get MaxNS from NVMe Controller info fail.\n", "", 0, vdChecks(2),
     nsHost(R"("features": "0x0E", "max_vd": 2, "max_ns": 0)")},
    {"PrimaryQueryFails", {"ns", "-l", "ctrl"}, "\nFailed to get primary controller.\n",
     "Invalid Field in Command (Status Code: 0x2)\n", 2, joined(vdChecks(2), {kPrimaryQuery}),
     nsHost(R"("features": "0x0E", "max_vd": 2, "max_ns": 8)",
            R"({"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 2097152})", R"([{"opc": "0x06", "cdw10": "0x14", "sc": 2}])")},
    {"SIsHelp", {"ns", "-s", "x"}, helpOf(ns_row), "", 0, {}},
    {"Help", {"ns", "-h"}, helpOf(ns_row), "", 0, {}},
    {"UnknownOption", {"ns", "-q"}, "", "", 0, {}, "", {}, "ns: illegal option -- q\n"},
};
// The prefix makes the suite name Ns/NsLegacy. That keeps it apart from the plain TEST below,
// which uses the name NsLegacy without the fixture class; GoogleTest does not allow two fixture
// classes in one suite.
INSTANTIATE_TEST_SUITE_P(Ns, NsLegacy, ::testing::ValuesIn(kNsCases), caseName);

// 2047 is the most that an NVMe controller list can hold: 2 bytes for the count and 2047 ids of 2
// bytes make 4096 bytes.
TEST(NsLegacy, ListOfAllIdsThatFitIsSentAndOneMoreIsRefused) {
    std::string ids;
    std::vector<unsigned> expected;
    for (unsigned id = 1; id <= 2047; ++id) {
        // The comma goes before every id but the first, because an empty piece at either end would
        // be refused for another reason than the length.
        ids += (id > 1 ? "," : "") + std::to_string(id);
        expected.push_back(id);
    }
    // The row runs in a child on a fresh host, and the result brings back both the printed text
    // and the commands sent.
    const arraytest::ChildRun full =
        arraytest::inChild(nsHost(), legacy::rowHandler(ns_row, {"ns", "-a", "attach", "-i", "1", "-d", ids}));
    EXPECT_EQ(full.stream, "Attach namespace success\n");
    // Comparing the whole list shows that all 2047 ids go out in one command, in the order typed
    // and after the usual VD reads.
    EXPECT_EQ(full.sent, joined(vdChecks(2), {nsAttachment(1, 0, expected)}));
    // 2048 is a valid controller id in itself, as 65535 is accepted above, so only the number of
    // ids can cause this refusal.
    const arraytest::ChildRun over = arraytest::inChild(
        nsHost(), legacy::rowHandler(ns_row, {"ns", "-a", "attach", "-i", "1", "-d", ids + ",2048"}));
    EXPECT_EQ(over.stream, "-d : controller ids should be a number\n");
    // Not even the VD reads are sent, so a list that is too long is refused whole and never
    // shortened to what fits.
    EXPECT_TRUE(over.sent.empty());
}

// ---- id -------------------------------------------------------------------------

std::string backendIdentify(unsigned pd) { return line("vmhba2", 0xC2, pd, {1, 0, 0, 0, 6, 0}, 1, 4096); }

// Only the three texts vary; the other values are those the fixture's backend PD answers. Callers
// pass the texts already padded, since the view keeps trailing blanks: 20 characters for the
// serial, 8 for the firmware and 40 for the model less its leading blanks. PD 1 has two of those,
// so its model is 6 letters and 32 blanks, while PD 0 has 34.
std::string simpleView(const std::string &serial, const std::string &model, const std::string &firmware) {
    return "\nNVME identify Information :\n\n"
           "PCI Vendor ID                       : 0x1fa0\n"
           "Serial Number                       : " + serial + "\n"
           "Model Number                        : " + model + "\n"
           "Firmware Revision                   : " + firmware + "\n"
           "Maximum Data Transfer Size          : 0x9\n"
           "Number of Namespaces                : 1\n\n";
}

class IdLegacy : public ::testing::TestWithParam<Case> {};
// Every case asks through the controller for a PD behind it, so the PD reads come before the
// backend Identify in the expected lists.
TEST_P(IdLegacy, SendsAndPrints) { legacy::expectCase(id_pd_row, GetParam(), nsHost()); }

// The SSD pads its texts with blanks: trailing blanks stay, leading ones go.
const std::string kPd1View = simpleView("S1                  ", "SSD M1" + std::string(32, ' '), "F1      ");

// The results differ by kind of error: a missing -i or a bad description gives 0, a repeated
// option or an absent PD gives 1, and a backend failure gives its status, here 2. An id of 3 still
// costs the three PD reads, but 300 costs none. NoPds cuts 28 characters, the exact length of the
// text it searches for. It takes the position from the default host, which works only while the
// info passed there is as long as the default one.
const Case kIdCases[] = {
    {"SimpleView", {"id", "-i", "1"}, kPd1View, "", 0, joined(pdChecks(3), {backendIdentify(1)})},
    {"SimpleByName", {"id", "--pd_id", "1", "--description=SIMPLE"}, kPd1View, "", 0,
     joined(pdChecks(3), {backendIdentify(1)})},
    {"NotANumberQueriesPdZero", {"id", "-i", "one"},
     simpleView("S0                  ", "SSD M0" + std::string(34, ' '), "F0      "), "", 0,
     joined(pdChecks(3), {backendIdentify(0)})},
    // PD 2 is within MaxPD but does not answer; 300 names no PD at all and
    // is never cut to PD 44.
    {"AbsentPd", {"id", "-i", "2"}, "\nUnable to get identify of PD\n", "", 1, pdChecks(3)},
    {"BeyondMaxPd", {"id", "-i", "3"}, "\nUnable to get identify of PD\n", "", 1, pdChecks(3)},
    {"BeyondEightBits", {"id", "-i", "300"}, "\nUnable to get identify of PD\n", "", 1, {}},
    {"NoPds", {"id", "-i", "0"}, "\nUnable to get identify of PD\n", "", 1, {},
     nsHost(R"("features": "0x0E", "max_vd": 2, "max_ns": 8)").replace(
         nsHost().find(R"("port_count": 3, "max_pd": 3)"), 28, R"("port_count": 0, "max_pd": 0)")},
    {"BackendFails", {"id", "-i", "1"}, "get identify info failed.\n",
     "Invalid Field in Command (Status Code: 0x2)\n", 2, joined(pdChecks(3), {backendIdentify(1)}),
     nsHost(R"("features": "0x0E", "max_vd": 2, "max_ns": 8)",
            R"({"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 2097152})", R"([{"opc": "0xC2", "sc": 2}])")},
    {"BadDescription", {"id", "-i", "1", "-d", "full"}, "-d : invalid description mode 'full'\n", "", 0, {}},
    // The value of --description is taken only after '='.
    {"DescriptionApart", {"id", "-i", "1", "--description", "detail"}, "-d : invalid description mode ''\n", "", 0,
     {}},
    {"IdTwice", {"id", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"DescriptionTwice", {"id", "-i", "1", "-d", "simple", "-d", "simple"}, "Duplicated option specified.\n", "", 1,
     {}},
    {"MissingId", {"id", "-d", "detail"}, "id: option -i is required\n", "", 0, {}},
    {"WordAlone", {"id"}, helpOf(id_pd_row), "", 1, {}},
    {"Help", {"id", "--help"}, helpOf(id_pd_row), "", 0, {}},
    {"UnknownOption", {"id", "-q"}, "", "", 0, {}, "", {}, "id: illegal option -- q\n"},
};
// The case names come from caseName, so each name in the table has to be unique and fit for a test
// name.
INSTANTIATE_TEST_SUITE_P(Id, IdLegacy, ::testing::ValuesIn(kIdCases), caseName);

// Checks the way from the command to the detailed view on a PD's own data; the full set of fields
// is compared in the IdViews tests below.
TEST(IdLegacy, DetailedViewOfTheBackendPd) {
    const arraytest::ChildRun r =
        arraytest::inChild(nsHost(), legacy::rowHandler(id_pd_row, {"id", "-i", "1", "-d", "detail"}));
    EXPECT_EQ(r.status, 0);
    // 140 is the exact length of the expected start: 30 characters of heading, two lines of 32 and
    // a serial line of 46. Adding a line to the text means raising the number.
    EXPECT_EQ(r.stream.substr(0, 140), "\nNVME identify Information :\n\n"
                                       "vid:                     0x1fa0\n"
                                       "ssvid:                   0x1fa0\n"
                                       "Serial Number:           S1                  \n");
    // Searched for rather than placed, as the fields in between are not checked here. The S1 at
    // the end of the name ties the answer to PD 1.
    EXPECT_NE(r.stream.find("subnqn:                  nqn.2026-01.example:ssd:S1\n\n"), std::string::npos);
}

// Identify data with a value in every field the detailed view shows.
std::vector<uint8_t> fixtureIdentify() {
    // Starts as zeros, so bytes that are not set below, and the rest of a short text, read as NUL.
    std::vector<uint8_t> d(4096, 0);
    // Stores a number with its lowest byte first, as NVMe data is laid out, whatever the byte
    // order of the machine: put(0, 0x1D78, 2) writes 0x78 and then 0x1D. The width may be at most
    // 8, and nothing checks that the field ends inside the 4096 bytes.
    auto put = [&](size_t at, unsigned long long v, size_t width) {
        for (size_t i = 0; i < width; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 0x1D78, 2);
    put(2, 0x1D79, 2);
    memset(&d[4], ' ', 20);  // a serial number of blanks only
    // The 19 characters are copied without their NUL; the zeros after them end the text. The views
    // drop the two leading blanks and keep the two trailing ones.
    memcpy(&d[24], "  Model with lead  ", 19);
    // The next byte, at 72, is set to 5, so a view that read past the 8 characters would print
    // something extra.
    memcpy(&d[64], "FW012345", 8);  // full width, no NUL
    put(72, 5, 1);
    // Three different values, so that a change in the order of the ieee bytes would show.
    put(73, 0xAA, 1);
    put(74, 0xBB, 1);
    put(75, 0xCC, 1);
    put(76, 1, 1);
    put(77, 6, 1);
    put(256, 0x17, 2);
    put(258, 3, 1);
    put(259, 4, 1);
    put(260, 0x12, 1);
    put(261, 0x0E, 1);
    put(262, 0x3F, 1);
    put(263, 2, 1);
    put(264, 1, 1);
    // Needs more than 32 bits: 7 times 2^30 is 7516192768, and a view that cut it to 32 bits would
    // lose 4 GiB.
    put(280, 0x1C0000000ull, 8);  // 7 GiB
    put(288, 1, 8);
    put(296, 0x40000000ull, 8);   // 1 GiB
    put(304, 0, 8);
    put(512, 0x66, 1);
    put(513, 0x44, 1);
    // The two views print this count differently, 0x20 in the detailed one and 32 in the simple
    // one.
    put(516, 32, 4);
    put(520, 0x5F, 2);
    put(522, 1, 2);
    put(524, 4, 1);
    put(525, 1, 1);
    put(526, 0xFF, 2);
    put(528, 7, 2);
    put(530, 1, 1);
    put(532, 8, 2);
    put(536, 0x100001, 4);
    // Fills the field up to byte 1023. With the leading blanks gone nothing is left, and the
    // detailed view is expected to print Unknown, whereas a blank serial number prints as empty.
    memset(&d[768], ' ', 256);  // an NQN of blanks only
    return d;
}

TEST(IdViews, DetailedViewOfFixtureData) {
    const std::vector<uint8_t> data = fixtureIdentify();
    // The view is called directly on the bytes, with no host or command involved, so a failure
    // here points at the printing alone.
    const std::string text = captureStream([&] { showIDDetail(data.data()); });
    // The whole text is compared, which fixes the order of the lines, the padding of the labels
    // and the number base of each value.
    EXPECT_EQ(text,
              "\nNVME identify Information :\n\n"
              "vid:                     0x1d78\n"
              "ssvid:                   0x1d79\n"
              "Serial Number:           \n"
              "Model Number:            Model with lead  \n"
              "Firmware Revision:       FW012345\n"
              "rab:                     0x5\n"
              "ieee[0]:                 0xaa\n"
              "ieee[1]:                 0xbb\n"
              "ieee[2]:                 0xcc\n"
              "mic:                     0x1\n"
              "mdts:                    0x6\n"
              "oacs:                    0x17\n"
              "acl:                     0x3\n"
              "aerl:                    0x4\n"
              "frmw:                    0x12\n"
              "lpa:                     0xe\n"
              "elpe:                    0x3f\n"
              "npss:                    0x2\n"
              "avscc:                   0x1\n"
              "tnvmcap_low:             0x1c0000000\n"
              "tnvmcap_high:            0x1\n"
              "unvmcap_low:             0x40000000\n"
              "unvmcap_high:            0x0\n"
              "TNVMCAP(Bytes):          7516192768\n"
              "TNVMCAP(GB):             7\n"
              "UNVMCAP(Bytes):          1073741824\n"
              "UNVMCAP(GB):             1\n"
              "sqes:                    0x66\n"
              "cqes:                    0x44\n"
              "nn:                      0x20\n"
              "oncs:                    0x5f\n"
              "fuses:                   0x1\n"
              "fna:                     0x4\n"
              "vwc:                     0x1\n"
              "awun:                    0xff\n"
              "awupf:                   0x7\n"
              "nvscc:                   0x1\n"
              "acwu:                    0x8\n"
              "sgls:                    0x100001\n"
              "subnqn:                  Unknown\n"
              "\n");
}

TEST(IdViews, SubnqnIsAtMost255CharactersAfterLeadingBlanks) {
    std::vector<uint8_t> data = fixtureIdentify();
    // Replaces the blank name of the fixture and leaves no end mark inside the field; the byte
    // after it, at 1024, is 0.
    memset(&data[768], 'q', 256);  // no NUL in the whole field
    // One leading blank counts towards the 255 characters taken and is then dropped, which leaves
    // 254.
    data[768] = ' ';
    const std::string text = captureStream([&] { showIDDetail(data.data()); });
    // The label before the text and the line ends after it pin the length on both sides: 253 or
    // 255 letters would not match.
    EXPECT_NE(text.find("subnqn:                  " + std::string(254, 'q') + "\n\n"), std::string::npos);
}

TEST(IdViews, SimpleViewOfFixtureData) {
    const std::vector<uint8_t> data = fixtureIdentify();
    // Uses the same bytes as the detailed test, so both views have to agree on trimming: the blank
    // serial is empty and the model keeps its trailing blanks.
    EXPECT_EQ(captureStream([&] { showIDInfo(data.data()); }),
              "\nNVME identify Information :\n\n"
              "PCI Vendor ID                       : 0x1d78\n"
              "Serial Number                       : \n"
              "Model Number                        : Model with lead  \n"
              "Firmware Revision                   : FW012345\n"
              "Maximum Data Transfer Size          : 0x6\n"
              "Number of Namespaces                : 32\n\n");
}

TEST(LegacyNsIdRows, NamesAndTexts) {
    EXPECT_STREQ(ns_row.cmd, "ns");
    // The length counts the ending NUL, so a word of two letters gives 3. A renamed command needs
    // a new length as well.
    EXPECT_EQ(ns_row.cmdLen, 3);
    EXPECT_STREQ(ns_row.cmdShortHelp, ":Namespace attach/detach");
    EXPECT_STREQ(id_pd_row.cmd, "id");
    EXPECT_EQ(id_pd_row.cmdLen, 3);
    EXPECT_STREQ(id_pd_row.cmdShortHelp, ":Get pd identify info.");
}

}  // namespace
