/* version: the program's version and the firmware it supports. */
#include "commands.h"

const char version_help[] =
    "\nOptions:\n    -h, --help\nExamples:\n    version \n    CLI Version: 1.0.0.1040\n"
    "    API Version: 1.0.0.1040\n    Support Firmware Version: 1.0.x.1039 above\n\n";
const char version_sh[] = ":Show API, CLI and support firmware version";

static const struct option version_options[] = {
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

int doVersion(int argc, char *argv[], PCommand_Info cmdInfo)
{
    int c;
    int index = 0;

    // The parser's position is global and still holds where the previous command stopped, so each
    // run must restart at word 1, behind the command word.
    optind = 1;
    while ((c = getopt_long(argc, argv, "i:" CLI_OPT_OUTPUT_SHORT "h", version_options, &index)) != -1) {
        // Skipped without effect, so that version -output with a file name still prints the
        // version.
        if (c == CLI_OPT_OUTPUT) continue;
        // An option the parser rejects is the one case that returns 1.
        if (c == '?') return 1;
        /* -i, -h and --help */
        showHelpPage(cmdInfo);
        return 0;
    }
    fprintf(stream, "CLI Version: %s\n", CLI_VERSION);
    fprintf(stream, "Support Firmware Version: 1.0.x.1039 above\n");
    return 0;
}
