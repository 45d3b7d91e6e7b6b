/*
 * Maps each command word to its handler, help page and short help, in one table that `help` lists
 * and one that it does not. cmdDispatcher compares the typed word, in lower case, with the start
 * of each name, so a name with a capital letter would never match. It also relies on cmdLen
 * counting the terminating zero to tell a full name from an abbreviation. A new row needs its
 * three names declared in commands.h and the row count at the end of the file raised.
 */
#include "commands.h"
#include "zlsetup.h"

/* cmdLen is the length of the word plus 1, which sizeof gives for a literal. */
#define CMD_ROW(word, handler, help, shortHelp) {word, sizeof(word), handler, help, shortHelp}

/* `help` lists these rows, in this order. */
Command_Info generalCmdTableV1[] = {
    CMD_ROW("?", doHelp, help_help, help1_sh),
    CMD_ROW("help", doHelp, help_help, help_sh),
    CMD_ROW("adapter", doAdapter, adapter_help, adapter_sh),
    CMD_ROW("version", doVersion, version_help, version_sh),
    CMD_ROW("smart", doSmart, smart_help, smart_sh),
    CMD_ROW("flash", doFlash, flash_help, flash_sh),
    CMD_ROW("log", doSLog, simple_log_help, simple_log_sh),
    CMD_ROW("info", doSInfo, simple_info_help, simple_info_sh),
    CMD_ROW("event", doSEvent, simple_event_help, simple_event_sh),
    CMD_ROW("import", doSImport, simple_import_help, simple_import_sh),
    CMD_ROW("init", doSINIT, simple_init_help, simple_init_sh),
    CMD_ROW("mp", doSMP, simple_mp_help, simple_mp_sh),
    CMD_ROW("rebuild", doSRebuild, simple_rebuild_help, simple_rebuild_sh),
    CMD_ROW("debuglv", doSDEBUGLV, simple_debuglv_help, simple_debuglv_sh),
    CMD_ROW("get", doSGet, simple_get_help, simple_get_sh),
    CMD_ROW("set", doSSet, simple_set_help, simple_set_sh),
    CMD_ROW("passthru", doPassthru, passthru_help, passthru_sh),
    CMD_ROW("spi", doSPI, spi_help, spi_sh),
    CMD_ROW("vd", doSVD, simple_vd_help, simple_vd_sh),
    CMD_ROW("reset", doSReset, simple_reset_help, simple_reset_sh),
    CMD_ROW("led", doSLed, simple_led_help, simple_led_sh),
    CMD_ROW("vpd", doSVPD, simple_vpd_help, simple_vpd_sh),
    CMD_ROW("dumphba", doSDUMPHBA, simple_dumphba_help, simple_dumphba_sh),
    CMD_ROW("gpio", doSGPIO, simple_gpio_help, simple_gpio_sh),
    CMD_ROW("ns", doSNS, simple_ns_help, simple_ns_sh),
    CMD_ROW("identify", doIdentify, identify_help, identify_sh),
    CMD_ROW("inverse", doInverse, simple_inverse_help, simple_inverse_sh),
    CMD_ROW("vpdread", doVPDRead, vpdread_help, vpdread_sh),
};

/* Dispatched like the general rows, never listed by `help`. */
Command_Info hiddenCmdTableV1[] = {
    CMD_ROW("--debug", doDebug, debug_help, debug_sh),
    CMD_ROW("gen", doGen, gen_help, gen_sh),
    CMD_ROW("reg", doSReg, simple_reg_help, simple_reg_sh),
    CMD_ROW("zlf", doSZLF, simple_zlf_help, simple_zlf_sh),
    CMD_ROW("protect", doSProtect, simple_protect_help, simple_protect_sh),
    CMD_ROW("i2c", doSi2c, simple_i2c_help, simple_i2c_sh),
    CMD_ROW("pcie", doSpcie, simple_pcie_help, simple_pcie_sh),
    CMD_ROW("sriov", doSSRIOV, simple_sriov_help, simple_sriov_sh),
    CMD_ROW("hotkey", doHotkey, simple_hotkey_help, simple_hotkey_sh),
    CMD_ROW("getoemdata", doSGetOEMdata, simple_getoemdata_help, simple_getoemdata_sh),
    CMD_ROW("mi_passthruread", doMIPassthruRead, mi_passthruread_help, mi_passthruread_sh),
    CMD_ROW("mi_passthruwrite", doMIPassthruWrite, mi_passthruwrite_help, mi_passthruwrite_sh),
    CMD_ROW("vm_cmd", doSVM_cmd, simple_vm_cmd_help, simple_vm_cmd_sh),
};

#undef CMD_ROW

// The row count is taken here because sizeof needs the complete array type; code that sees only an
// extern declaration without a bound cannot compute it.
QTZ_U16 generalCmdTableV1Size(void)
{
    return sizeof(generalCmdTableV1) / sizeof(generalCmdTableV1[0]);
}

// cmdDispatcher calls this for the bound of its second search, so a row added above is found
// without a change there.
QTZ_U16 hiddenCmdTableV1Size(void)
{
    return sizeof(hiddenCmdTableV1) / sizeof(hiddenCmdTableV1[0]);
}

// Stops the build when a row is added or lost by accident; change the number together with the
// table.
static_assert(sizeof(generalCmdTableV1) / sizeof(generalCmdTableV1[0]) == 28, "general table rows");
// Counted apart from the general table, so moving a row from one to the other means changing both
// numbers.
static_assert(sizeof(hiddenCmdTableV1) / sizeof(hiddenCmdTableV1[0]) == 13, "hidden table rows");
