// The ns command end to end: the start-up reads (the namespace table with
// each namespace's EUI64, the controller id), every action, the VF-mode
// refusals, EUI64 lookups, -p ctrl and the attach and detach lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "commands.h"

namespace {

using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::identify;
using arraytest::joined;
using arraytest::kNsInfo;
using arraytest::kPdInfo;
using arraytest::lines;
using arraytest::nsAttachment;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::CliResult;
using clitest::EmulatedHost;
using clitest::row;

// A JBOF controller (namespace management and multi-path sharing) whose id
// is `cntlid`. PD 0 holds namespace 1 (attached) and namespace 2 (not
// attached); PD 1 is free, PD 2 reports no sector size, PD 3 has 4096-byte
// sectors.
std::string jbofHost(const char *cntlid = "1", const char *features = "0x28", const char *faults = "[]") {
    // `cntlid` is pasted as a bare JSON number, `features` between quotes and `faults` as a whole
    // JSON array. The sizes are in sectors: PD 0 has 4194304 x 512 bytes = 2 GiB, and its two
    // namespaces of 2097152 sectors take 1 GiB each, so it is full. PD 3 is also 2 GiB, from
    // 524288 sectors of 4096 bytes.
    return std::string(R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"cntlid": )") + cntlid + R"(, "primary_cntlid": 1},
      "info": {"port_count": 4, "max_pd": 1, "max_ns_per_vd": 4, "max_ns": 8, "features": ")" + features + R"("},
      "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "lba": 4194304},
              {"id": 2, "lba": 4194304, "sector_size": 0}, {"id": 3, "lba": 524288, "sector_size": 4096}],
      "namespaces": [
        {"nsid": 1, "device_type": 0, "parent": 0, "status": 5, "lba": 2097152, "eui64": "0212ab34cd56ef78"},
        {"nsid": 2, "device_type": 0, "parent": 0, "status": 1, "lba": 2097152, "eui64": "00a0f10000000002"}
      ],
      "faults": )" + faults + R"(
  }]})";
}
// Controller id 2 differs from the primary id, which stays 1 in the host text. With these ids the
// command reports VF mode.
const std::string kVfHost = jbofHost("2");

// Before the options: the namespace records, the EUI64 of each namespace in
// them, and the controller id.
const std::vector<std::string> kStartup = {vendorRead(kNsInfo), identify(0, 1), identify(0, 2), identify(1)};
// Puts the start-up reads in front of what a case sends. They match the default namespaces 1 and
// 2, one identify for each, so a host with other namespaces needs its own list. A case that
// expects kStartup alone shows that the line was refused after these reads and before any further
// command.
std::vector<std::string> afterStartup(const std::vector<std::string> &sent) { return joined(kStartup, sent); }

const std::string kHelpPage = std::string("Description") + simple_ns_sh + simple_ns_help;

// The parent is fixed at PD 0 because both default namespaces lie there. NsState has its own
// builder, since its namespaces are spread over several PDs.
std::string nsLines(const std::string &nsid, const std::string &size, const char *active) {
    return row(20, "NS ID:", nsid) + row(20, "Size:", size) + row(20, "Parent PD ID:", "0") + row(20, "Valid:", "Yes") +
           row(20, "Active:", active) + "\n";
}
const std::string kNs1 = nsLines("1", "1 GB", "Yes");
// Differs from kNs1 in the id and in Active: status 1 in the host text means not attached, where
// namespace 1 has status 5.
const std::string kNs2 = nsLines("2", "1 GB", "No");

// One fixture serves five tables. The first argument of each INSTANTIATE_TEST_SUITE_P keeps them
// apart, so names such as VfMode or MissingPd can be used again in another table but not twice in
// the same one.
class NsCommand : public ::testing::TestWithParam<CommandCase> {};

// jbofHost() is the host for the cases that do not bring their own. Its controller is the primary
// one, with both features switched on.
TEST_P(NsCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), jbofHost()); }

