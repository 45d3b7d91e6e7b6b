// The qtz_cli program end to end on the emulated host: start-up, the output
// file, the vendor-id word, dispatch, the shell and its limits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"

namespace {

// Two controllers of the maker.
const char kTwo[] =
    R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"},
                     {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3"}]})";
// No controller at all.
const char kNone[] = R"({"adapters": []})";
// One controller of the maker and two of the vendor 0x1234.
const char kMixed[] =
    R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"},
                     {"name": "vmhba5", "signature": "nvmeMgmt-vmhba5", "pci": {"vid": "0x1234"}},
                     {"name": "vmhba6", "signature": "nvmeMgmt-vmhba6", "pci": {"vid": "0x1234"}}]})";

// Printed when the shell opens. Its presence or absence in a row's expected output therefore tells
// whether the arguments led to the shell or to a single command.
const std::string kBanner = "CLI Version: 1.0.0.1041\nWelcome to NVMe Command Line Interface.\n\n";
const std::string kVersion = "CLI Version: 1.0.0.1041\nSupport Firmware Version: 1.0.x.1039 above\n";
// Comes before any other output when discovery finds nothing, so rows put it in front of the
// banner or the command's text.
const std::string kNoController = "No NVMe Controller is found.\n";

// The total counts the controllers left after the vendor filter: kMixed holds three, but
// --vid=0x1234 gives 2. The current ID counts from 0.
std::string adapterList(int total, int current)
{
    return "Total number of NVMe Controllers: " + std::to_string(total) +
           "\nCurrent default NVMe Controller ID for CLI commands: " + std::to_string(current) + "\n";
}

// Works in two places: as the expected file it means that none may exist, and as fileBefore it
// means that none is created. The leading control character keeps it apart from real file text,
// and it is compared by content.
const char kMissing[] = "\x01missing";  // the output file must not exist afterwards

// One run of the program. The last three members have defaults, but they are positional, so a row
// that sets fileBefore has to spell out file and host as well.
struct ProgramRow {
    const char *name;
    std::vector<std::string> args;  // after the program name; {out} and {dir} are replaced
    std::string input;              // standard input
    std::string out;
    std::string err;
    int status;
    std::string file = kMissing;    // the output file afterwards
    const char *host = kTwo;
    std::string fileBefore = kMissing;
};

// Puts the real temporary paths into a row's text. The tables are built before any directory
// exists, so they can hold just the placeholders.
std::string expand(std::string text, const qtztest::TempDir &dir)
{
    // Each search starts again at the beginning of the text and repeats until the key is gone. A
    // replacement must therefore not contain its own key, or the loop would not end.
    const std::pair<std::string, std::string> keys[] = {{"{out}", dir.file("out.txt")}, {"{dir}", dir.path()}};
    for (const auto &k : keys)
        for (size_t at; (at = text.find(k.first)) != std::string::npos;) text.replace(at, k.first.size(), k.second);
    return text;
}

// Any failure of stat counts as absent, including a directory on the way that cannot be searched.
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs qtz_cli on a fresh copy of the host.
qtztest::RunResult runProgram(const qtztest::TempDir &dir, const char *host, const std::vector<std::string> &args,
                              const std::string &input)
{
    // Written before each run, so a second run in the same directory can use another host.
    // ListsTheGeneralTable relies on this when it goes from kTwo to kNone.
    qtztest::writeFile(dir.file("host.json"), host);
    std::vector<std::string> argv = {qtztest::buildPath("cli/qtz_cli")};
    for (const std::string &a : args) argv.push_back(expand(a, dir));
    // getenv gives null when PATH is unset, and building a string from null is undefined, hence
    // the fallback below. The built tools directory goes in front, so its programs are found
    // before system ones of the same name.
    const char *path = getenv("PATH");
    // The empty POSIXLY_CORRECT entry belongs to the expected results: under it "version x -h"
    // shows the help page, so an option after an operand is still read.
    // PosixlyCorrectStopsAtTheFirstOperand passes "1" instead and gets the version text for the
    // same words.
    std::map<std::string, std::string> env = {
        {"QTZEMU_HOST", dir.file("host.json")},
        {"QTZEMU_LOG", dir.file("commands.log")},
        {"PATH", qtztest::buildPath("platform/tools") + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
        {"POSIXLY_CORRECT", ""},
    };
    // The input is expanded too, because a shell line may name {out}, as in
    // not_special_inside_the_shell.
    return qtztest::run(argv, env, expand(input, dir));
}

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ProgramRow &row, std::ostream *os)
{
    *os << row.name;
}

