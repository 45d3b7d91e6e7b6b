// The event command: the controller's event text in sixteen windows, each
// line an event, shown newest first.

#include "Functions/simple/event.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "utility.h"

const char simple_event_help[] =
    "\n"
    "event <-c event count>[-h] \n"
    "Options:\n"
    "    -c,--count <event count>\n"
    "        If count is zero, it will show all events\n"
    "        If count is not zero, it will show latest specific events.\n"
    "    -h, --help\n"
    "Examples:\n"
    "    event -c 0 \n"
    "    Get total events from current NVMe Controller.\n"
    "    event -c 20\n"
    "    Get latest 20 events from current NVMe Controller.\n"
    "\n";

const char simple_event_sh[] = ":For getting event from NVMe Controller.";

namespace {

const char kSeqMark[] = "[SEQ]";
const char kTimeMark[] = "[TIME]";
const char kMsgMark[] = "[MSG]";

constexpr QTZ_U32 kWindowSize = 4096;
constexpr unsigned kWindows = 16;
constexpr size_t kWindowTextOffset = 40;
constexpr size_t kWindowText = kWindowSize - kWindowTextOffset;
// Times up to this one (2010-01-01 00:00:00 UTC) count from start-up.
constexpr QTZ_U32 kCalendarEpoch = 1262304000u;

// A signed decimal number as strtol reads it (leading blanks, a sign, the
// digits up to the first other character; none gives 0), held within the
// signed 32-bit range so that an overlong text still orders above the rest.
int32_t sequenceValue(const std::string &text) {
    size_t i = 0;
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT64_C(0x80000000)) value = INT64_C(0x80000000);
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

void copyField(char *field, size_t size, const char *text, size_t length) {
    if (length > size - 1) length = size - 1;
    memcpy(field, text, length);
    field[length] = '\0';
}

struct Events {
    std::vector<NVME_SA_Evt_Item> items;
    std::vector<int32_t> sequences;
};

// Splits one window's text into lines and parses them into events. A NUL
// right after a line end reads as a blank; the text ends at any other NUL.
void parseWindow(const QTZ_U8 *block, Events &events) {
    char text[kWindowText + 1];
    memcpy(text, block + kWindowTextOffset, kWindowText);
    text[kWindowText] = '\0';
    for (size_t i = 1; i < kWindowText; ++i)
        if (text[i] == '\0' && text[i - 1] == '\n') text[i] = ' ';
    const size_t length = strnlen(text, kWindowText);
    size_t at = 0;
    while (at < length) {
        if (text[at] == '\n') {
            ++at;
            continue;
        }
        const char *end = static_cast<const char *>(memchr(text + at, '\n', length - at));
        const size_t pieceLength = end != NULL ? static_cast<size_t>(end - (text + at)) : length - at;
        // A piece of one character or none ends the window.
        if (pieceLength <= 1) return;
        const std::string line(text + at, pieceLength);
        NVME_SA_Evt_Item item;
        int32_t sequence = 0;
        if (eventParserWithSequence(line.c_str(), &item, &sequence)) {
            events.items.push_back(item);
            events.sequences.push_back(sequence);
        }
        at += pieceLength;
    }
}

// Where the newest event stands in reading order: the controller writes a
// ring, so after a wrap the newest event is followed by the oldest ones.
// Returns split (1-based); 0 when the events are in ascending order.
size_t ringSplit(const std::vector<int32_t> &sequences) {
    const size_t n = sequences.size();
    const int32_t last = sequences[n - 1];
    int32_t cur = last;
    bool found = false;
    size_t split = 0;
    for (size_t i = n; i >= 1; --i) {
        const int32_t v = sequences[i - 1];
        if (v > cur) {
            cur = v;
            if (!found) split = i;
        } else if (cur != last) {
            found = true;
        }
    }
    return split;
}

QTZ_U32 getPageEventSA(int showEventCounts) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_DEBUG, VendorOp_GetEventText, 0), 0x7400);
    cmd.CDW[10] = 0x3FF;
    cmd.CDW[14] = kWindowSize;
    ReplyBlock reply;
    Events events;
    QTZ_U32 status = 0;
    for (unsigned window = 0; window < kWindows; ++window) {
        cmd.CDW[13] = window * kWindowSize;
        traceCommand(cmd, {10, 12, 13, 14});
        status = vendorRead(gCurrentAdapter, cmd, reply);
        if (status != 0) {
            fputs("\n event request fail\n", stream);
            continue;
        }
        parseWindow(reply.bytes(), events);
    }
    const size_t n = events.items.size();
    if (n == 0) {
        printf("No events\n");
        return status;
    }
    const size_t split = ringSplit(events.sequences);
    size_t k = static_cast<size_t>(showEventCounts);
    if (k == 0 || k > n) k = n;
    size_t printed = 0;
    for (size_t i = split; i >= 1 && printed < k; --i, ++printed) _showEvt(&events.items[i - 1]);
    for (size_t i = n; i > split && printed < k; --i, ++printed) _showEvt(&events.items[i - 1]);
    printf("Total events: %d\n", static_cast<int>(k));
    return 0;
}

