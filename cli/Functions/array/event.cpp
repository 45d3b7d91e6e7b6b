// The legacy event module, in no command table: reads the controller's
// 64-byte event records page by page, newest first, and prints each as an
// event line through the printer every event command uses.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_event.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/event.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"

// Walks the controller's event pages backwards from the newest record and prints what it finds.
// doEvent turns the count into a limit, with 0 for no limit, and getPageEvent asks the controller
// where the first empty slot is. It then reads one page at a time into a single buffer that
// PageWalk prints from, until the limit or the number of pages is reached. zl_generate_new_events
// turns each record into a tagged text line, which goes through _eventParser to _showEvt. The
// description functions at the end map codes and values to text on their own.
const char event_help[] =
    "\n"
    "event [-c <count>] [-h] \n"
    "\n"
    "\n"
    "Options:\n"
    "    -c, event count\n"
    "        0: all events\n"
    "        1~n: get 1 ~ n events\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    event -c 0\n"
    "    Get all events from current adapter.\n"
    "    event -c 10\n"
    "\n"
    "    Get newest 10 events from current adapter.\n"
    "\n";

const char event_sh[] = ":Get newest event from adapter.";

Command_Info event_row = {"event", static_cast<int>(sizeof "event"), doEvent, event_help, event_sh};

