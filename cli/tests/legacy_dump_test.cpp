// The legacy dump module through its own row: the console pages of the SPI
// log, the 20-read bound, the switch, and the output file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Functions/passthru/file_routines.h"
#include "Functions/array/legacy_commands.h"
#include "legacy_run.h"

namespace {

using arraytest::ChildRun;
using arraytest::inChild;
using arraytest::joined;
using legacy::helpOf;
using legacy::pair;

// A controller whose SPI log has the given pages (JSON objects) and switch.
std::string dumpHost(const std::string &pages, const std::string &more = "\"on\": true",
                     const std::string &faults = "[]") {
    // A comma follows the text of more, so it must hold at least one key. Passing it replaces the
    // default, which is why the endless case repeats "on": true.
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 2, "max_pd": 2, "features": "0x0E"},
      "spi_log": {)" + more + R"(, "pages": [)" + pages + R"(]},
      "faults": )" + faults + "}]}";
}

// Dump requests share class 0xFE and differ in the sub-command: 0 reads the console, 1 the status,
// 2 the configuration, and 3 sets the switch. The faults in the cases pick a request by the same
// numbers.
std::vector<std::string> request(unsigned sub, const std::vector<uint8_t> &data = {}) { return pair(0xFE, sub, data); }

const std::vector<std::string> kGetConfig = request(2);
const std::vector<std::string> kStatus = request(1);
const std::vector<std::string> kConsole = request(0);

// Expects the configuration, then the status, then the console reads. The count includes the read
// that comes back empty and ends the loop, so three pages need 4. At the bound of twenty there is
// no such closing read.
std::vector<std::string> showReads(unsigned consoleReads) {
    std::vector<std::string> sent = joined(kGetConfig, kStatus);
    for (unsigned i = 0; i < consoleReads; ++i) sent = joined(sent, kConsole);
    return sent;
}

struct DumpCase {
    const char *name;
    std::string host;
    std::vector<std::string> words;
    // Text the handler writes to its output stream, checked apart from standard output, which must
    // stay empty in each case.
    std::string stream;
    int status;
    std::vector<std::string> sent;
    // Placed last with a default, so cases that expect no error text can leave it out.
    std::string err = "";
};
// GoogleTest finds this by argument type and prints the case name in a failure; otherwise it would
// dump the raw bytes of the structure.
void PrintTo(const DumpCase &c, std::ostream *os) { *os << c.name; }

