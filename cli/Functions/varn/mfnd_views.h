// The views of the MFND replies, on stream. Each takes the whole reply and
// shows only what lies within it.
#pragma once

#include <stddef.h>

#include "qtz_types.h"

// The capabilities record.
int _showID_MFND(const QTZ_U8 *reply, size_t length);
// The child list: the count as returned, then the entries that fit the reply.
int _showID_MFND_NS_child(const QTZ_U8 *reply, size_t length);
// The child namespace properties.
void showChildCtrlProperties(const QTZ_U8 *reply, size_t length);
// The child controller event log.
void showChildCtrlEventLog(const QTZ_U8 *reply, size_t length);
