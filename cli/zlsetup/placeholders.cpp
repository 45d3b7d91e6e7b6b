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

/* ---- log --------------------------------------------------------------- */
const char simple_log_help[] = PLACEHOLDER_PAGE;
const char simple_log_sh[] = ":For show/on/off SPI log";
PLACEHOLDER_HANDLER(doSLog)

/* ---- get --------------------------------------------------------------- */
const char simple_get_help[] = PLACEHOLDER_PAGE;
const char simple_get_sh[] = ":For getting configuration information of NVMe Controller.";
PLACEHOLDER_HANDLER(doSGet)

/* ---- set --------------------------------------------------------------- */
const char simple_set_help[] = PLACEHOLDER_PAGE;
const char simple_set_sh[] = ":For setting configuration parameters of NVMe Controller.";
PLACEHOLDER_HANDLER(doSSet)

/* ---- spi --------------------------------------------------------------- */
const char spi_help[] = PLACEHOLDER_PAGE;
const char spi_sh[] = ":Read and write SPI data. Maximal size of SPI data is 4096 bytes.";
PLACEHOLDER_HANDLER(doSPI)

/* ---- dumphba ----------------------------------------------------------- */
const char simple_dumphba_help[] = PLACEHOLDER_PAGE;
const char simple_dumphba_sh[] = ":For dump hba info data structure";
PLACEHOLDER_HANDLER(doSDUMPHBA)


/* ---- gen --------------------------------------------------------------- */
const char gen_help[] = PLACEHOLDER_PAGE;
const char gen_sh[] =
    ":Using for generate PRP data which file name is prp_data and size is 4K for nvme standard admin command";
PLACEHOLDER_HANDLER(doGen)

