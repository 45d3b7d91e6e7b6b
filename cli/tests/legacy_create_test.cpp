// The legacy create module through its own row: the options and RAID
// member rules, the PD checks, the default name, the size query, the
// namespace size list from -x or typed at the prompt, and the create.
#include <string.h>

#include "legacy_run.h"
#include "qtz_requests.h"

namespace {

using arraytest::kNsInfo;
using arraytest::vendorRead;
using legacy::Case;
using legacy::pair;
using legacy::pdRead;
using legacy::vdRead;
using legacy::operator+;

// PDs of 256 GiB: 0 belongs to VD 0, 4 runs media patrol, the others are free.
std::string createHost(const std::string &features = "0x0E", const std::string &faults = "[]",
                       const std::string &sectorSize = "512",
                       const std::string &vds = R"({"id": 0, "raid_mode": 15, "members": [0], "lba": 536870912})",
                       const std::string &namespaces = R"({"nsid": 1, "parent": 0, "lba": 536870912})") {
    // PDs 0 to 6 answer although the controller allows eight, so AbsentPd can use 9 as an id that
    // has no disk behind it.
    std::string pds;
    for (unsigned id = 0; id < 7; ++id) {
        // The level cases draw on PDs 1, 2, 3, 5 and 6 because these carry status 0. AssignedPd
        // needs the 1 on PD 0, and PdWithActivity needs the 2 on PD 4.
        const char *status = id == 0 ? "1" : id == 4 ? "2" : "0";
        // The comma goes before each item but the first, which keeps the list valid JSON.
        // sectorSize is pasted in as a bare number, so "0" gives the disks a zero sector size, as
        // SizeAnswerWithoutSectorSize needs.
        pds += std::string(id ? "," : "") + R"({"id": )" + std::to_string(id) + R"(, "status": )" + status +
               R"(, "lba": 536870912, "sector_size": )" + sectorSize + "}";
    }
    // The arguments are pasted in as raw JSON. vds and namespaces get their brackets here, so an
    // empty string means an empty list, while faults must bring its own brackets. Features of 0x08
    // instead of 0x0E make the row answer with the JBOF refusal before it sends a request.
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 8, "max_pd": 8, "max_vd": 4, "max_pd_per_vd": 8, "max_ns_per_vd": 8, "max_ns": 16,
               "support_raid_mode": "0xFF", "stripe_size_supported": 7, "features": ")" + features + R"("},
      "pds": [)" + pds + R"(],
      "vds": [)" + vds + R"(],
      "namespaces": [)" + namespaces + R"(],
      "faults": )" + faults + R"(}]})";
}

// Holds what a case expects in the create request. The defaults describe a mirror of PDs 1 and 2
// without namespace sizes, so a case sets just the fields its options change, and recordBytes
// turns the result into the bytes to compare.
struct Record {
    QTZ_U8 mode = 1;
    // The order counts: "-d 3,2" is expected as {3, 2}, not sorted.
    std::vector<QTZ_U16> pds = {1, 2};
    // VD 0 exists on the default host, so the first unused id is 1 and the default name follows
    // from it.
    const char *name = "VD_1";
    std::vector<_QTZ_U64> sizes = {};  // in sectors
    // Kept apart from sizes because "-x 0" means one namespace with a zero size: NSCount is 1
    // while NSSize stays all zero, which needs no entry in sizes.
    QTZ_U16 count = 0;                 // NSCount
    // The request holds twice the number given to -b: "-b 512" is expected as 1024, so this
    // default matches a typed 128.
    QTZ_U16 stripe = 256;
    QTZ_U8 parity = 0;
    // Stays 0 when -i is absent; "-i NONE" is expected as 3.
    QTZ_U8 init = 0;
};

