// The get and set commands end to end: the RAID settings of one controller
// or of all, and their change through a read, a patch and a write, on an
// emulated host of two controllers in RAID mode and one in JBOF mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "command_case.h"
#include "commands.h"

namespace {

using clitest::CommandCase;
using clitest::caseName;
using clitest::EmulatedHost;

// The faults text is spliced into vmhba2's fault list alone, so an injected failure hits
// controller 0 and an empty string leaves the list empty. The first two feature words share bit
// 0x04 and the third, 0x08, lacks it; that is what sets the JBOF controller apart here.
std::string configHost(const std::string &faults = "") {
    return R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x0E"},
       "config": {"auto_rebuild_on": 1, "bga_rate": 2}, "faults": [)" +
           faults + R"(]},
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "info": {"features": "0x04"},
       "config": {"auto_rebuild_on": 0, "bga_rate": "0x20"}},
      {"name": "vmhba4", "signature": "nvmeMgmt-vmhba4", "info": {"features": "0x08"},
       "config": {"auto_rebuild_on": 1, "bga_rate": 0}}]})";
}

// The expected log line of one settings read. 0x3FF is the transfer length in dwords less one:
// (0x3FF + 1) * 4 = 4096 bytes. In 0x1E0 the low byte 0xE0 is the class and the next byte, 1, the
// sub-command, the same pair that the read fault below matches on.
std::string configRead(const std::string &adapter = "vmhba2") {
    return arraytest::line(adapter, 0xE2, 0, {0x3FF, 0, 0x1E0, 0, 0, 0}, 1, 4096) + "\n";
}

// The settings write is sub-command 2 of the same class. Its cdw14 packs the BGA rate in bits 8 to
// 15 and auto rebuild in the low byte: 0x2001 is rate 0x20 (Low) with auto rebuild on, 0x0200 is
// rate 2 (Medium) with it off.
std::string configWrite(unsigned cdw14, const std::string &adapter = "vmhba2") {
    return arraytest::vendorSend(0x2E0, 0, cdw14, 0, adapter) + "\n";
}

// Ends every logged command with a newline, as configRead and configWrite do, so that expected
// logs can be joined with + in the order sent. A run that sends nothing gives an empty string.
std::string wire(const std::vector<qtzemu::testing::LoggedCommand> &commands) {
    std::string text;
    for (const std::string &l : arraytest::lines(commands)) text += l + "\n";
    return text;
}

std::string block(const char *autoRebuild, const char *rate) {
    return std::string("Auto Rebuild:            ") + autoRebuild + "\nBGA Rate:                " + rate + "\n\n";
}

// These follow the config values in configHost: rate 2 prints Medium, 0x20 Low and 0 High. The
// third block belongs to the JBOF controller, which is listed when get covers every controller but
// refused when -i 2 asks for it.
const std::string kFirst = block("on", "Medium");
const std::string kSecond = block("off", "Low");
const std::string kThird = block("on", "High");
// Status code type 1 with code 0 makes status 0x100. Cut to 8 bits it would read as 0, that is, as
// success, which is why the cases using it expect exit status 1.
const std::string kReadFault0x100 = R"({"opc": "0xE2", "class": "0xE0", "sub": 1, "sct": 1, "sc": 0})";
// Matches sub-command 2, so the read before it still succeeds and the failure falls on the write.
const std::string kWriteFault = R"({"opc": "0xE2", "class": "0xE0", "sub": 2, "sct": 0, "sc": 2})";
const std::string kStatus0x100 = "Completion Queue Invalid (Status Code: 0x100)\n";
const std::string kStatus0x2 = "Invalid Field in Command (Status Code: 0x2)\n";

class GetCommand : public ::testing::TestWithParam<CommandCase> {};
// The host is built anew for each case from its own faults, so no case sees settings or commands
// left by another.
TEST_P(GetCommand, ReadsAndPrints) { clitest::expectCase(configHost(GetParam().faults), "get", GetParam(), wire); }

