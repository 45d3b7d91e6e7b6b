// The command tables, the dispatcher, the line splitter and the help,
// version and --debug commands, run in-process through the dispatcher.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "commands.h"
#include "shell_capture.h"
#include "zlsetup.h"

using shelltest::ShellOutput;
using shelltest::Words;

namespace {

// The expected text is compared byte for byte, so the trailing spaces before the line breaks
// count. helpList() puts this block ahead of the command rows.
const char kLegend[] =
    "\nLegend: \n  [options] - the options within [] are optional. \n  <x|y|z>   - choose one of the x, y or z. \n"
    "  [<x|y|z>] - choose none or one of the x, y or z. \n\nAbbreviation: \n    VD  - Virtual Disk\n"
    "    PD  - Physical Disk\n    NS  - Namespace\n    BGA - BackGround Activity\n\n"
    "Type '-output [filename]' to output to a file. \nType 'help' to display this page. \n"
    "Type 'help command' to display the help page of 'command'. \n"
    "Type 'command -h' to display help for 'command'. \n\n"
    "Command name is not case sensitive and may be abbreviated if the  \n"
    "abbreviation is unique. Most commands support both short (-) and   \n"
    "long (--) options.Long option names may be abbreviated if the abbreviation  \n"
    "is unique. A long option may take a parameter of the form '--arg=param'  \n"
    "or '--arg param'. Option name is case sensitive, option parameter is not.  \n\n"
    "COMMAND   BRIEF DESCRIPTION \n"
    "-----------------------------------------------------------------\n";

// Closes the expected help listing. It already ends in a line break, and helpList() adds one more,
// so the listing finishes with a blank line.
const char kNonShell[] =
    "\nNon-shell mode \n  qtz_cli [<Adapter ID>] <COMMAND> <OPTIONS>\n  Default Adapter ID is 0.\nE.g.\n"
    "  qtz_cli info -o pd\n  Show all PD information of adapter ID 0.\n\n  qtz_cli 1 info -o pd\n"
    "  Show all PD information of adapter ID 1.\n";

// Has no final line break because helpList() adds one after every short help. At roughly 320
// characters it is the longest short help in kGeneral, which matters for the line buffer there.
const char kResetShort[] =
    ":For reset back-end device\n[Notice]\n  <Default GPIO setting>\n    Set power: \n"
    "        Power pin id 0 means control GPIO4\n        Power pin id 1 means control GPIO5\n"
    "    Set perstn\n        PD id 0 means control GPIO8\n        PD id 1 means control GPIO10\n"
    "        PD id 2 means control GPIO9\n        PD id 3 means control GPIO11";

// One expected row of a command table. The word and short help are compared as text, the handler
// and help page by address.
struct TableRow {
    const char *word;
    CommandHandler handler;
    const char *help;
    const char *shortHelp;
};

// Row order is part of the expectation: expectTable() compares by index, and helpList() prints the
// listing from this array in the same order. A new general command has to be entered here at the
// position it takes in generalCmdTableV1.
const TableRow kGeneral[] = {
    {"?", doHelp, help_help, ":Get brief help for all commands."},
    {"help", doHelp, help_help, ":Get brief help for all commands or detail help for one command."},
    {"adapter", doAdapter, adapter_help, ":Default NVMe Controller the following CLI commands refers to."},
    {"version", doVersion, version_help, ":Show API, CLI and support firmware version"},
    {"smart", doSmart, smart_help, ":Get SSD backend RC/Slot SMART info."},
    {"flash", doFlash, flash_help, ":Update flash image."},
    {"log", doSLog, simple_log_help, ":For show/on/off SPI log"},
    {"info", doSInfo, simple_info_help,
     ":For display NVMe Controller(hba), virtual disk(vd), physical disk(pd) or Namespace(ns) information."},
    {"event", doSEvent, simple_event_help, ":For getting event from NVMe Controller."},
    {"import", doSImport, simple_import_help, ":For import VD"},
    {"init", doSINIT, simple_init_help, ":For start or stop VD initialization."},
    {"mp", doSMP, simple_mp_help, ":For start or stop media patrol for a virtual disk."},
    {"rebuild", doSRebuild, simple_rebuild_help, ":For start or stop VD rebuild."},
    {"debuglv", doSDEBUGLV, simple_debuglv_help, ":For switch debug level target"},
    {"get", doSGet, simple_get_help, ":For getting configuration information of NVMe Controller."},
    {"set", doSSet, simple_set_help, ":For setting configuration parameters of NVMe Controller."},
    {"passthru", doPassthru, passthru_help, ":Passthrough NVMe admin command to backend device"},
    {"spi", doSPI, spi_help, ":Read and write SPI data. Maximal size of SPI data is 4096 bytes."},
    {"vd", doSVD, simple_vd_help, ":For VD create and delete"},
    {"reset", doSReset, simple_reset_help, kResetShort},
    {"led", doSLed, simple_led_help, ":For control LED of device"},
    {"vpd", doSVPD, simple_vpd_help, ":For switch VPD access target"},
    {"dumphba", doSDUMPHBA, simple_dumphba_help, ":For dump hba info data structure"},
    {"gpio", doSGPIO, simple_gpio_help, ":For GPIO setting in HBA info (Only for GPIO 4 to 7)"},
    {"ns", doSNS, simple_ns_help, ":For namespace management"},
    {"identify", doIdentify, identify_help, ":Get controller identify info."},
    {"inverse", doInverse, simple_inverse_help, ":For GPIO 8,9,10 and 11 inverse control."},
    {"vpdread", doVPDRead, vpdread_help, ":Read VPD via standard MI-Send and MI-Receive"},
};

// These commands can be run, but the help listing leaves them out and "help gen" reports that no
// help is available. The row for --debug has an empty short help as well as an empty page.
const TableRow kHidden[] = {
    {"--debug", doDebug, debug_help, ""},
    {"gen", doGen, gen_help,
     ":Using for generate PRP data which file name is prp_data and size is 4K for nvme standard admin command"},
    {"reg", doSReg, simple_reg_help, ":For read and write PCIe register. Maximal size of data is 4 bytes."},
    {"zlf", doSZLF, simple_zlf_help, ":For control manufacture flash tool"},
    {"protect", doSProtect, simple_protect_help, ":For control protection area"},
    {"i2c", doSi2c, simple_i2c_help, ":For test i2c device"},
    {"pcie", doSpcie, simple_pcie_help, ":For get PCIe information from backend device"},
    {"sriov", doSSRIOV, simple_sriov_help, ":For control SRIOV feature"},
    {"hotkey", doHotkey, simple_hotkey_help, ":For hotkey."},
    {"getoemdata", doSGetOEMdata, simple_getoemdata_help, ":For read OEM data."},
    {"mi_passthruread", doMIPassthruRead, mi_passthruread_help,
     ":Read pass-through command via standard MI-Send and MI-Receive"},
    {"mi_passthruwrite", doMIPassthruWrite, mi_passthruwrite_help, ":Write pass-through command via standard MI-Send"},
    {"vm_cmd", doSVM_cmd, simple_vm_cmd_help, ":For get PCIe advanced error reporting from backend PD"},
};

// Compares a live table with its expected rows, index by index, and names the word of a failing
// row through the trace.
void expectTable(const Command_Info *table, QTZ_U16 size, const TableRow *expected, size_t count)
{
    // Must come before the loop, which would otherwise read past the end of a table shorter than
    // expected. A fatal failure returns from this function only, so the caller still goes on to
    // its next table.
    ASSERT_EQ(size, count);
    for (size_t i = 0; i < count; i++) {
        SCOPED_TRACE(expected[i].word);
        EXPECT_STREQ(table[i].cmd, expected[i].word);
        // The stored length includes the terminating NUL, so "info" must have 5 and "?" must have
        // 2.
        EXPECT_EQ(table[i].cmdLen, static_cast<int>(strlen(expected[i].word)) + 1);
        EXPECT_EQ(table[i].cmdHandler, expected[i].handler);
        // Compares pointers, not characters: the row must refer to this very help text, and a copy
        // with the same wording would fail.
        EXPECT_EQ(table[i].cmdHelp, expected[i].help);
        EXPECT_STREQ(table[i].cmdShortHelp, expected[i].shortHelp);
    }
}

TEST(CommandTables, RowsInOrder)
{
    expectTable(generalCmdTableV1, generalCmdTableV1Size(), kGeneral, sizeof kGeneral / sizeof kGeneral[0]);
    expectTable(hiddenCmdTableV1, hiddenCmdTableV1Size(), kHidden, sizeof kHidden / sizeof kHidden[0]);
    // The "Description" output expected from "--debug -h" depends on this page being empty.
    EXPECT_STREQ(debug_help, "");
}

// Rebuilds the page that help prints for a row: the word "Description", then the short help, which
// brings its own colon, then the long help. No separator is added between them.
std::string page(const Command_Info &row)
{
    return std::string("Description") + row.cmdShortHelp + row.cmdHelp;
}

// Looks a row up by its exact, case-sensitive name. An unknown word throws, so a mistyped
// expectation stops with that word instead of passing a null row on.
const Command_Info &generalRow(const char *word)
{
    for (QTZ_U16 i = 0; i < generalCmdTableV1Size(); i++)
        if (strcmp(generalCmdTableV1[i].cmd, word) == 0) return generalCmdTableV1[i];
    throw std::runtime_error(word);
}

// --- the dispatcher ------------------------------------------------------------

// Which row the dispatcher ran, seen by a handler put in place of every row's
// own for the test.
struct Seen {
    // check() resets the whole record before each dispatch, so a count of 1 belongs to the row
    // under test.
    int calls = 0;
    int argc = 0;
    std::string word;
    // Points into the table that was searched, which lets a test tell the general "gen" from the
    // hidden "gen" by address.
    const Command_Info *row = nullptr;
} seen;

// Stands in for the real handlers so that dispatching has no effect beyond filling in the record.
// The word is copied into a string because the argument buffers belong to a Words object that is
// gone after the row, while the record is global.
int recordingHandler(int argc, char *argv[], PCommand_Info cmdInfo)
{
    seen.calls++;
    seen.argc = argc;
    seen.word = argv[0];
    seen.row = cmdInfo;
    // Differs from the 0, 1 and -1 expected when no handler runs, so seeing it as the result
    // proves that the dispatcher hands the handler's own value back.
    return 0x42;
}

// A small replacement for the general table. "alpha" and "alps" share the prefix "alp", and "gen"
// has the same name as a hidden row. The rows carry the recording handler from the start, since
// the fixture swaps handlers in the two real tables only.
Command_Info testGeneral[] = {
    {"alpha", 6, recordingHandler, "", ":alpha"},
    {"alps", 5, recordingHandler, "", ":alps"},
    {"gen", 4, recordingHandler, "", ":gen"},
};

// Runs the dispatcher on the real tables with each handler replaced by the recorder. The tables
// are global, so the original handlers are kept in the fixture and put back after each test;
// otherwise later tests that need real output would reach the recorder.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        pCmdTable = generalCmdTableV1;
        cmdTableSize = generalCmdTableV1Size();
        swap(generalCmdTableV1, generalCmdTableV1Size(), savedGeneral_);
        swap(hiddenCmdTableV1, hiddenCmdTableV1Size(), savedHidden_);
    }
    // Also resets the table pointer and size, because a test may have pointed them at testGeneral.
    // GoogleTest runs this even after a fatal failure in the test body.
    void TearDown() override
    {
        restore(generalCmdTableV1, savedGeneral_);
        restore(hiddenCmdTableV1, savedHidden_);
        pCmdTable = generalCmdTableV1;
        cmdTableSize = generalCmdTableV1Size();
    }

    // One dispatch and what should come of it. The words list needs at least one entry, since
    // check() uses the first as its trace label.
    struct Row {
        std::vector<std::string> words;
        int result;
        const Command_Info *row;  // the row run; nullptr: none
        std::string word;         // word 0 as the handler saw it
        std::string stream;
    };

    // Sends each row through cmdDispatcher() with output captured, then compares the result, the
    // three outputs and the record. A fresh Words per row gives the dispatcher writable arguments
    // without touching the expected data.
    void check(const std::vector<Row> &rows)
    {
        for (const Row &r : rows) {
            SCOPED_TRACE(r.words[0]);
            seen = Seen();
            Words w(r.words);
            ShellOutput o = shelltest::capture([&]() { return cmdDispatcher(w.argc(), w.argv()); });
            EXPECT_EQ(o.result, r.result);
            EXPECT_EQ(o.stream, r.stream);
            // Messages of the dispatcher belong on the shell's stream, so standard output and
            // standard error must stay empty even for refused words.
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, "");
            EXPECT_EQ(seen.row, r.row);
            EXPECT_EQ(seen.calls, r.row != nullptr ? 1 : 0);
            // Without a handler call the argument count and word still hold their reset values, so
            // they are compared only when a row was expected to run.
            if (r.row != nullptr) {
                EXPECT_EQ(seen.argc, w.argc());
                EXPECT_EQ(seen.word, r.word);
            }
        }
    }

