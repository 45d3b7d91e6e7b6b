/*
 * Defines the globals the commands share, with output on stdout and no adapters or command table
 * until set, and prints help pages.
 */
#include "common.h"

FILE *stream = stdout;
QTZ_U8 dbg_enable = 0;
QTZ_U8 gCurrentAdapter = 0;
QTZ_U8 gSpecificAdapterFlag = 0;
QTZ_U8 gNumAdaptersFound = 0;
QTZ_U8 g_oneBaseMode = 0;
PNVME_Adapter_Info g_pAdInfos = NULL;
PCommand_Info pCmdTable = NULL;
QTZ_U16 cmdTableSize = 0;

void showHelpPage(const Command_Info *cmdInfo)
{
    fputs("Description", stream);
    fputs(cmdInfo->cmdShortHelp, stream);
    fputs(cmdInfo->cmdHelp, stream);
}
