// The legacy array and information modules built on the structured
// requests. No command table names them (the table words run the commands
// of the vendor command set); each is built, linked and tested through a
// row of its own: the word of its usage line and its own help texts.
#pragma once

#include "common.h"
#include "qtz_requests.h"

int doInfo(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char info_help[], info_sh[];
extern Command_Info info_row;

int doGet(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char get_help[], get_sh[];
extern Command_Info get_row;

int doSet(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char set_help[], set_sh[];
extern Command_Info set_row;

int doMP(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mp_help[], mp_sh[];
extern Command_Info mp_row;

int doRebuild(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char rebuild_help[], rebuild_sh[];
extern Command_Info rebuild_row;

int doInit(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char init_help[], init_sh[];
extern Command_Info init_row;

int doDelete(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char delete_help[], delete_sh[];
extern Command_Info delete_row;

int doImport(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char import_help[], import_sh[];
extern Command_Info import_row;
// Imports VD vdId into the controller: 0 when it was imported or is not
// importable, else the failed request's status.
QTZ_U32 importVD(QTZ_U8 adapter, QTZ_U16 vdId);

int doCreate(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char create_help[], create_sh[];
extern Command_Info create_row;
// "R0", "R1", "R10", "JBOD", or "NA" for another RAID code.
const char *RaidModeStrInCreate(QTZ_U8 mode);
// Fills NSCount and NSSize from the list (none: typed at the prompt, after
// its help) or from lines typed until one is valid; sizes are in sectors of
// the size answer's SectorSize, which is not 0. 0 when a list is stored; 1
// when standard input ended first.
int assignNamespaceList(PNVME_Create_VD create, PNVME_PreCreate_VD size, const char *list);

int doLocate(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char locate_help[], locate_sh[];
extern Command_Info locate_row;

int doReset(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char reset_help[], reset_sh[];
extern Command_Info reset_row;

int doAssign(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char spare_help[], spare_sh[];
extern Command_Info spare_row;

int doVPD(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char vpd_help[], vpd_sh[];
extern Command_Info vpd_row;

int doPDID(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char id_pd_help[], id_pd_sh[];
extern Command_Info id_pd_row;
// The two views of a PD's Identify Controller data (4096 bytes), to stream.
void showIDInfo(const QTZ_U8 *data);
void showIDDetail(const QTZ_U8 *data);

int doNS(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char ns_help[], ns_sh[];
extern Command_Info ns_row;

int doEvent(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char event_help[], event_sh[];
extern Command_Info event_row;

int doDump(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char dump_help[], dump_sh[];
extern Command_Info dump_row;
// The console dump (a non-zero flag also writes it to the open output file),
// the switch read and the switch write; each returns 0 or the failing
// request's result.
int dumpConsole(int output_file_flag);
int getDumpCfg(void);
int setDumpCfg(PNVME_Debug_Dump_Config config);
