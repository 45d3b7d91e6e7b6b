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

