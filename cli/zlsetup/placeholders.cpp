/* Stand-ins for the commands that are not built yet. Each block below
 * belongs to one command: the command's own file replaces it (handler, help
 * page and short help under the same names), and the block is deleted. The
 * short helps are the commands' own, so `help` lists them as they will be. */
#include <stdio.h>

#include "commands.h"

/* Shared by the blocks below; stays when they are all gone. */
#define PLACEHOLDER_PAGE "\nThis command is not available in this build.\n\n"

static int notAvailable(PCommand_Info cmdInfo)
{
    printf("Command '%s' is not available in this build.\n", cmdInfo->cmd);
    return 1;
}

#define PLACEHOLDER_HANDLER(handler) \
    int handler(int, char *[], PCommand_Info cmdInfo) { return notAvailable(cmdInfo); }


/* ---- hotkey ------------------------------------------------------------ */
const char simple_hotkey_help[] = PLACEHOLDER_PAGE;
const char simple_hotkey_sh[] = ":For hotkey.";
PLACEHOLDER_HANDLER(doHotkey)

/* ---- getoemdata -------------------------------------------------------- */
const char simple_getoemdata_help[] = PLACEHOLDER_PAGE;
const char simple_getoemdata_sh[] = ":For read OEM data.";
PLACEHOLDER_HANDLER(doSGetOEMdata)

/* ---- vm_cmd ------------------------------------------------------------ */
const char simple_vm_cmd_help[] = PLACEHOLDER_PAGE;
const char simple_vm_cmd_sh[] = ":For get PCIe advanced error reporting from backend PD";
PLACEHOLDER_HANDLER(doSVM_cmd)