private:
    // Saves handlers in table order, so that index i of the saved list belongs to row i. This
    // relies on the list being empty at the start, which holds because GoogleTest builds a new
    // fixture object for each test.
    static void swap(Command_Info *table, QTZ_U16 size, std::vector<CommandHandler> &saved)
    {
        for (QTZ_U16 i = 0; i < size; i++) {
            saved.push_back(table[i].cmdHandler);
            table[i].cmdHandler = recordingHandler;
        }
    }
    static void restore(Command_Info *table, const std::vector<CommandHandler> &saved)
    {
        // Bounded by the number of saved handlers, so it writes back exactly the rows that were
        // swapped.
        for (size_t i = 0; i < saved.size(); i++) table[i].cmdHandler = saved[i];
    }
    std::vector<CommandHandler> savedGeneral_, savedHidden_;
};

// Gives the address inside the live table, which is what the recorder stores, so the two can be
// compared directly.
const Command_Info *general(const char *word)
{
    return &generalRow(word);
}

// The counterpart of general() for the hidden table, needed because generalRow() searches general
// rows only.
const Command_Info *hidden(const char *word)
{
    for (QTZ_U16 i = 0; i < hiddenCmdTableV1Size(); i++)
        if (strcmp(hiddenCmdTableV1[i].cmd, word) == 0) return &hiddenCmdTableV1[i];
    throw std::runtime_error(word);
}