// Holds no state of its own. Each row gets a new temporary directory in the test body, so files of
// one row cannot reach another.
class Program : public ::testing::TestWithParam<ProgramRow> {};

TEST_P(Program, Outputs)
{
    const ProgramRow &row = GetParam();
    qtztest::TempDir dir;
    const std::string outFile = dir.file("out.txt");
    // Has to happen before the run: the row appended_in_any_case expects "before\n" to survive in
    // front of the version text.
    if (row.fileBefore != kMissing) qtztest::writeFile(outFile, row.fileBefore);
    qtztest::RunResult r = runProgram(dir, row.host, row.args, row.input);
    // Expected texts pass through expand as well, since messages quote the file path that the
    // program was given.
    EXPECT_EQ(r.out, expand(row.out, dir));
    EXPECT_EQ(r.err, expand(row.err, dir));
    EXPECT_EQ(r.status, row.status);
    // Without an expected file the path must not exist at all; an empty file would fail here. That
    // shows the program did not open it.
    if (row.file == kMissing) {
        EXPECT_FALSE(exists(outFile));
    } else {
        EXPECT_EQ(qtztest::readFile(outFile), expand(row.file, dir));
    }
}

std::string repeat(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; i++) all += text;
    return all;
}

// The count includes "help" itself: words(64) is "help" and 63 times x. Any count below 2 gives
// just "help".
std::string words(int count)
{
    std::string line = "help";
    for (int i = 1; i < count; i++) line += " x";
    return line;
}

// kTwo has controllers 0 and 1, so 2 is the first number refused. Numbers are shown as signed
// 32-bit values: 4294967295 becomes -1 and 2147483648 becomes -2147483648, while one too wide for
// 32 bits is echoed as typed. 256 would turn into 0 if cut to a byte, and the delete command in
// that row would then run on controller 0. A refusal still ends with status 0. With no controller,
// the adapter number is not checked.
const ProgramRow kStartUp[] = {
    {"adapter_number_selects_controller", {"1", "adapter", "--list"}, "", adapterList(2, 1), "", 0},
    {"empty_adapter_word_is_0", {"", "adapter", "--list"}, "", adapterList(2, 0), "", 0},
    {"adapter_number_with_leading_zeros", {"001", "version"}, "", kVersion, "", 0},
    {"adapter_number_beyond_count", {"5"}, "", "Adapter ID 5 is not exist\n", "", 0},
    {"adapter_number_equal_to_count", {"2", "version"}, "", "Adapter ID 2 is not exist\n", "", 0},
    {"adapter_256_is_not_controller_0", {"256", "vd", "-a", "delete", "-i", "0"}, "", "Adapter ID 256 is not exist\n",
     "", 0},
    {"adapter_beyond_count_goes_to_stream", {"5", "version", "-output", "{out}"}, "", "", "", 0,
     "Adapter ID 5 is not exist\n"},
    // negative as a signed 32-bit number: refused on standard output before the output file is opened
    {"adapter_negative_on_standard_output", {"4294967295", "version", "-output", "{out}"}, "",
     "Adapter ID -1 is not exist\n", "", 0},
    {"adapter_bit_31", {"2147483648"}, "", "Adapter ID -2147483648 is not exist\n", "", 0},
    {"adapter_wider_than_32_bits", {"99999999999999999999"}, "", "Adapter ID 99999999999999999999 is not exist\n", "",
     0},
    {"adapter_largest_positive", {"2147483647"}, "", "Adapter ID 2147483647 is not exist\n", "", 0},
    {"no_controller_single_command_ends_silently", {"info", "-o", "hba"}, "", kNoController, "", 0, kMissing, kNone},
    {"no_controller_version_runs", {"version"}, "", kNoController + kVersion, "", 0, kMissing, kNone},
    {"no_controller_only_exact_lower_case_words", {"HELP"}, "", kNoController, "", 0, kMissing, kNone},
    {"no_controller_abbreviation_does_not_run", {"ve"}, "", kNoController, "", 0, kMissing, kNone},
    {"no_controller_shell_ends_at_once", {}, "version\n", kNoController + kBanner, "", 0, kMissing, kNone},
    {"no_controller_adapter_number_not_checked", {"7", "version"}, "", kNoController + kVersion, "", 0, kMissing,
     kNone},
};

