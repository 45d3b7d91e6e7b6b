/* help and ?: the command list, or the help pages of the named commands. */
#include <string.h>

#include "commands.h"

// Answers a help request on stream. doHelp parses the options first, then prints either the page
// of each command named in argv or, with no names, the legend, one line per row of pCmdTable and
// the usage outside the shell. Names are looked up in the same table that the listing walks, so a
// row added there serves both. The result is 0 on every path, an unknown name or option included.
const char help_help[] =
    "\nhelp [<command list>]\n\nOptions:\n    <command list>display specified commands' help page \n"
    "    If no option specified, brief description on each command is displayed.\n\n";
const char help_sh[] = ":Get brief help for all commands or detail help for one command.";
const char help1_sh[] = ":Get brief help for all commands.";

static const char short_help[] =
    "\nLegend: \n"
    "  [options] - the options within [] are optional. \n"
    "  <x|y|z>   - choose one of the x, y or z. \n"
    "  [<x|y|z>] - choose none or one of the x, y or z. \n"
    "\nAbbreviation: \n"
    "    VD  - Virtual Disk\n"
    "    PD  - Physical Disk\n"
    "    NS  - Namespace\n"
    "    BGA - BackGround Activity\n"
    "\nType '-output [filename]' to output to a file. \n"
    "Type 'help' to display this page. \n"
    "Type 'help command' to display the help page of 'command'. \n"
    "Type 'command -h' to display help for 'command'. \n"
    "\nCommand name is not case sensitive and may be abbreviated if the  \n"
    "abbreviation is unique. Most commands support both short (-) and   \n"
    "long (--) options.Long option names may be abbreviated if the abbreviation  \n"
    "is unique. A long option may take a parameter of the form '--arg=param'  \n"
    "or '--arg param'. Option name is case sensitive, option parameter is not.  \n"
    "\nCOMMAND   BRIEF DESCRIPTION \n"
    "-----------------------------------------------------------------\n";

static const char non_shell_help[] =
    "\nNon-shell mode \n"
    "  qtz_cli [<Adapter ID>] <COMMAND> <OPTIONS>\n"
    "  Default Adapter ID is 0.\n"
    "E.g.\n"
    "  qtz_cli info -o pd\n"
    "  Show all PD information of adapter ID 0.\n"
    "\n  qtz_cli 1 info -o pd\n"
    "  Show all PD information of adapter ID 1.\n";

static const struct option help_options[] = {
    CLI_LONG_OUTPUT,
    CLI_LONG_END,
};

int doHelp(int argc, char *argv[], PCommand_Info cmdInfo)
{
    int c;
    int index = 0;

    // getopt_long keeps its position in the global optind; without this reset a second command
    // parsed in the same process would start where the last one stopped.
    optind = 1;
    while ((c = getopt_long(argc, argv, CLI_OPT_OUTPUT_SHORT, help_options, &index)) != -1) {
        // The output option is accepted here but not acted on, so it does not count as a foreign
        // option.
        if (c == CLI_OPT_OUTPUT) continue;
        /* help takes no option of its own: any other is answered with its page */
        showHelpPage(cmdInfo);
        return 0;
    }

    // What the parser leaves from optind on is taken as command names, and the general list is
    // printed only when there are none.
    if (optind < argc) {
        bool matched = false;
        for (int i = optind; i < argc; i++) {
            bool found = false;
            for (QTZ_U16 r = 0; r < cmdTableSize; r++) {
                // The comparison is exact, case included, and the first matching row ends the
                // search.
                if (strcmp(argv[i], pCmdTable[r].cmd) != 0) continue;
                showHelpPage(&pCmdTable[r]);
                found = true;
                break;
            }
            // matched is updated after this test, so an unknown name is reported only while no
            // earlier name was found: an unknown name before a known one gets its message, after a
            // known one it is passed over.
            if (!found && !matched) fprintf(stream, "No help available for '%s'\n", argv[i]);
            matched = matched || found;
        }
        return 0;
    }

    fputs(short_help, stream);
    for (QTZ_U16 r = 0; r < cmdTableSize; r++)
        fprintf(stream, fmt_Str, 18, pCmdTable[r].cmd, pCmdTable[r].cmdShortHelp);
    fputs(non_shell_help, stream);
    fputs("\n", stream);
    return 0;
}
