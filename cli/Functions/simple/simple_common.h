// The option conventions shared by the vendor command handlers: the loop
// over getopt_long that skips the shared output option and counts every
// option met, the help page, and the end-of-options checks (the command
// word alone, repeated options, required options).
//
// A handler reads as:
//
//     OptionLoop options(argc, argv, cmdInfo, "a:i:\x01:h", longOptions);
//     for (int c; (c = options.next()) != -1;) {
//         switch (c) {
//         case 'a': ... a refused value: print its message, return 0 ...
//         case '?': return 0;
//         default: return options.help();          // -h and unhandled letters
//         }
//     }
//     if (options.endChecks("ai", "a", 0)) return options.result();
//     ... build and send the command ...
#pragma once

#include <array>

#include "common.h"

class OptionLoop {
public:
    OptionLoop(int argc, char **argv, PCommand_Info row, const char *shortOptions, const struct option *longOptions);

    // The next option of the handler's own (the shared output option is
    // skipped here), with its value in value(); -1 at the end of the options.
    int next();
    const char *value() const { return optarg; }
    unsigned count(int option) const;

    // Prints the row's help page; returns 0, the result of a help request.
    int help() const;

    // The end-of-options checks in their order: the command word alone
    // (help page, result 1), any of `counted` given twice (ErrorDuplicate,
    // result 1), the first of `required` missing (OptionRequired with the
    // row's word, result `missingResult`). True when the handler must
    // return result().
    bool endChecks(const char *counted, const char *required, int missingResult);
    // The same without the first check, for handlers whose command word
    // alone is no help request.
    bool repeatedOrMissing(const char *counted, const char *required, int missingResult);
    // The two refusals of endChecks on their own, for handlers whose checks
    // come in another order or with other results: true after printing
    // ErrorDuplicate for an option of `counted` given twice, or
    // OptionRequired for the first option of `required` not given.
    bool repeated(const char *counted) const;
    bool missing(const char *required) const;
    int result() const { return result_; }

    PCommand_Info row() const { return row_; }

private:
    int argc_;
    char **argv_;
    PCommand_Info row_;
    const char *shortOptions_;
    const struct option *longOptions_;
    std::array<unsigned, 256> counts_{};
    int result_ = 0;
};