class DumpLegacy : public ::testing::TestWithParam<DumpCase> {};
TEST_P(DumpLegacy, ShowsAndSets) {
    const DumpCase &c = GetParam();
    // The sent requests are compared as well as the text, so an extra or missing read fails a case
    // even when its output looks right.
    const ChildRun r = inChild(c.host, legacy::rowHandler(dump_row, c.words));
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

// The last page has no newline. That makes the newline show adds at the end visible, and the
// output file, which does not get it, can be told apart.
const std::string kThreePages = R"({"text": "boot ok\n"}, {"text": "link up\n"}, {"text": "ready"})";

// show ends its console text with one newline, hence "\n" for an empty console. A length of 65536
// is 0x10000, whose low half is 0 and ends the loop; 65535 is cut to 4080, leaving "abc" and 4077
// zero bytes. In ConsoleRefused the skip lets the first page through, so "boot ok" stays printed
// before the error. NulBytesAreWritten gives its length explicitly, as a plain literal would stop
// at the zero byte.
const DumpCase kDumps[] = {
    {"ThreePagesThenEmpty", dumpHost(kThreePages), {"dump", "-a", "show"}, "boot ok\nlink up\nready\n", 0,
     showReads(4)},
    {"NulBytesAreWritten", dumpHost(R"({"text": "a\u0000b"})"), {"dump", "-a", "SHOW"}, std::string("a\0b\n", 4), 0,
     showReads(2)},
    {"EmptyConsole", dumpHost(""), {"dump", "-a", "show"}, "\n", 0, showReads(1)},
    // A console that never ends is read twenty times.
    {"TwentyReadsAtMost", dumpHost(R"({"text": "x"})", "\"on\": true, \"endless\": true"), {"dump", "-a", "show"},
     std::string(20, 'x') + "\n", 0, showReads(20)},
    // Only the low 16 bits of the length count: high half 1, low half 0 ends.
    {"HighHalfOfLength", dumpHost(R"({"text": "one"}, {"text": "two", "length": 65536}, {"text": "three"})"),
     {"dump", "-a", "show"}, "one\n", 0, showReads(2)},
    // A length beyond one exchange is held to the 4080 bytes it brings.
    {"LengthBeyondTheExchange", dumpHost(R"({"text": "abc", "length": 65535})", "\"on\": true"), {"dump", "-a", "show"},
     "abc" + std::string(4077, '\0') + "\n", 0, showReads(2)},
    {"SwitchOff", dumpHost(kThreePages, "\"on\": false"), {"dump", "-a", "show"},
     "\nUnable to get dump status from NVMe Controller 0\n", 0, kGetConfig},
    {"ConfigRefused", dumpHost(kThreePages, "\"on\": true", R"([{"opc": "0xCB", "class": "0xFE", "sub": 2, "reply_status": 5}])"),
     {"dump", "-a", "show"}, "\nUnable to get dump configuration from NVMe Controller 0\n", 5, kGetConfig},
    {"StatusRefused", dumpHost(kThreePages, "\"on\": true", R"([{"opc": "0xCB", "class": "0xFE", "sub": 1, "reply_status": 5}])"),
     {"dump", "-a", "show"}, "\nUnable to get dump status from NVMe Controller 0\n", 5, joined(kGetConfig, kStatus)},
    {"ConsoleRefused",
     dumpHost(kThreePages, "\"on\": true", R"([{"opc": "0xCB", "class": "0xFE", "sub": 0, "skip": 1, "reply_status": 4}])"),
     {"dump", "-a", "show"}, "boot ok\n\nUnable to get dump console from NVMe Controller 0\n", 4, showReads(2)},
    {"GetOn", dumpHost(""), {"dump", "-a", "get"}, "\nDump:                    on\n\n", 0, kGetConfig},
    {"GetRefused", dumpHost("", "\"on\": true", R"([{"opc": "0xCB", "class": "0xFE", "sub": 2, "reply_status": 5}])"),
     {"dump", "-a", "get"}, "\nUnable to get dump configuration from NVMe Controller 0\n", 5, kGetConfig},
    {"SetOff", dumpHost(""), {"dump", "-a", "set", "-d", "OFF"}, "\nSet dump configuration successfully.\n\n", 0,
     request(3, legacy::bytes(8))},
    {"SetOn", dumpHost("", "\"on\": false"), {"dump", "-a", "set", "--dump_control=on"},
     "\nSet dump configuration successfully.\n\n", 0, request(3, legacy::bytes(8, {{0, 1}}))},
    {"SetRefused", dumpHost("", "\"on\": false", R"([{"opc": "0xCB", "class": "0xFE", "sub": 3, "reply_status": 5}])"),
     {"dump", "-a", "set", "-d", "on"}, "\nUnable to set dump configuration from NVMe Controller 0\n", 5,
     request(3, legacy::bytes(8, {{0, 1}}))},
    {"SetWithoutSwitch", dumpHost(""), {"dump", "-a", "set"}, "dump: option -d is required\n", 0, {}},
    {"SwitchTwice", dumpHost(""), {"dump", "-a", "set", "-d", "on", "-d", "on"}, "Duplicated option specified.\n", 0,
     {}},
    {"ActionTwice", dumpHost(""), {"dump", "-a", "get", "-a", "get"}, "Duplicated option specified.\n", 0, {}},
    {"BadAction", dumpHost(""), {"dump", "-a", "list"}, "-a : invalid action 'list'\n", 1, {}},
    {"BadSwitch", dumpHost(""), {"dump", "-a", "set", "-d", "1"}, "-d: invalid value for on/off\n", 1, {}},
    {"WordAlone", dumpHost(""), {"dump"}, "Unknown error for dump\n", 1, {}},
    {"SwitchWithoutAction", dumpHost(""), {"dump", "-d", "on"}, "Unknown error for dump\n", 1, {}},
    {"Help", dumpHost(""), {"dump", "-a", "show", "-h"}, helpOf(dump_row), 0, {}},
    {"UnknownOption", dumpHost(""), {"dump", "-q"}, "", 1, {}, "dump: illegal option -- q\n"},
    {"OutputFileDoesNotOpen", dumpHost(kThreePages), {"dump", "-a", "show", "--outputfile=/nonexistent/dump.txt"},
     "File is not exist.\n", 1, {}},
    // get and set never touch the file.
    {"GetIgnoresTheFile", dumpHost(""), {"dump", "-a", "get", "--outputfile", "/nonexistent/dump.txt"},
     "\nDump:                    on\n\n", 0, kGetConfig},
};
// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Dump, DumpLegacy, ::testing::ValuesIn(kDumps),
                         [](const ::testing::TestParamInfo<DumpCase> &i) { return std::string(i.param.name); });