const struct option kEventOptions[] = {
    {"count", optional_argument, NULL, 'c'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

int eventParserWithSequence(const char *line, PNVME_SA_Evt_Item item, int32_t *sequence) {
    const char *seq = strstr(line, kSeqMark);
    const char *time = strstr(line, kTimeMark);
    const char *msg = strstr(line, kMsgMark);
    const char *seqText = seq != NULL ? seq + strlen(kSeqMark) : NULL;
    const char *timeText = time != NULL ? time + strlen(kTimeMark) : NULL;
    // The markers must stand in their order, each after the end of the one before.
    if (seq == NULL || time == NULL || msg == NULL || time < seqText || msg < timeText) {
        printf("Command format has error: %s\n", line);
        return 0;
    }
    memset(item, 0, sizeof *item);
    const std::string seqWhole(seqText, static_cast<size_t>(time - seqText));
    copyField(item->seq, sizeof item->seq, seqWhole.data(), seqWhole.size());
    *sequence = sequenceValue(seqWhole);
    const std::string timeWhole(timeText, static_cast<size_t>(msg - timeText));
    item->time = static_cast<QTZ_U32>(strtoul(timeWhole.c_str(), NULL, 10));
    const char *msgText = msg + strlen(kMsgMark);
    copyField(item->msg, sizeof item->msg, msgText, strlen(msgText));
    return 1;
}

int _eventParser(const char *line, PNVME_SA_Evt_Item item) {
    int32_t sequence;
    return eventParserWithSequence(line, item, &sequence);
}

void _showEvt(const NVME_SA_Evt_Item *item) {
    char time[QTZ_EVENT_TIME_TEXT];
    _showTime(item->time, time);
    fprintf(stream, "Seq:%.*s\n", static_cast<int>(strnlen(item->seq, sizeof item->seq)), item->seq);
    fprintf(stream, "Time:%s\n", time);
    fprintf(stream, "Message:%.*s\n", static_cast<int>(strnlen(item->msg, sizeof item->msg)), item->msg);
}

void _showTime(QTZ_U32 seconds, char *buffer) {
    if (seconds > kCalendarEpoch) {
        const time_t t = static_cast<time_t>(seconds);
        struct tm local;
        if (localtime_r(&t, &local) != NULL && strftime(buffer, QTZ_EVENT_TIME_TEXT, "%Y-%m-%d %H:%M:%S", &local) != 0)
            return;
    }
    snprintf(buffer, QTZ_EVENT_TIME_TEXT, "%lu seconds from the boot time.", static_cast<unsigned long>(seconds));
}

int doSEvent(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "c:" CLI_OPT_OUTPUT_SHORT "h", kEventOptions);
    int count = 0;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'c':
            // "--count" without "=" has no value: refused like any other bad count.
            if (value == NULL || !readNumberInt(value, QTZ_NUM_DEC, INT32_MAX, &count)) {
                fprintf(stream, "-c : invalid count '%s'.\n", value != NULL ? value : "");
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("", "", 0)) return options.result();
    return resultOfStatus(getPageEventSA(count));
}
