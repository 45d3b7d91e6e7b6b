// The import command end to end: a foreign VD on a RAID controller, a PD's
// namespace table on a JBOF controller, the controller chosen by -i, and
// the result of the import attempted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "commands.h"

namespace {

using arraytest::kVdInfo;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::lines;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::CliResult;
using clitest::EmulatedHost;
using clitest::row;

// vmhba2: RAID with import; VD 0 is its own, VD 2 a foreign mirror of PDs 2
// and 3. vmhba3: JBOF with import; PD 1 carries a foreign namespace table.
// vmhba4: RAID without import. `faults` go to vmhba2.
std::string importHost(const std::string &faults = "[]") {
    // The order of the adapters sets their numbers: vmhba2 is controller 0, vmhba3 is 1 and vmhba4
    // is 2, which is what a leading word such as "1" or -i selects. Their `features` set them
    // apart: 0x0E and 0x0C differ only in bit 0x02, import, while 0x0A lacks bit 0x04 and so is a
    // JBOF. `faults` is pasted in as raw JSON and has to be a complete array.
    return R"({"adapters": [
    {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
     "info": {"port_count": 4, "max_vd": 4, "max_pd": 1, "max_ns_per_vd": 4, "max_ns": 8, "features": "0x0E"},
     "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
             {"id": 2, "status": 8, "lba": 4194304}, {"id": 3, "status": 8, "lba": 4194304}],
     "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304},
             {"id": 2, "status": 6, "importable": 1, "raid_mode": 1, "members": [2, 3], "lba": 4194304,
              "name": "Foreign"}],
     "faults": )" + faults + R"(},
    {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
     "info": {"port_count": 2, "max_pd": 1, "max_ns_per_vd": 4, "max_ns": 8, "features": "0x0A"},
     "pds": [{"id": 0, "status": 1, "lba": 2097152}, {"id": 1, "status": 8, "lba": 2097152}],
     "namespaces": [{"nsid": 1, "device_type": 0, "parent": 0, "status": 5, "lba": 2097152}]},
    {"name": "vmhba4", "signature": "nvmeMgmt-vmhba4",
     "info": {"port_count": 1, "max_vd": 1, "max_pd": 1, "features": "0x0C"}}
]})";
}

const std::string kHelpPage = std::string("Description") + simple_import_sh + simple_import_help;

class ImportCommand : public ::testing::TestWithParam<CommandCase> {};

// The importHost() given here serves the rows that name no host of their own; a row that needs a
// fault carries a whole host built with that fault.
TEST_P(ImportCommand, SendsAndPrints) { arraytest::expectCase(GetParam(), importHost()); }

const std::string kReadVd2 = vendorRead(kVdInfo, 2);
// The low byte of the first argument is the command class and the next byte its sub-command, so
// 0x6E2 is class 0xE2, sub 6, the pair that the fault rules below match. Both strings must stay
// above the tables that copy them, as these objects are initialised in order of definition.
const std::string kImportVd2 = vendorSend(0x000006E2, 0, 2);