// CDW12 is the PD id from bit 16 plus 0x02E5, and CDW14 is the count: `-i 1 -n 2` gives 0x000102E5
// and 2. The result of a failed command is the low byte of its status, so 0x73b gives 0x3b = 59
// and 0x74a gives 74. Cut to its field, a count of 257 would become 1 and PD 65537 would become PD
// 1, which is why both are refused. Mistakes on the line give result 0.
const CommandCase kInit[] = {
    {"Init", {"ns", "-a", "init", "-i", "1", "-n", "2"}, "\nInitial NS successfully\n", "", 0,
     afterStartup({vendorSend(0x000102E5, 0, 2)})},
    {"IdBeforeAction", {"ns", "-i", "1", "-a", "init", "-n", "2"}, "\nInitial NS successfully\n", "", 0,
     afterStartup({vendorSend(0x000102E5, 0, 2)})},
    {"AssignedPd", {"ns", "-a", "init", "-i", "0", "-n", "1"}, "\nUnable to initial NS\n",
     "HD is assigned (Status Code: 0x73b)\n", 59, afterStartup({vendorSend(0x000002E5, 0, 1)})},
    {"TooManyNamespaces", {"ns", "-a", "init", "-i", "1", "-n", "5"}, "\nUnable to initial NS\n",
     "Invalid Namespace count (Status Code: 0x74a)\n", 74, afterStartup({vendorSend(0x000102E5, 0, 5)})},
    {"MissingPd", {"ns", "-a", "init", "-n", "1"}, "ns: option -i is required\n", "", 0, kStartup},
    {"MissingCount", {"ns", "-a", "init", "-i", "1"}, "ns: option -n is required\n", "", 0, kStartup},
    {"VfMode", {"ns", "-a", "init", "-i", "1", "-n", "1"}, "Init action is not allowed in VF mode\n", "", 0, kStartup,
     kVfHost},
    // The count travels in 8 bits and the PD id in 16: larger ones are refused.
    {"CountBeyondEightBits", {"ns", "-a", "init", "-i", "1", "-n", "257"},
     "-n: number of namespace should be a number\n", "", 0, kStartup},
    {"PdBeyondSixteenBits", {"ns", "-a", "init", "-i", "65537", "-n", "1"}, "invalid id '65537'\n", "", 0, kStartup},
    {"EmptyPd", {"ns", "-a", "init", "-i", "", "-n", "1"}, "-i: id should be a number\n", "", 0, kStartup},
    {"PdNotANumber", {"ns", "-a", "init", "-i", "-1", "-n", "1"}, "-i: id should be a number\n", "", 0, kStartup},
};
INSTANTIATE_TEST_SUITE_P(Init, NsCommand, ::testing::ValuesIn(kInit), caseName);

