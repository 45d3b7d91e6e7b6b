/* The shell: program entry, the two command tables, the dispatcher and the
 * line splitter. */
#ifndef QTZ_CLI_ZLSETUP_H
#define QTZ_CLI_ZLSETUP_H

#include "common.h"

extern Command_Info generalCmdTableV1[];
extern Command_Info hiddenCmdTableV1[];
QTZ_U16 generalCmdTableV1Size(void);
QTZ_U16 hiddenCmdTableV1Size(void);

/* A shell line holds at most this many characters and words. */
#define CLI_MAX_LINE 2047
#define CLI_MAX_WORDS 64

/* Runs the command named by argv[0] (lower-cased in place) from either
 * table, by exact name or unique abbreviation. Returns -1 for "exit" and
 * "quit", else the handler's result; 1 for an ambiguous or invalid word, 0
 * for a word naming the vendor-id filter. */
int cmdDispatcher(int argc, char *argv[]);

/* 1 when a word names the vendor-id filter ("--vid=0x" or "--VID=0x"). */
bool namesVidFilter(const char *word);

typedef enum { PARSE_OK = 0, PARSE_BAD_QUOTE = 1, PARSE_TOO_MANY_WORDS = 2 } ParseResult;

/* Splits text in place into words: blanks and TABs separate them (each TAB
 * ends a word, a run of blanks counts once), a double-quoted stretch stays
 * in one word with its quotes. Stores at most maxWords word pointers in argv
 * and their count in *pArgc. */
ParseResult parse(int *pArgc, char *argv[], int maxWords, char *text);

/* The exit status for a command's result: the process keeps its low 8 bits,
 * and a failure whose low 8 bits are 0 (0x100) exits with 1, not 0. */
int cliExitStatus(int result);

/* The whole program: start-up, one command or the shell, shut-down.
 * Returns the exit status. */
int cliMain(int argc, char *argv[]);

#endif
