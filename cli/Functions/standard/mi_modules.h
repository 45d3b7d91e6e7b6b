// The NVMe-MI modules in no command table: their handlers, help texts and
// rows of their own, through which they are built, linked and tested.
#pragma once

#include "common.h"

int doVPDWrite(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char vpdwrite_help[], vpdwrite_sh[];
extern Command_Info vpdwrite_row;

int doMISend(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mi_send_help[], mi_send_sh[];
extern Command_Info mi_send_row;

int doMIReceive(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mi_receive_help[], mi_receive_sh[];
extern Command_Info mi_receive_row;

int doMIAdminSend(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mi_admin_send_help[], mi_admin_send_sh[];
extern Command_Info mi_admin_send_row;

int doMIAdminReceive(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mi_admin_receive_help[], mi_admin_receive_sh[];
extern Command_Info mi_admin_receive_row;
