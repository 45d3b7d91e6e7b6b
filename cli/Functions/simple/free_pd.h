// The free-PD scan: the PDs of the current controller that belong to no VD.
#pragma once

#include "qtz_types.h"

// Slots of the free-PD table, one per PD id 0 to 31.
#define QTZ_FREE_PD_SLOTS 32
// What the slot of a free PD 0 holds, since 0 marks a PD that is not free.
#define QTZ_FREE_PD_ZERO 255

// 1 when the PD's record reads and shows it assigned to no VD, else 0.
QTZ_U8 _getPDInfo(QTZ_U16 pdId);
// Fills the slots of the free PDs among ids 0 to PortCount x MaxPD - 1 (at
// most 32) with their ids (QTZ_FREE_PD_ZERO for PD 0) and returns how many
// are free. The caller clears the table first.
QTZ_U32 getFreePDs(QTZ_U8 table[QTZ_FREE_PD_SLOTS]);
// Bit n for each of the first `wanted` free PDs n of the table, taken from
// the slot index (the slot of PD 0 holds QTZ_FREE_PD_ZERO, not its id).
QTZ_U32 firstFreeMembers(const QTZ_U8 table[QTZ_FREE_PD_SLOTS], int wanted);
