// The log command end to end and log_vdm through its own row: the switch
// read, the pages read one after the other up to the empty one, the text on
// stream and in the output file, the switch write, on emulated hosts whose
// logs hold the pages of the case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Functions/simple/unregistered.h"
#include "array_cli.h"
#include "child_run.h"
#include "command_case.h"
#include "commands.h"
#include "shell_capture.h"

namespace {

bool fileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

using clitest::CommandCase;
using clitest::caseName;
using clitest::EmulatedHost;

// Escapes only line ends and NULs, the two special characters the cases use. A quote, a backslash
// or another control character in a page text would go into the JSON as it stands and break the
// host description.
std::string jsonText(const std::string &text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\0')
            out += "\\u0000";
        else
            out += ch;
    }
    return out;
}

// `pages` of both logs are JSON page objects; `on` the switch of both.
std::string logHost(const std::string &pages, const std::string &faults = "", bool on = true) {
    // The one log object is used for both logs, so the printed text alone cannot tell which log
    // was read. The commands on the wire can.
    const std::string log = std::string("{\"on\": ") + (on ? "true" : "false") + ", \"pages\": [" + pages + "]}";
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x0E"},
        "spi_log": )" + log + ", \"vdm_log\": " + log + ", \"faults\": [" + faults + "]}]}";
}

std::string page(const std::string &text) { return "{\"text\": \"" + jsonText(text) + "\"}"; }
// Here the length is stated apart from the text, so a case can claim more than it holds:
// page("abc", 4081) has three characters but announces 4081.
std::string page(const std::string &text, unsigned length) {
    return "{\"text\": \"" + jsonText(text) + "\", \"length\": " + std::to_string(length) + "}";
}

// The low byte of cdw12 is the class and the next byte the sub that the fault entries name: 0x2FE
// is class 0xFE, sub 2, the switch read, and 0xFE is sub 0, the page read.
std::string read(unsigned cdw12) { return arraytest::line("vmhba2", 0xE2, 0, {0x3FF, 0, cdw12, 0, 0, 0}, 1, 4096); }

// `pages` counts page reads, not pages with text: the read that finds the empty page counts, and
// so does one that fails. Two pages of text therefore need 3, and 0 means that the command stopped
// after the switch read.
std::string reads(unsigned switchRead, unsigned pageRead, unsigned pages) {
    std::string text = read(switchRead) + "\n";
    for (unsigned i = 0; i < pages; ++i) text += read(pageRead) + "\n";
    return text;
}
std::string spiReads(unsigned pages) { return reads(0x2FE, 0xFE, pages); }

// Ends each command with a newline, the same form that reads() builds, so that the two compare as
// one text.
std::string wire(const std::vector<qtzemu::testing::LoggedCommand> &commands) {
    std::string text;
    for (const std::string &l : arraytest::lines(commands)) text += l + "\n";
    return text;
}

// kHundred has no line end, so the TwoPages case also shows that pages are joined with nothing
// between them. These strings must stay above kCases: globals of one file are initialized in the
// order of their definition, and the table copies them.
const std::string kHundred(100, 'a');
const std::string kTwenty = std::string(19, 'b') + "\n";
const std::string kUnable = "\nUnable to get SPI log from NVMe Controller\n";
const std::string kSuccess = "cmd success\n";

// A command case together with the state of the log it runs against. The faults travel in `c`,
// while the pages and the switch are kept here because logHost needs them to build the host.
struct LogCase {
    CommandCase c;
    std::string pages;
    bool on;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LogCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const LogCase &c, std::ostream *os) { *os << c.c.name; }
// GoogleTest wants these names unique and made of letters, digits and underscores only, which
// binds the name of each new case.
std::string logCaseName(const ::testing::TestParamInfo<LogCase> &info) { return info.param.c.name; }

class LogCommand : public ::testing::TestWithParam<LogCase> {};
TEST_P(LogCommand, ReadsAndPrints) {
    const LogCase &l = GetParam();
    clitest::expectCase(logHost(l.pages, l.c.faults, l.on), "log", l.c, wire);
}