// Lays out the whole request as the row should send it. The size query and the create share this
// layout and differ in the query flag and in the namespace fields, so both expectations are built
// here.
std::vector<uint8_t> recordBytes(const Record &r, QTZ_U8 query) {
    NVME_Create_VD c;
    // The whole structure is compared byte by byte, so padding, unused PD slots and the tail of a
    // short name must be zero. Without this they would hold whatever was on the stack.
    memset(&c, 0, sizeof c);
    c.RAIDMode = r.mode;
    c.MemberCount = static_cast<QTZ_U8>(r.pds.size());
    for (size_t i = 0; i < r.pds.size(); ++i) c.PDIDs[i] = r.pds[i];
    c.StripeBlockSize = r.stripe;
    c.NumParityDisk = r.parity;
    c.InitializationOption = r.init;
    // The terminator is not copied. A shorter name is ended by the zeros from memset, and a name
    // of 16 characters is sent with all 16.
    memcpy(c.Name, r.name, strlen(r.name));
    c.QueryLDSize = query;
    c.NSCount = r.count;
    // Slots past the given sizes stay 0, the same value that asks for the remaining space, so
    // NSCount has to tell how many slots are meant.
    for (size_t i = 0; i < r.sizes.size(); ++i) c.NSSize[i].value = r.sizes[i];
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&c);
    return std::vector<uint8_t>(b, b + sizeof c);
}

// 2^30 / 512 = 2097152. The 536870912 sectors of a PD divided by this give the 256 GB that the
// size help shows.
constexpr _QTZ_U64 kGiB = 2097152;  // sectors of 512 bytes

// The PD checks and the default name (VD 0 answers, VD 1 does not).
std::vector<std::string> checked(const std::vector<unsigned> &pds = {1, 2}) {
    std::vector<std::string> sent;
    // One read is expected for each distinct PD, in the order typed: "-d 1,2,1" gives reads of 1
    // and 2. A case whose second PD is refused still expects the read of the first.
    for (unsigned pd : pds) sent = sent + pdRead(pd);
    return sent;
}
// The search for a free id stops at the first VD that does not answer. On a host without VDs that
// is VD 0, so AttachmentRefused expects vdRead(0) alone and the name VD_0. Cases with -n expect
// neither read.
std::vector<std::string> named() { return vdRead(0) + vdRead(1); }
// Comes before the size list is judged, so it carries no sizes even when -x is given. MoreThan32
// therefore still expects this request, though its list is refused.
std::vector<std::string> query(const Record &r) { return pair(0xE2, 0x03, recordBytes(r, 1)); }
// The create and its hook: the controller, its namespaces, its VD ids.
std::vector<std::string> created(const Record &r) {
    // The reads follow the create because the hook runs after it. Four VD ids are read since the
    // host reports max_vd 4. CreateRefused expects the request pair alone: a refused create is not
    // followed by the hook.
    return pair(0xE2, 0x03, recordBytes(r, 0)) + legacy::adapterRead() +
           std::vector<std::string>{vendorRead(kNsInfo)} + vdRead(0) + vdRead(1) + vdRead(2) + vdRead(3);
}

// Expected when -x is absent. A refused -x list leads straight to the error and the prompt,
// without this help. The 256 GB is the answer to the size query for a mirror of two 256 GiB disks.
const std::string kListHelp =
    "        \n        e.g.\n            Create two namespace which are 20GB and 30GB\n            20,30\n\n"
    "            Create two namespace and last one use all remaining size of VD\n            20,0\n\n"
    "            Create one namespace and use all of VD\n            0\n\n"
    "            or type enter directly without any character.\n"
    "\nAvailable Size of VD for creating namespace : 256 GB\n";
// No newline follows the prompt, so the next message or a repeated prompt continues on the same
// line in the expected text.
const std::string kPrompt = "Please type namespace size list:";
const std::string kDone = "Create virtual disk successfully.\n";

// The count is not taken from the list's length: withSizes({}, 1) is the request for a single
// namespace that fills the VD.
Record withSizes(std::vector<_QTZ_U64> sizes, QTZ_U16 count) {
    Record r;
    r.sizes = sizes;
    r.count = count;
    return r;
}

