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
    if (value != NULL && readNumberU32(value, QTZ_NUM_HEX, row.maxValue, number)) return true;
    fprintf(stream, row.refusal, value != NULL ? value : "");
    return false;
}