// The program rewrites "-output" to "-\x01utput" before dispatch, as the first row's message
// shows. A command such as help, which does not parse that word as an option, then takes the file
// name as an ordinary word. Just the first "-output" is rewritten; a second one reaches the
// command as the letter o. Writes to /dev/full fail with "No space left on device" on Linux, so
// those rows check that a lost write turns even a successful version into status 1. Their expected
// file stays kMissing because out.txt is not the target.
const ProgramRow kOutputFile[] = {
    {"rewritten_word_as_command_word", {"-output", "{out}"}, "", "", "", 1, "Invalid command '-\x01utput'!\n"},
    {"file_name_read_by_help", {"help", "-output", "{out}"}, "", "", "", 0, "No help available for '{out}'\n"},
    {"appended_in_any_case", {"version", "-OUTPUT", "{out}"}, "", "", "", 0, "before\n" + kVersion, kTwo,
     "before\n"},
    {"rewritten_word_keeps_its_case", {"help", "-OutPut", "{out}"}, "", "", "", 0,
     "No help available for '{out}'\n"},
    {"last_word_is_not_a_file", {"version", "-output"}, "", "", "version: illegal option -- o\n", 1},
    {"only_the_first_counts", {"help", "-output", "{out}", "-output", "{dir}/second.txt"}, "", "",
     "help: illegal option -- o\n", 0,
     "Description:Get brief help for all commands or detail help for one command.\nhelp [<command list>]\n\n"
     "Options:\n    <command list>display specified commands' help page \n"
     "    If no option specified, brief description on each command is displayed.\n\n"},
    {"file_that_cannot_be_opened", {"version", "-output", "{dir}/missing/f.txt"}, "", "",
     "Cannot open output file '{dir}/missing/f.txt': No such file or directory\n", 1},
    // A stream that cannot take what was written fails the run, whatever the command's own result.
    {"file_that_cannot_be_written", {"version", "-output", "/dev/full"}, "", "",
     "Cannot write output file '/dev/full': No space left on device\n", 1},
    {"file_that_cannot_take_a_long_output", {"help", "-output", "/dev/full"}, "", "",
     "Cannot write output file '/dev/full': No space left on device\n", 1},
    {"shell_output_that_cannot_be_written", {"--vid=0x1234", "-output", "/dev/full"}, "version\nexit\n", "",
     "Cannot write output file '/dev/full': No space left on device\n", 1, kMissing, kMixed},
    {"failed_command_and_unwritten_file", {"zzz", "-output", "/dev/full"}, "", "",
     "Cannot write output file '/dev/full': No space left on device\n", 1},
    {"with_vendor_id_word_the_whole_shell_goes_to_the_file", {"--vid=0x1234", "-output", "{out}"},
     "version\nhelp zz\nexit\n", "", "", 0, kBanner + kVersion + "No help available for 'zz'\n", kMixed},
    {"not_special_inside_the_shell", {}, "version -output {out}\nexit\n", kBanner, "version: illegal option -- o\n",
     0},
};

