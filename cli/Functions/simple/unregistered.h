// Command modules in no command table: their handlers, help texts and rows
// of their own, through which they are built, linked and tested.
#pragma once

#include "common.h"

// Declares, for every command module here, a handler, a pair of text arrays and a Command_Info
// row, so that other sources can reach them by name. All handlers share one signature and are
// given a pointer to a row. In the test module the row ties its group together: it holds the
// command name, the handler and both texts.
int doSCreate(int argc, char *argv[], PCommand_Info cmdInfo);
// A const array at namespace scope has internal linkage unless an earlier declaration says extern,
// so the source that defines these texts must see this header first. Their bounds are unknown
// here, so sizeof can't be applied to them.
extern const char simple_create_help[], simple_create_sh[];
extern Command_Info simple_create_row;

int doSDelete(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_delete_help[], simple_delete_sh[];
extern Command_Info simple_delete_row;

int doSOEMdata(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_oemdata_help[], simple_oemdata_sh[];
extern Command_Info simple_oemdata_row;

int doQOS(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_qos_help[], simple_qos_sh[];
extern Command_Info simple_qos_row;

int doSaer(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_aer_help[], simple_aer_sh[];
extern Command_Info simple_aer_row;

int doScse(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_cse_help[], simple_cse_sh[];
extern Command_Info simple_cse_row;

int doIOQ(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_ioq_help[], simple_ioq_sh[];
extern Command_Info simple_ioq_row;

int doSBSMS(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char sbsms_help[], sbsms_sh[];
extern Command_Info sbsms_row;

int doSIOmon(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_IOmon_help[], simple_IOmon_sh[];
extern Command_Info simple_iomon_row;

// Returns 1 when the options end without a -t; after its passes it returns 0. With -t 2 the passes
// are labelled 0 and 1.
int doSTest(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_test_help[], simple_test_sh[];
extern Command_Info simple_test_row;

int doSSwitchFeature(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_sf_help[], simple_sf_sh[];
extern Command_Info simple_sf_row;

int doSoffline(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_offline_help[], simple_offline_sh[];
extern Command_Info simple_offline_row;

int doChkAlive(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_chkalive_help[], simple_chkalive_sh[];
extern Command_Info simple_chkalive_row;
