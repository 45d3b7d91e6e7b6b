// Command modules in no command table: their handlers, help texts and rows
// of their own, through which they are built, linked and tested.
#pragma once

#include "common.h"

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