TEST_F(Dispatcher, FindsRowsByNameAndUniqueAbbreviation)
{
    // Matching covers both tables and ignores case, and the handler sees word 0 in lower case but
    // not expanded: "HE" arrives as "he", not "help". "inf" fits info alone, while "in" would also
    // begin init and inverse. A single "-" is enough for --debug because no other row starts with
    // a dash.
    check({
        {{"info", "-o", "hba"}, 0x42, general("info"), "info", ""},
        {{"INFO"}, 0x42, general("info"), "info", ""},
        {{"inf"}, 0x42, general("info"), "inf", ""},
        {{"HE"}, 0x42, general("help"), "he", ""},
        {{"?"}, 0x42, general("?"), "?", ""},
        {{"ve"}, 0x42, general("version"), "ve", ""},
        // an exact name beats the longer names it begins
        {{"get"}, 0x42, general("get"), "get", ""},
        {{"vpd"}, 0x42, general("vpd"), "vpd", ""},
        {{"vpdr"}, 0x42, general("vpdread"), "vpdr", ""},
        // hidden rows, exact and abbreviated
        {{"hot"}, 0x42, hidden("hotkey"), "hot", ""},
        {{"HOTKEY", "-k"}, 0x42, hidden("hotkey"), "hotkey", ""},
        {{"-"}, 0x42, hidden("--debug"), "-", ""},
        {{"--debug"}, 0x42, hidden("--debug"), "--debug", ""},
        {{"mi_passthruw"}, 0x42, hidden("mi_passthruwrite"), "mi_passthruw", ""},
        {{"getoem"}, 0x42, hidden("getoemdata"), "getoem", ""},
    });
}