// Builds a list of n sizes of 1 GB, for n of at least 1: ones(3) is "1,1,1". With 33 items it is
// one past the limit of 32.
std::string ones(unsigned n) {
    std::string list = "1";
    for (unsigned i = 1; i < n; ++i) list += ",1";
    return list;
}

// A JBOD VD of PD 1 named with 16 characters.
Record jbod(QTZ_U16 count) {
    Record r;
    // The keyword JBOD becomes level 15 in the request, the same number the hosts use as
    // raid_mode. The keyword is matched exactly, so "jbod" is refused.
    r.mode = 0x0F;
    r.pds = {1};
    // The longest name the row accepts; SeventeenCharacterName adds one letter and is refused.
    r.name = "abcdefghijklmnop";
    r.count = count;
    return r;
}

// A mirror of PDs 1 and 2 on a controller without VDs: it is VD_0.
Record firstVd(QTZ_U16 count) {
    // Called with 0 for the size query and with 1 for the create, because "-x 0" asks for one
    // namespace of the full size.
    Record r = withSizes({}, count);
    r.name = "VD_0";
    return r;
}

// Controller ids 0 to 33, which the attachment of the new namespace is expected to list.
std::vector<unsigned> controllerList() {
    std::vector<unsigned> ids;
    for (unsigned id = 0; id < 34; ++id) ids.push_back(id);
    return ids;
}

// 20 GiB is 41943040 sectors; the 0 after it takes the remaining 236 GiB. Both "-x 0,20" and a
// typed "20,0" must end in this order.
const Record kTwo = withSizes({kGiB * 20, 0}, 2);
// Serves as the size query of the default mirror and as the create after an empty answer, where no
// namespace is asked for.
const Record kNone = withSizes({}, 0);

class CreateRow : public ::testing::TestWithParam<Case> {};
// Cases without a host of their own rely on createHost(): VD 0 taken, PDs 1 and 2 free.
TEST_P(CreateRow, Runs) { legacy::expectCase(create_row, GetParam(), createHost()); }

