// The legacy event module's pieces beside its handler: the page walk, the
// event text of one record and the three text helpers.
#pragma once

#include <stddef.h>

#include "qtz_requests.h"

// Reads the event pages newest first and prints event_count events (0: all);
// returns 0 or the failing request's result.
QTZ_U32 getPageEvent(QTZ_U16 event_count);
// Builds the event line of one record and prints it as every event is printed.
void zl_generate_new_events(const NVME_Event_Item *item);

// "[INFO]", "[WARN]", "[CRIT]" or "[UNKNOWN]".
const char *getSeverityDesc(QTZ_U8 severity);
// "[ADAPTER]", "[PD]", "[VD]", "[NS]" (classes 4 and 5) or "[UNKNOWN]".
const char *getClassDesc(QTZ_U16 eventClass);
// Writes the template (a printf form of the program's own) filled with four
// values into text, a buffer of size bytes: for class 1 the parameters, for
// the others the device id and then the parameters; values beyond the
// parameter count are 0, and all are 0 when that makes more than five
// values. At most four parameters are read. Returns the length of the text
// written.
int getEventDesc(char *text, size_t size, const char *format, QTZ_U16 eventClass, QTZ_U16 deviceId,
                 const QTZ_U32 *params, QTZ_U8 count);
