// The adapter command: by index, position text and SUBNQN, the list, and
// the refusals; end to end on an emulated host of two controllers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "emulated_cli.h"
#include "qtz_api.h"

namespace {

using clitest::CliResult;
using clitest::EmulatedHost;
using qtzemu::testing::LoggedCommand;

// The two controllers differ in bus, function and NQN, so each way of naming one has a single
// answer. Function 0x0A is shown as 01.02: its upper five bits give 1 and its lower three give 2.
// The first controller gives no function and is found as 3b:00.00.
const char kTwoControllers[] = R"({
  "adapters": [
    {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "pci": {"bus": "0x3b"},
     "identify": {"subnqn": "nqn.2026-01.example:first"}, "info": {"port_count": 1, "max_pd": 1}},
    {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "pci": {"bus": "0x5e", "function": "0x0A"},
     "identify": {"subnqn": "nqn.2026-01.example:second"}, "info": {"port_count": 1, "max_pd": 1}}
  ]
})";

// vmhba3 answers its fourth Identify with an error: discovery's acceptance
// read passes in every run, but the NQN read of the second run (the first is
// the host's start-up probe) fails, so that run's registry holds no NQN.
const char kEmptyNqnOnSecond[] = R"({
  "adapters": [
    {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"subnqn": "nqn.2026-01.example:first"}},
    {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
     "faults": [{"opc": 6, "cdw10": 1, "skip": 3, "count": 1, "sc": 6}]}
  ]
})";

// The NQN as the registry keeps it: 60 characters, blank padded, then the
// decimal value of the byte after them.
std::string registryNqn(const std::string &nqn) { return nqn + std::string(60 - nqn.size(), ' ') + "0"; }

// These strings stand ahead of kCases because its rows copy them while the file's objects are
// initialised in order.
const std::string kHelpPage = std::string("Description") + adapter_sh + adapter_help;
// Expected as soon as an index is accepted, before the command settles what to do, so it also
// appears in rows that end in a refusal.
const std::string kSetOne = "NVMe Controller 1 set as default CLI commands refers to.\n";
const std::string kSetZero = "NVMe Controller 0 set as default CLI commands refers to.\n";

// One command line with the exact output and exit status it must give.
struct AdapterCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    int status;
    bool asTyped = false;  // the words must stay as typed: stream is standard output
};
// Test listings name a row by its name.
void PrintTo(const AdapterCase &row, std::ostream *os) { *os << row.name; }

