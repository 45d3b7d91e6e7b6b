#include "Functions/array/legacy_common.h"

#include "Functions/info/record_printers.h"
#include "common.h"

bool refusedInJbof() {
    if (adapterIsRaid(adapterInfoOf(gCurrentAdapter))) return false;
    fputs("This feature is not support JBOF.\n", stream);
    return true;
}

bool copyVdName(const char *value, char (&name)[QTZ_VD_NAME_LENGTH + 1]) {
    if (noQuoteStrncpy(name, value, sizeof name) == 0) return true;
    // noQuoteStrncpy has refused a single quote itself; a name that does
    // not fit is this option's to refuse.
    if (value[0] != '\'')
        fprintf(stream, "-n : length of name should be no more than %d characters\n", QTZ_VD_NAME_LENGTH);
    return false;
}

bool vdNameCharactersValid(const char *name) {
    for (const char *p = name; *p; ++p) {
        const char c = *p;
        if (!(c == ' ' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}