// CDW12 is the namespace id from bit 16 plus 0x03E5. CDW14 is 1 for shared; for private it is the
// controller id shifted left by 8, so controller 2 gives 0x200 and no controller gives 0. An EUI64
// must be 16 characters long and is compared in lower case. It is looked up in the start-up
// records, so it costs no extra command, and it wins over `-i`: the case with `-i 7` still changes
// namespace 1.
const CommandCase kShare[] = {
    {"Shared", {"ns", "-a", "share", "-i", "1", "-s", "yes"}, "\nSet sharing NS successfully\n", "", 0,
     afterStartup({vendorSend(0x000103E5, 0, 1)})},
    {"PrivateToController", {"ns", "-a", "share", "-i", "1", "-s", "NO", "-c", "2"}, "\nSet sharing NS successfully\n",
     "", 0, afterStartup({vendorSend(0x000103E5, 0, 0x200)})},
    {"PrivateWithoutController", {"ns", "--action=share", "--id=2", "--sharing=no"}, "\nSet sharing NS successfully\n",
     "", 0, afterStartup({vendorSend(0x000203E5, 0, 0)})},
    {"ByEui64", {"ns", "-a", "share", "-e", "0212ab34cd56ef78", "-s", "yes"}, "\nSet sharing NS successfully\n", "", 0,
     afterStartup({vendorSend(0x000103E5, 0, 1)})},
    {"Eui64ReplacesId", {"ns", "-a", "share", "-i", "7", "--EUI64=0212ab34cd56ef78", "-s", "yes"},
     "\nSet sharing NS successfully\n", "", 0, afterStartup({vendorSend(0x000103E5, 0, 1)})},
    {"UpperCaseEui64", {"ns", "-a", "share", "-e", "0212AB34CD56EF78", "-s", "yes"},
     "invalid EUI64 id: 0212AB34CD56EF78\n", "", 0, kStartup},
    {"ZeroEui64", {"ns", "-a", "share", "-e", "0000000000000000", "-s", "yes"}, "invalid EUI64 id: 0000000000000000\n",
     "", 0, kStartup},
    // A namespace that is not attached shows no EUI64 to the host.
    {"Eui64OfDetachedNamespace", {"ns", "-a", "share", "-e", "00a0f10000000002", "-s", "yes"},
     "invalid EUI64 id: 00a0f10000000002\n", "", 0, kStartup},
    {"AbsentNamespace", {"ns", "-a", "share", "-i", "3", "-s", "yes"}, "\nUnable to set sharing NS\n",
     "Invalid parameter (Status Code: 0x704)\n", 4, afterStartup({vendorSend(0x000303E5, 0, 1)})},
    {"NoSharingFeature", {"ns", "-a", "share", "-i", "1", "-s", "yes"}, "\nUnable to set sharing NS\n",
     "Not supported (Status Code: 0x705)\n", 5, afterStartup({vendorSend(0x000103E5, 0, 1)}), jbofHost("1", "0x08")},
    {"MissingNamespace", {"ns", "-a", "share", "-s", "yes"}, "ns: option -i or -e is required\n", "", 0, kStartup},
    {"MissingSharing", {"ns", "-a", "share", "-i", "1"}, "ns: option -s is required\n", "", 0, kStartup},
    {"VfMode", {"ns", "-a", "share", "-i", "1", "-s", "yes"}, "Share action is not allowed in VF mode\n", "", 0,
     kStartup, kVfHost},
    {"BadSharing", {"ns", "-a", "share", "-i", "1", "-s", "maybe"}, "-s : invalid option 'maybe'.\n", "", 0, kStartup},
    {"ShortEui64", {"ns", "-e", "0212ab34cd56ef7"}, "-e : invalid EUI64 '0212ab34cd56ef7'.\n", "", 0, kStartup},
    {"LongEui64", {"ns", "-e", "0212ab34cd56ef789"}, "-e : invalid EUI64 '0212ab34cd56ef789'.\n", "", 0, kStartup},
};
INSTANTIATE_TEST_SUITE_P(Share, NsCommand, ::testing::ValuesIn(kShare), caseName);