TEST_F(Dispatcher, RefusesAmbiguousAndInvalidWords)
{
    // Ambiguity counts hidden rows too: "h" begins help and the hidden hotkey, and "re" begins
    // rebuild, reset and the hidden reg. The empty word begins every name. "exi" is invalid
    // because exit is not a table row and so has no abbreviation. The silent filter case needs
    // "--vid=0x" somewhere in the word, in any case, so "--vid=12" is still refused.
    check({
        {{"i"}, 1, nullptr, "", "Ambiguous command 'i'!\n"},
        {{"h"}, 1, nullptr, "", "Ambiguous command 'h'!\n"},
        {{"RE"}, 1, nullptr, "", "Ambiguous command 're'!\n"},
        {{"mi_passthru"}, 1, nullptr, "", "Ambiguous command 'mi_passthru'!\n"},
        {{""}, 1, nullptr, "", "Ambiguous command ''!\n"},
        {{"zzz", "x"}, 1, nullptr, "", "Invalid command 'zzz'!\n"},
        {{"Infos"}, 1, nullptr, "", "Invalid command 'infos'!\n"},
        {{"exi"}, 1, nullptr, "", "Invalid command 'exi'!\n"},
        {{"--vid=12"}, 1, nullptr, "", "Invalid command '--vid=12'!\n"},
        // a word naming the vendor-id filter is passed over in silence
        {{"--VID=0x12"}, 0, nullptr, "", ""},
        {{"x--vid=0x5", "y"}, 0, nullptr, "", ""},
        {{"--vid=0x"}, 0, nullptr, "", ""},
    });
}