// One controller in kMixed has no vendor given and two have 0x1234, so a total of 2 proves that
// the filter took effect. Position matters: "info --vid=0x1234" opens the shell without running
// info, and "1 --vid=0x1234 adapter --list" runs the command, but "1 version --vid=0x1234" prints
// nothing. A filter of 0x0 neither filters nor opens the shell.
const ProgramRow kVendorIdWord[] = {
    {"without_adapter_number_opens_the_shell", {"info", "--vid=0x1234"}, "adapter --list\n",
     kBanner + adapterList(2, 0), "", 0, kMissing, kMixed},
    {"filter_limits_discovery", {"--vid=0x1234"}, "adapter --list\n", kBanner + adapterList(2, 0), "", 0, kMissing,
     kMixed},
    {"upper_case_form", {"--VID=0x1234"}, "adapter --list\n", kBanner + adapterList(2, 0), "", 0, kMissing, kMixed},
    {"last_word_wins", {"--vid=0x4321", "--vid=0x1234"}, "adapter --list\n", kBanner + adapterList(2, 0), "", 0,
     kMissing, kMixed},
    {"zero_filter_is_dispatched_in_silence", {"--vid=0x0"}, "", "", "", 0},
    {"after_adapter_number_before_command", {"1", "--vid=0x1234", "adapter", "--list"}, "", adapterList(2, 1), "",
     0, kMissing, kMixed},
    {"after_adapter_number_without_command_opens_the_shell", {"1", "--vid=0x1234"}, "adapter --list\n",
     kBanner + adapterList(2, 1), "", 0, kMissing, kMixed},
    {"after_adapter_number_must_come_next", {"1", "version", "--vid=0x1234"}, "", "", "", 0, kMissing, kMixed},
    {"no_controller_of_that_vendor", {"--vid=0x4321"}, "version\n", kNoController + kBanner, "", 0, kMissing,
     kMixed},
};

// Names match in any case and by unique prefix, and the hidden --debug row follows the same rule,
// so a bare "-" reaches it. Messages show the word in lower case: Zzz comes back as 'zzz'. A new
// command starting with "ve" would make the VE row ambiguous.
const ProgramRow kDispatch[] = {
    {"exact_name", {"version"}, "", kVersion, "", 0},
    {"unique_prefix_any_case", {"VE"}, "", kVersion, "", 0},
    {"ambiguous", {"i"}, "", "Ambiguous command 'i'!\n", "", 1},
    {"ambiguous_across_tables", {"h"}, "", "Ambiguous command 'h'!\n", "", 1},
    {"invalid", {"Zzz", "-x"}, "", "Invalid command 'zzz'!\n", "", 1},
    {"hidden_row_exact", {"--debug", "-a", "disable"}, "", "Set debug mode to disable\n", "", 0},
    {"hidden_row_by_prefix", {"-"}, "", "Set debug mode to enable\n", "", 0},
    {"exit_as_command", {"exit"}, "", "", "", 255},
    {"quit_as_command", {"QUIT", "now"}, "", "", "", 255},
    {"handler_result_is_status", {"version", "-x"}, "", "", "version: illegal option -- x\n", 1},
};

// Must stay above kShell and kHelpVersionDebug, which copy it while they are being built; objects
// in one source file are initialised from top to bottom. kOutputFile stands earlier and so spells
// the text out.
const std::string kHelpPage =
    "Description:Get brief help for all commands or detail help for one command.\nhelp [<command list>]\n\n"
    "Options:\n    <command list>display specified commands' help page \n"
    "    If no option specified, brief description on each command is displayed.\n\n";
// The numbers in the examples are fixed page text. They differ from kVersion, which is what the
// command prints, so the two are kept as separate strings.
const std::string kVersionPage =
    "Description:Show API, CLI and support firmware version\nOptions:\n    -h, --help\nExamples:\n    version \n"
    "    CLI Version: 1.0.0.1040\n    API Version: 1.0.0.1040\n    Support Firmware Version: 1.0.x.1039 above\n\n";

