// Option values that are numbers, decimal or, when they hold "0x",
// hexadecimal: a table row per option with the largest value its field holds
// and its own refusal text.
#pragma once

#include <stddef.h>

#include "common.h"

struct NumberOption {
    int option;
    QTZ_U32 maxValue;
    const char *refusal;  // printed with the typed value as its argument
    unsigned flags = QTZ_NUM_HEX;  // the forms readNumber takes
};

template <size_t N>
const NumberOption *findNumberOption(const NumberOption (&table)[N], int option) {
    for (const NumberOption &row : table)
        if (row.option == option) return &row;
    return NULL;
}

// Reads value (none reads as the empty text) into *number; a value that is
// not a number or does not fit gets the row's refusal and false.
inline bool readNumberOption(const NumberOption &row, const char *value, QTZ_U32 *number) {
    if (value != NULL && readNumberU32(value, row.flags, row.maxValue, number)) return true;
    fprintf(stream, row.refusal, value != NULL ? value : "");
    return false;
}

// The numbers a handler read, by option letter.
template <class T = QTZ_U32>
class OptionValues {
public:
    T &operator[](int option) { return values_[static_cast<unsigned>(option) & 0x7F]; }
    const T &operator[](int option) const { return values_[static_cast<unsigned>(option) & 0x7F]; }

private:
    T values_[128] = {};
};