// The fields run: name, faults, arguments, stream text, output text, exit status, commands sent.
// An empty last field states that the arguments were refused before anything reached a controller.
// 4294967296 is 2^32 and would pass as controller 0 if cut to 32 bits. With status 2 on the first
// controller, the log holds one read: the other two are not tried, and the status becomes the exit
// code.
const CommandCase kGetCases[] = {
    {"EveryController", "", {"-o", "hba"}, kFirst + kSecond + kThird, "", 0,
     configRead() + configRead("vmhba3") + configRead("vmhba4")},
    {"OneController", "", {"-o", "HBA", "-i", "1"}, kSecond, "", 0, configRead("vmhba3")},
    {"LongOptions", "", {"--object=hba", "--id=0"}, kFirst, "", 0, configRead()},
    {"JbofController", "", {"-o", "hba", "-i", "2"}, "This feature is not support JBOF.\n", "", 1, ""},
    {"IdBeyondControllers", "", {"-o", "hba", "-i", "3"}, "-i : invalid id '3'\n", "", 1, ""},
    {"IdBeyond32Bits", "", {"-o", "hba", "-i", "4294967296"}, "-i : invalid id '4294967296'\n", "", 1, ""},
    {"IdNotANumber", "", {"-o", "hba", "-i", "1a"}, "-i : id is not a number\n", "", 1, ""},
    {"BadObject", "", {"-o", "vd"}, "-o : invalid object 'vd', should be NVMe Controller\n", "", 1, ""},
    {"ObjectRequired", "", {"-i", "0"}, "get: option -o is required\n", "", 1, ""},
    {"RepeatedObject", "", {"-o", "hba", "-o", "hba"}, "Duplicated option specified.\n", "", 1, ""},
    {"RepeatedId", "", {"-o", "hba", "-i", "0", "-i", "1"}, "Duplicated option specified.\n", "", 1, ""},
    {"Help", "", {"-h"}, clitest::helpPageOf(simple_get_sh, simple_get_help), "", 0, ""},
    {"UnknownOption", "", {"-x"}, "", "", 1, ""},
    // A failure whose low 8 bits are 0 is a failure, not a block of zeros.
    {"ReadFails0x100", kReadFault0x100, {"-o", "hba", "-i", "0"},
     "\nUnable to get configuration of NVMe Controller 0\n", kStatus0x100, 1, configRead()},
    {"ReadFailsStopsTheRest", R"({"opc": "0xE2", "class": "0xE0", "sub": 1, "sct": 0, "sc": 2})", {"-o", "hba"},
     "\nUnable to get configuration of NVMe Controller 0\n", kStatus0x2, 2, configRead()},
};
INSTANTIATE_TEST_SUITE_P(Get, GetCommand, ::testing::ValuesIn(kGetCases), caseName);

class SetCommand : public ::testing::TestWithParam<CommandCase> {};
// Takes the same route as get, but the expected log also proves the order: the read comes first,
// and the write carries what was read with the named settings replaced.
TEST_P(SetCommand, PatchesAndWrites) { clitest::expectCase(configHost(GetParam().faults), "set", GetParam(), wire); }

const std::string kUpdated = "HBA configuration is updated.\n";

// In the first case vmhba2 holds auto rebuild 1 and rate 2; -a off clears the low byte and the
// rate stays, giving 0x0200. With no setting named, the read is still made, nothing is written and
// the exit status is 0. A repeated -a takes the last value while a repeated -r is refused. 65536
// is 2^16 and would wrap to controller 0 in 16 bits. A failed write exits with 1, although its
// status is 2.
const CommandCase kSetCases[] = {
    {"AutoRebuildOffKeepsRate", "", {"-o", "hba", "-i", "0", "-a", "off"}, kUpdated, "", 0,
     configRead() + configWrite(0x0200)},
    {"RateLowKeepsAutoRebuild", "", {"-o", "hba", "-i", "0", "-r", "low"}, kUpdated, "", 0,
     configRead() + configWrite(0x2001)},
    {"BothOnTheSecond", "", {"-o", "hba", "-i", "1", "-a", "ON", "-r", "High"}, kUpdated, "", 0,
     configRead("vmhba3") + configWrite(0x0001, "vmhba3")},
    {"LastAutoRebuildWins", "", {"-a", "on", "-a", "off", "-o", "hba", "-i", "0"}, kUpdated, "", 0,
     configRead() + configWrite(0x0200)},
    {"LongOptions", "", {"--object=hba", "--id=0", "--bgarate=medium", "--autorebuild=on"}, kUpdated, "", 0,
     configRead() + configWrite(0x0201)},
    {"VdIdCheckedThenUnused", "", {"-o", "hba", "-i", "0", "-v", "2", "-r", "high"}, kUpdated, "", 0,
     configRead() + configWrite(0x0001)},
    {"EmptyVdIdCheckedThenUnused", "", {"-o", "hba", "-i", "0", "-v", "", "-a", "off"}, kUpdated, "", 0,
     configRead() + configWrite(0x0200)},
    {"NothingToSet", "", {"-o", "hba", "-i", "0"}, "Invalid setting(s) for HBA\n", "", 0, configRead()},
    {"RepeatedRate", "", {"-o", "hba", "-i", "0", "-r", "low", "-r", "high"}, "Duplicated option specified.\n", "", 1,
     ""},
    {"IdRequired", "", {"-o", "hba", "-a", "on"}, "set: option -i is required\n", "", 1, ""},
    {"ObjectRequired", "", {"-i", "0", "-a", "on"}, "set: option -o is required\n", "", 1, ""},
    {"JbofController", "", {"-o", "hba", "-i", "2", "-a", "on"}, "This feature is not support JBOF.\n", "", 1, ""},
    {"EmptyIdNamesNoController", "", {"-o", "hba", "-i", "", "-a", "on"}, "-i : invalid id ''\n", "", 1, ""},
    {"IdBeyondControllers", "", {"-o", "hba", "-i", "3", "-a", "on"}, "-i : invalid id '3'\n", "", 1, ""},
    {"IdBeyond16Bits", "", {"-o", "hba", "-i", "65536", "-a", "on"}, "-i : invalid id '65536'\n", "", 1, ""},
    {"VdIdBeyondControllers", "", {"-o", "hba", "-i", "0", "-v", "3"}, "-v : invalid vd id '3'\n", "", 1, ""},
    {"VdIdBeyond16Bits", "", {"-o", "hba", "-i", "0", "-v", "65536"}, "-v : invalid vd id '65536'\n", "", 1, ""},
    {"BadAutoRebuild", "", {"-a", "maybe"}, "-a : invalid auto rebuild mode 'maybe'\n", "", 1, ""},
    {"BadRate", "", {"-r", "fast"}, "-r : invalid BGA rate 'fast'\n", "", 1, ""},
    {"BadObject", "", {"-o", "vd"}, "-o : invalid object 'vd'\n", "", 1, ""},
    {"NameShowsHelp", "", {"-c", "x"}, clitest::helpPageOf(simple_set_sh, simple_set_help), "", 0, ""},
    {"ReadFails0x100", kReadFault0x100, {"-o", "hba", "-i", "0", "-a", "on"},
     "\nUnable to get configuration info of adapter 0\n", kStatus0x100, 1, configRead()},
    {"WriteFails", kWriteFault, {"-o", "hba", "-i", "0", "-a", "off"}, "\nFailed to configure hba 0\n", kStatus0x2, 1,
     configRead() + configWrite(0x0200)},
};
INSTANTIATE_TEST_SUITE_P(Set, SetCommand, ::testing::ValuesIn(kSetCases), caseName);

