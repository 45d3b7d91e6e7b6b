/*
 * Turns event records into text lines, adds new records to a controller's event ring and cuts the
 * ring's text into windows. A record is stored as numbers, and its wording comes from the suffix
 * table each time a line is built, so a change of the table also changes how old records read.
 * Sequence numbers, not slot positions, tell which record is newest, because a full ring wraps
 * around.
 */
#include "events.h"

#include <chrono>
#include <cstdio>

namespace qtzemu {

namespace {

struct Suffix {
    uint16_t cls;
    uint16_t code;
    const char *text;
};

// Looked up by class and code together, since the classes reuse the same codes: code 4 is a
// read/write error for a PD but a creation for a VD. The three progress entries end in an
// underscore because eventLine puts the percentage right after them.
const Suffix kSuffixes[] = {
    {kEvtAdapter, 0, "_BGA_CHANGE"},
    {kEvtAdapter, 1, "_SHUTDOWN"},
    {kEvtAdapter, 8, "_AUTOREBUILD_OFF"},
    {kEvtAdapter, 9, "_AUTOREBUILD_ON"},
    {kEvtPd, 0, "_ONLINE"},
    {kEvtPd, 1, "_OFFLINE"},
    {kEvtPd, 2, "_SETDOWN"},
    {kEvtPd, 3, "_TIMEOUT"},
    {kEvtPd, 4, "_RW_ERROR"},
    {kEvtPd, 10, "_REBUILD_TARGETTOOSMALL"},
    {kEvtVd, 0, "_OFFLINE"},
    {kEvtVd, 1, "_ONLINE"},
    {kEvtVd, 2, "_DEGRADED"},
    {kEvtVd, 4, "_CREATED"},
    {kEvtVd, 5, "_DELETE"},
    {kEvtVd, 7, "_IMPORT_COMPLETE"},
    {kEvtVd, 10, "_INIT_START"},
    {kEvtVd, 13, "_INIT_ABORT"},
    {kEvtVd, 14, "_INIT_COMPLETE"},
    {kEvtVd, 15, "_INIT_PROGRESS_"},
    {kEvtVd, 16, "_INIT_TERMINATED"},
    {kEvtVd, 20, "_REBUILD_START"},
    {kEvtVd, 23, "_REBUILD_ABORT"},
    {kEvtVd, 24, "_REBUILD_COMPLETE"},
    {kEvtVd, 25, "_REBUILD_PROGRESS_"},
    {kEvtVd, 26, "_REBUILD_TERMINATED"},
    {kEvtVd, 30, "_MP_START"},
    {kEvtVd, 33, "_MP_ABORT"},
    {kEvtVd, 34, "_MP_COMPLETE"},
    {kEvtVd, 35, "_MP_PROGRESS_"},
    {kEvtVd, 36, "_MP_TERMINATED"},
    {kEvtNs, 0, "_OFFLINE"},
    {kEvtNs, 1, "_ONLINE"},
    {kEvtNs, 2, "_CREATED"},
    {kEvtNs, 3, "_DELETE"},
    {kEvtNs, 4, "_ATTACH"},
    {kEvtNs, 5, "_DETACH"},
};

const char *suffixOf(uint16_t cls, uint16_t code) {
    for (const Suffix &s : kSuffixes)
        if (s.cls == cls && s.code == code) return s.text;
    // A pair not in the table adds no text, so the line still shows the class word and the device.
    return "";
}

// Must agree with the progress entries of the table: recordEvent uses this test to store the
// percentage and eventLine to print it.
bool isProgress(uint16_t cls, uint16_t code) { return cls == kEvtVd && (code == 15 || code == 25 || code == 35); }

std::string number(const char *format, int32_t value) {
    // Room for the longest 32-bit number, 11 characters with its sign, and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The slot of the newest event (the highest sequence number), or none.
size_t newestSlot(const std::vector<Event> &events) {
    // An empty list also gives 0, which is then no valid slot, so recordEvent deals with an empty
    // log before it calls this.
    size_t newest = 0;
    for (size_t i = 1; i < events.size(); ++i)
        if (events[i].seq > events[newest].seq) newest = i;
    return newest;
}

}  // namespace

std::string eventLine(const Event &e) {
    // A VD record with code 25, device 0, parameter 40, seq 9, time 1699351204 and severity notify
    // becomes "[SEQ]09[TIME]1699351204[MSG]VD0_REBUILD_PROGRESS_40%_NOTIFY". %02d pads to two
    // digits but does not cut longer numbers.
    std::string line = "[SEQ]" + number("%02d", static_cast<int32_t>(e.seq)) + "[TIME]" +
                       number("%02d", static_cast<int32_t>(e.time)) + "[MSG]";
    static const char *const kWords[] = {"PD", "VD", "NS"};
    if (e.cls == kEvtAdapter) {
        line += "NVMe";
        line += suffixOf(e.cls, e.code);
    } else if (e.cls >= kEvtPd && e.cls <= kEvtNs) {
        // The range test above keeps the index between 0 and 2. Classes outside it, such as
        // kEvtOem, get no word or device, just the severity.
        line += kWords[e.cls - kEvtPd];
        line += number("%d", e.device);
        line += suffixOf(e.cls, e.code);
        if (isProgress(e.cls, e.code)) {
            const uint32_t percentage = e.params.empty() ? 0 : e.params[0];
            line += number("%d", static_cast<int32_t>(percentage)) + "%";
        }
    }
    switch (e.severity) {
    case kEvtNotify: line += "_NOTIFY"; break;
    case kEvtWarning: line += "_WARNING"; break;
    case kEvtCritical: line += "_CRIITICAL"; break;  // the controller's own spelling
    default: break;
    }
    return line;
}

void recordEvent(Controller &c, uint16_t cls, uint16_t code, uint16_t device, uint8_t severity, uint32_t param,
                 uint32_t time) {
    Event e;
    e.cls = cls;
    e.code = code;
    e.device = device;
    e.severity = severity;
    // For other events param is dropped.
    if (isProgress(cls, code)) e.params.push_back(param);
    if (time == 0) {
        using namespace std::chrono;
        time = static_cast<uint32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    }
    e.time = time;
    if (c.events.empty()) {
        e.seq = 1;
        c.events.push_back(e);
        return;
    }
    const size_t newest = newestSlot(c.events);
    // The new record goes right behind the newest. In a full ring of four slots with seqs 5, 6, 3,
    // 4 the newest is in slot 1, so seq 7 replaces seq 3, the oldest, in slot 2. If the newest is
    // in the last slot, the remainder brings the write back to slot 0. While slots are free the
    // record is inserted, and the ones behind it move up.
    e.seq = c.events[newest].seq + 1;
    const size_t next = newest + 1;
    if (c.events.size() < c.event_slots)
        c.events.insert(c.events.begin() + static_cast<long>(next), e);
    else
        c.events[next % c.events.size()] = e;
}

std::string eventWindow(const Controller &c, unsigned window) {
    // Text given for a window wins even when it is empty, and the records are then not looked at.
    for (const EventWindow &w : c.event_windows)
        if (w.window == window) return w.text;
    // Windows are built one after the other from the first, because where one starts depends on
    // how the lines before it filled up. Text of earlier windows is thrown away.
    std::string text;
    unsigned at = 0;
    for (const Event &e : c.events) {
        const std::string line = eventLine(e) + "\n";
        if (line.size() > kEventWindowText) continue;  // cannot happen: lines are short
        if (text.size() + line.size() > kEventWindowText) {
            // The line that no longer fits belongs to the next window, so the wanted text is
            // complete here.
            if (at == window) break;
            ++at;
            text.clear();
        }
        text += line;
    }
    // The loop also ends when the records run out: the last window is then returned as far as it
    // is filled, and a window beyond it is empty.
    return at == window ? text : std::string();
}

}  // namespace qtzemu