// Blocks = GiB x 2^30 / the PD's sector size; CDW12 carries the PD id plus
// one in bits 16-23 and the controller in bits 24-31.
const CommandCase kCreate[] = {
    {"OneGibOn512", {"ns", "-a", "create", "-i", "1", "-c", "1", "-l", "1"}, "\nCreate NS successfully\n", "", 0,
     afterStartup({vendorRead(kPdInfo, 1), vendorSend(0x010204E5, 0x00200000, 0, 0)})},
    {"OneGibOn4096", {"ns", "-a", "create", "-i", "3", "-c", "1", "-l", "1"}, "\nCreate NS successfully\n", "", 0,
     afterStartup({vendorRead(kPdInfo, 3), vendorSend(0x010404E5, 0x00040000, 0, 0)})},
    {"TenGibOnFullPd", {"ns", "-a", "create", "-i", "0", "-c", "1", "-l", "10"}, "\nUnable to create NS\n",
     "Create namespace cap out of range (Status Code: 0x741)\n", 65,
     afterStartup({vendorRead(kPdInfo, 0), vendorSend(0x010104E5, 0x01400000, 0, 0)})},
    {"BlocksBeyondThirtyTwoBits", {"ns", "-a", "create", "-i", "1", "-c", "0", "-l", "4096"}, "\nUnable to create NS\n",
     "Create namespace cap out of range (Status Code: 0x741)\n", 65,
     afterStartup({vendorRead(kPdInfo, 1), vendorSend(0x000204E5, 0, 2, 0)})},
    {"LargestSize", {"ns", "-a", "create", "-i", "1", "-c", "0", "--size=17179869183"}, "\nUnable to create NS\n",
     "Create namespace cap out of range (Status Code: 0x741)\n", 65,
     afterStartup({vendorRead(kPdInfo, 1), vendorSend(0x000204E5, 0xFFE00000, 0x007FFFFF, 0)})},
    // Its byte count would overflow 64 bits.
    {"SizeOverflows", {"ns", "-a", "create", "-i", "1", "-c", "1", "-l", "17179869184"}, "-l: Invalid NS size\n", "", 0,
     kStartup},
    {"SizeNotANumber", {"ns", "-a", "create", "-i", "1", "-c", "1", "-l", "1G"}, "-l: Invalid NS size\n", "", 0,
     kStartup},
    // No sector size, no block count: nothing is created.
    {"PdWithoutSectorSize", {"ns", "-a", "create", "-i", "2", "-c", "1", "-l", "1"}, "\nInvalid PD ID: 2\n", "", 0,
     afterStartup({vendorRead(kPdInfo, 2)})},
    {"AbsentPd", {"ns", "-a", "create", "-i", "7", "-c", "1", "-l", "1"}, "\nInvalid PD ID: 7\n", "", 0,
     afterStartup({vendorRead(kPdInfo, 7)})},
    // The PD id plus one and the controller id travel in 8 bits each.
    {"PdBeyondEightBits", {"ns", "-a", "create", "-i", "255", "-c", "1", "-l", "1"}, "invalid id '255'\n", "", 0,
     kStartup},
    {"ControllerBeyondEightBits", {"ns", "-a", "create", "-i", "1", "-c", "256", "-l", "1"},
     "invalid controller id '256'\n", "", 0, kStartup},
    {"ControllerBeyondSixteenBits", {"ns", "-a", "create", "-c", "65536"}, "invalid controller id '65536'\n", "", 0,
     kStartup},
    {"ControllerNotANumber", {"ns", "-a", "create", "-c", "x"}, "-c: controller id should be a number\n", "", 0, kStartup},
    {"EmptyController", {"ns", "-a", "create", "-c", ""}, "-c: controller id should be a number\n", "", 0, kStartup},
    {"MissingPd", {"ns", "-a", "create", "-c", "1", "-l", "1"}, "ns: option -i is required\n", "", 0, kStartup},
    {"MissingController", {"ns", "-a", "create", "-i", "1", "-l", "1"}, "ns: option -c is required\n", "", 0, kStartup},
    {"MissingSize", {"ns", "-a", "create", "-i", "1", "-c", "1"}, "ns: option -l is required\n", "", 0, kStartup},
    {"VfMode", {"ns", "-a", "create", "-i", "1", "-c", "1", "-l", "1"}, "Create action is not allowed in VF mode\n", "",
     0, kStartup, kVfHost},
};
// Worked numbers for these cases: 1 GiB is 2^30 / 512 = 0x200000 blocks, or 0x40000 with 4096-byte
// sectors. 4096 GiB is 2^33 blocks, so CDW13 is 0 and CDW14 is 2. For PD 1 and controller 1, CDW12
// is 1 in the top byte, 1 + 1 = 2 below it and then 0x04E5. PD 254 is the largest that fits,
// because 255 + 1 needs a ninth bit.
INSTANTIATE_TEST_SUITE_P(Create, NsCommand, ::testing::ValuesIn(kCreate), caseName);

