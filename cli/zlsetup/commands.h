/* Every handler and help text that the command tables name. Each command
 * defines its three names in its own file; commands not built yet have
 * theirs in placeholders.cpp. */
#ifndef QTZ_CLI_COMMANDS_H
#define QTZ_CLI_COMMANDS_H

#include "common.h"

/* General table */
int doHelp(int argc, char *argv[], PCommand_Info cmdInfo);
/* Two rows, "?" and "help", share doHelp and its page and differ only in the short help. The texts
   are declared extern because a const array has internal linkage in C++ by default: a file that
   defines one must include this header first, or the tables will not link. */
extern const char help_help[], help_sh[], help1_sh[];
/* Handlers share this signature because runRow calls them through the table row. argv[0] is the
   typed word in lower case, possibly abbreviated, and cmdInfo is the row itself, which holds the
   full name. The result is passed on by cmdDispatcher, where -1 is also the answer to exit and
   quit. */
int doAdapter(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char adapter_help[], adapter_sh[];
int doVersion(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char version_help[], version_sh[];
int doSmart(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char smart_help[], smart_sh[];
int doFlash(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char flash_help[], flash_sh[];
/* Defined in placeholders.cpp, as are doSGet, doSSet, doSPI, doSDUMPHBA and doGen: each prints
   that the command is not available and returns 1. */
int doSLog(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_log_help[], simple_log_sh[];
int doSInfo(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_info_help[], simple_info_sh[];
int doSEvent(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_event_help[], simple_event_sh[];
int doSImport(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_import_help[], simple_import_sh[];
/* The shortest word that reaches this is "ini", because "in" also begins info and inverse. */
int doSINIT(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_init_help[], simple_init_sh[];
int doSMP(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_mp_help[], simple_mp_sh[];
int doSRebuild(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_rebuild_help[], simple_rebuild_sh[];
int doSDEBUGLV(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_debuglv_help[], simple_debuglv_sh[];
/* The full word "get" runs this at once, although the hidden getoemdata begins with it too. "ge"
   is ambiguous. */
int doSGet(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_get_help[], simple_get_sh[];
int doSSet(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_set_help[], simple_set_sh[];
int doPassthru(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char passthru_help[], passthru_sh[];
int doSPI(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char spi_help[], spi_sh[];
int doSVD(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_vd_help[], simple_vd_sh[];
int doSReset(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_reset_help[], simple_reset_sh[];
int doSLed(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_led_help[], simple_led_sh[];
/* "vpd" is a complete name and also the start of vpdread; the length check in cmdDispatcher
   settles it for this handler. */
int doSVPD(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_vpd_help[], simple_vpd_sh[];
int doSDUMPHBA(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_dumphba_help[], simple_dumphba_sh[];
int doSGPIO(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_gpio_help[], simple_gpio_sh[];
int doSNS(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_ns_help[], simple_ns_sh[];
int doIdentify(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char identify_help[], identify_sh[];
int doInverse(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_inverse_help[], simple_inverse_sh[];
/* Needs at least "vpdr", since "vpd" alone runs doSVPD. */
int doVPDRead(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char vpdread_help[], vpdread_sh[];

/* Hidden table */
int doDebug(int argc, char *argv[], PCommand_Info cmdInfo);
/* Hidden rows take part in abbreviations as well: "p" is ambiguous because passthru, protect and
   pcie all begin with it. This row's word is "--debug", dashes included. */
extern const char debug_help[], debug_sh[];
int doGen(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char gen_help[], gen_sh[];
int doSReg(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_reg_help[], simple_reg_sh[];
int doSZLF(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_zlf_help[], simple_zlf_sh[];
int doSProtect(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_protect_help[], simple_protect_sh[];
int doSi2c(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_i2c_help[], simple_i2c_sh[];
int doSpcie(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_pcie_help[], simple_pcie_sh[];
int doSSRIOV(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_sriov_help[], simple_sriov_sh[];
int doHotkey(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_hotkey_help[], simple_hotkey_sh[];
int doSGetOEMdata(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_getoemdata_help[], simple_getoemdata_sh[];
/* Shares the start "mi_passthru" with the write command, so an abbreviation must reach the next
   letter, as in "mi_passthrur". */
int doMIPassthruRead(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mi_passthruread_help[], mi_passthruread_sh[];
int doMIPassthruWrite(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mi_passthruwrite_help[], mi_passthruwrite_sh[];
/* Wraps a vendor opcode and its dwords in a log read or a data write, chosen by -r; without -r it
   only prints the command. */
int doSVM_cmd(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_vm_cmd_help[], simple_vm_cmd_sh[];

#endif