// Together the rows fix the precedence: help ends the parse, the list beats every selector, a slot
// beats an NQN but is refused beside an index, and the later of index and NQN decides. A repeated
// index prints its line twice because each is announced before the repeat is refused.
// SlotInSingleQuotes expects an empty stream since noQuoteStrncpy prints on standard output, and
// parser errors do too since they go to standard error. An unknown slot ends with status 0, an
// unknown NQN with 1.
const AdapterCase kCases[] = {
    {"WordAlone", {"adapter"}, kHelpPage, 1, true},
    {"Help", {"adapter", "--help"}, kHelpPage, 0},
    {"HelpStopsTheOptions", {"adapter", "-h", "-i", "x"}, kHelpPage, 0},
    {"List", {"adapter", "--list"}, "Total number of NVMe Controllers: 2\n"
                                     "Current default NVMe Controller ID for CLI commands: 0\n", 0},
    {"ListOfNamedAdapter", {"1", "adapter", "--list"}, "Total number of NVMe Controllers: 2\n"
                                                       "Current default NVMe Controller ID for CLI commands: 1\n", 0},
    {"ShortListTakesAValue", {"adapter", "-l", "x"}, "Total number of NVMe Controllers: 2\n"
                                                     "Current default NVMe Controller ID for CLI commands: 0\n", 0},
    {"ListWinsButIndexIsSaidFirst", {"adapter", "--list", "-i", "1"},
     kSetOne + "Total number of NVMe Controllers: 2\nCurrent default NVMe Controller ID for CLI commands: 0\n", 0},
    {"ListWinsOverSlotAndNqn", {"adapter", "-s", "5e:01.02", "--list", "-n", registryNqn("nqn.2026-01.example:second")},
     "Total number of NVMe Controllers: 2\nCurrent default NVMe Controller ID for CLI commands: 0\n", 0},
    {"ByIndex", {"adapter", "-i", "1"}, kSetOne + "Updated current NVMe Controller id : 1\n", 0},
    {"ByIndexLong", {"adapter", "--id=0"}, kSetZero + "Updated current NVMe Controller id : 0\n", 0},
    {"IndexBeyondCount", {"adapter", "-i", "2"}, "NVMe Controller 2 does not exist.\n", 1},
    {"IndexWithLeadingZeros", {"adapter", "-i", "007"}, "NVMe Controller 7 does not exist.\n", 1},
    // Read in full: neither wraps to controller 0.
    {"IndexOfNineBits", {"adapter", "-i", "256"}, "NVMe Controller 256 does not exist.\n", 1},
    {"IndexOfThirtyThreeBits", {"adapter", "-i", "4294967296"}, "NVMe Controller 4294967296 does not exist.\n", 1},
    {"IndexBeyondSixtyFourBits", {"adapter", "-i", "36893488147419103232"},
     "NVMe Controller 36893488147419103232 does not exist.\n", 1},
    {"IndexNotANumber", {"adapter", "-i", "1x"}, "-i : invalid NVMe Controller id '1x'\n", 1},
    {"IndexNegative", {"adapter", "-i", "-1"}, "-i : invalid NVMe Controller id '-1'\n", 1},
    {"IndexEmpty", {"adapter", "-i", ""}, "-i : invalid NVMe Controller id ''\n", 1},
    {"BySlot", {"adapter", "-s", "5e:01.02"}, "Updated current NVMe Controller id : 1\n", 0},
    {"BySlotInQuotes", {"adapter", "--slot", "\"3b:00.00\""}, "Updated current NVMe Controller id : 0\n", 0},
    {"UnknownSlot", {"adapter", "-s", "00:00.00"}, "00:00.00 is not NVMe Controller\n", 0},
    {"SlotOfThirteen", {"adapter", "-s", "5e:01.02abcde"},
     "-s : length of slot should be no more than 12 characters\n", 1},
    {"SlotInSingleQuotes", {"adapter", "-s", "'5e:01.02'"}, "", 1},
    {"SlotWithIndex", {"adapter", "-s", "3b:00.00", "-i", "1"},
     kSetOne + "argument '-s' not allow use in the same time.\n", 1},
    {"SlotWinsOverNqn", {"adapter", "-n", registryNqn("nqn.2026-01.example:second"), "-s", "3b:00.00"},
     "Updated current NVMe Controller id : 0\n", 0},
    {"ByNqn", {"adapter", "-n", registryNqn("nqn.2026-01.example:second")},
     "Updated current NVMe Controller id : 1\n", 0},
    {"ByNqnInQuotes", {"adapter", "-n", "\"" + registryNqn("nqn.2026-01.example:second") + "\""},
     "Updated current NVMe Controller id : 1\n", 0},
    {"UnknownNqn", {"adapter", "--SUBNQN", "nqn.none"}, "SUBNQN \"nqn.none\" does not exist.\n", 1},
    {"NqnTooLong", {"adapter", "-n", std::string(256, 'n')},
     "-n : length of subnqn should be no more than 255 characters\n", 1},
    {"LaterOfIndexAndNqnDecides", {"adapter", "-i", "0", "-n", registryNqn("nqn.2026-01.example:second")},
     kSetZero + "Updated current NVMe Controller id : 1\n", 0},
    {"LaterOfNqnAndIndexDecides", {"adapter", "-n", registryNqn("nqn.2026-01.example:second"), "-i", "0"},
     kSetZero + "Updated current NVMe Controller id : 0\n", 0},
    {"RepeatedIndex", {"adapter", "-i", "1", "-i", "1"}, kSetOne + kSetOne + "Duplicated option specified.\n", 1},
    {"RepeatedList", {"adapter", "--list", "-l", "x"}, "Duplicated option specified.\n", 1},
    {"RepeatedSlot", {"adapter", "-s", "a", "-s", "b"}, "Duplicated option specified.\n", 1},
    {"RepeatedNqn",
     {"adapter", "-n", registryNqn("nqn.2026-01.example:first"), "--SUBNQN", registryNqn("nqn.2026-01.example:second")},
     "Duplicated option specified.\n", 1},
    {"ParserError", {"adapter", "-q"}, "", 1},
    {"ListTakesNoValue", {"adapter", "--list=1"}, "", 1},
    {"NothingToDo", {"adapter", "extra"}, "", 0},
};