// The longest text accepted is 4080 bytes; 4081 is refused after its page read and none of it is
// printed. Only the low 16 bits of a length count: 0x10005 gives 5, so "abcdefgh" prints as
// "abcde". A NUL right after a line end becomes a blank, other NULs are written as they are.
// "skip": 1 lets the first page read pass and fails the second, so the first page is already on
// stream when the error follows. The result is 2 when the device fails a command, and 1 when the
// switch is off or the reply is bad.
const LogCase kCases[] = {
    {{"TwoPages", "", {"-a", "show"}, kHundred + kTwenty + kSuccess, "", 0, spiReads(3)},
     page(kHundred) + "," + page(kTwenty), true},
    {{"FirstPageEmpty", "", {"-a", "show"}, "No SPI log\n" + kSuccess, "", 0, spiReads(1)}, "", true},
    {{"FullPage", "", {"--action=SHOW"}, std::string(4080, 'f') + kSuccess, "", 0, spiReads(2)},
     page(std::string(4080, 'f')), true},
    {{"PageTooLong", "", {"-a", "show"}, "Error SPI data length: 4081\n", "", 1, spiReads(1)}, page("abc", 4081),
     true},
    {{"HighHalfOfLengthDoesNotCount", "", {"-a", "show"}, "abcde" + kSuccess, "", 0, spiReads(2)},
     page("abcdefgh", 0x10005), true},
    {{"NulAfterLineEndIsBlank", "", {"-a", "show"}, "abc\n def" + kSuccess, "", 0, spiReads(2)},
     page(std::string("abc\n\0def", 8)), true},
    {{"OtherNulsAreWritten", "", {"-a", "show"}, std::string("\0x\0\0", 4) + kSuccess, "", 0, spiReads(2)},
     page(std::string("\0x\0\0", 4)), true},
    {{"SwitchOff", "", {"-a", "show"}, kUnable, "", 1, spiReads(0)}, page("never read"), false},
    {{"SwitchReplyWithoutSign", R"({"opc": "0xE2", "class": "0xFE", "sub": 2, "bad_sign": true})", {"-a", "show"},
      kUnable, "", 1, spiReads(0)},
     page("never read"), true},
    {{"SwitchReadFails", R"({"opc": "0xE2", "class": "0xFE", "sub": 2, "sct": 0, "sc": 2})", {"-a", "show"}, kUnable,
      "Invalid Field in Command (Status Code: 0x2)\n", 2, spiReads(0)},
     page("never read"), true},
    {{"SecondPageFails", R"({"opc": "0xE2", "class": "0xFE", "sub": 0, "skip": 1, "sct": 0, "sc": 2})",
      {"-a", "show"}, "first\n" + kUnable, "Invalid Field in Command (Status Code: 0x2)\n", 2, spiReads(2)},
     page("first\n") + "," + page("second\n"), true},
    {{"On", "", {"-a", "on"}, kSuccess, "", 0, arraytest::vendorSend(0x3FE, 0, 1) + "\n"}, "", false},
    {{"OnInAnyCase", "", {"-a", "ON"}, kSuccess, "", 0, arraytest::vendorSend(0x3FE, 0, 1) + "\n"}, "", false},
    {{"Off", "", {"-a", "off"}, kSuccess, "", 0, arraytest::vendorSend(0x3FE, 0, 0) + "\n"}, "", true},
    {{"SwitchWriteFails", R"({"opc": "0xE2", "class": "0xFE", "sub": 3, "sct": 0, "sc": 2})", {"-a", "off"},
      "cmd failed.\n", "Invalid Field in Command (Status Code: 0x2)\n", 2, arraytest::vendorSend(0x3FE, 0, 0) + "\n"},
     "", true},
    {{"BadAction", "", {"-a", "list"}, "-a : invalid action 'list'.\n", "", 0, ""}, "", true},
    {{"RepeatedAction", "", {"-a", "show", "-a", "show"}, "Duplicated option specified.\n", "", 1, ""}, "", true},
    {{"UnknownOption", "", {"-x"}, "", "", 0, ""}, "", true},
    {{"Help", "", {"-h"}, clitest::helpPageOf(simple_log_sh, simple_log_help), "", 0, ""}, "", true},
};
// The cases run under names such as Log/LogCommand.ReadsAndPrints/TwoPages, which a test filter
// can pick.
INSTANTIATE_TEST_SUITE_P(Log, LogCommand, ::testing::ValuesIn(kCases), logCaseName);

TEST(LogCommandAlone, ShowsHelpAndSendsNothing) {
    clitest::expectWordAlone(logHost(""), "log", clitest::helpPageOf(simple_log_sh, simple_log_help), wire);
}