TEST_F(Dispatcher, ExitAndQuitInAnyCase)
{
    // The result -1 sets leaving the shell apart from a refused word, which gives 1. Further
    // words, as in "Exit now", make no difference, and nothing is printed.
    check({
        {{"exit"}, -1, nullptr, "", ""},
        {{"Exit", "now"}, -1, nullptr, "", ""},
        {{"QUIT"}, -1, nullptr, "", ""},
        {{"quit"}, -1, nullptr, "", ""},
    });
}

TEST_F(Dispatcher, GeneralRowsComeBeforeHiddenRows)
{
    pCmdTable = testGeneral;
    // Has to equal the number of rows in testGeneral, as the dispatcher knows the table's length
    // only from this variable.
    cmdTableSize = 3;
    // An exact general name wins over an equal hidden one, so "gen" runs the test row. "alph" is
    // unique because "alps" differs at its fourth letter.
    check({
        {{"gen"}, 0x42, &testGeneral[2], "gen", ""},
        {{"alph"}, 0x42, &testGeneral[0], "alph", ""},
        {{"alp"}, 1, nullptr, "", "Ambiguous command 'alp'!\n"},
        // the general gen, the hidden gen and getoemdata
        {{"g"}, 1, nullptr, "", "Ambiguous command 'g'!\n"},
        {{"getoe"}, 0x42, hidden("getoemdata"), "getoe", ""},
        // the table in use is pCmdTable: the real general rows are not searched
        {{"info"}, 1, nullptr, "", "Invalid command 'info'!\n"},
    });
}

TEST_F(Dispatcher, NoWords)
{
    // A null argument array is passed on purpose: with a count of 0 the dispatcher must return
    // before it looks at word 0.
    EXPECT_EQ(cmdDispatcher(0, nullptr), 0);
    EXPECT_EQ(seen.calls, 0);
}

// --- parse -------------------------------------------------------------------

TEST(Parse, SplitsLines)
{
    // The rows follow one rule: a space or tab ends the current word, after which further spaces,
    // but not tabs, are skipped. So "a\t b" gives two words, while in "a \tb" the tab ends an
    // empty word between a and b. A leading separator likewise yields an empty first word, and a
    // trailing one adds nothing. Quotes stay in the word and shield separators inside them; an
    // unpaired quote fails the line.
    struct Row {
        std::string line;
        ParseResult result;
        std::vector<std::string> words;
    } rows[] = {
        {"", PARSE_OK, {}},
        {"info -o vd -i 1", PARSE_OK, {"info", "-o", "vd", "-i", "1"}},
        {"   ", PARSE_OK, {""}},
        {" a", PARSE_OK, {"", "a"}},
        {"a   ", PARSE_OK, {"a"}},
        {"a    b", PARSE_OK, {"a", "b"}},
        {"a\t\tb", PARSE_OK, {"a", "", "b"}},
        {"a\t b", PARSE_OK, {"a", "b"}},
        {"a \tb", PARSE_OK, {"a", "", "b"}},
        {"a\t", PARSE_OK, {"a"}},
        {"\ta", PARSE_OK, {"", "a"}},
        {"x \"a b\" y", PARSE_OK, {"x", "\"a b\"", "y"}},
        {"-f \"my\tfile\"", PARSE_OK, {"-f", "\"my\tfile\""}},
        {"ab\"c d\"e", PARSE_OK, {"ab\"c d\"e"}},
        {"\"\"", PARSE_OK, {"\"\""}},
        {"\"", PARSE_BAD_QUOTE, {}},
        {"a \"b", PARSE_BAD_QUOTE, {}},
        {"\"a\" \"b", PARSE_BAD_QUOTE, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line);
        // parse() takes a writable, NUL-terminated line, so each row gets its own copy, which
        // stays alive until the words have been compared.
        std::vector<char> text(r.line.begin(), r.line.end());
        text.push_back('\0');
        char *argv[CLI_MAX_WORDS];
        int argc = -1;
        EXPECT_EQ(parse(&argc, argv, CLI_MAX_WORDS, text.data()), r.result);
        // For a refused line only the result is checked; the count and the words are not read.
        if (r.result != PARSE_OK) continue;
        std::vector<std::string> words(argv, argv + argc);
        EXPECT_EQ(words, r.words);
    }
}

