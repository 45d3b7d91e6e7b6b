// The OEM data block routines that the oemdata command is made of.
#pragma once

#include "qtz_service_records.h"
#include "qtz_types.h"

// Verdicts of the getoemdata routine.
constexpr QTZ_U8 kOEMBlockInvalid = 1;  // the read failed, or the sign or checksum is wrong
constexpr QTZ_U8 kOEMBlockValid = 2;
constexpr QTZ_U8 kOEMBlockAbsent = 3;   // data_length 0 or above 4096

// What a writer puts in place of a serial and model it has no valid block for.
extern const QTZ_U8 DEFAULT_SERIAL_NUMBER[QTZ_OEM_SN_LEN + 1];
extern const QTZ_U8 DEFAULT_MODEL_NAME[QTZ_OEM_MODEL_LEN + 1];

// The zero checksum of the block's first length / 4 words: their sum with
// check set, else its two's complement.
QTZ_U32 __checksumResult(const void *block, QTZ_U32 length, QTZ_U8 check);
// Reads the current controller's 4096-byte OEM data area into buffer
// (zeroed first) and judges its block; the status word of the read goes to
// readStatus when it is not NULL. Silent but for the debug trace unless
// print is set: then the read's status line and the block are printed.
QTZ_U8 getoemdata(QTZ_U8 print, QTZ_U8 *buffer, QTZ_U32 *readStatus = nullptr);
// Takes the current controller's cached subsystem NQN anew from its
// Identify Controller data; a failed Identify leaves it as it was.
void reinit_API_Layrer_SUBNQN(void);