// The Controller List of ids 0 to count - 1.
std::string idList(unsigned count) {
    std::string list;
    // The comma goes in front of each id but the first, since the command refuses a list that ends
    // in a comma. A count of 0 gives an empty text.
    for (unsigned id = 0; id < count; ++id) list += (id ? "," : "") + std::to_string(id);
    return list;
}
// The same ids as idList, as numbers: idList builds what is typed and this builds what should be
// sent. Both must be given the same count.
std::vector<unsigned> ids(unsigned count) {
    std::vector<unsigned> out;
    for (unsigned id = 0; id < count; ++id) out.push_back(id);
    return out;
}

// The second argument of nsAttachment is 0 for attach and 1 for detach, and the ids are sent in
// the order typed. A Controller List is 4096 bytes: a 2-byte count and 2047 ids of 2 bytes. The
// ids start at 0, so the one that no longer fits is 2047, and the message names it. Detach reads
// the namespace table once more to show the namespace, and still sends the command if the
// namespace is not found. Both actions work in VF mode.
const CommandCase kAttach[] = {
    {"Attach", {"ns", "-a", "attach", "-i", "2", "-d", "1"}, "Attach namespace success\n", "", 0,
     afterStartup({nsAttachment(2, 0, {1})})},
    {"AttachToOthersToo", {"ns", "-a", "attach", "-i", "2", "-d", "1,5,3"}, "Attach namespace success\n", "", 0,
     afterStartup({nsAttachment(2, 0, {1, 5, 3})})},
    {"AlreadyAttached", {"ns", "-a", "attach", "-i", "1", "-d", "0,1,2"}, "Attach namespace failed\n",
     "Namespace Already Attached (Status Code: 0x118)\n", 24, afterStartup({nsAttachment(1, 0, {0, 1, 2})})},
    // Detach shows the namespace first.
    {"Detach", {"ns", "-a", "detach", "-i", "1", "-d", "1"}, kNs1 + "Detach namespace success\n", "", 0,
     afterStartup({vendorRead(kNsInfo), nsAttachment(1, 1, {1})})},
    {"DetachByEui64", {"ns", "-a", "DETACH", "-e", "0212ab34cd56ef78", "--ctrllist=1"},
     kNs1 + "Detach namespace success\n", "", 0, afterStartup({vendorRead(kNsInfo), nsAttachment(1, 1, {1})})},
    {"DetachNotAttached", {"ns", "-a", "detach", "-i", "2", "-d", "1"}, kNs2 + "Detach namespace failed\n",
     "Namespace Not Attached (Status Code: 0x11a)\n", 26, afterStartup({vendorRead(kNsInfo), nsAttachment(2, 1, {1})})},
    {"DetachAbsent", {"ns", "-a", "detach", "-i", "5", "-d", "1"},
     "\nUnable to get info of NS\nDetach namespace failed\n", "Invalid Namespace or Format (Status Code: 0xb)\n", 11,
     afterStartup({vendorRead(kNsInfo), nsAttachment(5, 1, {1})})},
    {"VfModeAttaches", {"ns", "-a", "attach", "-i", "2", "-d", "1"}, "Attach namespace success\n", "", 0,
     afterStartup({nsAttachment(2, 0, {1})}), kVfHost},
    // The list holds 2047 ids; one more is refused before anything is written.
    {"FullList", {"ns", "-a", "attach", "-i", "2", "-d", idList(2047)}, "Attach namespace success\n", "", 0,
     afterStartup({nsAttachment(2, 0, ids(2047))})},
    {"ListTooLong", {"ns", "-a", "attach", "-i", "2", "-d", idList(2048)}, "invalid controller id '2047'\n", "", 0,
     kStartup},
    {"EmptyPart", {"ns", "-a", "attach", "-i", "2", "-d", "1,,2"}, "-d : controller ids should be a number\n", "", 0,
     kStartup},
    {"TrailingComma", {"ns", "-a", "attach", "-i", "2", "-d", "1,"}, "-d : controller ids should be a number\n", "", 0,
     kStartup},
    {"PartNotANumber", {"ns", "-a", "attach", "-i", "2", "-d", "1,x"}, "-d : controller ids should be a number\n", "", 0,
     kStartup},
    {"PartBeyondSixteenBits", {"ns", "-a", "attach", "-i", "2", "-d", "1,65536"}, "invalid controller id '65536'\n", "",
     0, kStartup},
    {"WithController", {"ns", "-a", "attach", "-i", "2", "-d", "1", "-c", "1"}, "ns: option -c is not allowed\n", "", 0,
     kStartup},
    {"MissingList", {"ns", "-a", "attach", "-i", "2"}, "ns: option -d is required\n", "", 0, kStartup},
    {"MissingNamespace", {"ns", "-a", "detach", "-d", "1"}, "ns: option -i or -e is required\n", "", 0, kStartup},
    {"UnknownEui64", {"ns", "-a", "detach", "-e", "1111111111111111", "-d", "1"}, "invalid EUI64 id: 1111111111111111\n",
     "", 0, kStartup},
    {"NoNamespaceManagement", {"ns", "-a", "attach", "-i", "2", "-d", "1"},
     "Namespace management and attachment is not support.\n", "", 0, kStartup, jbofHost("1", "0x20")},
};
INSTANTIATE_TEST_SUITE_P(Attach, NsCommand, ::testing::ValuesIn(kAttach), caseName);

