// The shared vendor-command conventions: the option loop and its end
// checks, the debug traces, the 256-byte dump and the result texts.
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "common.h"
#include "stream_text.h"

namespace {

using clitest::printed;

// Sets dbg_enable for one scope.
class Debug {
public:
    // The old value is saved before the new one is set, so nested scopes restore it in reverse
    // order.
    explicit Debug(QTZ_U8 on) : saved_(dbg_enable) { dbg_enable = on; }
    ~Debug() { dbg_enable = saved_; }

private:
    QTZ_U8 saved_;
};

// A handler in the shape of the vendor commands: -a counted and required,
// -b counted, -c neither; -x is a letter without a case of its own.
const struct option kLong[] = {
    {"alpha", required_argument, NULL, 'a'},
    {"beta", required_argument, NULL, 'b'},
    {"gamma", required_argument, NULL, 'c'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// What the last doShape() call was handed, in order: each letter with its value and a space, so
// "-a 1 -b 2" leaves "a1 b2 ".
std::string gSeen;

// Each way out has its own mark, so a row can tell which path was taken: 7 for a parser error, 5
// for a missing required option, 3 for a full run, and 0 with a text for a bad value or the help
// page.
int doShape(int argc, char *argv[], PCommand_Info row) {
    OptionLoop options(argc, argv, row, "a:b:c:x" CLI_OPT_OUTPUT_SHORT "h", kLong);
    gSeen.clear();
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'a':
        case 'b':
        case 'c':
            gSeen += static_cast<char>(c);
            gSeen += options.value();
            gSeen += ' ';
            if (strcmp(options.value(), "bad") == 0) {
                fprintf(stream, "-%c : bad '%s'\n", c, options.value());
                return 0;
            }
            break;
        case '?':
            return 7;
        // Takes -h as well as -x. The output option must not arrive here, or a command that
        // carries it would show help and not run.
        default:
            return options.help();
        }
    }
    // Letters in the first string may be given once, those in the second must be given, and 5 is
    // the result when one of them is missing. A repeat is reported before a missing option, and
    // with result 1.
    if (options.endChecks("ab", "a", 5)) return options.result();
    fputs("ran\n", stream);
    return 3;
}

// The last two strings come back in the help text in reverse order: "Description", then ":short",
// then "<page>\n".
Command_Info gRow = {"shape", 6, doShape, "<page>\n", ":short"};

// One command line and what it must leave behind: out is the text written to the stream, seen is
// the content of gSeen, and result is what doShape() returns.
struct LoopCase {
    const char *name;
    std::vector<std::string> words;
    std::string out;
    std::string seen;
    int result;
};
// Test listings name a row by its name.
void PrintTo(const LoopCase &row, std::ostream *os) { *os << row.name; }

// Rows that stop early show it in seen: in Help the "-b bad" after -h is never read, and in
// BadValueEndsAtOnce the later -a is missing. Repeats don't stop the loop; they are judged at its
// end, so both values are still recorded. "-ab2" is one option, a with the value "b2".
const LoopCase kLoopCases[] = {
    {"WordAlone", {"shape"}, "Description:short<page>\n", "", 1},
    {"Runs", {"shape", "-a", "1", "-b", "2"}, "ran\n", "a1 b2 ", 3},
    {"LongNames", {"shape", "--alpha=1", "--beta", "2"}, "ran\n", "a1 b2 ", 3},
    {"OutputOptionIsSkipped", {"shape", "-\x01utput", "-a", "1", "--output", "f.txt"}, "ran\n", "a1 ", 3},
    {"Help", {"shape", "-a", "1", "-h", "-b", "bad"}, "Description:short<page>\n", "a1 ", 0},
    {"LetterWithoutCaseShowsHelp", {"shape", "-x", "-a", "1"}, "Description:short<page>\n", "", 0},
    {"Repeated", {"shape", "-a", "1", "-a", "2"}, "Duplicated option specified.\n", "a1 a2 ", 1},
    {"RepeatedLongAndShort", {"shape", "-b", "1", "--beta=2", "-a", "1"}, "Duplicated option specified.\n",
     "b1 b2 a1 ", 1},
    {"UncountedMayRepeat", {"shape", "-c", "1", "-c", "2", "-a", "3"}, "ran\n", "c1 c2 a3 ", 3},
    {"RepeatBeforeMissing", {"shape", "-b", "1", "-b", "2"}, "Duplicated option specified.\n", "b1 b2 ", 1},
    {"Missing", {"shape", "-b", "1"}, "shape: option -a is required\n", "b1 ", 5},
    {"BadValueEndsAtOnce", {"shape", "-b", "bad", "-a", "1"}, "-b : bad 'bad'\n", "bbad ", 0},
    {"ParserError", {"shape", "-q"}, "", "", 7},
    {"MissingValue", {"shape", "-a"}, "", "", 7},
    {"OperandsAreLeft", {"shape", "x", "-a", "1", "y"}, "ran\n", "a1 ", 3},
    {"LetterTakesRestOfWord", {"shape", "-ab2"}, "ran\n", "ab2 ", 3},
};

class OptionLoopCase : public ::testing::TestWithParam<LoopCase> {};

TEST_P(OptionLoopCase, Handles) {
    const LoopCase &c = GetParam();
    shelltest::Words words(c.words);
    // getopt keeps its scan position in globals between calls, so this has to come before the
    // parse of every row.
    getopt_newcommand();
    const shelltest::ShellOutput r = shelltest::capture([&] { return doShape(words.argc(), words.argv(), &gRow); });
    EXPECT_EQ(r.stream, c.out);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(gSeen, c.seen);
    EXPECT_EQ(r.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(SimpleCommon, OptionLoopCase, ::testing::ValuesIn(kLoopCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SimpleCommon, VendorCommandRecord) {
    // The first argument lands in CDW 12. The flag 0x5000 comes back as 0x5001, with bit 0 added.
    const qtz_admin_command_format cmd = vendorCommand(0x000002E3, 0x5000);
    EXPECT_EQ(cmd.CDW[0], 0xE2u);
    EXPECT_EQ(cmd.CDW[12], 0x000002E3u);
    EXPECT_EQ(cmd.cdw_flag, 0x5001);
    for (int i : {1, 2, 3, 9, 10, 11, 13, 14, 15, 16, 17}) EXPECT_EQ(cmd.CDW[i], 0u) << i;
    EXPECT_EQ(cmd.control_id, 0);
}

TEST(SimpleCommon, TracesOnlyWhileDebugging) {
    qtz_admin_command_format cmd = vendorCommand(0x000000E1, 0x5001);
    cmd.CDW[14] = 0x1234;
    cmd.CDW[13] = 0xFFFFFFFF;
    EXPECT_EQ(printed([&] { traceCommand(cmd, {12, 14}); }), "");
    Debug on(1);
    // CDW 0 is printed although the list doesn't name it; the others follow in list order, as
    // eight hex digits.
    EXPECT_EQ(printed([&] { traceCommand(cmd, {12, 13, 14}); }),
              "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[13]: 0xffffffff\nCDW[14]: 0x00001234\n");
    ReplyBlock reply;
    // A lower-case q makes the signature wrong in one byte, so the trace shows 0x71 received
    // against 0x51 expected.
    reply.bytes()[0] = 'q';
    reply.bytes()[1] = 'T';
    reply.bytes()[2] = 'Z';
    reply.bytes()[4] = 0x81;
    EXPECT_EQ(printed([&] {
                  traceCmdStatus(reply.header());
                  traceSign(reply.header());
              }),
              "cmd_status: 0x81\nreceive sign get 0x71 0x54 0x5a expect 0x51 0x54 0x5a\n");
}

TEST(SimpleCommon, ReplyBlockChecksAndClears) {
    ReplyBlock reply;
    EXPECT_FALSE(reply.hasSign());
    // Only the first three bytes count as the signature; the fourth may be anything, here '?'.
    // Byte 4 is the status, and the record's ID is read low byte first from bytes 8 and 9, so
    // 0x34, 0x12 gives 0x1234.
    memcpy(reply.bytes(), "QTZ?", 4);
    reply.bytes()[4] = 3;
    reply.bytes()[8] = 0x34;
    reply.bytes()[9] = 0x12;
    EXPECT_TRUE(reply.hasSign());
    EXPECT_EQ(reply.status(), 3);
    EXPECT_EQ(reply.record<NVME_VD_Info>().ID, 0x1234);
    reply.clear();
    for (unsigned i = 0; i < ReplyBlock::size(); ++i) ASSERT_EQ(reply.bytes()[i], 0) << i;
}

TEST(SimpleCommon, Dump256) {
    QTZ_U8 bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<QTZ_U8>(i);
    bytes[0x13] = 0;  // the text of row 0010 ends here
    EXPECT_EQ(printed([&] { debugDump256(bytes); }), "");
    Debug on(1);
    // The expected dump is built row by row: hex bytes, ten spaces, the row's text, then the label
    // of the next row.
    std::string expected = "\n0000:";
    for (int row = 0; row < 16; ++row) {
        std::string text;
        for (int j = row * 16; j < row * 16 + 16; ++j) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02x ", bytes[j]);
            expected += hex;
            text += static_cast<char>(bytes[j]);
        }
        // Going through c_str() cuts the text at its first zero byte. Row 0000 starts with one and
        // shows no text; row 0010 shows only bytes 0x10 to 0x12.
        expected += "          " + std::string(text.c_str());  // up to the first zero byte
        char label[8];
        // The label belongs to the row that follows, so after the last row (15 * 16 + 16 = 256) a
        // bare "0100:" stands before "End list".
        snprintf(label, sizeof label, "\n%04x:", row * 16 + 16);
        expected += label;
    }
    expected += "End list\n";
    EXPECT_EQ(printed([&] { debugDump256(bytes); }), expected);
    // Checks the expectation itself against fixed labels, since a slip in the loop above could
    // otherwise go unnoticed.
    EXPECT_NE(expected.find("\n00f0:"), std::string::npos);
    EXPECT_NE(expected.find("\n0100:End list\n"), std::string::npos);
}

// An exit status keeps only the low byte. 0x113 still leaves 0x13 and passes through unchanged,
// but 0x100 would leave 0 and is turned into 1. 0xFFFFFFEA comes back as the signed value -22.
TEST(SimpleCommon, ResultTextsByTheWholeStatusWord) {
    struct Case {
        QTZ_U32 status;
        const char *text;
        int result;
    };
    const Case cases[] = {
        {0, "cmd success\n", 0},
        {2, "cmd failed.\n", 2},
        {0x113, "cmd failed.\n", 0x113},
        {0x100, "cmd failed.\n", 1},  // never exits as success
        {0xFFFFFFEA, "cmd failed.\n", static_cast<int>(0xFFFFFFEA)},
    };
    for (const Case &c : cases) {
        // No row expects -1, so a result that was never assigned fails the comparison.
        int result = -1;
        EXPECT_EQ(printed([&] { result = commandResult(c.status); }), c.text);
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
