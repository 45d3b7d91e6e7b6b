// What the MFND command handlers share: their handlers, help texts and rows
// (in no command table), the number reading of their options with its three
// refusals, and the one-call send with its debug trace.
#pragma once

#include "common.h"
#include "qtz_admin.h"

int doMFND_manage(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mfnd_manage_help[], mfnd_manage_sh[];
extern Command_Info mfnd_manage_row;

int doMFND_identify(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mfnd_identify_help[], mfnd_identify_sh[];
extern Command_Info mfnd_identify_row;

int doMFND_operation(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mfnd_operation_help[], mfnd_operation_sh[];
extern Command_Info mfnd_operation_row;

int doMFND_properties(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mfnd_properties_help[], mfnd_properties_sh[];
extern Command_Info mfnd_properties_row;

int doMFND_event(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mfnd_event_help[], mfnd_event_sh[];
extern Command_Info mfnd_event_row;

int doMFND_child_ctrl(int argc, char *argv[], PCommand_Info cmdInfo);
extern const char mfnd_child_control_help[], mfnd_child_control_sh[];
extern Command_Info mfnd_child_ctrl_row;

// A numeric option of the MFND commands: the largest value its field holds,
// whether it names a child controller (so that an empty value is refused),
// and its three refusals: not a number (a whole line), and the invalid and
// out-of-range lines, which show the typed value.
struct MfndNumber {
    int option;
    QTZ_U32 maxValue;
    bool namesChild;
    const char *notANumber;
    const char *invalid;
    const char *outOfRange;
};

// Reads an option value into *value: "0x" followed by hexadecimal digits, or
// decimal digits. A value that is not a number, a malformed or negative
// hexadecimal value, a decimal one from 2^31 to 2^32 - 1 (a negative 32-bit
// number) and an empty one that names a child are refused with the matching
// text; a value above maxValue (or above 32 bits) as out of range. Nothing is
// stored on refusal.
bool readMfndNumber(const MfndNumber &row, const char *text, QTZ_U32 *value);

template <size_t N>
const MfndNumber *findMfndNumber(const MfndNumber (&table)[N], int option) {
    for (const MfndNumber &row : table)
        if (row.option == option) return &row;
    return NULL;
}

// A zeroed command record with CDW0 and CDW10 and the flags of the dwords
// it fills.
qtz_admin_command_format mfndCommand(QTZ_U8 opcode, QTZ_U32 cdw10, QTZ_U16 cdwFlag);