const CommandCase kOthers[] = {
    {"PrimaryController", {"ns", "-p", "ctrl"}, "Primary Controller Id is 1\n", "", 0,
     afterStartup({identify(0x14)})},
    {"PrimaryControllerOfVf", {"ns", "--primary=CTRL"}, "Primary Controller Id is 1\n", "", 0,
     afterStartup({identify(0x14)}), kVfHost},
    {"PrimaryControllerFails", {"ns", "-p", "ctrl"}, "\nFailed to get primary controller.\n",
     "Invalid Field in Command (Status Code: 0x2)\n", 2, afterStartup({identify(0x14)}),
     jbofHost("1", "0x28", R"([{"opc": 6, "cdw10": 20, "sc": 2}])")},
    {"BadPrimary", {"ns", "-p", "host"}, "-p : invalid value 'host'\n", "", 0, kStartup},
    {"List", {"ns", "--list"}, kNs1 + kNs2 + row(20, "Total # of NS:", "2") + "\n", "", 0,
     afterStartup({vendorRead(kNsInfo)})},
    {"ListWithoutNamespaceLimit", {"ns", "--list"}, "Get MaxNS from adapter info fail.\n", "", 0, {},
     R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x08"}}]})"},
    {"ActionBeatsList", {"ns", "--list", "-a", "init", "-i", "1", "-n", "1"}, "\nInitial NS successfully\n", "", 0,
     afterStartup({vendorSend(0x000102E5, 0, 1)})},
    {"NoAction", {"ns", "-e", "0212ab34cd56ef78"}, "Error action!\n", "", 1, kStartup},
    {"BadAction", {"ns", "-a", "delete"}, "-a : invalid action 'delete'.\n", "", 0, kStartup},
    {"WordAlone", {"ns"}, kHelpPage, "", 1, kStartup, "", "", true},
    {"Help", {"ns", "-h"}, kHelpPage, "", 0, kStartup},
    {"WaiveConfirmationShowsHelp", {"ns", "--waiveconfirmation", "-a", "init"}, kHelpPage, "", 0, kStartup},
    {"UnusedShowsHelp", {"ns", "--unused"}, kHelpPage, "", 0, kStartup},
    {"TableShowsHelp", {"ns", "--table"}, kHelpPage, "", 0, kStartup},
    // A repeated option gives 0 here.
    {"RepeatedAction", {"ns", "-a", "init", "-i", "0", "-a", "share"}, "Duplicated option specified.\n", "", 0, kStartup},
    {"RepeatedList", {"ns", "--list", "--list"}, "Duplicated option specified.\n", "", 0, kStartup},
    {"UnknownOption", {"ns", "-q"}, "", "", 0, kStartup, "", "ns: illegal option -- q\n"},
};
INSTANTIATE_TEST_SUITE_P(Others, NsCommand, ::testing::ValuesIn(kOthers), caseName);

