/*
 * Scans a handler's command line with getopt_long and tallies each option, then answers the repeat
 * and missing checks from that tally. A handler must run next() until it gives -1 before it asks
 * for the checks, and result() has a meaning once a check has returned true.
 */
#include "Functions/simple/simple_common.h"

OptionLoop::OptionLoop(int argc, char **argv, PCommand_Info row, const char *shortOptions,
                       const struct option *longOptions)
    : argc_(argc), argv_(argv), row_(row), shortOptions_(shortOptions), longOptions_(longOptions) {
    // getopt_long keeps its position in a global, so each new loop must rewind it to the first
    // argument.
    optind = 1;
}

int OptionLoop::next() {
    for (;;) {
        int index = 0;
        const int c = getopt_long(argc_, argv_, shortOptions_, longOptions_, &index);
        if (c == -1) return -1;
        // The mask keeps the index inside the 256 counters. Counting comes before the filter, so
        // the skipped output option is tallied too.
        counts_[static_cast<unsigned>(c) & 0xFF]++;
        if (c != CLI_OPT_OUTPUT) return c;
    }
}

unsigned OptionLoop::count(int option) const { return counts_[static_cast<unsigned>(option) & 0xFF]; }

int OptionLoop::help() const {
    showHelpPage(row_);
    return 0;
}

bool OptionLoop::endChecks(const char *counted, const char *required, int missingResult) {
    if (argc_ == 1) {
        help();
        result_ = 1;
        return true;
    }
    return repeatedOrMissing(counted, required, missingResult);
}

bool OptionLoop::repeatedOrMissing(const char *counted, const char *required, int missingResult) {
    if (repeated(counted)) {
        result_ = 1;
        return true;
    }
    if (missing(required)) {
        result_ = missingResult;
        return true;
    }
    return false;
}

bool OptionLoop::repeated(const char *counted) const {
    for (const char *c = counted; *c; ++c) {
        if (count(*c) > 1) {
            fputs(ErrorDuplicate, stream);
            return true;
        }
    }
    return false;
}

bool OptionLoop::missing(const char *required) const {
    for (const char *c = required; *c; ++c) {
        if (count(*c) == 0) {
            fprintf(stream, OptionRequired, row_->cmd, *c);
            return true;
        }
    }
    return false;
}