// The output file holds the text as stream shows it (blanks included); the
// shared output option stays the stream's.
TEST(LogCommandFile, TextGoesToTheFileAndToStream) {
    // The explicit length 4 keeps the NUL and the y; built from the literal alone, the string
    // would end at the NUL.
    EmulatedHost h(logHost(page(kHundred) + "," + page(std::string("x\n\0y", 4))));
    qtztest::TempDir dir;
    const clitest::CliResult r = h.run({"log", "-a", "show", "--outputfile=" + dir.file("log.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stream, kHundred + "x\n y" + kSuccess);
    // The success line is missing here on purpose: it goes to stream only, and the file gets
    // nothing but log text.
    EXPECT_EQ(qtztest::readFile(dir.file("log.txt")), kHundred + "x\n y");
}

TEST(LogCommandFile, SecondFileReplacesTheFirst) {
    EmulatedHost h(logHost(page("text")));
    qtztest::TempDir dir;
    // Covers both spellings of the option, the value as the next word and after an equals sign,
    // and quotes around the value, which are not part of the file name. Unlike -a, the option may
    // be repeated, and the last file gets the text.
    const clitest::CliResult r = h.run({"log", "--outputfile", dir.file("a.txt"), "--outputfile=\"" + dir.file("b.txt") + "\"", "-a", "show"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(qtztest::readFile(dir.file("a.txt")), "");
    EXPECT_EQ(qtztest::readFile(dir.file("b.txt")), "text");
}

TEST(LogCommandFile, EmptyLogLeavesAnEmptyFile) {
    EmulatedHost h(logHost(""));
    qtztest::TempDir dir;
    const clitest::CliResult r = h.run({"log", "-a", "show", "--outputfile=" + dir.file("log.txt")});
    EXPECT_EQ(r.stream, "No SPI log\n" + kSuccess);
    // Existence is checked by itself, so the test does not rest on what readFile gives for a
    // missing file.
    EXPECT_TRUE(fileExists(dir.file("log.txt")));
    EXPECT_EQ(qtztest::readFile(dir.file("log.txt")), "");
}

// The file is made even though the run then fails for want of an action, so it is opened before
// the action is checked. No command reaches the controller.
TEST(LogCommandFile, FileWithoutActionIsCreatedEmpty) {
    EmulatedHost h(logHost(page("text")));
    qtztest::TempDir dir;
    const clitest::CliResult r = h.run({"log", "--outputfile=" + dir.file("log.txt")});
    EXPECT_EQ(r.stream, "Error action!\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fileExists(dir.file("log.txt")));
    EXPECT_EQ(wire(r.commands), "");
}

// Show gives up before its first command when the file cannot be opened, so not even the switch is
// read. Switching the log off has no text to write and goes ahead with the same bad path.
TEST(LogCommandFile, FileThatDoesNotOpenStopsShowButNotTheSwitch) {
    EmulatedHost h(logHost(page("text")));
    clitest::CliResult r = h.run({"log", "-a", "show", "--outputfile=/nonexistent-dir/log.txt"});
    EXPECT_EQ(r.stream, "File is not exist.\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");
    // A name longer than any file name is no file either.
    r = h.run({"log", "-a", "show", "--outputfile=" + std::string(1100, 'n')});
    EXPECT_EQ(r.stream, "File is not exist.\n");
    EXPECT_EQ(wire(r.commands), "");
    r = h.run({"log", "-a", "off", "--outputfile=/nonexistent-dir/log.txt"});
    EXPECT_EQ(r.stream, kSuccess);
    EXPECT_EQ(wire(r.commands), arraytest::vendorSend(0x3FE, 0, 0) + "\n");
}

// A log that never ends with an empty page is read no further than 4096 pages.
TEST(LogCommandBound, StopsAfter4096Pages) {
    // 4100 pages are more than the bound, so the run cannot end at an empty page. Each page is one
    // character, which makes the length of the printed text the number of pages read: 4096 of them
    // stay on stream before the error.
    std::string pages;
    for (int i = 0; i < 4100; ++i) pages += std::string(i ? "," : "") + page("x");
    EmulatedHost h(logHost(pages));
    const clitest::CliResult r = h.run({"log", "-a", "show"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stream, std::string(4096, 'x') + kUnable);
    EXPECT_EQ(wire(r.commands), spiReads(4096));
}

// Each show starts at the first page: the switch read restarts the pages.
TEST(LogCommandCursor, EveryShowStartsAtTheFirstPage) {
    // Both runs must share this one host. With a new host for each run, a page position left over
    // from the first could not show.
    EmulatedHost h(logHost(page("one ") + "," + page("two ")));
    for (int run = 0; run < 2; ++run) EXPECT_EQ(h.run({"log", "-a", "show"}).stream, "one two " + kSuccess);
}

// ---- log_vdm through its row ---------------------------------------------

std::function<int()> vdm(const std::vector<std::string> &words) {
    // The words are captured by value because the handler runs later, in the child. The Words
    // object is made inside the lambda so that argv lives until the handler returns.
    return [words] {
        shelltest::Words w(words);
        return simple_log_vdm_row.cmdHandler(w.argc(), w.argv(), &simple_log_vdm_row);
    };
}

// A list without line ends, unlike spiReads, because it is compared with the `sent` list of a
// child run. The VDM log has subs of its own: 8 reads the switch and 6 reads a page.
std::vector<std::string> vdmReads(unsigned pages) {
    std::vector<std::string> out = {read(0x8FE)};
    for (unsigned i = 0; i < pages; ++i) out.push_back(read(0x6FE));
    return out;
}

TEST(LogVdmRow, IsItsOwn) {
    EXPECT_STREQ(simple_log_vdm_row.cmd, "log_vdm");
    // 8 is the seven letters of the word and its terminating NUL.
    EXPECT_EQ(simple_log_vdm_row.cmdLen, 8);
    EXPECT_EQ(simple_log_vdm_row.cmdHelp, simple_log_vdm_help);
    EXPECT_EQ(simple_log_vdm_row.cmdShortHelp, simple_log_vdm_sh);
}

TEST(LogVdmRow, ShowsTheVdmLog) {
    arraytest::ChildRun r = arraytest::inChild(logHost(page("vdm text\n")), vdm({"log_vdm", "-a", "show"}));
    EXPECT_EQ(r.stream, "vdm text\n" + kSuccess);
    EXPECT_EQ(r.status, 0);
    // Two reads for one page of text: the second finds the empty page and ends the log.
    EXPECT_EQ(r.sent, vdmReads(2));
    r = arraytest::inChild(logHost(""), vdm({"log_vdm", "-a", "show"}));
    EXPECT_EQ(r.stream, "No VDM log\n" + kSuccess);
    r = arraytest::inChild(logHost(page("x", 5000)), vdm({"log_vdm", "-a", "show"}));
    EXPECT_EQ(r.stream, "Error VDM data length: 5000\n");
    EXPECT_EQ(r.status, 1);
    r = arraytest::inChild(logHost(page("x"), "", false), vdm({"log_vdm", "-a", "show"}));
    EXPECT_EQ(r.stream, "\nUnable to get VDM log from NVMe Controller\n");
    EXPECT_EQ(r.sent, vdmReads(0));
}

TEST(LogVdmRow, SwitchesTheVdmLog) {
    // The host's switch is on already, yet the write is sent: the command does not read the state
    // first. The last argument of vendorSend is the new state, 1 for on and 0 for off.
    arraytest::ChildRun r = arraytest::inChild(logHost(""), vdm({"log_vdm", "-a", "on"}));
    EXPECT_EQ(r.stream, kSuccess);
    EXPECT_EQ(r.sent, std::vector<std::string>{arraytest::vendorSend(0x7FE, 0, 1)});
    r = arraytest::inChild(logHost(""), vdm({"log_vdm", "-a", "off"}));
    EXPECT_EQ(r.sent, std::vector<std::string>{arraytest::vendorSend(0x7FE, 0, 0)});
    // The bare word shows the help page but still gives result 1.
    r = arraytest::inChild(logHost(""), vdm({"log_vdm"}));
    EXPECT_EQ(r.stream, clitest::helpPageOf(simple_log_vdm_sh, simple_log_vdm_help));
    EXPECT_EQ(r.status, 1);
}

}  // namespace

namespace {

// While debugging, the page read is traced once, and a switch reply without
// the sign is shown.
TEST(LogCommandTraces, WhileDebugging) {
    EmulatedHost h(logHost(page("one") + "," + page("two")));
    const std::string streamFile = h.host() + ".out";
    // The debug switch is given inside the session, as its first input line, so it holds for the
    // commands after it until exit.
    h.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nlog -a show\nlog -a on\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    // Three pages are read, but "onetwo" stands unbroken after a single trace, so the later reads
    // print none. The zero words CDW[11] and CDW[13] are left out of the trace. Only this stretch
    // is searched for; what the session prints before or after it is not checked.
    EXPECT_NE(stream.find("CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000000fe\nonetwo" + kSuccess +
                          "CDW[0] : 0x000000e2\nCDW[12]: 0x000003fe\nCDW[14]: 0x00000001\n" + kSuccess),
              std::string::npos)
        << stream;
    // Without debugging the same fault gives only the plain error, as in the
    // SwitchReplyWithoutSign case. Debugging adds the line with the received and the expected
    // bytes in front of it.
    EmulatedHost bad(logHost(page("x"), R"({"opc": "0xE2", "class": "0xFE", "sub": 2, "bad_sign": true})"));
    bad.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\nlog -a show\nexit\n");
    EXPECT_NE(qtztest::readFile(streamFile).find("receive sign get 0x58 0x51 0x5a expect 0x51 0x54 0x5a\n" + kUnable),
              std::string::npos);
}

}  // namespace
