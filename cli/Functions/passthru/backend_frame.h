// The backend pass-through frame: a standard admin command that the
// controller hands to one backend SSD.
#pragma once

#include "qtz_admin.h"

// Backend RC/Slot ids are the 16-bit SSDAdapterID of the PD records.
#define QTZ_BACKEND_ID_MAX 0xFFFFu

// A cleared record with CDW0 the pass-through opcode (read C2h or write
// C3h), CDW1 the backend id and CDW14 the inner command's dword 0; cdwFlag
// names the dwords the caller fills.
qtz_admin_command_format backendCommand(QTZ_U8 opcode, QTZ_U32 backendId, QTZ_U32 innerCdw0,
                                        QTZ_U16 cdwFlag);