TEST(Parse, WordLimit)
{
    // With CLI_MAX_WORDS as the limit, 64 words fit and 65 do not. Trailing spaces or a single tab
    // add no word, but in " \t" the space ends word 64 and the tab then ends an empty 65th word,
    // which is one too many.
    struct Row {
        int words;
        const char *tail;
        ParseResult result;
    } rows[] = {{64, "", PARSE_OK}, {64, "   ", PARSE_OK}, {65, "", PARSE_TOO_MANY_WORDS},
                {64, "\t", PARSE_OK}, {64, " \t", PARSE_TOO_MANY_WORDS}};
    for (const Row &r : rows) {
        std::string line;
        // The first word gets no space before it, because a leading space would count as an extra
        // empty word and shift the limit by one.
        for (int i = 0; i < r.words; i++) line += (i ? " w" : "w") + std::to_string(i);
        line += r.tail;
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        char *argv[CLI_MAX_WORDS];
        int argc = -1;
        EXPECT_EQ(parse(&argc, argv, CLI_MAX_WORDS, text.data()), r.result) << r.words << " '" << r.tail << "'";
        if (r.result == PARSE_OK) {
            EXPECT_EQ(argc, 64);
            // Checks that the last permitted slot is really filled, not just counted.
            EXPECT_STREQ(argv[63], "w63");
        }
    }
}

// --- help, version and --debug -------------------------------------------------

std::string helpList()
{
    // Builds the expected listing from kGeneral instead of the live table, so a wrong table row
    // cannot hide by changing both sides of the comparison.
    std::string text = kLegend;
    for (const TableRow &r : kGeneral) {
        // snprintf cuts off silently at this size. The longest line, for reset, takes about 345
        // characters with its padding, so a much longer short help needs a larger buffer here.
        char line[400];
        // Names are padded to 18 columns and followed by one more space, so short helps start in
        // column 20.
        snprintf(line, sizeof line, "%-18s %s\n", r.word, r.shortHelp);
        text += line;
    }
    return text + kNonShell + "\n";
}

// One command line run through the real handlers, with its expected output on the shell's stream
// and on standard error.
struct CommandRow {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    std::string err;
    int result;
    int debugAfter;  // dbg_enable afterwards; -1 when it does not matter
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const CommandRow &row, std::ostream *os)
{
    *os << row.name;
}

// Unlike the Dispatcher fixture this leaves the handlers in place, so the rows test dispatching
// and the commands together.
class ShellCommands : public ::testing::TestWithParam<CommandRow> {
protected:
    void SetUp() override
    {
        pCmdTable = generalCmdTableV1;
        cmdTableSize = generalCmdTableV1Size();
        // Neither 0 nor 1, the values that --debug sets, so a row expecting 7 shows that the
        // command left the switch alone.
        dbg_enable = 7;
    }
    void TearDown() override { dbg_enable = 0; }
};

TEST_P(ShellCommands, Output)
{
    const CommandRow &row = GetParam();
    Words w(row.words);
    ShellOutput o = shelltest::capture([&]() { return cmdDispatcher(w.argc(), w.argv()); });
    EXPECT_EQ(o.stream, row.stream);
    // Command text goes to the shell's stream and option errors to standard error; nothing may
    // reach standard output directly.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, row.err);
    EXPECT_EQ(o.result, row.result);
    if (row.debugAfter >= 0) {
        EXPECT_EQ(dbg_enable, row.debugAfter);
    }
}

const std::string kVersion = "CLI Version: 1.0.0.1041\nSupport Firmware Version: 1.0.x.1039 above\n";
// The version numbers in the example are fixed help text and are not those in kVersion: 1040 here
// against 1041 there. The API line likewise appears only on this page.
const std::string kVersionPage =
    "Description:Show API, CLI and support firmware version\nOptions:\n    -h, --help\nExamples:\n    version \n"
    "    CLI Version: 1.0.0.1040\n    API Version: 1.0.0.1040\n    Support Firmware Version: 1.0.x.1039 above\n\n";
// Shared by "help" and "?", whose rows hold the same long help and differ only in the short one.
// It must stay above the two pages built from it, as these strings are initialised in order of
// definition.
const std::string kHelpPageBody =
    "\nhelp [<command list>]\n\nOptions:\n    <command list>display specified commands' help page \n"
    "    If no option specified, brief description on each command is displayed.\n\n";
const std::string kHelpPage =
    "Description:Get brief help for all commands or detail help for one command." + kHelpPageBody;
