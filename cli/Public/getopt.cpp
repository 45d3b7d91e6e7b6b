/*
 * Parses command words one option per call, with short letters, long names and values. The three
 * public entry points all lead to parseInternal, which moves skipped operands behind the options,
 * hands long names to longOption and reads short letters itself. Progress lives in optind and the
 * file-level state st, so only one parse can run at a time. Callers repeat the call until it
 * returns -1, and optind then points at the first operand. A new command must reset optind first.
 */
#include "getopt.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
// Points into the caller's argv or is NULL; nothing is copied, so it must not be freed and lasts
// only as long as argv.
char *optarg = NULL;
int optind = 1;
int opterr = 1;
// After '?' or ':' this holds the letter or value of the failing option, and 0 for a long name
// that is unknown or ambiguous.
int optopt = '?';
}

namespace {

enum Ordering { REQUIRE_ORDER = 0, PERMUTE = 1, RETURN_IN_ORDER = 2 };

struct ParserState {
    const char *nextchar = NULL;
    Ordering ordering = PERMUTE;
    // Operands passed over so far occupy [first_nonopt, last_nonopt); equal bounds mean there are
    // none.
    int first_nonopt = 1;
    int last_nonopt = 1;
    bool initialized = false;
    /* The grouped word handed out once without being stepped past. */
    char **groupArgv = NULL;
    int groupIndex = -1;
    const char *groupWord = NULL;
};

ParserState st;

/* Swaps the skipped operands [first_nonopt, last_nonopt) with the options
 * handled since, [last_nonopt, optind), each block keeping its order. */
void exchange(char **argv)
{
    // With the words cmd a -x and bounds 1, 2 and optind 3, one swap gives cmd -x a, and the
    // bounds become 2 and 3, again around the operand.
    int bottom = st.first_nonopt;
    int middle = st.last_nonopt;
    int top = optind;

    while (top > middle && middle > bottom) {
        // Each round swaps the shorter block into its final place and leaves a smaller problem of
        // the same kind, so no extra storage is needed. Here the operands are shorter and go to
        // the far end.
        if (top - middle > middle - bottom) {
            int len = middle - bottom;
            for (int i = 0; i < len; i++) {
                char *tem = argv[bottom + i];
                argv[bottom + i] = argv[top - (middle - bottom) + i];
                argv[top - (middle - bottom) + i] = tem;
            }
            top -= len;
        } else {
            int len = top - middle;
            for (int i = 0; i < len; i++) {
                char *tem = argv[bottom + i];
                argv[bottom + i] = argv[middle + i];
                argv[middle + i] = tem;
            }
            bottom += len;
        }
    }
    // The operands moved up by the number of options that were placed ahead of them.
    st.first_nonopt += (optind - st.last_nonopt);
    st.last_nonopt = optind;
}

bool isOperand(char **argv, int index)
{
    // A lone "-" counts as an operand, since no letter follows the dash.
    return argv[index][0] != '-' || argv[index][1] == '\0';
}

// Chooses how operands are treated and returns optstring without its ordering character. The
// choice stays in st for later calls, which skip such a character without reading it again; only
// optind 0 brings the parser back here.
const char *initialize(const char *optstring)
{
    st.first_nonopt = st.last_nonopt = optind;
    if (optstring[0] == '-') {
        st.ordering = RETURN_IN_ORDER;
        ++optstring;
    } else if (optstring[0] == '+') {
        st.ordering = REQUIRE_ORDER;
        ++optstring;
    } else if (getenv("POSIXLY_CORRECT") != NULL) {
        st.ordering = REQUIRE_ORDER;
    } else {
        st.ordering = PERMUTE;
    }
    st.initialized = true;
    return optstring;
}

/* nextchar points at the name after the dash(es) of argv[optind]. Returns
 * -2 when long_only found no row and the word should be read as a letter. */
int longOption(int argc, char **argv, const char *optstring, const struct option *longopts,
               int *longindex, bool long_only, bool print_errors, const char *prefix)
{
    const char *name = st.nextchar;
    // The name ends at '=' or at the end of the word: object=mfnd has a name length of 6.
    size_t namelen = strcspn(name, "=");
    const struct option *pfound = NULL;
    int indfound = 0;
    bool ambig = false;

    for (int i = 0; longopts[i].name != NULL; i++) {
        // A full match wins at once, even if earlier rows made the name look ambiguous.
        if (strncmp(longopts[i].name, name, namelen) == 0 && strlen(longopts[i].name) == namelen) {
            pfound = &longopts[i];
            indfound = i;
            ambig = false;
            break;
        }
        // Unique beginnings are accepted. With the mfnd_manage table, --CCI finds CCID, while --CC
        // fits both CCID and CCPEC, which return different letters, and is ambiguous.
        if (strncmp(longopts[i].name, name, namelen) == 0) {
            if (pfound == NULL) {
                pfound = &longopts[i];
                indfound = i;
            } else if (long_only || pfound->has_arg != longopts[i].has_arg ||
                       pfound->flag != longopts[i].flag || pfound->val != longopts[i].val) {
                ambig = true;
            }
        }
    }

    if (ambig) {
        if (print_errors) fprintf(stderr, "%s: option `%s' is ambiguous\n", argv[0], argv[optind]);
        st.nextchar = NULL;
        optind++;
        optopt = 0;
        return '?';
    }

    if (pfound == NULL) {
        /* A single-dash word may still be a short letter. */
        if (long_only && argv[optind][1] != '-' && strchr(optstring, argv[optind][1]) != NULL)
            return -2;
        if (print_errors) {
            if (long_only && argv[optind][1] != '-')
                fprintf(stderr, "%s: unrecognized option `%c%s'\n", argv[0], argv[optind][0], name);
            else
                fprintf(stderr, "%s: unrecognized option `--%s'\n", argv[0], name);
        }
        st.nextchar = NULL;
        optind++;
        optopt = 0;
        return '?';
    }

    // Steps past the option word first, so that optind names the candidate for a separate value.
    optind++;
    st.nextchar = NULL;
    if (name[namelen] == '=') {
        if (pfound->has_arg != no_argument) {
            // Skips the '=', so --object=mfnd yields "mfnd". Nothing after the sign gives an empty
            // string, which is not treated as a missing value.
            optarg = const_cast<char *>(name + namelen + 1);
        } else {
            if (print_errors) {
                if (prefix[1] == '-')
                    fprintf(stderr, "\t\t\t\t\t%s: option `--%s' doesn't allow an argument\n", argv[0],
                            pfound->name);
                else
                    fprintf(stderr, "\t\t\t\t\t%s: option `%c%s' doesn't allow an argument\n",
                            argv[0], prefix[0], pfound->name);
            }
            optopt = pfound->val;
            return '?';
        }
    } else if (pfound->has_arg == required_argument) {
        if (optind < argc) {
            // The next word is taken whatever it looks like, even if it begins with a dash.
            optarg = argv[optind++];
        } else {
            if (print_errors)
                fprintf(stderr, "%s: option `%s' requires an argument\n", argv[0], argv[optind - 1]);
            optopt = pfound->val;
            return optstring[0] == ':' ? ':' : '?';
        }
    }
    if (longindex != NULL) *longindex = indfound;
    // Rows with a flag pointer store their value there and return 0, so 0 does not mean the end of
    // the options.
    if (pfound->flag != NULL) {
        *pfound->flag = pfound->val;
        return 0;
    }
    return pfound->val;
}

int parseInternal(int argc, char **argv, const char *optstring, const struct option *longopts,
                  int *longindex, bool long_only)
{
    if (argc < 1) return -1;
    // No position inside a word survives from one call to the next; optarg is cleared so that an
    // old value cannot be mistaken for a new one.
    st.nextchar = NULL;
    optarg = NULL;

    /* Was the word at optind handed out once already, unfinished? */
    bool secondTime = st.groupIndex == optind && st.groupArgv == argv && optind < argc &&
                      st.groupWord == argv[optind];
    // Cleared after the test, so the record counts only for the call directly after the one that
    // made it.
    st.groupArgv = NULL;
    st.groupIndex = -1;
    st.groupWord = NULL;

    if (optind == 0 || !st.initialized) {
        if (optind == 0) optind = 1;
        optstring = initialize(optstring);
    } else if (optstring[0] == '-' || optstring[0] == '+') {
        ++optstring;
    }
    /* A ':' after the ordering character makes the parser quiet, as it makes
     * a missing value answer ':'. */
    bool print_errors = opterr != 0 && optstring[0] != ':';

    /* A new command restarted optind below the previous bounds. */
    if (st.last_nonopt > optind) st.last_nonopt = optind;
    if (st.first_nonopt > optind) st.first_nonopt = optind;

    // Options handled since the last operands are moved ahead of them, then the next run of
    // operands is skipped and added to the range. For cmd a -h b, where h takes no value, the
    // second call reorders to cmd -h a b and skips b as well.
    if (st.ordering == PERMUTE) {
        if (st.first_nonopt != st.last_nonopt && st.last_nonopt != optind)
            exchange(argv);
        else if (st.last_nonopt != optind)
            st.first_nonopt = optind;
        while (optind < argc && isOperand(argv, optind)) optind++;
        st.last_nonopt = optind;
    }

    // Everything behind "--" is an operand. The range is stretched to argc, and setting optind to
    // argc makes the next test end the parse.
    if (optind != argc && strcmp(argv[optind], "--") == 0) {
        optind++;
        if (st.first_nonopt != st.last_nonopt && st.last_nonopt != optind)
            exchange(argv);
        else if (st.first_nonopt == st.last_nonopt)
            st.first_nonopt = optind;
        st.last_nonopt = argc;
        optind = argc;
    }

    if (optind >= argc) {
        // Steps back to the first skipped operand so the caller finds them all from optind on:
        // index 2 for cmd -h a b.
        if (st.first_nonopt != st.last_nonopt) optind = st.first_nonopt;
        return -1;
    }

    // Reached only in the two modes that do not permute. One stops at the first operand, the other
    // returns it as the value of option 1.
    if (isOperand(argv, optind)) {
        if (st.ordering == REQUIRE_ORDER) return -1;
        optarg = argv[optind++];
        return 1;
    }

    if (longopts != NULL) {
        if (argv[optind][1] == '-') {
            st.nextchar = argv[optind] + 2;
            return longOption(argc, argv, optstring, longopts, longindex, long_only, print_errors,
                              "--");
        }
        // With long_only, a single-dash word is tried as a long name if it has more than one
        // letter or its letter is not in optstring.
        if (long_only && (argv[optind][2] != '\0' || strchr(optstring, argv[optind][1]) == NULL)) {
            st.nextchar = argv[optind] + 1;
            int code = longOption(argc, argv, optstring, longopts, longindex, long_only,
                                  print_errors, "-");
            if (code != -2) return code;
        }
    }

    /* A short letter. */
    const char *word = argv[optind];
    st.nextchar = word + 1;
    char c = *st.nextchar++;
    const char *temp = strchr(optstring, c);
    bool wordDone = *st.nextchar == '\0';
    bool takesValue = temp != NULL && c != ':' && temp[1] == ':';

    // A finished word is passed now, so a required value is looked for in the word after it. If
    // the letter takes a value and text follows, the step is left to the code that reads that
    // text.
    if (wordDone) {
        ++optind;
    } else if (!takesValue) {
        /* The word is not finished and stays at optind (no position inside
         * it is kept). Hand it out twice at most. */
        if (secondTime) {
            ++optind;
        } else {
            st.groupArgv = argv;
            st.groupIndex = optind;
            st.groupWord = word;
        }
    }

    // ':' marks values in optstring and can therefore never be an option letter itself.
    if (temp == NULL || c == ':') {
        if (print_errors) fprintf(stderr, "%s: illegal option -- %c\n", argv[0], c);
        optopt = c;
        st.nextchar = NULL;
        return '?';
    }

    if (temp[1] == ':') {
        if (temp[2] == ':') {
            /* optional value: only the rest of its own word */
            if (*st.nextchar != '\0') {
                optarg = const_cast<char *>(st.nextchar);
                optind++;
            } else {
                optarg = NULL;
            }
        } else if (*st.nextchar != '\0') {
            // The rest of the word is the value, so -i5 yields "5" and the word is passed here.
            optarg = const_cast<char *>(st.nextchar);
            optind++;
        } else if (optind >= argc) {
            if (print_errors)
                fprintf(stderr, "%s: option requires an argument -- %c\n", argv[0], c);
            optopt = c;
            // A leading ':' in optstring lets the caller tell a missing value from an unknown
            // option.
            c = optstring[0] == ':' ? ':' : '?';
        } else {
            optarg = argv[optind++];
        }
    }
    st.nextchar = NULL;
    return c;
}

}  // namespace

int getopt_long(int argc, char **argv, const char *optstring, const struct option *longopts,
                int *longindex)
{
    return parseInternal(argc, argv, optstring, longopts, longindex, false);
}

int getopt_long_only(int argc, char **argv, const char *optstring, const struct option *longopts,
                     int *longindex)
{
    return parseInternal(argc, argv, optstring, longopts, longindex, true);
}

int getopt(int argc, char **argv, const char *optstring)
{
    // Without a long table, words with two dashes go through the short-letter path.
    return parseInternal(argc, argv, optstring, NULL, NULL, false);
}

char *getoptarg(void)
{
    return optarg;
}

void setoptind(int index)
{
    // Moving backwards is allowed, because parseInternal pulls its operand bounds down to the new
    // position.
    optind = index;
}

void getopt_newcommand(void)
{
    // Forgets a half-read word, so a new command with the same argv, index and word pointer is not
    // taken for a repeat of the old one.
    st.groupArgv = NULL;
    st.groupIndex = -1;
    st.groupWord = NULL;
}
