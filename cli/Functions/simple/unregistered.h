// Command modules in no command table: their handlers, help texts and rows
// of their own, through which they are built, linked and tested.
#pragma once

#include "common.h"
#include "qtz_requests.h"

int doSCreate(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_create_help[], simple_create_sh[];
extern Command_Info simple_create_row;

int doSDelete(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_delete_help[], simple_delete_sh[];
extern Command_Info simple_delete_row;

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