const std::string kQuestionPage = "Description:Get brief help for all commands." + kHelpPageBody;
const std::string kEnable = "Set debug mode to enable\n";
const std::string kDisable = "Set debug mode to disable\n";

std::vector<CommandRow> commandRows()
{
    // Pages of info and vd are taken from the live rows, whose contents CommandTables checks
    // separately.
    const std::string info = page(generalRow("info"));
    const std::string vd = page(generalRow("vd"));
    // Some pairs differ only in order or spelling. An unknown name is reported while no known one
    // has come before it, so "foo info" prints both but "info foo" prints just the page. The short
    // output option leaves "f.txt" to be read as a command name, while "--out x" consumes its
    // value. A bad option makes version return 1 with no text, whereas --debug still applies its
    // action and returns 0.
    return {
        {"help_lists_general_rows", {"help"}, helpList(), "", 0, -1},
        {"question_mark_lists_too", {"?"}, helpList(), "", 0, -1},
        {"help_abbreviated", {"HE"}, helpList(), "", 0, -1},
        {"help_pages_in_order", {"help", "info", "vd"}, info + vd, "", 0, -1},
        {"help_unknown_then_known", {"help", "foo", "info"}, "No help available for 'foo'\n" + info, "", 0, -1},
        {"help_known_then_unknown", {"help", "info", "foo"}, info, "", 0, -1},
        {"help_two_unknown", {"help", "foo", "bar"},
         "No help available for 'foo'\nNo help available for 'bar'\n", "", 0, -1},
        {"help_names_are_case_sensitive", {"help", "INFO"}, "No help available for 'INFO'\n", "", 0, -1},
        {"help_hidden_rows_have_no_page", {"help", "gen"}, "No help available for 'gen'\n", "", 0, -1},
        {"help_of_help", {"help", "help"}, kHelpPage, "", 0, -1},
        {"help_dash_h", {"help", "-h"}, kHelpPage, "help: illegal option -- h\n", 0, -1},
        {"question_mark_dash_h", {"?", "-h"}, kQuestionPage, "?: illegal option -- h\n", 0, -1},
        {"help_long_help", {"help", "--help"}, kHelpPage, "help: unrecognized option `--help'\n", 0, -1},
        {"help_output_word_skipped", {"help", "-\x01utput", "f.txt"}, "No help available for 'f.txt'\n", "", 0, -1},
        {"help_long_output_value_skipped", {"help", "--out", "x", "info"}, info, "", 0, -1},
        {"help_grouped_letters", {"help", "-hh"}, kHelpPage, "help: illegal option -- h\n", 0, -1},
        {"version", {"version"}, kVersion, "", 0, -1},
        {"version_abbreviated", {"VERS"}, kVersion, "", 0, -1},
        {"version_bad_option", {"version", "-x"}, "", "version: illegal option -- x\n", 1, -1},
        {"version_value_missing", {"version", "-i"}, "", "version: option requires an argument -- i\n", 1, -1},
        {"version_id_shows_page", {"version", "-i", "3"}, kVersionPage, "", 0, -1},
        {"version_h", {"version", "-h"}, kVersionPage, "", 0, -1},
        {"version_long_help", {"version", "--help"}, kVersionPage, "", 0, -1},
        {"version_long_help_prefix", {"version", "--he"}, kVersionPage, "", 0, -1},
        {"version_output_skipped", {"version", "--output", "f"}, kVersion, "", 0, -1},
        {"version_operand_ignored", {"version", "extra"}, kVersion, "", 0, -1},
        {"debug_alone_enables", {"--debug"}, kEnable, "", 0, 1},
        {"debug_any_value_enables", {"--debug", "-a", "yes"}, kEnable, "", 0, 1},
        {"debug_disable_any_case", {"--debug", "-a", "DISABLE"}, kDisable, "", 0, 0},
        {"debug_enable_any_case", {"--debug", "-a", "Enable"}, kEnable, "", 0, 1},
        {"debug_last_action_wins", {"--debug", "-a", "disable", "-a", "enable"}, kEnable, "", 0, 1},
        {"debug_long_action", {"--debug", "--action=disable"}, kDisable, "", 0, 0},
        {"debug_abbreviated", {"--de", "--act", "disable"}, kDisable, "", 0, 0},
        {"debug_bad_option_still_applies", {"--debug", "-a", "disable", "-x"}, kDisable,
         "--debug: illegal option -- x\n", 0, 0},
        {"debug_value_missing", {"--debug", "-a"}, kEnable, "--debug: option requires an argument -- a\n", 0, 1},
        {"debug_help_page_leaves_switch", {"--debug", "-h"}, "Description", "", 0, 7},
        {"debug_long_help", {"--debug", "--help"}, "Description", "", 0, 7},
    };
}

