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

// The fault rules are those of vmhba2, then those of vmhba3.
std::string configHost(const std::string &faults = "", const std::string &secondFaults = "") {
    // The three controllers hold three different pairs of settings, so the output shows which one
    // was read: 1 with 2 prints as on and Medium, 0 with 0x20 as off and Low, 1 with 0 as on and
    // High. vmhba4, whose features lack the 0x04 bit the other two have, is the one refused as
    // JBOF when it is named by number. Each argument lands inside a JSON list, so an empty string
    // means no faults and several rules need commas between them.
    return R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x0E"},
       "config": {"auto_rebuild_on": 1, "bga_rate": 2}, "faults": [)" +
           faults + R"(]},
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "info": {"features": "0x04"},
       "config": {"auto_rebuild_on": 0, "bga_rate": "0x20"}, "faults": [)" +
           secondFaults + R"(]},
      {"name": "vmhba4", "signature": "nvmeMgmt-vmhba4", "info": {"features": "0x08"},
       "config": {"auto_rebuild_on": 1, "bga_rate": 0}}]})";
}

std::string configRead(const std::string &adapter = "vmhba2") {
    // The six values are CDW10 to CDW15. CDW10 counts dwords less one: 4096 bytes are 1024 dwords,
    // hence 0x3FF. CDW12 holds the class 0xE0 in its low byte and the sub-operation 1 above it,
    // the same pair the fault rules match on.
    return arraytest::line(adapter, 0xE2, 0, {0x3FF, 0, 0x1E0, 0, 0, 0}, 1, 4096) + "\n";
}

std::string configWrite(unsigned cdw14, const std::string &adapter = "vmhba2") {
    // The sub-operation is 2 here, over the same class 0xE0. The settings travel in CDW14: auto
    // rebuild in the low byte and the BGA rate in the next one, so 0x2001 is rate 0x20 (Low) with
    // auto rebuild on.
    return arraytest::vendorSend(0x2E0, 0, cdw14, 0, adapter) + "\n";
}

// Each command ends in a newline, as configRead and configWrite do, so an expected sequence is
// written by joining those in sending order. No commands give an empty string, which is how the
// cases state that nothing was sent.
std::string wire(const std::vector<qtzemu::testing::LoggedCommand> &commands) {
    std::string text;
    for (const std::string &l : arraytest::lines(commands)) text += l + "\n";
    return text;
}

// The values start in column 26 and an empty line closes each block, so the output over several
// controllers is just their blocks joined.
std::string block(const char *autoRebuild, const char *rate) {
    return std::string("Auto Rebuild:            ") + autoRebuild + "\nBGA Rate:                " + rate + "\n\n";
}

// These strings are built at start-up in the order they stand in the file. They must stay above
// the case tables, which copy them; a table placed earlier would copy strings not yet constructed.
const std::string kFirst = block("on", "Medium");
const std::string kSecond = block("off", "Low");
const std::string kThird = block("on", "High");
// The status word is sct shifted left by 8 plus sc, so sct 1 with sc 0 is 0x100. Its low 8 bits
// are 0, which would look like success if the word were cut down to an exit status.
const std::string kReadFault0x100 = R"({"opc": "0xE2", "class": "0xE0", "sub": 1, "sct": 1, "sc": 0})";
// This matches sub-operation 2, the write, so the read before it still succeeds and set gets as
// far as sending its patch.
const std::string kWriteFault = R"({"opc": "0xE2", "class": "0xE0", "sub": 2, "sct": 0, "sc": 2})";
const std::string kStatus0x100 = "Completion Queue Invalid (Status Code: 0x100)\n";
const std::string kStatus0x2 = "Invalid Field in Command (Status Code: 0x2)\n";

class GetCommand : public ::testing::TestWithParam<CommandCase> {};
// A case's faults go to vmhba2 alone, so a rule in the table never touches the other two
// controllers.
TEST_P(GetCommand, ReadsAndPrints) { clitest::expectCase(configHost(GetParam().faults), "get", GetParam(), wire); }

// A refused option is expected to leave the wire empty, as the check comes before any read.
// 4294967296 is 2^32: cut to 32 bits it would be 0 and quietly name vmhba2, so it has to be
// refused as a whole number. Without -i the JBOF controller is read and shown like the others; its
// refusal applies when it is picked by number.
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
TEST_P(SetCommand, PatchesAndWrites) { clitest::expectCase(configHost(GetParam().faults), "set", GetParam(), wire); }

const std::string kUpdated = "HBA configuration is updated.\n";

