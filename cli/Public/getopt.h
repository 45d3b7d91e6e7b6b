/* The program's own option parser, of the GNU kind: short letters, long
 * names with unique abbreviations, the three orderings, "--" and
 * POSIXLY_CORRECT, with the program's own message texts.
 *
 * Differences from the C library's parser, which every handler relies on:
 * - No position inside a word is kept from one call to the next. Each call
 *   starts again at the first letter of the word at optind, so the word -ab
 *   yields 'a'. The same word is handed out at most twice: the second call
 *   yields 'a' again and steps past the word, so a handler that counts its
 *   options sees a repeat (and answers ErrorDuplicate) and no handler can
 *   loop for ever on one word.
 * - A handler sets optind to 1 (not 0) before its first call; the ordering
 *   (and so POSIXLY_CORRECT) is read once, at the first parse of the process,
 *   or again whenever optind is set to 0.
 * - An optional argument (optional_argument) is only taken after '='.
 *
 * Messages go to standard error; their first %s is word 0, the command word.
 *
 * Do not include <getopt.h> from the C library in the same file: it declares
 * its own `struct option`. */
#ifndef QTZ_CLI_GETOPT_H
#define QTZ_CLI_GETOPT_H

#ifndef no_argument
#define no_argument 0
#define required_argument 1
#define optional_argument 2
#endif

/* One row of a long-option table; a table ends with a row whose name is NULL. */
struct option {
    const char *name;
    int has_arg;  /* no_argument, required_argument or optional_argument */
    int *flag;    /* when not NULL, val is stored here and 0 is returned */
    int val;
};

/* Declared as the C library declares them so that both declarations name the
 * same objects; only this parser reads and writes them in this program. */
extern "C" {
extern char *optarg;  /* value of the option just returned, or NULL */
extern int optind;    /* next word to examine */
extern int opterr;    /* messages are printed while not 0 */
extern int optopt;    /* the offending letter or long option value */
}

/* Returns the next option's val or letter, 0 for a long option with a flag,
 * 1 for an operand in return-in-order mode, '?' or ':' on errors, -1 at the
 * end of the options (the operands then stand from optind on, in order). */
int getopt_long(int argc, char **argv, const char *optstring, const struct option *longopts,
                int *longindex);
/* Single-dash long names are tried before short letters. */
int getopt_long_only(int argc, char **argv, const char *optstring, const struct option *longopts,
                     int *longindex);
int getopt(int argc, char **argv, const char *optstring);
char *getoptarg(void);
void setoptind(int index);

/* Forgets the word handed out once (see above). The dispatcher calls it
 * before every handler, so a command never inherits the previous command's
 * state even when its words sit at the same addresses. */
void getopt_newcommand(void);

#endif
