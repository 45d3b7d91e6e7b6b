// The program's option parser: orderings, long names, values, messages and
// the restart rule.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common.h"
#include "shell_capture.h"

using shelltest::Words;

namespace {

// Stands in for a null optarg, so that a missing value and an empty value compare as different
// strings.
const char kNone[] = "<none>";

// One answer of the parser. The defaults keep the rows short: {-1} is the end, {'v'} an option
// without a value, and {'?', kNone, 'x'} an error about the letter x.
struct Call {
    int code;
    std::string arg = kNone;
    int optopt = 0;  // compared only for '?' and ':'
    // Comparing optopt for all codes is sound because parseAll leaves it 0 unless the code is '?'
    // or ':'.
    bool operator==(const Call &o) const
    {
        return code == o.code && arg == o.arg && optopt == o.optopt;
    }
};

std::ostream &operator<<(std::ostream &os, const Call &c)
{
    return os << "{" << c.code << ", \"" << c.arg << "\", optopt " << c.optopt << "}";
}

// Picks which of the three library entry points parseAll calls. SHORT_ONLY calls plain getopt,
// which takes no long table, so the row's longopts goes unused.
enum Mode { LONG, LONG_ONLY, SHORT_ONLY };

// The outcome of one whole parse: the answers with the closing -1, where optind stood, the order
// in which the parser left the words, and the messages it printed.
struct Parsed {
    std::vector<Call> calls;
    int endOptind = 0;
    std::vector<std::string> after;
    std::string err;
};

// Calls the parser until it gives -1 (at most 20 times, so that a parser
// that never ends shows up as a failure) and records every answer.
Parsed parseAll(Words &w, const char *optstring, const struct option *longopts, Mode mode = LONG,
                bool fresh = true)
{
    Parsed p;
    shelltest::ShellOutput o = shelltest::capture([&]() {
        // An optind of 0 makes the parser initialise again and choose its ordering anew. With
        // fresh false the caller's own optind stands, which is how the tests try a restart at 1.
        if (fresh) optind = 0;
        for (int i = 0; i < 20; i++) {
            int code;
            if (mode == LONG)
                code = getopt_long(w.argc(), w.argv(), optstring, longopts, nullptr);
            else if (mode == LONG_ONLY)
                code = getopt_long_only(w.argc(), w.argv(), optstring, longopts, nullptr);
            else
                code = getopt(w.argc(), w.argv(), optstring);
            // optarg is a global that the next call may change, so its text is copied into the
            // Call at once.
            Call c{code, optarg != nullptr ? optarg : kNone, 0};
            // A letter left in optopt by an earlier error must not make a later good answer differ
            // from its expected Call.
            if (code == '?' || code == ':') c.optopt = optopt;
            p.calls.push_back(c);
            // The -1 is recorded before the loop ends, so expected lists close with {-1}. Twenty
            // answers without it mean that the parser did not finish.
            if (code == -1) break;
        }
        return 0;
    });
    p.endOptind = optind;
    p.after = w.current();
    p.err = o.err;
    return p;
}

// Target of the kFlag row. LongIndexAndFlag sets it to 0 first, so that a 7 stored by an earlier
// test cannot satisfy its check.
int flagTarget = 0;

// The order counts: LongIndexAndFlag expects index 1 for "object".
const struct option kStd[] = {
    {"id", required_argument, nullptr, 'i'},
    {"object", required_argument, nullptr, 'o'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};
// "out" is a full name and also a prefix of the output row. "--out" must give 'u', while "--outp"
// can match just the longer name.
const struct option kOutAndOutput[] = {
    {"out", required_argument, nullptr, 'u'},
    CLI_LONG_OUTPUT,
    CLI_LONG_END,
};
// "--out" is a prefix of both names and equal to neither, and the rows give different codes, so
// the parser has to report it as ambiguous.
const struct option kAmbiguous[] = {
    CLI_LONG_OUTPUT,
    {"outline", no_argument, nullptr, 'l'},
    CLI_LONG_END,
};
// "--verb" fits both names, but they agree in argument kind, flag and code. Either choice gives
// 'v', so there is nothing to report.
const struct option kSameRows[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"verbosity", no_argument, nullptr, 'v'},
    CLI_LONG_END,
};
// An optional value has to follow an equals sign: "--vd=5" gives "5", whereas "--vd 5" gives no
// value and leaves 5 as an operand at optind 2.
const struct option kOptional[] = {
    {"vd", optional_argument, nullptr, 'v'},
    CLI_LONG_END,
};
// With a flag pointer set, the parser stores 7 there and answers 0 instead of the row's value.
const struct option kFlag[] = {
    {"quiet", no_argument, &flagTarget, 7},
    CLI_LONG_END,
};

const char kStdShort[] = "i:o:" CLI_OPT_OUTPUT_SHORT "h";

// One parse and its full outcome. Mode and opterr come last with defaults, so a row names them
// just when it departs from a long parse with messages on.
struct Row {
    const char *name;
    std::vector<std::string> words;
    const char *optstring;
    const struct option *longopts;
    std::vector<Call> calls;
    int endOptind;
    std::vector<std::string> after;  // empty: the words stay as they were
    std::string err;
    Mode mode = LONG;
    int opterr = 1;
};

// In operands_move_behind_options, x is skipped, -i takes 3, and x and y end up behind them: cmd
// -i 3 x y, with optind 3 pointing at x. A leading ':' in the option string, also after '+', turns
// a missing value from '?' with a message into a silent ':'. Grouped letters are peculiar to this
// parser: "-ab" gives 'a' twice and then ends at optind 2, without reaching b. Programs depend on
// these answers, so a changed row means changed behaviour for the commands.
const Row kRows[] = {
    {"values_in_order", {"cmd", "-i", "3", "-o", "vd"}, kStdShort, kStd,
     {{'i', "3"}, {'o', "vd"}, {-1}}, 5, {}, ""},
    {"operands_move_behind_options", {"cmd", "x", "-i", "3", "y"}, kStdShort, kStd,
     {{'i', "3"}, {-1}}, 3, {"cmd", "-i", "3", "x", "y"}, ""},
    {"long_value_forms", {"cmd", "--id=4", "--object", "pd"}, kStdShort, kStd,
     {{'i', "4"}, {'o', "pd"}, {-1}}, 4, {}, ""},
    {"long_unique_prefix", {"cmd", "--ou", "f.txt"}, kStdShort, kStd,
     {{CLI_OPT_OUTPUT, "f.txt"}, {-1}}, 3, {}, ""},
    {"exact_name_beats_longer_name", {"cmd", "--out", "a", "--outp", "b"}, CLI_OPT_OUTPUT_SHORT, kOutAndOutput,
     {{'u', "a"}, {CLI_OPT_OUTPUT, "b"}, {-1}}, 5, {}, ""},
    {"ambiguous_prefix", {"cmd", "--out", "x"}, CLI_OPT_OUTPUT_SHORT, kAmbiguous,
     {{'?', kNone, 0}, {-1}}, 2, {}, "cmd: option `--out' is ambiguous\n"},
    {"rows_alike_are_not_ambiguous", {"cmd", "--verb"}, "v", kSameRows, {{'v'}, {-1}}, 2, {}, ""},
    {"argument_not_allowed", {"cmd", "--help=x"}, kStdShort, kStd, {{'?', kNone, 'h'}, {-1}}, 2, {},
     "\t\t\t\t\tcmd: option `--help' doesn't allow an argument\n"},
    {"optional_argument_not_taken_from_next_word", {"cmd", "--vd", "5"}, "", kOptional,
     {{'v'}, {-1}}, 2, {}, ""},
    {"optional_argument_after_equals", {"cmd", "--vd=5"}, "", kOptional, {{'v', "5"}, {-1}}, 2, {}, ""},
    {"long_value_missing", {"cmd", "--id"}, kStdShort, kStd, {{'?', kNone, 'i'}, {-1}}, 2, {},
     "cmd: option `--id' requires an argument\n"},
    {"long_value_missing_quiet", {"cmd", "--id"}, ":i:", kStd, {{':', kNone, 'i'}, {-1}}, 2, {}, ""},
    {"long_unrecognized", {"cmd", "--zz=1"}, kStdShort, kStd, {{'?', kNone, 0}, {-1}}, 2, {},
     "cmd: unrecognized option `--zz=1'\n"},
    {"short_value_missing", {"cmd", "-i"}, kStdShort, kStd, {{'?', kNone, 'i'}, {-1}}, 2, {},
     "cmd: option requires an argument -- i\n"},
    {"short_value_missing_quiet", {"cmd", "-i"}, ":i:", kStd, {{':', kNone, 'i'}, {-1}}, 2, {}, ""},
    {"illegal_letter", {"cmd", "-x"}, kStdShort, kStd, {{'?', kNone, 'x'}, {-1}}, 2, {},
     "cmd: illegal option -- x\n"},
    {"colon_is_never_a_letter", {"cmd", "-:"}, "i:", kStd, {{'?', kNone, ':'}, {-1}}, 2, {},
     "cmd: illegal option -- :\n"},
    {"grouped_letters_give_the_first_twice_and_end", {"cmd", "-ab"}, "abh", kStd,
     {{'a'}, {'a'}, {-1}}, 2, {}, ""},
    {"grouped_letters_then_next_word", {"cmd", "-ab", "-c"}, "abc", kStd,
     {{'a'}, {'a'}, {'c'}, {-1}}, 3, {}, ""},
    {"grouped_unknown_letters_end", {"cmd", "-xy"}, "ab", kStd,
     {{'?', kNone, 'x'}, {'?', kNone, 'x'}, {-1}}, 2, {},
     "cmd: illegal option -- x\ncmd: illegal option -- x\n"},
    {"value_letter_swallows_its_word", {"cmd", "-ovd"}, "o:", kStd, {{'o', "vd"}, {-1}}, 2, {}, ""},
    {"optional_letter_only_in_its_word", {"cmd", "-ofoo", "-o", "bar"}, "o::", kStd,
     {{'o', "foo"}, {'o'}, {-1}}, 3, {}, ""},
    {"double_dash_ends_options", {"cmd", "x", "--", "-i"}, "i:", kStd, {{-1}}, 2,
     {"cmd", "--", "x", "-i"}, ""},
    {"rewritten_output_word", {"cmd", "-\x01utput", "f.txt"}, CLI_OPT_OUTPUT_SHORT "h", kStd,
     {{CLI_OPT_OUTPUT, "utput"}, {-1}}, 2, {}, ""},
    {"dash_alone_is_an_operand", {"cmd", "-", "-h"}, "h", kStd, {{'h'}, {-1}}, 2, {"cmd", "-h", "-"}, ""},
    {"return_in_order", {"cmd", "x", "-a"}, "-a", kStd, {{1, "x"}, {'a'}, {-1}}, 3, {}, ""},
    {"require_order_by_plus", {"cmd", "x", "-a"}, "+a", kStd, {{-1}}, 1, {}, ""},
    {"quiet_after_ordering_character", {"cmd", "-x", "-i"}, "+:i:", kStd,
     {{'?', kNone, 'x'}, {':', kNone, 'i'}, {-1}}, 3, {}, ""},
    {"opterr_zero_is_quiet", {"cmd", "-x"}, "i:", kStd, {{'?', kNone, 'x'}, {-1}}, 2, {}, "", LONG, 0},
    {"long_flag_stored", {"cmd", "--quiet"}, "", kFlag, {{0}, {-1}}, 2, {}, ""},
    {"long_only_name", {"cmd", "-out", "x"}, "o", kStd, {{CLI_OPT_OUTPUT, "x"}, {-1}}, 3, {}, "", LONG_ONLY},
    {"long_only_falls_back_to_letter", {"cmd", "-i", "3"}, "i:", kStd, {{'i', "3"}, {-1}}, 3, {}, "",
     LONG_ONLY},
    {"long_only_unrecognized", {"cmd", "-zz"}, "i:", kStd, {{'?', kNone, 0}, {-1}}, 2, {},
     "cmd: unrecognized option `-zz'\n", LONG_ONLY},
    {"long_only_argument_not_allowed", {"cmd", "-help=x"}, "i:", kStd, {{'?', kNone, 'h'}, {-1}}, 2, {},
     "\t\t\t\t\tcmd: option `-help' doesn't allow an argument\n", LONG_ONLY},
    {"no_long_table_reads_dash_as_letter", {"cmd", "--x"}, "i:", nullptr,
     {{'?', kNone, '-'}, {'?', kNone, '-'}, {-1}}, 2, {},
     "cmd: illegal option -- -\ncmd: illegal option -- -\n", SHORT_ONLY},
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

class GetoptRows : public ::testing::TestWithParam<Row> {
protected:
    // The variable would stop parsing at the first operand, and it is read when the parser
    // initialises, so it has to go before parseAll runs.
    void SetUp() override { unsetenv("POSIXLY_CORRECT"); }
};

TEST_P(GetoptRows, AnswersAndMessages)
{
    const Row &row = GetParam();
    Words w(row.words);
    // opterr is a global shared by all tests in the process. It goes back to 1 right after the
    // parse, so a quiet row does not silence the next one.
    opterr = row.opterr;
    Parsed p = parseAll(w, row.optstring, row.longopts, row.mode);
    opterr = 1;
    EXPECT_EQ(p.calls, row.calls);
    EXPECT_EQ(p.endOptind, row.endOptind);
    // An empty list can mean "unchanged" because a real result holds at least the program name.
    EXPECT_EQ(p.after, row.after.empty() ? row.words : row.after);
    EXPECT_EQ(p.err, row.err);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Parser, GetoptRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// Covers state that the parser carries from one parse to the next, which a table of single parses
// cannot show.
class Getopt : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("POSIXLY_CORRECT"); }
    // A test may leave the parser holding the stop-at-first-operand ordering. Removing the
    // variable and then parsing once from optind 0 replaces it; in the other order the old setting
    // would be read again.
    void TearDown() override
    {
        unsetenv("POSIXLY_CORRECT");
        optind = 0;  // the next parse starts a fresh ordering
        Words w{"cmd"};
        getopt_long(w.argc(), w.argv(), "", nullptr, nullptr);
    }
};

TEST_F(Getopt, PosixlyCorrectIsReadAtInitialisationAndHeldAfter)
{
    // With the variable set, x ends the parse at index 1 and -i stays unread. Without it the words
    // become cmd -i 3 x y and the parse ends at 3.
    const std::vector<std::string> words = {"cmd", "x", "-i", "3", "y"};
    setenv("POSIXLY_CORRECT", "1", 1);
    Words first(words);
    Parsed p = parseAll(first, kStdShort, kStd);
    EXPECT_EQ(p.calls, std::vector<Call>({{-1}}));
    EXPECT_EQ(p.endOptind, 1);

    // Handlers restart at 1, not 0: the ordering chosen first still holds.
    unsetenv("POSIXLY_CORRECT");
    Words second(words);
    optind = 1;
    p = parseAll(second, kStdShort, kStd, LONG, false);
    EXPECT_EQ(p.calls, std::vector<Call>({{-1}}));
    EXPECT_EQ(p.endOptind, 1);

    // optind 0 initialises again.
    Words third(words);
    p = parseAll(third, kStdShort, kStd);
    EXPECT_EQ(p.calls, std::vector<Call>({{'i', "3"}, {-1}}));
    EXPECT_EQ(p.endOptind, 3);
}

TEST_F(Getopt, NewCommandStartsCleanlyAfterOneThatStoppedEarly)
{
    // Six words, with three operands to move behind the two options. An operand range remembered
    // from here would reach past the three words of the second command.
    Words first{"cmd", "a", "b", "c", "-x", "-i"};
    parseAll(first, kStdShort, kStd);
    // The first command stopped in the middle; the next starts at word 1.
    Words second{"cmd", "-o", "vd"};
    optind = 1;
    Parsed p = parseAll(second, kStdShort, kStd, LONG, false);
    EXPECT_EQ(p.calls, std::vector<Call>({{'o', "vd"}, {-1}}));
    EXPECT_EQ(p.endOptind, 3);
}

TEST_F(Getopt, GroupedWordHandedOutAgainToTheNextCommandAtTheSameAddress)
{
    // A handler that stops at the first letter (a help page) leaves the word
    // half handed out; the next command, whose words the shell keeps in the
    // same buffer, must see it from the start again.
    Words w{"cmd", "-ab"};
    optind = 0;
    EXPECT_EQ(getopt_long(w.argc(), w.argv(), "ab", nullptr, nullptr), 'a');
    // The word's address is the same for both commands, so it cannot tell the parser that a new
    // one began; this call does. The answers must then equal those of a fresh "-ab": 'a', 'a', -1.
    getopt_newcommand();
    optind = 1;
    Parsed p = parseAll(w, "ab", nullptr, LONG, false);
    EXPECT_EQ(p.calls, std::vector<Call>({{'a'}, {'a'}, {-1}}));
}

TEST_F(Getopt, LongIndexAndFlag)
{
    Words w{"cmd", "--object", "vd", "--quiet"};
    int index = -1;
    flagTarget = 0;
    optind = 0;
    EXPECT_EQ(getopt_long(w.argc(), w.argv(), kStdShort, kStd, &index), 'o');
    // The index counts rows of the table passed in that call: "object" is row 1 of kStd, and
    // "quiet" below is row 0 of kFlag.
    EXPECT_EQ(index, 1);
    Words f{"cmd", "--quiet"};
    // The first list still has "--quiet" unread. Restarting at 1 with another list and another
    // table must not pick up anything from it.
    optind = 1;
    EXPECT_EQ(getopt_long(f.argc(), f.argv(), "", kFlag, &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(flagTarget, 7);
}

TEST_F(Getopt, NoWordsAndAccessors)
{
    Words w{"cmd"};
    // Set to something other than null, so that the null expected at the end shows that the parser
    // cleared it.
    optarg = w.argv()[0];
    EXPECT_EQ(getopt_long(0, w.argv(), "a", nullptr, nullptr), -1);
    setoptind(1);
    EXPECT_EQ(optind, 1);
    EXPECT_EQ(getopt_long(w.argc(), w.argv(), "a", nullptr, nullptr), -1);
    EXPECT_EQ(getoptarg(), nullptr);
}

}  // namespace