class AdapterCommand : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterCommand, Handles) {
    // Static, so one emulated host serves every row run in this process. A row must not count on
    // an earlier choice: List expects controller 0 although other rows select 1.
    static EmulatedHost host(kTwoControllers);
    const AdapterCase &c = GetParam();
    const CliResult r = c.asTyped ? host.runAsTyped(c.words) : host.run(c.words);
    // The whole text is compared, so an extra or missing line fails the row as surely as a wrong
    // one.
    EXPECT_EQ(c.asTyped ? r.out : r.stream, c.stream);
    EXPECT_EQ(r.status, c.status);
    // A lookup that began to query a controller would fail here even if it printed the right text.
    EXPECT_TRUE(r.commands.empty()) << "adapter asks no controller";
}

// The generator labels each test with its row's name in place of a bare index, so adding a row
// does not rename the ones after it.
INSTANTIATE_TEST_SUITE_P(Adapter, AdapterCommand, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An empty text names no controller, even one whose NQN could not be read.
TEST(AdapterNqn, EmptyTextIsRefused) {
    // The second controller's empty NQN is the trap: a plain comparison would find it equal to the
    // empty text and select it.
    EmulatedHost host(kEmptyNqnOnSecond);
    const std::string streamFile = host.host() + ".out";
    // The info command runs in the same session as the refusal, so its output describes the very
    // registry that the lookup searched.
    host.runRaw({"--vid=0x1F9A", "-output", streamFile}, "adapter -n \"\"\ninfo -o hba\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    EXPECT_NE(stream.find("SUBNQN \"\" does not exist.\n"), std::string::npos) << stream;
    // Checked apart from the refusal, since a handler could print that text and still go on to
    // select a controller.
    EXPECT_EQ(stream.find("Updated current NVMe Controller id"), std::string::npos) << stream;
    // That run's registry did hold an empty NQN for the second controller.
    EXPECT_NE(stream.find(clitest::row(36, "SUBNQN:", "Not found, make sure SSD is already installed")),
              std::string::npos)
        << stream;
}

