#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <editline/readline.h>

#include <vector>

#include "qtz_api.h"
#include "zlsetup.h"

namespace {

/* The name of the "-output" file while stream is that file, and the errno
 * of the first write to it that failed. */
const char *outputName = NULL;
int outputError = 0;

/* Returns 1 when the "-output" file did not take all that was written to
 * it (said on standard error), else 0. */
int shutDown()
{
    QTZ_Final();
    free(g_pAdInfos);
    g_pAdInfos = NULL;
    int failed = 0;
    if (stream != NULL && stream != stdout) failed = closeOutputFile(stream, outputName, outputError);
    stream = stdout;
    outputName = NULL;
    outputError = 0;
    return failed;
}

/* The one refusal of an adapter number: the number as a signed 32-bit
 * value, or the word as typed when the number does not fit 32 bits. */
void refuseAdapter(FILE *out, const char *word, _QTZ_U64 value)
{
    if (value <= 0xFFFFFFFFu || word == NULL)
        fprintf(out, "Adapter ID %d is not exist\n", static_cast<int>(static_cast<QTZ_U32>(value)));
    else
        fprintf(out, "Adapter ID %s is not exist\n", word);
}

void runShell()
{
    static char line[CLI_MAX_LINE + 1];
    char *words[CLI_MAX_WORDS + 1];

    for (;;) {
        if (fflush(stream) != 0 && outputError == 0) outputError = errno;
        fflush(stdout);
        char *typed = readline("> ");
        if (typed == NULL) return; /* end of input ends the shell as exit does */
        add_history(typed);
        size_t len = strlen(typed);
        if (len > CLI_MAX_LINE) {
            free(typed);
            fprintf(stream, "Command line is too long (at most %d characters).\n", CLI_MAX_LINE);
            continue;
        }
        memcpy(line, typed, len + 1);
        free(typed);

        int count = 0;
        ParseResult parsed = parse(&count, words, CLI_MAX_WORDS, line);
        if (parsed == PARSE_BAD_QUOTE) {
            fprintf(stream, "Invalid quoted string.\n");
        } else if (parsed == PARSE_TOO_MANY_WORDS) {
            fprintf(stream, "Too many words in command line (at most %d).\n", CLI_MAX_WORDS);
        } else if (count == 0) {
            fprintf(stream, "Type 'exit' to exit CLI.\n");
        } else {
            words[count] = NULL;
            if (cmdDispatcher(count, words) == -1) return;
        }
    }
}

}  // namespace

int cliExitStatus(int result)
{
    if (result != 0 && (result & 0xFF) == 0) return 1;
    return result;
}

int cliMain(int argc, char *argv[])
{
    QTZ_U16 *vidFilter = QTZ_Adapter_GetDeviceVID();
    *vidFilter = 0;
    stream = stdout;
    g_oneBaseMode = QTZ_Adapter_GetOneBaseMode();

    /* The words after the program name stand from index 1, NULL-terminated. */
    std::vector<char *> words(argv, argv + (argc > 0 ? argc : 0));
    if (words.empty()) words.push_back(const_cast<char *>("qtz_cli"));

    /* Adapter number, read in full so that no value wraps onto another
     * controller. */
    _QTZ_U64 adapterIndex = 0;
    if (words.size() > 1 && isNumber(words[1])) {
        _QTZ_U64 typed;
        if (!readNumber(words[1], QTZ_NUM_DEC, ~static_cast<_QTZ_U64>(0), &typed))
            typed = ~static_cast<_QTZ_U64>(0);
        if (typed > 0x7FFFFFFFu || typed < g_oneBaseMode) {
            refuseAdapter(stdout, words[1], typed);
            return 0;
        }
        adapterIndex = typed - g_oneBaseMode;
        gCurrentAdapter = static_cast<QTZ_U8>(adapterIndex);
        gSpecificAdapterFlag = 1;
        words.erase(words.begin() + 1);
    }
    int wordCount = static_cast<int>(words.size()) - 1;
    words.push_back(NULL);

    /* Output file: the first "-output" among words 1 to the second-to-last. */
    if (wordCount >= 2) {
        for (int i = 1; i < wordCount; i++) {
            if (strcasecmp(words[i], "-output") != 0) continue;
            FILE *out = fopen(words[i + 1], "ab");
            if (out == NULL) {
                fprintf(stderr, "Cannot open output file '%s': %s\n", words[i + 1], strerror(errno));
                return 1;
            }
            stream = out;
            outputName = words[i + 1];
            words[i][1] = CLI_OPT_OUTPUT;
            break;
        }
    }

    /* Vendor-id filter: the last word naming it wins. */
    for (int i = 1; i <= wordCount; i++) {
        if (!namesVidFilter(words[i])) continue;
        *vidFilter = static_cast<QTZ_U16>(strtoul(strstr(words[i], "0x"), NULL, 16));
    }
    QTZ_U16 filter = *vidFilter;

    pCmdTable = generalCmdTableV1;
    cmdTableSize = generalCmdTableV1Size();
    QTZ_Init();
    gNumAdaptersFound = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());

    if (gNumAdaptersFound > 0) {
        if (gSpecificAdapterFlag && adapterIndex >= gNumAdaptersFound) {
            refuseAdapter(stream, NULL, adapterIndex + g_oneBaseMode);
            return shutDown();
        }
        g_pAdInfos = static_cast<PNVME_Adapter_Info>(calloc(gNumAdaptersFound, sizeof(NVME_Adapter_Info)));
        if (g_pAdInfos == NULL) {
            fprintf(stderr, "Out of memory.\n");
            shutDown();
            return 1;
        }
        for (QTZ_U8 i = 0; i < gNumAdaptersFound; i++)
            if (QTZ_Adapter_GetSimpleInfo(i, &g_pAdInfos[i]) != 0)
                memset(&g_pAdInfos[i], 0, sizeof(NVME_Adapter_Info));
    } else if (QTZ_IsSysDenied()) {
        fprintf(stream, "NVMe Controller is found, but need administrator permission.\n");
    } else {
        fprintf(stream, "No NVMe Controller is found.\n");
    }

    /* Where the command starts; 0 opens the shell. */
    int first = 1;
    if (wordCount == 0)
        first = 0;
    else if (gSpecificAdapterFlag)
        first = filter != 0 ? 2 : 1;
    else if (filter != 0)
        first = 0;
    if (first > wordCount) first = 0; /* adapter number and vendor-id word alone */

    if (first == 0) {
        fprintf(stream, "CLI Version: %s\n", CLI_VERSION);
        fprintf(stream, "Welcome to NVMe Command Line Interface.\n\n");
        if (gNumAdaptersFound > 0) runShell();
        return shutDown();
    }

    int result = 0;
    if (gNumAdaptersFound > 0 || strcmp(words[first], "help") == 0 ||
        strcmp(words[first], "version") == 0)
        result = cmdDispatcher(wordCount - first + 1, &words[first]);
    if (shutDown() != 0) return 1;
    return cliExitStatus(result);
}
