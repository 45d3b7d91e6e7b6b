// Checks the legacy modules share: the mode gate of the current controller
// and the VD name of -n.
#pragma once

#include "qtz_records.h"

// True after printing the refusal when the current controller is in JBOF mode.
bool refusedInJbof();

// Copies a typed VD name (without enclosing double quotes) into name;
// false after printing the refusal of a leading single quote or of a name
// longer than a VD name holds. The name is measured before it is copied.
bool copyVdName(const char *value, char (&name)[QTZ_VD_NAME_LENGTH + 1]);

// A VD name of blanks, digits, letters and '_' only.
bool vdNameCharactersValid(const char *name);
