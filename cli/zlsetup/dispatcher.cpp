/*
 * Cuts a typed line into words and runs the command that the first word names. parse works inside
 * the caller's buffer, and its words point into it. cmdDispatcher accepts a full name or an
 * abbreviation that fits one row of both tables together.
 */
#include <string.h>

#include "zlsetup.h"

bool namesVidFilter(const char *word)
{
    return strstr(word, "--vid=0x") != NULL || strstr(word, "--VID=0x") != NULL;
}

namespace {

int runRow(PCommand_Info row, int argc, char *argv[])
{
    /* A handler never inherits parser state from the previous command. */
    getopt_newcommand();
    return row->cmdHandler(argc, argv, row);
}

}  // namespace

// Changes argv[0] to lower case in place. Returns -1 for exit and quit, otherwise the handler's
// result, 1 for an unknown or ambiguous word, or 0 when there is nothing to run.
int cmdDispatcher(int argc, char *argv[])
{
    if (argc < 1 || argv[0] == NULL) return 0;

    char *word = strlwr(argv[0]);
    if (strcmp(word, "exit") == 0 || strcmp(word, "quit") == 0) return -1;

    size_t n = strlen(word);
    int matches = 0;
    PCommand_Info found = NULL;

    struct Table {
        PCommand_Info rows;
        QTZ_U16 size;
    } tables[] = {{pCmdTable, cmdTableSize}, {hiddenCmdTableV1, hiddenCmdTableV1Size()}};

    /* An exact name runs at once; the general table is searched first. */
    for (const Table &t : tables) {
        for (QTZ_U16 i = 0; t.rows != NULL && i < t.size; i++) {
            PCommand_Info row = &t.rows[i];
            if (strncmp(row->cmd, word, n) != 0) continue;
            // cmdLen counts the terminating zero, so "vpd" (n = 3) equals the row with 4, not
            // vpdread with 8.
            if (static_cast<size_t>(row->cmdLen) == n + 1) return runRow(row, argc, argv);
            matches++;
            found = row;
        }
    }

    if (matches == 1) return runRow(found, argc, argv);
    if (matches > 1) {
        fprintf(stream, "Ambiguous command '%s'!\n", word);
        return 1;
    }
    if (namesVidFilter(word)) return 0;
    fprintf(stream, "Invalid command '%s'!\n", word);
    return 1;
}

// argv needs room for maxWords pointers and gets no closing NULL. On an error *pArgc stays 0,
// though text and argv may already be changed.
ParseResult parse(int *pArgc, char *argv[], int maxWords, char *text)
{
    int argc = 0;
    char *start = text;
    char *p = text;

    *pArgc = 0;
    while (*p != '\0') {
        if (*p == ' ' || *p == '\t') {
            *p = '\0';
            if (argc >= maxWords) return PARSE_TOO_MANY_WORDS;
            argv[argc++] = start;
            p++;
            while (*p == ' ') p++;
            start = p;
            continue;
        }
        if (*p == '"') {
            // Jumping to the closing quote keeps blanks inside the word; the quotes stay in it.
            char *close = strchr(p + 1, '"');
            if (close == NULL) return PARSE_BAD_QUOTE;
            p = close;
        }
        if (p[1] == '\0') {
            if (argc >= maxWords) return PARSE_TOO_MANY_WORDS;
            argv[argc++] = start;
        }
        p++;
    }
    *pArgc = argc;
    return PARSE_OK;
}