// Uses the row's name as the test suffix, so a failure shows which command line it was instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Builtins, ShellCommands, ::testing::ValuesIn(commandRows()),
                         [](const ::testing::TestParamInfo<CommandRow> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A process exit status keeps only its low eight bits on POSIX systems, so a failure such as 0x100
// would look like success to the caller.
TEST(ExitStatus, KeepsTheLowBitsAndNeverTurnsAFailureIntoSuccess)
{
    struct {
        // 0x113 passes unchanged because its low byte, 0x13, is not zero. 0x100, 0x200 and -256
        // have a zero low byte and become 1, while a true 0 stays 0.
        int result, status;
    } rows[] = {{0, 0}, {1, 1}, {-1, -1}, {0x113, 0x113}, {0x100, 1}, {0x200, 1}, {-256, 1}};
    for (const auto &r : rows) {
        EXPECT_EQ(cliExitStatus(r.result), r.status) << r.result;
    }
}

}  // namespace

namespace {

// A handler in the manner of the command set: counts its options and refuses
// a repeated one at the end of the options.
int countingHandler(int argc, char *argv[], PCommand_Info)
{
    static const struct option longopts[] = {CLI_LONG_OUTPUT, CLI_LONG_HELP, CLI_LONG_END};
    // Indexed by the option character itself, so it has room for the 7-bit ASCII letters used
    // here.
    int counts[128] = {0};
    int c;
    int calls = 0;
    // The parser's position is global and still holds the value left by the previous command, so
    // it must be set back to the first argument before scanning.
    optind = 1;
    while ((c = getopt_long(argc, argv, "ab" CLI_OPT_OUTPUT_SHORT "h", longopts, nullptr)) != -1) {
        // Turns an endless scan into a failed row with result -100 instead of a hanging test run.
        if (++calls > 100) return -100;  // the parser never ended
        // Output options are passed over before the count, so naming an output file is not taken
        // for a repeat of some letter.
        if (c == CLI_OPT_OUTPUT) continue;
        if (c == '?') return 0;
        counts[c]++;
    }
    // Repeats are looked for only after the scan has ended, so the refusal depends on what the
    // parser returned over the whole command line.
    for (int n : counts) {
        if (n > 1) {
            fprintf(stream, ErrorDuplicate);
            return 1;
        }
    }
    fprintf(stream, "a=%d b=%d\n", counts[static_cast<int>('a')], counts[static_cast<int>('b')]);
    return 0;
}

Command_Info countingTable[] = {{"cnt", 4, countingHandler, "", ":cnt"}};

TEST(GroupedLetters, EndAndAreRefusedAsRepeats)
{
    // No fixture is used here, so the test sets the global table itself and puts the real one back
    // at the end. The checks in the loop are non-fatal, so a failing row does not skip that step.
    pCmdTable = countingTable;
    cmdTableSize = 1;
    struct {
        std::vector<std::string> words;
        std::string stream;
        // "-ab" is refused although each letter is written once: by the end of the scan the parser
        // has returned some letter more than once. Given as separate words, "-a -b" counts one of
        // each and passes. "-a -a" is a plain repeat and gives the same message.
        int result;
    } rows[] = {
        {{"cnt", "-a", "-b"}, "a=1 b=1\n", 0},
        {{"cnt", "-ab"}, "Duplicated option specified.\n", 1},
        {{"cnt", "-ba", "-\x01utput", "f"}, "Duplicated option specified.\n", 1},
        {{"cnt", "-a", "-a"}, "Duplicated option specified.\n", 1},
        {{"cnt", "-b"}, "a=0 b=1\n", 0},
    };
    for (const auto &r : rows) {
        Words w(r.words);
        ShellOutput o = shelltest::capture([&]() { return cmdDispatcher(w.argc(), w.argv()); });
        // The second word labels a failure, so every row needs at least one argument after the
        // command name.
        EXPECT_EQ(o.stream, r.stream) << r.words[1];
        EXPECT_EQ(o.result, r.result) << r.words[1];
    }
    pCmdTable = generalCmdTableV1;
    cmdTableSize = generalCmdTableV1Size();
}

}  // namespace
