/*
 * Collects the option tables that the command handlers pass to getopt_long, and drives the parser
 * over given words while checking its results. The linker sends the program's getopt_long calls to
 * the wrapper here, which adds the tables to the list that recording points at and then calls the
 * real parser. findTables sets recording around each handler it runs, rowTables keeps the outcome
 * for the rest of the run, and optionTables reduces it to distinct tables.
 */
#include "option_tables.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <list>

#include "Functions/array/legacy_commands.h"
#include "Functions/simple/unregistered.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/unregistered.h"
#include "Functions/varn/mfnd_common.h"
#include "fuzz_input.h"
#include "zlsetup.h"

// The program's getopt_long, reached through the linker's --wrap (see
// CMakeLists.txt), so that the tables handlers pass are seen on their way.
extern "C" int __real__Z11getopt_longiPPcPKcPK6optionPi(int argc, char **argv, const char *optstring,
                                                         const struct option *longopts, int *longindex);

namespace qtzfuzz {

// The modules in no command table; a new one is one more line here.
const std::vector<PCommand_Info> kUnregisteredRows = {
    &simple_create_row, &simple_delete_row, &simple_sf_row, &simple_offline_row, &simple_chkalive_row,
    &format_row, &write_row, &read_row, &compare_row, &writezero_row, &writeuncor_row, &vf_manage_row,
    &vpdwrite_row, &mi_send_row, &mi_receive_row, &mi_admin_send_row, &mi_admin_receive_row,
    &mfnd_manage_row, &mfnd_identify_row, &mfnd_operation_row, &mfnd_properties_row, &mfnd_event_row,
    &mfnd_child_ctrl_row, &simple_oemdata_row, &simple_qos_row, &simple_aer_row, &simple_cse_row, &simple_ioq_row,
    &sbsms_row, &simple_iomon_row, &simple_test_row, &info_row, &get_row, &set_row, &mp_row, &rebuild_row, &init_row,
    &delete_row, &import_row, &create_row, &simple_log_vdm_row, &locate_row, &reset_row, &spare_row, &vpd_row,
    &id_pd_row, &ns_row, &event_row, &dump_row,
};

}  // namespace qtzfuzz

namespace {

// Set only while findTables is inside a handler; with null the wrapper just passes calls through,
// as it does for checkedOptionLoop.
std::vector<qtzfuzz::OptionTable> *recording = nullptr;

// A copy of a long-option table that lives as long as the run: a handler
// may build its table for one call only. A flag points at an int of the
// copy's own.
struct OwnedTable {
    // The rows hold c_str() pointers into these strings, so they must not move: a deque leaves
    // existing elements in place on push_back, whereas a growing vector would relocate short
    // strings together with their characters.
    std::deque<std::string> names;
    std::vector<struct option> rows;
    int flag = 0;
};
// A list, because rows point at the flag inside their own OwnedTable and callers keep pointers to
// the rows; adding another table moves none of the earlier ones.
std::list<OwnedTable> ownedTables;

// Walks both tables up to the row with a null name, which each must have. Flags are compared only
// as null or not null, since a copy's flag points at its own int and would never equal the
// handler's address.
bool sameRows(const struct option *a, const struct option *b) {
    for (;; ++a, ++b) {
        if ((a->name == nullptr) != (b->name == nullptr)) return false;
        if (a->name == nullptr) return true;
        if (strcmp(a->name, b->name) != 0 || a->has_arg != b->has_arg || (a->flag == nullptr) != (b->flag == nullptr) ||
            a->val != b->val)
            return false;
    }
}

// Returns the copy already held when the rows match, so equal tables share one address and
// addTable can compare pointers instead of contents. Passing in a pointer that came from here
// gives the same pointer back.
const struct option *keep(const struct option *longOptions) {
    if (longOptions == nullptr) return nullptr;
    for (const OwnedTable &t : ownedTables)
        if (sameRows(t.rows.data(), longOptions)) return t.rows.data();
    OwnedTable &copy = ownedTables.emplace_back();
    for (const struct option *o = longOptions;; ++o) {
        if (o->name == nullptr) {
            copy.rows.push_back({nullptr, 0, nullptr, 0});
            break;
        }
        copy.names.push_back(o->name);
        copy.rows.push_back({copy.names.back().c_str(), o->has_arg, o->flag != nullptr ? &copy.flag : nullptr, o->val});
    }
    return copy.rows.data();
}

void addTable(std::vector<qtzfuzz::OptionTable> &tables, const char *shortOptions, const struct option *longOptions) {
    const struct option *kept = keep(longOptions);
    for (const qtzfuzz::OptionTable &t : tables)
        if (t.shortOptions == shortOptions && t.longOptions == kept) return;
    tables.push_back({shortOptions, kept});
}

std::vector<qtzfuzz::RowTables> findTables() {
    std::vector<PCommand_Info> rows;
    for (QTZ_U16 i = 0; i < generalCmdTableV1Size(); i++) rows.push_back(&generalCmdTableV1[i]);
    for (QTZ_U16 i = 0; i < hiddenCmdTableV1Size(); i++) rows.push_back(&hiddenCmdTableV1[i]);
    for (PCommand_Info row : qtzfuzz::kUnregisteredRows) rows.push_back(row);

    FILE *saved = stream;
    stream = qtzfuzz::devNull();
    std::vector<qtzfuzz::RowTables> all;
    size_t parsing = 0;
    for (PCommand_Info row : rows) {
        qtzfuzz::RowTables found{row, row->cmdHandler, {}};
        // The words are writable local arrays because argv takes char *; a command name beyond 63
        // characters is cut by snprintf.
        char word[64], help[] = "-h";
        snprintf(word, sizeof word, "%s", row->cmd);
        char *argv[] = {word, help, nullptr};
        // The wrapper appends straight into found.tables, so recording is cleared again before
        // found is copied into the list and goes out of scope.
        recording = &found.tables;
        getopt_newcommand();
        row->cmdHandler(2, argv, row);
        recording = nullptr;
        parsing += !found.tables.empty();
        all.push_back(found);
    }
    stream = saved;
    if (parsing == 0) {
        fprintf(stderr, "option_tables: no handler reached getopt_long; is the --wrap name still right?\n");
        abort();
    }
    return all;
}

bool validResult(int c, const char *shortOptions, const struct option *longOptions) {
    if (c == -1 || c == '?' || c == ':' || c == 0 || c == 1) return true;
    // The upper bound matters because strchr converts its argument to char: a long option's value
    // of 0x161 would otherwise pass as the letter 'a' (0x61).
    if (c > 0 && c < 256 && c != ':' && strchr(shortOptions, c) != nullptr) return true;
    // Options with a flag are passed over: for them the parser stores val through the flag and
    // returns 0, so val itself is no valid result.
    for (const struct option *o = longOptions; o != nullptr && o->name != nullptr; ++o)
        if (o->flag == nullptr && o->val == c) return true;
    return false;
}

[[noreturn]] void breach(const char *what, int argc, char **argv) {
    fprintf(stderr, "option parser breach: %s (argc %d, optind %d)\n", what, argc, optind);
    for (int i = 0; i < argc; ++i) fprintf(stderr, "  argv[%d] = \"%s\"\n", i, argv[i]);
    abort();
}

}  // namespace