// In the shell the choice holds for the commands typed after it.
TEST(AdapterShell, ChoiceHoldsForLaterCommands) {
    EmulatedHost host(kTwoControllers);
    const std::string streamFile = host.host() + ".out";
    // The same info command runs three times: before a choice, after choosing controller 1, and
    // after a refused choice of 5. The controllers that receive its reads show which one was
    // current each time.
    const CliResult r = host.runRaw({"--vid=0x1F9A", "-output", streamFile},
                                    "info -o pd -i 0\nadapter -i 1\ninfo -o pd -i 0\nadapter --list\n"
                                    "adapter -i 5\ninfo -o pd -i 0\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // Searches for fragments because the stream also holds the output of the info commands.
    EXPECT_NE(stream.find(kSetOne + "Updated current NVMe Controller id : 1\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("Current default NVMe Controller ID for CLI commands: 1\n"), std::string::npos);
    EXPECT_NE(stream.find("NVMe Controller 5 does not exist.\n"), std::string::npos);
    std::vector<std::string> pdReads;
    // Keeps the adapter name of each matching command in log order, so both the target and the
    // number of reads are checked.
    for (const LoggedCommand &c : r.commands)
        if (c.opc == 0xE2 && c.cdw[12] == 0xE1) pdReads.push_back(c.adapter);
    // The refused choice left controller 1 current.
    EXPECT_EQ(pdReads, (std::vector<std::string>{"vmhba2", "vmhba3", "vmhba3"}));
    // The refused choice in the middle of the script does not become the shell's exit status.
    EXPECT_EQ(r.status, 0);
}

// One-base mode, which this platform never reports, shifts typed and shown
// controller ids by one.
TEST(AdapterOneBase, TypedAndShownIdsArePlusOne) {
    // The members copy the globals on construction and the destructor puts them back however the
    // test ends, so tests run later in this process do not inherit one-base mode.
    struct Saved {
        QTZ_U8 oneBase = g_oneBaseMode, count = gNumAdaptersFound, current = gCurrentAdapter;
        ~Saved() {
            g_oneBaseMode = oneBase;
            gNumAdaptersFound = count;
            gCurrentAdapter = current;
        }
    } saved;
    // The handler runs inside the test process here, so its globals are set by hand. Starting from
    // controller 1 makes a switch to 0 visible and shows that a refusal changes nothing.
    g_oneBaseMode = 1;
    gNumAdaptersFound = 2;
    gCurrentAdapter = 1;
    Command_Info row = {"adapter", 8, doAdapter, adapter_help, adapter_sh};
    // The last field is the 0-based gCurrentAdapter expected afterwards, while words and stream
    // use the ids as typed and shown.
    struct Case {
        std::vector<std::string> words;
        std::string stream;
        int result;
        QTZ_U8 current;
    };
    // Two controllers make 1 and 2 the valid ids. Typed 1 becomes 0 and typed 2 becomes 1; 0 would
    // fall below zero and is refused as invalid, and 3 becomes 2, which equals the count, so it
    // does not exist. The messages repeat the typed id, not the reduced one.
    const Case cases[] = {
        {{"adapter", "-i", "1"}, kSetOne + "Updated current NVMe Controller id : 1\n", 0, 0},
        {{"adapter", "-i", "2"}, "NVMe Controller 2 set as default CLI commands refers to.\n"
                                 "Updated current NVMe Controller id : 2\n", 0, 1},
        {{"adapter", "-i", "0"}, "-i : invalid NVMe Controller id '0'\n", 1, 1},
        {{"adapter", "-i", "3"}, "NVMe Controller 3 does not exist.\n", 1, 1},
    };
    for (const Case &c : cases) {
        // Set again for each row because the first one leaves 0, which would hide whether a later
        // refusal kept the current controller.
        gCurrentAdapter = 1;
        shelltest::Words words(c.words);
        // Takes the dispatcher's place, as doAdapter is called directly. The words of successive
        // rows may sit at the same addresses, and the parser could then take a fresh option for
        // one already handed out.
        getopt_newcommand();
        const shelltest::ShellOutput out = shelltest::capture([&] { return doAdapter(words.argc(), words.argv(), &row); });
        // The typed id is added to the message so that a failure tells which row it came from.
        EXPECT_EQ(out.stream, c.stream) << c.words[2];
        EXPECT_EQ(out.result, c.result) << c.words[2];
        EXPECT_EQ(gCurrentAdapter, c.current) << c.words[2];
    }
    // The list shows the current id plus one and selects nothing.
    gCurrentAdapter = 1;
    // Checked apart from the rows since it has no third word to label it and its text depends on a
    // count.
    shelltest::Words list({"adapter", "--list"});
    getopt_newcommand();
    const shelltest::ShellOutput out = shelltest::capture([&] { return doAdapter(list.argc(), list.argv(), &row); });
    // The count is asked of the library, so the check does not assume that it follows the
    // gNumAdaptersFound set above. The closing 2 is the current id 1 plus one.
    EXPECT_EQ(out.stream, "Total number of NVMe Controllers: " + std::to_string(QTZ_Adapter_GetCount()) +
                              "\nCurrent default NVMe Controller ID for CLI commands: 2\n");
    EXPECT_EQ(out.result, 0);
    // Guards against the shown, shifted id being stored back as the current one.
    EXPECT_EQ(gCurrentAdapter, 1);
}

}  // namespace
