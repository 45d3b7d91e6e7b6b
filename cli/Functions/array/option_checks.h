// The modules that only check their options and then end (locate, reset,
// assign): each option is a number or one keyword of a few, refused with its
// own text; then repeated and missing options are refused. Nothing is sent.
#pragma once

#include <initializer_list>

#include "common.h"

struct CheckedOption {
    int letter;
    // The keywords the value may be (any case); none: a decimal number.
    std::initializer_list<const char *> keywords;
    const char *refusal;  // printed with the typed value as its argument
};

struct OptionChecks {
    const char *shortOptions;
    const struct option *longOptions;
    std::initializer_list<CheckedOption> options;
    const char *counted;   // refused when given twice
    const char *required;  // the first of them missing is named
};

// Runs the checks: 0 when they pass or help was asked for, else 1.
int checkOptionsOnly(int argc, char *argv[], PCommand_Info cmdInfo, const OptionChecks &checks);
