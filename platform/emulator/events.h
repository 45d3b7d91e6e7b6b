// The controller's event log: the text line of a record, as every reader of
// events shows it, new records as commands change the model, and the event
// text the controller serves in windows.
#pragma once

#include <cstdint>
#include <string>

#include "model.h"

namespace qtzemu {

// Event classes, severities and the codes the emulated controller records.
enum EventClass : uint16_t { kEvtAdapter = 1, kEvtPd = 2, kEvtVd = 3, kEvtNs = 4, kEvtOem = 5 };
enum EventSeverity : uint8_t { kEvtNotify = 0, kEvtWarning = 1, kEvtCritical = 2 };
enum EventCode : uint16_t {
    kEvtBgaChange = 0,
    kEvtAutoRebuildOff = 8,
    kEvtAutoRebuildOn = 9,
    kEvtVdCreated = 4,
    kEvtVdDelete = 5,
    kEvtInitStart = 10,
    kEvtInitAbort = 13,
    kEvtInitComplete = 14,
    kEvtRebuildStart = 20,
    kEvtRebuildAbort = 23,
    kEvtRebuildComplete = 24,
    kEvtMpStart = 30,
    kEvtMpAbort = 33,
    kEvtMpComplete = 34,
};

// "[SEQ]<seq>[TIME]<time>[MSG]<message>" of one record, without a line end:
// the message is the class word, the device and the event's suffix, then
// the severity's suffix.
std::string eventLine(const Event &e);

// Records an event after the newest one, with the next sequence number; a
// full ring overwrites its oldest event. `time` 0 takes the wall clock.
void recordEvent(Controller &c, uint16_t cls, uint16_t code, uint16_t device, uint8_t severity = kEvtNotify,
                 uint32_t param = 0, uint32_t time = 0);

// The text of window `window` (0 to 15): whole lines of the records in slot
// order, at most kEventWindowText bytes, no line crossing into the next
// window; or the host file's own text of that window.
std::string eventWindow(const Controller &c, unsigned window);

}  // namespace qtzemu
