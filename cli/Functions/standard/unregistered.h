// The Format NVM, NVM I/O and virtualization management modules, in no
// command table: their handlers, help texts and rows of their own, through
// which they are built, linked and tested.
#pragma once

#include "common.h"

int doFormat(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char format_help[], format_sh[];
extern Command_Info format_row;

int doWrite(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char write_help[], write_sh[];
extern Command_Info write_row;

int doRead(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char read_help[], read_sh[];
extern Command_Info read_row;

int doCompare(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char compare_help[], compare_sh[];
extern Command_Info compare_row;

int doWritezero(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char writezero_help[], writezero_sh[];
extern Command_Info writezero_row;

int doWriteuncor(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char writeuncor_help[], writeuncor_sh[];
extern Command_Info writeuncor_row;

int doVFManage(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char vf_manage_help[], vf_manage_sh[];
extern Command_Info vf_manage_row;

// The JBOF-only gate of Format NVM and the NVM I/O commands: on a controller
// in RAID mode prints "This feature is support JBOF only.\n" and gives true.
bool refusedInRaidMode();