// ---- what the controller made -------------------------------------------

TEST(NsState, InitCreateAndAttachShowInTheList) {
    // One host object serves all the runs below, so what one run changes is seen by the next.
    EmulatedHost host(jbofHost());
    // ASSERT rather than EXPECT: the ids and sizes checked later depend on this step, and going on
    // after a failure would only add misleading errors.
    ASSERT_EQ(host.run({"ns", "-a", "init", "-i", "1", "-n", "2"}).stream, "\nInitial NS successfully\n");
    // Init has already taken ids 3 and 4 for PD 1, so this namespace becomes 5.
    ASSERT_EQ(host.run({"ns", "-a", "create", "-i", "3", "-c", "4", "-l", "1"}).stream, "\nCreate NS successfully\n");
    // Unlike nsLines, this takes the parent as an argument, because the new namespaces lie on PD 1
    // and PD 3.
    const auto ns = [](const char *nsid, const char *size, const char *parent, const char *active) {
        return row(20, "NS ID:", nsid) + row(20, "Size:", size) + row(20, "Parent PD ID:", parent) +
               row(20, "Valid:", "Yes") + row(20, "Active:", active) + "\n";
    };
    // PD 1 in two equal halves; the new namespace of PD 3 belongs to
    // controller 4, not to this one, until it is attached here.
    EXPECT_EQ(host.run({"ns", "--list"}).stream, kNs1 + kNs2 + ns("3", "1 GB", "1", "Yes") + ns("4", "1 GB", "1", "Yes") +
                                                     ns("5", "1 GB", "3", "No") + row(20, "Total # of NS:", "5") + "\n");
    // List entry 1 is the id of the controller under test, so this attaches the namespace here and
    // Active turns to Yes in the next check.
    ASSERT_EQ(host.run({"ns", "-a", "attach", "-i", "5", "-d", "1"}).stream, "Attach namespace success\n");
    // Reads the namespace through the info command, so the change is confirmed outside ns itself.
    EXPECT_EQ(host.run({"info", "-o", "ns", "-i", "5"}).stream, ns("5", "1 GB", "3", "Yes"));
    // Its EUI64 now shows, and names it.
    const CliResult r = host.run({"ns", "-a", "detach", "-e", "0000000000000000", "-d", "1"});
    EXPECT_EQ(r.stream, "invalid EUI64 id: 0000000000000000\n");
}

TEST(NsTraces, DwordsWhileDebugging) {
    EmulatedHost host(jbofHost());
    // The name is built from the path of the host, so it belongs to this test's own host.
    const std::string streamFile = host.host() + ".out";
    // Debugging is switched on by the first line of the session, before ns runs, so that the
    // dwords of ns are traced. The last line ends the session, after which the file is read.
    host.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nns -a create -i 1 -c 1 -l 1\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // Searches for a part of the text instead of comparing it whole, since other traces of the
    // session stand around it. On failure the whole stream is printed.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[12]: 0x000000e5\ncmd_status: 0x0\n"), std::string::npos) << stream;
    // This part must appear in one piece, which fixes the order: first the read of PD 1, whose id
    // is in CDW14, then the create command with 0x200000 blocks in CDW13, then the message. The PD
    // has to be read first because its sector size decides the number of blocks.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000001\ncmd_status: 0x0\n"
                          "CDW[0] : 0x000000e2\nCDW[12]: 0x010204e5\nCDW[13]: 0x00200000\nCDW[14]: 0x00000000\n"
                          "CDW[15]: 0x00000000\n\nCreate NS successfully\n"),
              std::string::npos)
        << stream;
}

}  // namespace