// A set reads first and changes just the byte it was asked to: vmhba2 starts at 0x0201, so auto
// rebuild off writes 0x0200 and rate low writes 0x2001. With nothing to patch, the read is still
// sent, no write follows and the exit status is 0. A repeated -a takes the last value while a
// repeated -r is refused. 65536 is 2^16 and would become 0 in 16 bits. An empty -v passes, an
// empty -i does not. A failed write exits 1, whatever its status code.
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

// Each way a read of the settings can fail: a failed status word, with
// and without low 8 bits, a driver that fails the request, and a clean
// completion whose reply fails its head: a non-zero cmd_status, no "QTZ"
// sign, no data at all.
struct FailedRead {
    const char *name;
    // It is a fragment of JSON members without braces, which readFault places at the end of a
    // complete rule.
    std::string fault;  // the rule's answer, on the settings read
    // Empty when the completion itself was clean, since the failure is then found in the reply and
    // no status code is printed.
    std::string out;    // the status line
    // For a failed status word this is its low 8 bits, or 1 when they are 0: 0x10b gives 0x0B and
    // 0x100 gives 1. A non-zero cmd_status is passed on as it is. It applies to get; set exits 1
    // for each of these failures.
    int getResult;      // also the exit status
};

// GoogleTest finds this overload by argument type and prints the case name in its messages in
// place of the struct's raw bytes.
void PrintTo(const FailedRead &f, std::ostream *os) { *os << f.name; }

// The rule has no count, so it answers each settings read on that controller, however often a test
// runs a command on the same host. Writes have sub-operation 2 and do not match.
std::string readFault(const FailedRead &f) { return R"({"opc": "0xE2", "class": "0xE0", "sub": 1, )" + f.fault + "}"; }

const FailedRead kFailedReads[] = {
    {"StatusLowByteZero", R"("sct": 1, "sc": 0)", kStatus0x100, 1},
    {"StatusLowByte", R"("sct": 0, "sc": 2)", kStatus0x2, 2},
    {"StatusCommandSpecific", R"("sct": 1, "sc": "0x0B")", "Firmware Activation Requires Conventional Reset (Status Code: 0x10b)\n", 0x0B},
    {"DriverStatus", R"("driver_status": 5)", "Commands Aborted due to Power Loss Notification (Status Code: 0x5)\n", 5},
    {"CmdStatus", R"("reply_status": 6)", "", 6},
    {"BadSign", R"("bad_sign": true)", "", 1},
    {"NoData", R"("no_data": true)", "", 1},
};

class ConfigFailedRead : public ::testing::TestWithParam<FailedRead> {};

// The host is passed by reference and keeps its state between calls, so one call can check what an
// earlier one left behind. Standard error must be empty as well, which expectCase does not check.
void expectRun(EmulatedHost &h, const std::vector<std::string> &words, const std::string &stream,
               const std::string &out, int status, const std::string &sent) {
    const clitest::CliResult r = h.run(words);
    EXPECT_EQ(r.stream, stream);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(wire(r.commands), sent);
}

// get shows no block of a reply that failed; its result is that of the
// failure, never 0.
TEST_P(ConfigFailedRead, GetShowsNothingOfIt) {
    const FailedRead &f = GetParam();
    EmulatedHost h(configHost(readFault(f)));
    expectRun(h, {"get", "-o", "hba", "-i", "0"}, "\nUnable to get configuration of NVMe Controller 0\n", f.out,
              f.getResult, configRead());
}

// Over every controller, the ones before the failure are shown and the
// ones after it are not asked.
TEST_P(ConfigFailedRead, GetOfEveryControllerStopsThere) {
    const FailedRead &f = GetParam();
    // The fault sits on the second controller, so there is one good block before it and one
    // controller after it that must not be read.
    EmulatedHost h(configHost("", readFault(f)));
    expectRun(h, {"get", "-o", "hba"}, kFirst + "\nUnable to get configuration of NVMe Controller 1\n", f.out,
              f.getResult, configRead() + configRead("vmhba3"));
}

