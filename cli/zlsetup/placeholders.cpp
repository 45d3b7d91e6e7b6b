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

/* ---- debuglv ----------------------------------------------------------- */
const char simple_debuglv_help[] = PLACEHOLDER_PAGE;
const char simple_debuglv_sh[] = ":For switch debug level target";
PLACEHOLDER_HANDLER(doSDEBUGLV)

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

/* ---- reset ------------------------------------------------------------- */
const char simple_reset_help[] = PLACEHOLDER_PAGE;
const char simple_reset_sh[] =
    ":For reset back-end device\n"
    "[Notice]\n"
    "  <Default GPIO setting>\n"
    "    Set power: \n"
    "        Power pin id 0 means control GPIO4\n"
    "        Power pin id 1 means control GPIO5\n"
    "    Set perstn\n"
    "        PD id 0 means control GPIO8\n"
    "        PD id 1 means control GPIO10\n"
    "        PD id 2 means control GPIO9\n"
    "        PD id 3 means control GPIO11";
PLACEHOLDER_HANDLER(doSReset)

/* ---- led --------------------------------------------------------------- */
const char simple_led_help[] = PLACEHOLDER_PAGE;
const char simple_led_sh[] = ":For control LED of device";
PLACEHOLDER_HANDLER(doSLed)

/* ---- vpd --------------------------------------------------------------- */
const char simple_vpd_help[] = PLACEHOLDER_PAGE;
const char simple_vpd_sh[] = ":For switch VPD access target";
PLACEHOLDER_HANDLER(doSVPD)

/* ---- dumphba ----------------------------------------------------------- */
const char simple_dumphba_help[] = PLACEHOLDER_PAGE;
const char simple_dumphba_sh[] = ":For dump hba info data structure";
PLACEHOLDER_HANDLER(doSDUMPHBA)

/* ---- gpio -------------------------------------------------------------- */
const char simple_gpio_help[] = PLACEHOLDER_PAGE;
const char simple_gpio_sh[] = ":For GPIO setting in HBA info (Only for GPIO 4 to 7)";
PLACEHOLDER_HANDLER(doSGPIO)

/* ---- inverse ----------------------------------------------------------- */
const char simple_inverse_help[] = PLACEHOLDER_PAGE;
const char simple_inverse_sh[] = ":For GPIO 8,9,10 and 11 inverse control.";
PLACEHOLDER_HANDLER(doInverse)

/* ---- vpdread ----------------------------------------------------------- */
const char vpdread_help[] = PLACEHOLDER_PAGE;
const char vpdread_sh[] = ":Read VPD via standard MI-Send and MI-Receive";
PLACEHOLDER_HANDLER(doVPDRead)

/* ---- gen --------------------------------------------------------------- */
const char gen_help[] = PLACEHOLDER_PAGE;
const char gen_sh[] =
    ":Using for generate PRP data which file name is prp_data and size is 4K for nvme standard admin command";
PLACEHOLDER_HANDLER(doGen)

/* ---- reg --------------------------------------------------------------- */
const char simple_reg_help[] = PLACEHOLDER_PAGE;
const char simple_reg_sh[] = ":For read and write PCIe register. Maximal size of data is 4 bytes.";
PLACEHOLDER_HANDLER(doSReg)

/* ---- zlf --------------------------------------------------------------- */
const char simple_zlf_help[] = PLACEHOLDER_PAGE;
const char simple_zlf_sh[] = ":For control manufacture flash tool";
PLACEHOLDER_HANDLER(doSZLF)

/* ---- protect ----------------------------------------------------------- */
const char simple_protect_help[] = PLACEHOLDER_PAGE;
const char simple_protect_sh[] = ":For control protection area";
PLACEHOLDER_HANDLER(doSProtect)

/* ---- i2c --------------------------------------------------------------- */
const char simple_i2c_help[] = PLACEHOLDER_PAGE;
const char simple_i2c_sh[] = ":For test i2c device";
PLACEHOLDER_HANDLER(doSi2c)

/* ---- pcie -------------------------------------------------------------- */
const char simple_pcie_help[] = PLACEHOLDER_PAGE;
const char simple_pcie_sh[] = ":For get PCIe information from backend device";
PLACEHOLDER_HANDLER(doSpcie)

/* ---- sriov ------------------------------------------------------------- */
const char simple_sriov_help[] = PLACEHOLDER_PAGE;
const char simple_sriov_sh[] = ":For control SRIOV feature";
PLACEHOLDER_HANDLER(doSSRIOV)

/* ---- hotkey ------------------------------------------------------------ */
const char simple_hotkey_help[] = PLACEHOLDER_PAGE;
const char simple_hotkey_sh[] = ":For hotkey.";
PLACEHOLDER_HANDLER(doHotkey)

/* ---- getoemdata -------------------------------------------------------- */
const char simple_getoemdata_help[] = PLACEHOLDER_PAGE;
const char simple_getoemdata_sh[] = ":For read OEM data.";
PLACEHOLDER_HANDLER(doSGetOEMdata)

/* ---- mi_passthruread --------------------------------------------------- */
const char mi_passthruread_help[] = PLACEHOLDER_PAGE;
const char mi_passthruread_sh[] = ":Read pass-through command via standard MI-Send and MI-Receive";
PLACEHOLDER_HANDLER(doMIPassthruRead)

/* ---- mi_passthruwrite -------------------------------------------------- */
const char mi_passthruwrite_help[] = PLACEHOLDER_PAGE;
const char mi_passthruwrite_sh[] = ":Write pass-through command via standard MI-Send";
PLACEHOLDER_HANDLER(doMIPassthruWrite)

/* ---- vm_cmd ------------------------------------------------------------ */
const char simple_vm_cmd_help[] = PLACEHOLDER_PAGE;
const char simple_vm_cmd_sh[] = ":For get PCIe advanced error reporting from backend PD";
PLACEHOLDER_HANDLER(doSVM_cmd)