namespace {

// These pieces are joined into the line that _eventParser reads back, so their spelling is input
// to the parser and not just display text.
const char spi_seq[] = "[SEQ]";
const char spi_time[] = "[TIME]";
const char spi_msg[] = "[MSG]";
const char spi_hba[] = "NVMe";
const char spi_pd[] = "PD";
const char spi_vd[] = "VD";
const char spi_ns[] = "NS";
const char spi_vd_percentage[] = "%";
const char spi_notify[] = "_NOTIFY";
const char spi_warning[] = "_WARNING";
const char spi_critical[] = "_CRIITICAL";

// The class picks the word in front of the device id and, together with the code, the row of
// kSuffixes.
enum : QTZ_U16 {
    QTZ_NVME_EVT_CLASS_ADAPTER = 1,
    QTZ_NVME_EVT_CLASS_PD = 2,
    QTZ_NVME_EVT_CLASS_VD = 3,
    QTZ_NVME_EVT_CLASS_NS = 4,
    QTZ_NVME_EVT_CLASS_OEM = 5,
};

enum : QTZ_U8 {
    QTZ_NVME_EVT_SEVERITY_NOTIFY = 0,
    QTZ_NVME_EVT_SEVERITY_WARNING = 1,
    QTZ_NVME_EVT_SEVERITY_CRITICAL = 2,
};

struct EventSuffix {
    QTZ_U16 eventClass;
    QTZ_U16 code;
    const char *suffix;
    bool progress;  // the percentage of Params[0] and "%" follow
};

// Codes are counted within a class: code 0 is _BGA_CHANGE for the adapter, _ONLINE for a PD and
// _OFFLINE for a VD. Progress suffixes end in an underscore because the number follows directly.
const EventSuffix kSuffixes[] = {
    {QTZ_NVME_EVT_CLASS_ADAPTER, 0, "_BGA_CHANGE", false},
    {QTZ_NVME_EVT_CLASS_ADAPTER, 1, "_SHUTDOWN", false},
    {QTZ_NVME_EVT_CLASS_ADAPTER, 8, "_AUTOREBUILD_OFF", false},
    {QTZ_NVME_EVT_CLASS_ADAPTER, 9, "_AUTOREBUILD_ON", false},
    {QTZ_NVME_EVT_CLASS_PD, 0, "_ONLINE", false},
    {QTZ_NVME_EVT_CLASS_PD, 1, "_OFFLINE", false},
    {QTZ_NVME_EVT_CLASS_PD, 2, "_SETDOWN", false},
    {QTZ_NVME_EVT_CLASS_PD, 3, "_TIMEOUT", false},
    {QTZ_NVME_EVT_CLASS_PD, 4, "_RW_ERROR", false},
    {QTZ_NVME_EVT_CLASS_PD, 10, "_REBUILD_TARGETTOOSMALL", false},
    {QTZ_NVME_EVT_CLASS_VD, 0, "_OFFLINE", false},
    {QTZ_NVME_EVT_CLASS_VD, 1, "_ONLINE", false},
    {QTZ_NVME_EVT_CLASS_VD, 2, "_DEGRADED", false},
    {QTZ_NVME_EVT_CLASS_VD, 4, "_CREATED", false},
    {QTZ_NVME_EVT_CLASS_VD, 5, "_DELETE", false},
    {QTZ_NVME_EVT_CLASS_VD, 7, "_IMPORT_COMPLETE", false},
    {QTZ_NVME_EVT_CLASS_VD, 10, "_INIT_START", false},
    {QTZ_NVME_EVT_CLASS_VD, 13, "_INIT_ABORT", false},
    {QTZ_NVME_EVT_CLASS_VD, 14, "_INIT_COMPLETE", false},
    {QTZ_NVME_EVT_CLASS_VD, 15, "_INIT_PROGRESS_", true},
    {QTZ_NVME_EVT_CLASS_VD, 16, "_INIT_TERMINATED", false},
    {QTZ_NVME_EVT_CLASS_VD, 20, "_REBUILD_START", false},
    {QTZ_NVME_EVT_CLASS_VD, 23, "_REBUILD_ABORT", false},
    {QTZ_NVME_EVT_CLASS_VD, 24, "_REBUILD_COMPLETE", false},
    {QTZ_NVME_EVT_CLASS_VD, 25, "_REBUILD_PROGRESS_", true},
    {QTZ_NVME_EVT_CLASS_VD, 26, "_REBUILD_TERMINATED", false},
    {QTZ_NVME_EVT_CLASS_VD, 30, "_MP_START", false},
    {QTZ_NVME_EVT_CLASS_VD, 33, "_MP_ABORT", false},
    {QTZ_NVME_EVT_CLASS_VD, 34, "_MP_COMPLETE", false},
    {QTZ_NVME_EVT_CLASS_VD, 35, "_MP_PROGRESS_", true},
    {QTZ_NVME_EVT_CLASS_VD, 36, "_MP_TERMINATED", false},
    {QTZ_NVME_EVT_CLASS_NS, 0, "_OFFLINE", false},
    {QTZ_NVME_EVT_CLASS_NS, 1, "_ONLINE", false},
    {QTZ_NVME_EVT_CLASS_NS, 2, "_CREATED", false},
    {QTZ_NVME_EVT_CLASS_NS, 3, "_DELETE", false},
    {QTZ_NVME_EVT_CLASS_NS, 4, "_ATTACH", false},
    {QTZ_NVME_EVT_CLASS_NS, 5, "_DETACH", false},
};

// Returns NULL for a pair without a row, such as a VD event with code 3; its line then simply has
// no suffix.
const EventSuffix *suffixOf(QTZ_U16 eventClass, QTZ_U16 code) {
    for (const EventSuffix &s : kSuffixes)
        if (s.eventClass == eventClass && s.code == code) return &s;
    return NULL;
}

std::string decimal(const char *format, long value) {
    // Enough for a 64-bit long, which takes at most 20 characters with its sign, and the null. The
    // format must take exactly one long.
    char text[24];
    snprintf(text, sizeof text, format, value);
    return text;
}

// All ones mark a free slot. getPageEvent fills the buffer with 0xFF before a read, so slots the
// reply does not reach also look free.
constexpr QTZ_U32 kFree = 0xFFFFFFFF;
// As a start mark this means the whole page is in use, so printing begins at its last slot.
constexpr QTZ_U8 kFullPage = 0xFF;
constexpr size_t kPageBuffer = sizeof(NVME_Page_EventRequest);
// The slots that lie wholly inside the page buffer, whatever the controller
// reports.
constexpr unsigned kSlotsInBuffer = QTZ_PAGE_EVENT_COUNT;

const struct option kLongOptions[] = {
    {"count", optional_argument, NULL, 'c'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The walk through the pages: what is left to print, what was printed.
struct PageWalk {
    // A reference to the caller's buffer, which must outlive the walk and is refilled between
    // calls of print.
    const NVME_Page_EventRequest &page;
    unsigned slotPerPage;
    bool counted;     // a count was asked for
    // Meaningful only when counted is set; 0 is then the end of the walk.
    unsigned remaining;
    unsigned total = 0;

    // Without a count this stays false, and the number of pages ends the walk instead.
    bool done() const { return counted && remaining == 0; }

    // Prints the used slots of the page from the start mark down to slot 0.
    void print(QTZ_U8 mark) {
        // The controller's figure is cut to what the buffer holds, so a larger one cannot lead
        // past Events.
        const unsigned slots = slotPerPage < kSlotsInBuffer ? slotPerPage : kSlotsInBuffer;
        // Mark 0 says the first empty slot is slot 0, so this page has nothing to print yet.
        if (mark == 0 || done() || slots == 0) {
            fputs("\n", stream);
            return;
        }
        // The mark names the first empty slot, so the newest record lies one below it: mark 5
        // starts at slot 4. A full page of 16 slots starts at slot 15.
        unsigned start = mark == kFullPage ? slots - 1 : mark - 1u;
        // A mark comes from the controller too and may exceed the buffer's slots.
        if (start >= kSlotsInBuffer) start = kSlotsInBuffer - 1;
        // The test comes before the decrement, so a start of 2 visits 2, 1 and 0, and the unsigned
        // counter does not wrap inside the body.
        for (unsigned slot = start + 1; slot-- > 0 && !done();) {
            const NVME_Event_Item &item = page.Events[slot];
            // A free slot is passed over without using up the count.
            if (item.TimeStamp == kFree && item.SequenceNo == kFree) continue;
            const QTZ_U8 *bytes = reinterpret_cast<const QTZ_U8 *>(&item);
            const size_t offset = static_cast<size_t>(bytes - reinterpret_cast<const QTZ_U8 *>(&page));
            // The dump runs on past this record into the following slots, 256 bytes at most, and
            // near the end of the buffer it gets only what is left.
            const size_t left = kPageBuffer - offset;
            debugDump(bytes, left < 256 ? left : 256);
            zl_generate_new_events(&item);
            fputs("\n", stream);
            // Cannot go below zero, since done() is tested before each slot.
            if (counted) --remaining;
            ++total;
        }
        fputs("\n", stream);
    }
};

// When either field of slot 0 is all ones, getPageEvent passes over the whole page.
bool firstSlotUsed(const NVME_Page_EventRequest &page) {
    return page.Events[0].TimeStamp != kFree && page.Events[0].SequenceNo != kFree;
}

}  // namespace

// Builds one line and prints it through the parser. Sequence 7 at time 120 for VD 3 with code 15,
// parameter 40 and severity 0 gives "[SEQ]07[TIME]120[MSG]VD3_INIT_PROGRESS_40%_NOTIFY".
void zl_generate_new_events(const NVME_Event_Item *item) {
    std::string line = std::string(spi_seq) + decimal("%02ld", static_cast<int32_t>(item->SequenceNo)) + spi_time +
                       decimal("%02ld", static_cast<int32_t>(item->TimeStamp)) + spi_msg;
    const EventSuffix *suffix = suffixOf(item->Class, item->Code);
    const char *word = NULL;
    // The adapter's word goes in without a device id; other known classes set word and get their
    // id below. An OEM or unknown class adds neither.
    switch (item->Class) {
    case QTZ_NVME_EVT_CLASS_ADAPTER:
        line += spi_hba;
        break;
    case QTZ_NVME_EVT_CLASS_PD: word = spi_pd; break;
    case QTZ_NVME_EVT_CLASS_VD: word = spi_vd; break;
    case QTZ_NVME_EVT_CLASS_NS: word = spi_ns; break;
    default: break;
    }
    if (word != NULL) line += word + decimal("%ld", item->DeviceID);
    // Only controller, PD, VD and namespace events have suffixes.
    if (suffix != NULL) {
        line += suffix->suffix;
        if (suffix->progress) line += decimal("%ld", static_cast<int32_t>(item->Params[0])) + spi_vd_percentage;
    }
    // An unknown severity leaves the line without an ending.
    switch (item->Severity) {
    case QTZ_NVME_EVT_SEVERITY_NOTIFY: line += spi_notify; break;
    case QTZ_NVME_EVT_SEVERITY_WARNING: line += spi_warning; break;
    case QTZ_NVME_EVT_SEVERITY_CRITICAL: line += spi_critical; break;
    default: break;
    }
    NVME_SA_Evt_Item parsed;
    memset(&parsed, 0, sizeof parsed);
    // A line for which the parser returns zero is not shown, though PageWalk still counts its
    // record.
    if (_eventParser(line.c_str(), &parsed)) _showEvt(&parsed);
}

// Prints up to event_count events, or all it finds for 0. Returns 0 or the status of the first
// request that failed.
QTZ_U32 getPageEvent(QTZ_U16 event_count) {
    NVME_Event_Status status;
    memset(&status, 0, sizeof status);
    const QTZ_U32 result = QTZ_Event_Status(gCurrentAdapter, &status);
    if (result != 0) {
        fputs("\nUnable to get event status\n", stream);
        return result;
    }
    std::unique_ptr<NVME_Page_EventRequest> page(new NVME_Page_EventRequest);
    PageWalk walk{*page, status.slotPerPage, event_count != 0, event_count};
    // The walk starts on the page that is being filled, with its first empty slot as the mark.
    QTZ_U8 pageNo = status.posEmptyPage;
    QTZ_U8 mark = status.posEmptySlotInPage;
    // maxPage limits the walk to one round through the pages, so the wrap below does not print a
    // page twice.
    for (unsigned read = 0; read < status.maxPage && !walk.done(); ++read) {
        // The fill has to precede the page number, which lies in the same record and would be
        // overwritten.
        memset(page.get(), 0xFF, sizeof *page);
        page->Page = pageNo;
        const QTZ_U32 pageResult = QTZ_Page_Event(gCurrentAdapter, page.get());
        // Events from earlier pages have been printed by now; the total line is left out.
        if (pageResult != 0) {
            fprintf(stream, "\nUnable to get page event from adapter %d\n", gCurrentAdapter);
            return pageResult;
        }
        if (firstSlotUsed(*page)) walk.print(mark);
        // Steps to the next older page and wraps from 0 to the last one: with 8 pages and a start
        // at 2 the order is 2, 1, 0, 7, 6, 5, 4, 3.
        pageNo = pageNo == 0 ? static_cast<QTZ_U8>(status.maxPage - 1) : static_cast<QTZ_U8>(pageNo - 1);
        // Only the first page read is partly filled; the older ones are printed from their last
        // slot.
        mark = kFullPage;
    }
    if (walk.total > 0)
        printf("Total # of event: %d\n", walk.total);
    else
        printf("No events\n");
    return 0;
}

const char *getSeverityDesc(QTZ_U8 severity) {
    switch (severity) {
    case QTZ_NVME_EVT_SEVERITY_NOTIFY: return "[INFO]";
    case QTZ_NVME_EVT_SEVERITY_WARNING: return "[WARN]";
    case QTZ_NVME_EVT_SEVERITY_CRITICAL: return "[CRIT]";
    default: return "[UNKNOWN]";
    }
}

const char *getClassDesc(QTZ_U16 eventClass) {
    switch (eventClass) {
    case QTZ_NVME_EVT_CLASS_ADAPTER: return "[ADAPTER]";
    case QTZ_NVME_EVT_CLASS_PD: return "[PD]";
    case QTZ_NVME_EVT_CLASS_VD: return "[VD]";
    case QTZ_NVME_EVT_CLASS_NS:
    // OEM events share the namespace tag.
    case QTZ_NVME_EVT_CLASS_OEM: return "[NS]";
    default: return "[UNKNOWN]";
    }
}

// Fills text from a format that may take up to four 32-bit values. Returns the number of
// characters stored without the null, and 0 when there is no room at all.
int getEventDesc(char *text, size_t size, const char *format, QTZ_U16 eventClass, QTZ_U16 deviceId,
                 const QTZ_U32 *params, QTZ_U8 count) {
    if (text == NULL || size == 0) return 0;
    // The device id leads the values of every class but the controller's;
    // more than five values in all fill none of them.
    QTZ_U32 values[4] = {0, 0, 0, 0};
    const bool device = eventClass != QTZ_NVME_EVT_CLASS_ADAPTER;
    if (count + (device ? 1u : 0u) <= 5) {
        unsigned at = 0;
        if (device) values[at++] = deviceId;
        // The array holds four values, so with a device id at most params[0] to params[2] fit. A
        // null params leaves the rest at zero.
        for (unsigned i = 0; params != NULL && i < count && at < 4; ++i) values[at++] = params[i];
    }
    // All four values are passed whatever the format uses; printf functions ignore surplus
    // arguments.
    const int written = snprintf(text, size, format, values[0], values[1], values[2], values[3]);
    if (written < 0) {
        text[0] = '\0';
        return 0;
    }
    // On a cut text snprintf returns the full length, so the stored length is given instead: 12
    // characters into a size of 8 return 7.
    return static_cast<size_t>(written) < size ? written : static_cast<int>(size - 1);
}

int doEvent(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "c:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U16 count = 0;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'c':
            // Read in full: 65536 is refused, never taken as all events.
            // "--count" without "=" has no value and is refused as empty.
            if (value == NULL || !readNumberU16(value, QTZ_NUM_DEC, 0xFFFF, &count)) {
                fprintf(stream, "-c : invalid number of event '%s'\n", typedValue(value));
                return 1;
            }
            break;
        case '?':
            return options.missing("c") ? 0 : 1;
        default:
            return options.help();
        }
    }
    // A count of 0 typed by the user differs from no -c at all: the first prints all events, the
    // second reads nothing.
    return options.missing("c") ? 0 : resultOfStatus(getPageEvent(count));
}