// An import on the RAID controller reads the VD record and, if it says importable, sends the
// import; a row that stops early lists just the read. The exit status of a refused import is the
// low byte of its status: type 7 with code 57 (0x39) gives 0x739 and exit 57. Type 1 with code 0
// gives 0x100, whose low byte would look like success, so the exit is 1. A repeated -l is accepted
// and the last one counts, and -i overrides the leading controller word.
const CommandCase kRaid[] = {
    {"ForeignVd", {"import", "-l", "2"}, "VD 2 import successfully.\n", "", 0, {kReadVd2, kImportVd2}},
    {"LongForm", {"import", "--ld_id=2"}, "VD 2 import successfully.\n", "", 0, {kReadVd2, kImportVd2}},
    {"RepeatedVdLastCounts", {"import", "-l", "0", "-l", "2"}, "VD 2 import successfully.\n", "", 0,
     {kReadVd2, kImportVd2}},
    {"OwnVdIsNotImportable", {"import", "-l", "0"}, "\nVD 0 is not importable.\n", "", 0, {vendorRead(kVdInfo, 0)}},
    // The VD record cannot be read: nothing was imported, and the command says so.
    {"AbsentVd", {"import", "-l", "3"}, "\nUnable to get info of VD\n", "", 7, {vendorRead(kVdInfo, 3)}},
    // A failed import exits with its status, not 0.
    {"ImportRefused", {"import", "-l", "2"}, "\nFail to import VD 2.\n", "Import already in table (Status Code: 0x739)\n",
     57, {kReadVd2, kImportVd2}, importHost(R"([{"opc": "0xE2", "class": "0xE2", "sub": 6, "sct": 7, "sc": 57}])")},
    {"FailureWithZeroLowByte", {"import", "-l", "2"}, "\nFail to import VD 2.\n",
     "Completion Queue Invalid (Status Code: 0x100)\n", 1, {kReadVd2, kImportVd2},
     importHost(R"([{"opc": "0xE2", "class": "0xE2", "sub": 6, "sct": 1, "sc": 0}])")},
    {"PdAndTableReadButUnused", {"import", "-l", "2", "-p", "1", "-n", "3"}, "VD 2 import successfully.\n", "", 0,
     {kReadVd2, kImportVd2}},
    {"ControllerChosen", {"1", "import", "-i", "0", "-l", "2"}, "VD 2 import successfully.\n", "", 0,
     {kReadVd2, kImportVd2}},
    {"NoImportFeature", {"2", "import", "-l", "0"}, "Importable not support or parameters error.\n", "", 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Raid, ImportCommand, ::testing::ValuesIn(kRaid), caseName);

// A JBOF import sends one command with no read before it. The third argument holds the table id in
// its upper 16 bits and the PD id in the lower: table 255 on PD 1 is 0x00FF0001. Without -n the
// table is 0. The -l value has no effect here, as -l 9 shows. Status 0x738 ends with exit status
// 56, its low byte 0x38.
const CommandCase kJbof[] = {
    {"TableZero", {"1", "import", "-l", "0", "-p", "1"}, "NS Table ID 0 import successfully.\n", "", 0,
     {vendorSend(0x000009E1, 0, 0x00000001, 0, "vmhba3")}},
    {"EveryTableInHex", {"import", "-i", "1", "-l", "0", "-p", "1", "-n", "0xFF"}, "NS Table ID 255 import successfully.\n",
     "", 0, {vendorSend(0x000009E1, 0, 0x00FF0001, 0, "vmhba3")}},
    {"TableThreeInHex", {"1", "import", "-l", "0", "-p", "1", "-n", "0x3"}, "\nFail to import NS Table ID 3.\n",
     "Import no table (Status Code: 0x738)\n", 56, {vendorSend(0x000009E1, 0, 0x00030001, 0, "vmhba3")}},
    {"PdWithoutTable", {"1", "import", "-l", "9", "-p", "0", "--nstableid=0"}, "\nFail to import NS Table ID 0.\n",
     "Import no table (Status Code: 0x738)\n", 56, {vendorSend(0x000009E1, 0, 0x00000000, 0, "vmhba3")}},
};
INSTANTIATE_TEST_SUITE_P(Jbof, ImportCommand, ::testing::ValuesIn(kJbof), caseName);

// No row sends a command, so a bad option has to be caught before the first one. Cut to 16 bits,
// the values out of range would hit something real: 65538 would become 2, the importable VD, 65536
// PD 0 and 0x10000 table 0. Hex for -n needs 0x at the start and at least one digit after it. -i,
// -p and -n may not be repeated, unlike -l.
const CommandCase kOptions[] = {
    {"WordAlone", {"import"}, kHelpPage, "", 1, {}, "", "", true},
    {"Help", {"import", "-l", "2", "-h"}, kHelpPage, "", 0, {}},
    {"MissingVd", {"import", "-p", "1"}, "import: option -l is required\n", "", 1, {}},
    {"AbsentController", {"import", "-i", "5", "-l", "0"}, "NVMe Controller 5 does not exist.\n", "", 1, {}},
    // Read in full: 256 is no controller 0.
    {"ControllerBeyondEightBits", {"import", "-i", "256", "-l", "2"}, "NVMe Controller 256 does not exist.\n", "", 1, {}},
    {"ControllerNotANumber", {"import", "-i", "x", "-l", "0"}, "-i : invalid NVMe Controller id 'x'\n", "", 1, {}},
    {"EmptyController", {"import", "-i", "", "-l", "0"}, "-i : invalid NVMe Controller id ''\n", "", 1, {}},
    {"VdNotANumber", {"import", "-l", "x"}, "-l : invalid VD ID 'x'\n", "", 1, {}},
    {"EmptyVd", {"import", "-l", ""}, "-l : invalid VD ID ''\n", "", 1, {}},
    {"VdBeyondSixteenBits", {"import", "-l", "65538"}, "-l : invalid VD ID '65538'\n", "", 1, {}},
    {"PdNotANumber", {"import", "-l", "0", "-p", "1a"}, "-p : invalid PD ID '1a'\n", "", 1, {}},
    {"PdBeyondSixteenBits", {"import", "-l", "0", "-p", "65536"}, "-p : invalid PD ID '65536'\n", "", 1, {}},
    {"TableHexWithoutDigits", {"import", "-l", "0", "-n", "0x"}, "-n : invalid NS Table ID '0x'\n", "", 1, {}},
    {"TableHexWithStrayDigit", {"import", "-l", "0", "-n", "0x1g"}, "-n : invalid NS Table ID '0x1g'\n", "", 1, {}},
    {"TableHexNotAtStart", {"import", "-l", "0", "-n", "10x5"}, "-n : invalid NS Table ID '10x5'\n", "", 1, {}},
    {"TableNegative", {"import", "-l", "0", "-n", "-1"}, "-n : invalid NS Table ID '-1'\n", "", 1, {}},
    {"EmptyTable", {"import", "-l", "0", "-n", ""}, "-n : invalid NS Table ID ''\n", "", 1, {}},
    {"TableBeyondSixteenBits", {"import", "-l", "0", "-n", "0x10000"}, "-n : invalid NS Table ID '0x10000'\n", "", 1, {}},
    {"RepeatedController", {"import", "-i", "0", "-i", "0", "-l", "2"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedPd", {"import", "-l", "0", "-p", "1", "-p", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"RepeatedTable", {"import", "-l", "0", "-n", "1", "-n", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"UnknownOption", {"import", "-l", "0", "-q"}, "", "", 1, {}, "", "import: illegal option -- q\n"},
};
INSTANTIATE_TEST_SUITE_P(Options, ImportCommand, ::testing::ValuesIn(kOptions), caseName);

// The emulated host keeps its state from one run to the next, so the later runs see what the
// import changed.
TEST(ImportResult, ImportedVdIsLocal) {
    EmulatedHost host(importHost());
    ASSERT_EQ(host.run({"import", "-l", "2"}).stream, "VD 2 import successfully.\n");
    const std::string vd = host.run({"info", "-o", "vd", "-i", "2"}).stream;
    EXPECT_NE(vd.find(row(20, "Status:", "Functional")), std::string::npos) << vd;
    EXPECT_NE(vd.find(row(20, "Importable:", "No")), std::string::npos) << vd;
    // The second import gets no further than the record, which no longer says importable; a VD of
    // the controller's own gets the same answer.
    EXPECT_EQ(host.run({"import", "-l", "2"}).stream, "\nVD 2 is not importable.\n");
}

TEST(ImportResult, ImportedTableIsANamespace) {
    EmulatedHost host(importHost());
    ASSERT_EQ(host.run({"1", "import", "-l", "0", "-p", "1"}).stream, "NS Table ID 0 import successfully.\n");
    // NSID 1 already belongs to PD 0, so the imported namespace is looked up as 2.
    const std::string ns = host.run({"1", "info", "-o", "ns", "-i", "2"}).stream;
    // 2097152 sectors of 512 bytes are 1 GB. A single namespace ends with a blank line and no
    // total.
    EXPECT_EQ(ns, row(20, "NS ID:", "2") + row(20, "Size:", "1 GB") + row(20, "Parent PD ID:", "1") +
                      row(20, "Valid:", "Yes") + row(20, "Active:", "Yes") + "\n");
}

}  // namespace