// In the row of odd lines, the empty line gives the hint about exit, the blanks give an ambiguous
// empty command, the open quote is refused, verSION runs, and EXIT ends the shell before the last
// line. The limits are tested on both sides: 2047 characters pass and 2048 do not, 64 words pass
// and 65 do not. The 64-word line is "help" with 63 unknown names, hence one message plus 62
// repeats. Command errors leave the shell's status at 0.
const ProgramRow kShell[] = {
    {"opens_on_controller_0", {}, "adapter --list\n", kBanner + adapterList(2, 0), "", 0},
    {"opens_on_the_adapter_number", {"1"}, "adapter --list\nexit\n", kBanner + adapterList(2, 1), "", 0},
    {"empty_blank_and_quote_lines", {}, "\n   \n\"x\nverSION\nEXIT\nversion\n",
     kBanner + "Type 'exit' to exit CLI.\nAmbiguous command ''!\nInvalid quoted string.\n" + kVersion, "", 0},
    {"quit_in_any_case", {}, "Quit\nversion\n", kBanner, "", 0},
    {"end_of_input_ends_as_exit", {}, "version", kBanner + kVersion, "", 0},
    {"empty_input", {}, "", kBanner, "", 0},
    {"commands_go_on_after_errors", {}, "zz\nversion -x\nve\n",
     kBanner + "Invalid command 'zz'!\n" + kVersion, "version: illegal option -- x\n", 0},
    {"debug_in_the_shell", {}, "--debug\n--de -a disable\n",
     kBanner + "Set debug mode to enable\nSet debug mode to disable\n", "", 0},
    {"vendor_id_word_in_silence", {}, "--vid=0x12\n", kBanner, "", 0},
    {"line_of_2047_characters_is_dispatched", {}, repeat("a", 2047) + "\n",
     kBanner + "Invalid command '" + repeat("a", 2047) + "'!\n", "", 0},
    {"line_of_2048_characters_is_refused", {}, repeat("a", 2048) + "\nversion\n",
     kBanner + "Command line is too long (at most 2047 characters).\n" + kVersion, "", 0},
    {"line_of_64_words_is_dispatched", {}, words(64) + "\n",
     kBanner + "No help available for 'x'\n" + repeat("No help available for 'x'\n", 62), "", 0},
    {"line_of_65_words_is_refused", {}, words(65) + "\nversion\n",
     kBanner + "Too many words in command line (at most 64).\n" + kVersion, "", 0},
    {"grouped_letters_end", {}, "help -ab\nversion -hx\n", kBanner + kHelpPage + kVersionPage,
     "help: illegal option -- a\n", 0},
};

// help stops after the first page it shows: "foo version" reports foo and then prints the page,
// while "version foo" prints the page and says nothing of foo. A bad option to help or --debug
// leaves the status at 0, but version answers 1. After a bad option --debug still switches debug
// mode on.
const ProgramRow kHelpVersionDebug[] = {
    {"help_with_unknown_then_known", {"help", "foo", "version"}, "", "No help available for 'foo'\n" + kVersionPage,
     "", 0},
    {"help_known_then_unknown", {"help", "version", "foo"}, "", kVersionPage, "", 0},
    {"help_hidden_row", {"help", "gen"}, "", "No help available for 'gen'\n", "", 0},
    {"help_long_option_word", {"help", "--debug"}, "", kHelpPage, "help: unrecognized option `--debug'\n", 0},
    {"help_dash_h", {"help", "-h"}, "", kHelpPage, "help: illegal option -- h\n", 0},
    {"question_mark_page", {"?", "--help"}, "",
     "Description:Get brief help for all commands.\nhelp [<command list>]\n\n"
     "Options:\n    <command list>display specified commands' help page \n"
     "    If no option specified, brief description on each command is displayed.\n\n",
     "?: unrecognized option `--help'\n", 0},
    {"version_page", {"version", "-i", "3"}, "", kVersionPage, "", 0},
    {"version_value_missing", {"version", "-i"}, "", "", "version: option requires an argument -- i\n", 1},
    {"version_under_posix_order", {"version", "x", "-h"}, "", kVersionPage, "", 0},
    {"debug_page_is_empty", {"--debug", "--help"}, "", "Description", "", 0},
    {"debug_bad_option", {"--debug", "-q"}, "", "Set debug mode to enable\n", "--debug: illegal option -- q\n", 0},
};

