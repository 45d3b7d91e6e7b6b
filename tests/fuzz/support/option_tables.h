// Every command handler's own option tables, and a checked run of the option
// parser over them.
//
// The tables are found by running each handler once with -h, so a handler
// added to a command table is covered without a change here; a module in no
// command table is listed once in kUnregisteredRows (option_tables.cpp).
#pragma once

#include <string>
#include <vector>

#include "common.h"

namespace qtzfuzz {

// An option string and a copy of the long-option table the handler passed
// (kept for the whole run).
struct OptionTable {
    std::string shortOptions;
    const struct option *longOptions;
};

// One row of the general table, the hidden table or the modules in no table,
// with its handler and the tables that handler parses with.
struct RowTables {
    PCommand_Info row;
    CommandHandler handler;
    std::vector<OptionTable> tables;
};

// The rows of the modules in no command table.
extern const std::vector<PCommand_Info> kUnregisteredRows;

// Found on the first call (which runs every handler with -h, its output to
// /dev/null); aborts when no handler parsed with getopt_long.
const std::vector<RowTables> &rowTables();
// The distinct tables of all rows.
const std::vector<OptionTable> &optionTables();

// Runs getopt_long over the words until it returns -1, and aborts when the
// parser breaks one of its promises: optind never passes argc, optarg points
// into a word (or is NULL), the loop ends within 2 * argc + 4 calls, each
// call returns -1, '?', ':', 1, 0 (a long option with a flag), a letter of
// the option string or a long option's value, and the words are only
// reordered, never lost or doubled. argv[argc] must be NULL.
void checkedOptionLoop(int argc, char **argv, const char *shortOptions, const struct option *longOptions);

}  // namespace qtzfuzz