// In TypedAgainAfterRefusals, 200 + 100 = 300 exceeds 256 GB, "0,0" has two remainders and -5 is
// negative. The line of 3000 digits brings just a new prompt, and "200,,56" passes because the
// empty item is skipped and 200 + 56 fills the VD exactly. SizeBeyondEveryNumber shows a huge
// number held at 9223372036854775807, the largest signed 64-bit value, instead of wrapping to a
// small one.
INSTANTIATE_TEST_SUITE_P(Legacy, CreateRow, ::testing::ValuesIn(std::vector<Case>{
    // A repeated PD is named once; the 0 size goes last.
    {"SizesGiven", {"create", "-r", "1", "-d", "1,2,1", "-x", "0,20"}, kDone, "", 0,
     checked() + named() + query(withSizes({}, 0)) + created(kTwo)},
    {"SizesTyped", {"create", "-r", "1", "-d", "1,2"}, kListHelp + kPrompt + kDone, "", 0,
     checked() + named() + query(kNone) + created(kTwo), "", std::string("20,0\n")},
    {"TypedAgainAfterRefusals", {"create", "-r", "1", "-d", "1,2"},
     kListHelp + kPrompt + "The namespace size is wrong(300 GB), please type again.\n" + kPrompt +
         "The namespace size is wrong, it contain more than  two '0', please type again.\n" + kPrompt +
         "The namespace size is wrong(-5 GB), please type again.\n" + kPrompt + kPrompt + kDone,
     "", 0, checked() + named() + query(kNone) + created(withSizes({kGiB * 200, kGiB * 56}, 2)), "",
     "200,100\n0,0\n-5\n" + std::string(3000, '7') + "\n200,,56\n"},
    {"EmptyLineNoNamespaceSizes", {"create", "-r", "1", "-d", "1,2"}, kListHelp + kPrompt + kDone, "", 0,
     checked() + named() + query(kNone) + created(kNone), "", std::string("\n")},
    // The input ends at the prompt: nothing is created.
    // Only a trailing newline is dropped: a last line without one is whole.
    {"LastLineWithoutNewline", {"create", "-r", "1", "-d", "1,2"}, kListHelp + kPrompt + kDone, "", 0,
     checked() + named() + query(kNone) + created(kTwo), "", std::string("20,0")},
    {"SizeBeyondEveryNumber", {"create", "-r", "1", "-d", "1,2", "-x", "99999999999999999999999,5"},
     "The namespace size is wrong(9223372036854775807 GB), please type again.\n" + kPrompt, "", 1,
     checked() + named() + query(kNone), "", std::string("")},
    // The only VD: its namespace is attached, and the refused attachment's
    // whole status word (its low byte 0) makes the create a failure.
    {"AttachmentRefused", {"create", "-r", "1", "-d", "1,2", "-x", "0"}, "\nFailed to create virtual disk.\n",
     "Completion Queue Invalid (Status Code: 0x100)\n", 1,
     checked() + vdRead(0) + query(firstVd(0)) + created(firstVd(1)) +
         std::vector<std::string>{arraytest::nsAttachment(1, 0, controllerList())},
     createHost("0x0E", R"([{"opc": "0x15", "sct": 1, "sc": 0}])", "512", "", "")},
    {"EndOfInputAtThePrompt", {"create", "-r", "1", "-d", "1,2"}, kListHelp + kPrompt, "", 1,
     checked() + named() + query(kNone), "", std::string("")},
    {"ListGivenRefusedThenTyped", {"create", "-r", "1", "-d", "1,2", "-x", "abc"},
     "The namespace size is wrong(0 GB), please type again.\n" + kPrompt, "", 1,
     checked() + named() + query(kNone), "", std::string("")},
    {"MoreThan32", {"create", "-r", "1", "-d", "1,2", "-x", ones(33)},
     "\nFailed to create virtual disk, total namespace cannot over than 32.\n", "", 0,
     checked() + named() + query(kNone)},
    {"MoreThan64", {"create", "-r", "1", "-d", "1,2", "-x", ones(70)},
     "\nFailed to create virtual disk, total namespace cannot over than 32.\n", "", 0,
     checked() + named() + query(kNone)},
    {"NamedWithOptions", {"create", "-r", "0", "-d", "3,2", "-n", "\"My_VD 1\"", "-b", "512", "-i", "NONE", "-x", "0"},
     kDone, "", 0,
     checked({3, 2}) + query([] { Record r; r.mode = 0; r.pds = {3, 2}; r.name = "My_VD 1"; r.stripe = 1024; r.init = 3; return r; }()) +
         created([] { Record r; r.mode = 0; r.pds = {3, 2}; r.name = "My_VD 1"; r.stripe = 1024; r.init = 3; r.count = 1; return r; }())},
    {"SixteenCharacterName", {"create", "-r", "JBOD", "-d", "1", "-n", "abcdefghijklmnop", "-x", "0"}, kDone, "", 0,
     checked({1}) + query(jbod(0)) + created(jbod(1))},
    {"LevelKeywordIsExact", {"create", "-r", "jbod", "-d", "1"}, "-r : invalid raid mode jbod\n", "", 1, {}},
    {"SeventeenCharacterName", {"create", "-r", "1", "-d", "1,2", "-n", "abcdefghijklmnopq"},
     "-n : length of name should be no more than 16 characters\n", "", 1, {}},
    {"NameWithHyphen", {"create", "-r", "1", "-d", "1,2", "-n", "My-VD"},
     "-n, name must be numeric, character, space or underline. Now is My-VD\n", "", 1, {}},
    {"EmptyPdItem", {"create", "-r", "1", "-d", "1,,2"}, "-d : invalid PD ID '1,,2'\n", "", 1, {}},
    {"PdListOfLetters", {"create", "-r", "1", "-d", "a1"}, "-d : invalid PD ID 'a1'\n", "", 1, {}},
    {"PdBeyondSixteenBits", {"create", "-r", "1", "-d", "1,65536"}, "-d : invalid PD ID '1,65536'\n", "", 1, {}},
    {"ThirtyThreePds", {"create", "-r", "0", "-d", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32"},
     "-d : invalid PD ID '0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32'\n", "", 1, {}},
    {"ParityBeyondEightBits", {"create", "-r", "6", "-d", "1,2,3", "-p", "256"},
     "-p : invalid number of parity disks '256'\n", "", 1, {}},
    {"Raid10OfFive", {"create", "-r", "10", "-d", "1,2,3,5,6"}, "RAID10 needs at least 4 or more even number of PDs.\n", "", 1, {}},
    {"Raid5Parity", {"create", "-r", "5", "-d", "1,2,3", "-p", "1"}, "RAID mode NA don't support the setting of parity disks.\n", "", 1, {}},
    {"Raid1Parity", {"create", "-r", "1", "-d", "1,2", "-p", "2"}, "RAID mode R1 don't support the setting of parity disks.\n", "", 1, {}},
    {"Raid60SixParity", {"create", "-r", "60", "-d", "1,2,3,5,6,7", "-p", "6"},
     "RAID60 need even number of parity disks between 4 and 6.\n", "", 1, {}},
    {"Raid6OneParity", {"create", "-r", "6", "-d", "1,2,3", "-p", "1"},
     "Number of parity disks should be at least 2 and less than 3.\n", "", 1, {}},
    {"JbodOfTwo", {"create", "-r", "JBOD", "-d", "1,2"}, "JBOD only support 1 PD.\n", "", 1, {}},
    {"AssignedPd", {"create", "-r", "1", "-d", "0,1"}, "assigned disk 0 can not be used to create VD.\n", "", 1, pdRead(0)},
    {"PdWithActivity", {"create", "-r", "1", "-d", "1,4"}, "Has BGA disk 4 can not be used to create VD.\n", "", 1, pdRead(1) + pdRead(4)},
    {"AbsentPd", {"create", "-r", "1", "-d", "9,1"}, "Failed to get status for PD 9\n", "", 1, pdRead(9)},
    {"NeitherLevelNorPds", {"create", "-n", "x"}, "create: option -r is required\ncreate: option -d is required\n", "", 1, {}},
    {"RepeatedLevel", {"create", "-r", "1", "-r", "0", "-d", "1,2"}, "Duplicated option specified.\n", "", 1, {}},
    {"WordAlone", {"create"}, legacy::helpOf(create_row), "", 1, {}},
    {"Jbof", {"create", "-r", "1", "-d", "1,2"}, "This feature is not support JBOF.\n", "", 1, {}, createHost("0x08")},
    {"SizeQueryRefused", {"create", "-r", "1", "-d", "1,2", "-x", "0"}, "\nFailed to pre-create virtual disk.\n", "", 0,
     checked() + named() + query(kNone),
     createHost("0x0E", R"([{"opc": "0xCE", "class": "0xE2", "sub": 3, "reply_status": 61}])")},
    {"SizeAnswerWithoutSectorSize", {"create", "-r", "1", "-d", "1,2", "-x", "0"}, "\nFailed to pre-create virtual disk.\n", "", 0,
     checked() + named() + query(kNone), createHost("0x0E", "[]", "0")},
    {"CreateRefused", {"create", "-r", "1", "-d", "1,2", "-x", "0"}, "\nFailed to create virtual disk.\n", "", 61,
     checked() + named() + query(kNone) + pair(0xE2, 0x03, recordBytes(withSizes({}, 1), 0)),
     createHost("0x0E", R"([{"opc": "0xCE", "class": "0xE2", "sub": 3, "skip": 1, "reply_status": 61}])")},
}), legacy::caseName);

}  // namespace