// The name is __wrap_ followed by the mangled name of getopt_long(int, char **, const char *,
// const option *, int *), and must change together with that signature. Recording comes before the
// real call, so a table is noted even if parsing stops at the first word.
extern "C" int __wrap__Z11getopt_longiPPcPKcPK6optionPi(int argc, char **argv, const char *optstring,
                                                         const struct option *longopts, int *longindex) {
    if (recording != nullptr) addTable(*recording, optstring, longopts);
    return __real__Z11getopt_longiPPcPKcPK6optionPi(argc, argv, optstring, longopts, longindex);
}

namespace qtzfuzz {

const std::vector<RowTables> &rowTables() {
    static const std::vector<RowTables> all = findTables();
    return all;
}

const std::vector<OptionTable> &optionTables() {
    static const std::vector<OptionTable> distinct = [] {
        std::vector<OptionTable> tables;
        // The kept pointers are fed through addTable again, which drops a pair of option string
        // and table that several handlers share.
        for (const RowTables &r : rowTables())
            for (const OptionTable &t : r.tables) addTable(tables, t.shortOptions.c_str(), t.longOptions);
        return tables;
    }();
    return distinct;
}

void checkedOptionLoop(int argc, char **argv, const char *shortOptions, const struct option *longOptions) {
    struct Word {
        char *text;
        size_t length;
    };
    // Taken before the first call, since the parser may reorder argv; the checks need the words'
    // original addresses and lengths.
    std::vector<Word> words;
    for (int i = 0; i < argc; ++i) words.push_back({argv[i], strlen(argv[i])});
    char *const command = argv[0];

    // With argc 3 the limit is 10, so an eleventh call aborts instead of letting the target hang.
    const long limit = 2L * argc + 4;
    for (long calls = 1;; ++calls) {
        if (calls > limit) breach("the loop did not end within 2 * argc + 4 calls", argc, argv);
        int index = -1;
        const int c = getopt_long(argc, argv, shortOptions, longOptions, &index);
        if (optind < 0 || optind > argc) breach("optind passed argc", argc, argv);
        if (optarg != nullptr) {
            bool inside = false;
            // The end is inclusive: an empty argument points at the word's terminating NUL, which
            // still belongs to the word.
            for (const Word &w : words) inside = inside || (optarg >= w.text && optarg <= w.text + w.length);
            if (!inside) breach("optarg points outside every word", argc, argv);
        }
        if (!validResult(c, shortOptions, longOptions)) breach("a result no table names", argc, argv);
        if (c == -1) break;
    }

    if (argv[0] != command || argv[argc] != nullptr) breach("word 0 or the end of the words moved", argc, argv);
    // Sorting the addresses ignores order but still shows a lost or repeated word, and tells apart
    // two words with the same text.
    std::vector<char *> before, after(argv, argv + argc);
    for (const Word &w : words) before.push_back(w.text);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (before != after) breach("a word was lost or doubled", argc, argv);
}

}  // namespace qtzfuzz
