/* --debug (hidden): switches the debug traces of the commands that follow. */
#include <strings.h>

#include "commands.h"

const char debug_help[] = "";
const char debug_sh[] = "";

static const struct option debug_options[] = {
    {"action", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

int doDebug(int argc, char *argv[], PCommand_Info cmdInfo)
{
    int c;
    int index = 0;
    bool enable = true;

    optind = 1;
    while ((c = getopt_long(argc, argv, "a:" CLI_OPT_OUTPUT_SHORT "h", debug_options, &index)) != -1) {
        if (c == CLI_OPT_OUTPUT) continue;
        if (c == 'a') {
            /* anything but "disable" enables */
            enable = strcasecmp(optarg, "disable") != 0;
            continue;
        }
        if (c == '?') break; /* the switch still applies */
        showHelpPage(cmdInfo);
        return 0;
    }
    dbg_enable = enable ? 1 : 0;
    fprintf(stream, "Set debug mode to %s\n", enable ? "enable" : "disable");
    return 0;
}
