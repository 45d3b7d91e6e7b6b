/* What every command file includes: the command table row, the shell's
 * globals, the shared option conventions and the record-line formats.
 *
 * A command file includes this header and writes its handler as a
 * CommandHandler:
 *
 *     int doFoo(int argc, char *argv[], PCommand_Info cmdInfo);
 *
 * All of a command's output goes to `stream` unless its description names
 * standard output or standard error. */
#ifndef QTZ_CLI_COMMON_H
#define QTZ_CLI_COMMON_H

#include <stdio.h>

#include "errorMsg.h"
#include "getopt.h"
#include "qtz_records.h"
#include "qtz_types.h"
#include "utility.h"

#define CLI_VERSION "1.0.0.1041"

struct _Command_Info;

/* word count, words (word 0 is the command word, lower-cased), the row */
typedef int (*CommandHandler)(int argc, char *argv[], struct _Command_Info *cmdInfo);

/* One row of a command table. */
typedef struct _Command_Info {
    const char *cmd;           /* command word, lower case */
    int cmdLen;                /* strlen(cmd) + 1; the exact-match test uses it */
    CommandHandler cmdHandler;
    const char *cmdHelp;       /* help page */
    const char *cmdShortHelp;  /* one line, begins with ':' */
} Command_Info, *PCommand_Info;

/* The shared output option. `main` rewrites the word "-output" so that the
 * parser reads it as this option with an attached value; every handler lists
 * it (CLI_OPT_OUTPUT_SHORT in the option string, CLI_LONG_OUTPUT in the long
 * table) and skips the value CLI_OPT_OUTPUT without effect. */
#define CLI_OPT_OUTPUT 1
#define CLI_OPT_OUTPUT_SHORT "\x01:"
#define CLI_LONG_OUTPUT {"output", required_argument, NULL, CLI_OPT_OUTPUT}
#define CLI_LONG_HELP {"help", no_argument, NULL, 'h'}
#define CLI_LONG_END {NULL, 0, NULL, 0}

/* Output of every command: standard output, or the "-output" file. */
extern FILE *stream;
/* Debug traces; only the hidden --debug command changes it. */
extern QTZ_U8 dbg_enable;
/* 0-based index of the controller commands address. */
extern QTZ_U8 gCurrentAdapter;
/* 1 when the command line named an adapter number. */
extern QTZ_U8 gSpecificAdapterFlag;
/* Controllers that discovery accepted. */
extern QTZ_U8 gNumAdaptersFound;
/* 1 when ids are typed and shown 1-based (0 on this platform). */
extern QTZ_U8 g_oneBaseMode;
/* One record per controller, in registry order; owned by main. A record
 * whose read failed at start-up stays zeroed. */
extern PNVME_Adapter_Info g_pAdInfos;
/* The general table in use; main sets it before anything is dispatched. */
extern PCommand_Info pCmdTable;
extern QTZ_U16 cmdTableSize;

/* Record lines: a label left-justified in a field of the given width, a
 * blank, the value. They are macros so that the compiler checks the
 * arguments: fprintf(stream, fmt_Num, 18, "Max PD", (long)n). */
#define fmt_Num "%-*s %ld\n"
#define fmt_Num64 "%-*s %lu\n"
#define fmt_Str "%-*s %s\n"
#define fmt_Hex "%-*s 0x%x\n"
#define fmt_Hex64 "%-*s 0x%llx\n"
#define fmt_Str64 "%-*s %ls\n"
#define fmt_Array "%-*s %ld %ld\n"

/* Prints a row's help page to stream: "Description", the short help (which
 * begins with ':'), then the page, each as stored. */
void showHelpPage(const Command_Info *cmdInfo);

#endif