TEST(DumpLegacy, ShowIntoTheOutputFile) {
    qtztest::TempDir dir;
    const std::string out = dir.file("dump.txt");
    // The path is passed inside literal quotes, and the file is later read at the bare path, so
    // the row has to strip them.
    const ChildRun r =
        inChild(dumpHost(kThreePages), legacy::rowHandler(dump_row, {"dump", "--outputfile=\"" + out + "\"", "-a", "show"}));
    EXPECT_EQ(r.stream, "boot ok\nlink up\nready\n");
    EXPECT_EQ(r.status, 0);
    // Console text goes to both the stream and the file, but the closing newline goes to the
    // stream alone.
    EXPECT_EQ(qtztest::readFile(out), "boot ok\nlink up\nready");
}

TEST(DumpLegacy, FileIsEmptiedWhateverTheActionAndClosed) {
    qtztest::TempDir dir;
    const std::string out = dir.file("dump.txt");
    // The file needs content beforehand; without it, an empty file at the end would not prove that
    // the row truncated it.
    qtztest::writeFile(out, "old text");
    // The handler and the check of the globals share one child, because file and stream must be
    // looked at in the process where the handler ran.
    const ChildRun r = inChild(dumpHost(kThreePages), [&] {
        // This set lacks -d and fails, yet the output file has been opened and emptied by then.
        // The result is kept so that the check below cannot change the status.
        const int result = legacy::rowHandler(dump_row, {"dump", "--outputfile", out, "-a", "set"})();
        // The handler closed the file it opened.
        fprintf(stream, "%s", file == NULL ? "closed" : "open");
        return result;
    });
    EXPECT_EQ(r.stream, "dump: option -d is required\nclosed");
    EXPECT_EQ(qtztest::readFile(out), "");
}

TEST(DumpLegacy, SwitchSetIsSeenByTheNextRead) {
    // Both commands run in one child against the same emulated controller, so the switch turned
    // off by the first is what the second reads.
    const ChildRun r = inChild(dumpHost(kThreePages), [] {
        legacy::rowHandler(dump_row, {"dump", "-a", "set", "-d", "off"})();
        return legacy::rowHandler(dump_row, {"dump", "-a", "show"})();
    });
    EXPECT_EQ(r.stream, "\nSet dump configuration successfully.\n\n\nUnable to get dump status from NVMe Controller 0\n");
}

TEST(DumpLegacy, EachShowStartsAtTheFirstPage) {
    // A read position left over from the first show would make the second start past the pages, so
    // the expected text holds all three pages twice.
    const ChildRun r = inChild(dumpHost(kThreePages), [] {
        legacy::rowHandler(dump_row, {"dump", "-a", "show"})();
        return legacy::rowHandler(dump_row, {"dump", "-a", "show"})();
    });
    EXPECT_EQ(r.stream, "boot ok\nlink up\nready\nboot ok\nlink up\nready\n");
}

}  // namespace
