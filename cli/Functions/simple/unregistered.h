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

int doSSwitchFeature(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_sf_help[], simple_sf_sh[];
extern Command_Info simple_sf_row;

int doSoffline(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_offline_help[], simple_offline_sh[];
extern Command_Info simple_offline_row;

int doChkAlive(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char simple_chkalive_help[], simple_chkalive_sh[];
extern Command_Info simple_chkalive_row;