TEST(ConfigCommandsAlone, ShowHelpAndSendNothing) {
    // The same wire function renders the log here, so a command sent by the bare word would show
    // up as text.
    clitest::expectWordAlone(configHost(), "get", clitest::helpPageOf(simple_get_sh, simple_get_help), wire);
    clitest::expectWordAlone(configHost(), "set", clitest::helpPageOf(simple_set_sh, simple_set_help), wire);
}

// An adapter number on the command line names the controller when -i is not given.
TEST(ConfigCommandsAdapterNumber, NamesTheController) {
    // One host serves all the runs below and keeps its settings between them, so their order
    // matters: the last get depends on the set before it.
    EmulatedHost h(configHost());
    clitest::CliResult r = h.run({"1", "get", "-o", "hba"});
    EXPECT_EQ(r.stream, kSecond);
    EXPECT_EQ(wire(r.commands), configRead("vmhba3"));
    r = h.run({"1", "set", "-o", "hba", "-a", "on"});
    EXPECT_EQ(r.stream, kUpdated);
    // vmhba3 starts with auto rebuild off and rate 0x20. Setting auto rebuild alone keeps the
    // rate, hence 0x20 in the second byte and 1 in the low one.
    EXPECT_EQ(wire(r.commands), configRead("vmhba3") + configWrite(0x2001, "vmhba3"));
    r = h.run({"2", "get", "-o", "hba"});
    EXPECT_EQ(r.stream, "This feature is not support JBOF.\n");
    EXPECT_EQ(r.status, 1);
    // What set wrote is what get reads next.
    r = h.run({"get", "-o", "hba", "-i", "1"});
    EXPECT_EQ(r.stream, block("on", "Low"));
}

}  // namespace

namespace {

// While debugging, get traces its read once, set only its write.
TEST(ConfigCommandsTraces, WhileDebugging) {
    EmulatedHost h(configHost());
    const std::string streamFile = h.host() + ".out";
    // Both commands run in one session, so the debug switch on the first line still holds for get
    // and set, and their traces land in one stream file in order.
    h.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nget -o hba\nset -o hba -i 0 -r high\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // One trace followed directly by three blocks: a trace for the second or third controller
    // would stand between the blocks and break the match.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000001e0\n" + kFirst + kSecond + kThird),
              std::string::npos)
        << stream;
    // Starting the match at the last block of get shows that the read made by set left no trace in
    // between. The cdw14 of 1 is rate High (0) with the auto rebuild that vmhba2 already had on.
    EXPECT_NE(stream.find(kThird + "CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000002e0\nCDW[14]: 0x00000001\n"
                          "HBA configuration is updated.\n"),
              std::string::npos)
        << stream;
}

}  // namespace