// GoogleTest accepts letters, digits and underscores here and needs the names to be unique within
// one table.
std::string rowName(const ::testing::TestParamInfo<ProgramRow> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(StartUp, Program, ::testing::ValuesIn(kStartUp), rowName);
INSTANTIATE_TEST_SUITE_P(OutputFile, Program, ::testing::ValuesIn(kOutputFile), rowName);
INSTANTIATE_TEST_SUITE_P(VendorIdWord, Program, ::testing::ValuesIn(kVendorIdWord), rowName);
INSTANTIATE_TEST_SUITE_P(Dispatch, Program, ::testing::ValuesIn(kDispatch), rowName);
INSTANTIATE_TEST_SUITE_P(Shell, Program, ::testing::ValuesIn(kShell), rowName);
INSTANTIATE_TEST_SUITE_P(HelpVersionDebug, Program, ::testing::ValuesIn(kHelpVersionDebug), rowName);

TEST(ProgramHelp, ListsTheGeneralTable)
{
    qtztest::TempDir dir;
    qtztest::RunResult r = runProgram(dir, kTwo, {"help"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The list itself is compared in-process; here its frame and its bounds.
    const std::string head = "\nLegend: \n";
    const std::string tail =
        "vpdread            :Read VPD via standard MI-Send and MI-Receive\n\nNon-shell mode \n"
        "  qtz_cli [<Adapter ID>] <COMMAND> <OPTIONS>\n  Default Adapter ID is 0.\nE.g.\n  qtz_cli info -o pd\n"
        "  Show all PD information of adapter ID 0.\n\n  qtz_cli 1 info -o pd\n  Show all PD information of adapter ID 1.\n\n";
    // Comparing a fixed length from the start checks the frame without tying this test to the list
    // between head and tail.
    EXPECT_EQ(r.out.compare(0, head.size(), head), 0);
    // Has to stop the test on failure: with a shorter output the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    // One search over the rule and the two lines after it also proves that "?" and "help" come
    // first in the list.
    EXPECT_NE(r.out.find("-----------------------------------------------------------------\n"
                         "?                  :Get brief help for all commands.\n"
                         "help               :Get brief help for all commands or detail help for one command.\n"),
              std::string::npos);
    // the same text with and without a controller
    qtztest::RunResult none = runProgram(dir, kNone, {"help"}, "");
    // The first run's output is the reference, so the notice has to be the sole difference.
    EXPECT_EQ(none.out, kNoController + r.out);
}

TEST(ProgramOptions, PosixlyCorrectStopsAtTheFirstOperand)
{
    qtztest::TempDir dir;
    qtztest::writeFile(dir.file("host.json"), kTwo);
    const char *path = getenv("PATH");
    // Built here instead of through runProgram, because that helper fixes POSIXLY_CORRECT to an
    // empty value.
    std::map<std::string, std::string> env = {
        {"QTZEMU_HOST", dir.file("host.json")},
        {"PATH", qtztest::buildPath("platform/tools") + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
        {"POSIXLY_CORRECT", "1"},
    };
    // the -h after the operand is an operand too
    qtztest::RunResult one = qtztest::run({qtztest::buildPath("cli/qtz_cli"), "version", "x", "-h"}, env);
    // The operand x ends option reading, so -h is not seen and the version text appears instead of
    // the page.
    EXPECT_EQ(one.out, kVersion);
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(one.status, 0);
    // and in the shell, for every command of the run
    qtztest::RunResult shell =
        qtztest::run({qtztest::buildPath("cli/qtz_cli")}, env, "help version x -h\nversion x -h\nversion -h\n");
    // The three lines give the page, since help reads "version" as a name, then the version text,
    // because x hides -h, and last the page, because -h now comes first.
    EXPECT_EQ(shell.out, kBanner + kVersionPage + kVersion + kVersionPage);
    EXPECT_EQ(shell.err, "");
}

}  // namespace