// set writes nothing back, with or without a setting to patch, and the
// controller keeps its settings.
TEST_P(ConfigFailedRead, SetWritesNothing) {
    const FailedRead &f = GetParam();
    EmulatedHost h(configHost(readFault(f)));
    const std::string refused = "\nUnable to get configuration info of adapter 0\n";
    // Three runs share one host and each meets the fault again. The expected wire is the read
    // alone, so any write, even of unchanged settings, would fail the comparison.
    expectRun(h, {"set", "-o", "hba", "-i", "0", "-r", "low"}, refused, f.out, 1, configRead());
    expectRun(h, {"set", "-o", "hba", "-i", "0", "-a", "off", "-r", "high"}, refused, f.out, 1, configRead());
    // On a good read this command would report invalid settings and exit 0; the failed read has to
    // be reported first.
    expectRun(h, {"set", "-o", "hba", "-i", "0"}, refused, f.out, 1, configRead());
}

// The names come from a lambda because caseName accepts CommandCase parameters, not FailedRead.
INSTANTIATE_TEST_SUITE_P(Config, ConfigFailedRead, ::testing::ValuesIn(kFailedReads),
                         [](const ::testing::TestParamInfo<FailedRead> &info) { return std::string(info.param.name); });

// A read that failed once leaves the settings as they were: the next get
// shows them unchanged.
TEST(ConfigFailedReadOnce, LeavesTheSettings) {
    // The count of 1 uses the rule up on set's read, so the get that follows reaches the real
    // settings. Seeing on and Medium there proves that neither off nor low was stored.
    EmulatedHost h(configHost(R"({"opc": "0xE2", "class": "0xE0", "sub": 1, "reply_status": 6, "count": 1})"));
    expectRun(h, {"set", "-o", "hba", "-i", "0", "-a", "off", "-r", "low"},
              "\nUnable to get configuration info of adapter 0\n", "", 1, configRead());
    expectRun(h, {"get", "-o", "hba", "-i", "0"}, kFirst, "", 0, configRead());
}

TEST(ConfigCommandsAlone, ShowHelpAndSendNothing) {
    clitest::expectWordAlone(configHost(), "get", clitest::helpPageOf(simple_get_sh, simple_get_help), wire);
    clitest::expectWordAlone(configHost(), "set", clitest::helpPageOf(simple_set_sh, simple_set_help), wire);
}

// An adapter number on the command line names the controller when -i is not given.
TEST(ConfigCommandsAdapterNumber, NamesTheController) {
    EmulatedHost h(configHost());
    // Adapter numbers count from 0, so 1 is vmhba3, the same controller as with -i 1.
    clitest::CliResult r = h.run({"1", "get", "-o", "hba"});
    EXPECT_EQ(r.stream, kSecond);
    EXPECT_EQ(wire(r.commands), configRead("vmhba3"));
    r = h.run({"1", "set", "-o", "hba", "-a", "on"});
    EXPECT_EQ(r.stream, kUpdated);
    // vmhba3 had auto rebuild off with rate 0x20; the rate is kept and the low byte becomes 1,
    // giving 0x2001.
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
    // The second argument is fed to the shell as typed lines, so all commands run in one process
    // with debugging switched on, and their stream text goes to the file named by -output.
    h.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nget -o hba\nset -o hba -i 0 -r high\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // Three controllers are read, yet the three blocks must follow one trace without a break; a
    // trace per read would split them and the search would find nothing.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000001e0\n" + kFirst + kSecond + kThird),
              std::string::npos)
        << stream;
    // The text starts with the last block of get, so a trace of set's own read would come between
    // it and the write and fail the search. CDW14 is 1 because rate high is 0 and auto rebuild
    // stays on.
    EXPECT_NE(stream.find(kThird + "CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000002e0\nCDW[14]: 0x00000001\n"
                          "HBA configuration is updated.\n"),
              std::string::npos)
        << stream;
}

// While debugging, a reply without its sign is named before the refusal.
TEST(ConfigCommandsTraces, ReplyWithoutSign) {
    // With no count on the rule, both the read of set and the later read of get receive the bad
    // sign.
    EmulatedHost h(configHost(R"({"opc": "0xE2", "class": "0xE0", "sub": 1, "bad_sign": true})"));
    const std::string streamFile = h.host() + ".out";
    h.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nset -o hba -i 0 -a on\nget -o hba -i 0\nexit\n");
    // The expected bytes are the letters QTZ in ASCII; the emulated reply carries XQZ in their
    // place.
    const std::string sign = "receive sign get 0x58 0x51 0x5a expect 0x51 0x54 0x5a\n";
    EXPECT_NE(qtztest::readFile(streamFile).find(sign + "\nUnable to get configuration info of adapter 0\n" +
                                                 "CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000001e0\n" +
                                                 sign + "\nUnable to get configuration of NVMe Controller 0\n"),
              std::string::npos)
        << qtztest::readFile(streamFile);
}

}  // namespace
