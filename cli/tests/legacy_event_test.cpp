// The legacy event module through its own row: the page walk over the
// controller's event records, the event lines it builds (printed as the
// event command prints the same events) and its text helpers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "Functions/array/legacy_event.h"
#include "Functions/array/legacy_commands.h"
#include "command_case.h"
#include "legacy_run.h"

namespace {

using arraytest::ChildRun;
using arraytest::inChild;
using arraytest::joined;
using legacy::helpOf;
using legacy::pair;

struct Evt {
    unsigned seq;
    unsigned time;
    unsigned cls = 3;
    unsigned code = 4;
    unsigned device = 0;
    unsigned severity = 0;
    std::vector<unsigned> params = {};
};

std::string json(const Evt &e) {
    std::string params;
    for (unsigned p : e.params) params += (params.empty() ? "" : ", ") + std::to_string(p);
    return "{\"class\": " + std::to_string(e.cls) + ", \"code\": " + std::to_string(e.code) +
           ", \"time\": " + std::to_string(e.time) + ", \"seq\": " + std::to_string(e.seq) +
           ", \"device\": " + std::to_string(e.device) + ", \"severity\": " + std::to_string(e.severity) +
           ", \"params\": [" + params + "]}";
}

// The controller's event slots in order; `extra` adds keys to the adapter.
std::string eventHost(const std::vector<Evt> &events, const std::string &extra = "") {
    std::string list;
    for (const Evt &e : events) list += (list.empty() ? "" : ",\n") + json(e);
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 2, "max_pd": 2, "features": "0x0E"},)" +
           extra + R"( "events": [)" + list + "]}]}";
}

// Events of sequence numbers first, first + 1, ... in consecutive slots
// (VD 0 created, at 100 + the sequence number).
std::vector<Evt> run(unsigned first, unsigned count) {
    std::vector<Evt> events;
    for (unsigned i = 0; i < count; ++i) events.push_back({first + i, 100 + first + i});
    return events;
}

// What the module prints for one VD-created event: the item and a blank line.
std::string shown(unsigned seq) {
    const std::string s = seq < 10 ? "0" + std::to_string(seq) : std::to_string(seq);
    return "Seq:" + s + "\nTime:" + std::to_string(100 + seq) + " seconds from the boot time.\nMessage:VD0_CREATED_NOTIFY\n\n";
}

std::string shownDown(unsigned from, unsigned to) {
    std::string text;
    for (unsigned s = from; s + 1 > to; --s) text += shown(s);
    return text;
}

const std::vector<std::string> kStatusRead = pair(0xE4, 1);

// The page request: the buffer filled with 0xFF, the page number in byte 0,
// cut to the 4080 bytes one send block carries.
std::vector<std::string> pageRead(unsigned page) {
    std::vector<uint8_t> data(4080, 0xFF);
    data[0] = static_cast<uint8_t>(page);
    return pair(0xFE, 4, data);
}

std::vector<std::string> pagesRead(std::initializer_list<unsigned> pages) {
    std::vector<std::string> sent = kStatusRead;
    for (unsigned p : pages) sent = joined(sent, pageRead(p));
    return sent;
}

struct WalkCase {
    const char *name;
    std::string host;
    std::vector<std::string> words;
    std::string stream;
    std::string out;
    int status;
    std::vector<std::string> sent;
};
void PrintTo(const WalkCase &c, std::ostream *os) { *os << c.name; }

class EventWalk : public ::testing::TestWithParam<WalkCase> {};
TEST_P(EventWalk, PrintsNewestFirst) {
    const WalkCase &c = GetParam();
    const ChildRun r = inChild(c.host, legacy::rowHandler(event_row, c.words));
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

// A ring of two pages, full: slots 0 to 125.
std::vector<Evt> wrappedRing(unsigned newestSlot) {
    std::vector<Evt> events(126, Evt{0, 0});
    for (unsigned slot = 0; slot < 126; ++slot) {
        // The newest (sequence 126) stands at newestSlot, the oldest after it.
        const unsigned seq = slot <= newestSlot ? 126 - (newestSlot - slot) : slot - newestSlot;
        events[slot] = {seq, 100 + seq};
    }
    return events;
}

std::vector<Evt> firstSlotFree() {
    std::vector<Evt> events = run(1, 6);
    events[0] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    return events;
}

const WalkCase kWalks[] = {
    // Ten events on page 0 of four: the start mark 10 prints slots 9 to 0;
    // the pages before (3, 2, 1) have a free slot 0 and print nothing.
    {"AllEvents", eventHost(run(1, 10)), {"event", "-c", "0"}, shownDown(10, 1) + "\n", "Total # of event: 10\n", 0,
     pagesRead({0, 3, 2, 1})},
    {"CountEndsMidPage", eventHost(run(1, 10)), {"event", "-c", "3"}, shownDown(10, 8) + "\n",
     "Total # of event: 3\n", 0, pagesRead({0})},
    // "--count=" is all events; a count above the events shows them all.
    {"EmptyCountIsAll", eventHost(run(1, 10)), {"event", "--count="}, shownDown(10, 1) + "\n",
     "Total # of event: 10\n", 0, pagesRead({0, 3, 2, 1})},
    {"CountAboveEvents", eventHost(run(1, 2)), {"event", "-c", "65535"}, shownDown(2, 1) + "\n",
     "Total # of event: 2\n", 0, pagesRead({0, 3, 2, 1})},
    // The newest at page 1 slot 4 (start mark 5): slots 4 to 0, then page 0
    // from its last slot down.
    {"StartMarkFive", eventHost(run(1, 68)), {"event", "-c", "0"},
     shownDown(68, 64) + "\n" + shownDown(63, 1) + "\n", "Total # of event: 68\n", 0, pagesRead({1, 0, 3, 2})},
    {"CountCrossesAPage", eventHost(run(1, 68)), {"event", "-c", "7"}, shownDown(68, 64) + "\n" + shownDown(63, 62) + "\n",
     "Total # of event: 7\n", 0, pagesRead({1, 0})},
    // A wrapped ring whose newest event ends page 0: the next slot is slot 0
    // of page 1 (start mark 0), which holds the oldest events.
    {"StartMarkZero", eventHost(wrappedRing(62), R"( "event_slots": 126,)"), {"event", "-c", "0"},
     "\n" + shownDown(126, 64) + "\n", "Total # of event: 63\n", 0, pagesRead({1, 0})},
    // The newest event ends the ring: its last page is full (start mark 0xFF).
    {"FullPage", eventHost(wrappedRing(125), R"( "event_slots": 126,)"), {"event", "-c", "0"},
     shownDown(126, 64) + "\n" + shownDown(63, 1) + "\n", "Total # of event: 126\n", 0, pagesRead({1, 0})},
    {"WrappedRing", eventHost(wrappedRing(69), R"( "event_slots": 126,)"), {"event", "-c", "10"},
     shownDown(126, 120) + "\n" + shownDown(119, 117) + "\n", "Total # of event: 10\n", 0, pagesRead({1, 0})},
    // A page whose slot 0 is free is passed over whole.
    {"FirstSlotFree", eventHost(firstSlotFree()), {"event", "-c", "0"}, "", "No events\n", 0,
     pagesRead({0, 3, 2, 1})},
    // A controller that reports 100 slots a page: only the 63 that lie in the
    // page buffer are read.
    {"SlotsBeyondTheBuffer", eventHost(run(1, 80), R"( "event_slots": 200, "event_slots_per_page": 100,)"),
     {"event", "-c", "0"}, shownDown(63, 1) + "\n", "Total # of event: 63\n", 0, pagesRead({0, 1})},
    {"NoEvents", eventHost({}), {"event", "-c", "0"}, "", "No events\n", 0, pagesRead({0, 3, 2, 1})},
    {"StatusRefused",
     eventHost(run(1, 3), R"( "faults": [{"opc": "0xCB", "class": "0xE4", "sub": 1, "reply_status": 6}],)"),
     {"event", "-c", "0"}, "\nUnable to get event status\n", "", 6, kStatusRead},
    // Events printed before a page fails stay printed; no total follows.
    {"PageRefused",
     eventHost(run(1, 68), R"( "faults": [{"opc": "0xCB", "class": "0xFE", "sub": 4, "skip": 1, "reply_status": 4}],)"),
     {"event", "-c", "0"}, shownDown(68, 64) + "\n" + "\nUnable to get page event from adapter 0\n", "", 4,
     pagesRead({1, 0})},
    {"BadCount", eventHost(run(1, 3)), {"event", "-c", "x"}, "-c : invalid number of event 'x'\n", "", 1, {}},
    // Read in full: 65536 is refused, never taken as all events.
    {"CountBeyondSixteenBits", eventHost(run(1, 3)), {"event", "-c", "65536"},
     "-c : invalid number of event '65536'\n", "", 1, {}},
    {"LongCountApart", eventHost(run(1, 3)), {"event", "--count", "3"}, "-c : invalid number of event ''\n", "", 1,
     {}},
    {"MissingCount", eventHost(run(1, 3)), {"event"}, "event: option -c is required\n", "", 0, {}},
    {"MissingValueFirst", eventHost(run(1, 3)), {"event", "-c"}, "event: option -c is required\n", "", 0, {}},
    {"MissingValueAfterCount", eventHost(run(1, 3)), {"event", "-c", "1", "-c"}, "", "", 1, {}},
    {"Help", eventHost(run(1, 3)), {"event", "-h"}, helpOf(event_row), "", 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Legacy, EventWalk, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<WalkCase> &i) { return std::string(i.param.name); });

TEST(EventWalk, DebugDumpOfALastSlotStopsAtTheBufferEnd) {
    // The newest event in slot 62, the last that fits: its dump has the 124
    // bytes left of the buffer.
    const ChildRun r = inChild(eventHost(run(1, 63)), [] {
        dbg_enable = 1;
        return legacy::rowHandler(event_row, {"event", "-c", "1"})();
    });
    EXPECT_EQ(r.stream.substr(0, 6), "\n0000:");
    const std::string tail = "\n0070:" + [] {
        std::string bytes;
        for (int i = 0; i < 12; ++i) bytes += "ff ";
        return bytes;
    }() + "          " + std::string(12, '\xff') + "End list\n" + shown(63) + "\n";
    ASSERT_GE(r.stream.size(), tail.size());
    EXPECT_EQ(r.stream.substr(r.stream.size() - tail.size()), tail);
    EXPECT_EQ(r.stream.find("\n0080:"), std::string::npos);
}

// ---- one event text, two commands -------------------------------------------------

const std::vector<Evt> kTextEvents = {
    {7, 100, 3, 25, 1, 0, {40}},         // VD1_REBUILD_PROGRESS_40%_NOTIFY
    {8, 200, 1, 10, 0, 0},               // a controller code without a suffix
    {9, 300, 5, 3, 2, 1},                // class 5: the severity alone
    {10, 2147483648u, 2, 1, 3, 2},       // a time stamp read as negative
    {11, 400, 4, 4, 2, 9},               // an unknown severity adds nothing
    {12, 500, 3, 35, 0, 1, {100}},
};

TEST(EventText, BothEventCommandsShowOneEventAlike) {
    setenv("TZ", "UTC", 1);
    const ChildRun legacy = inChild(eventHost(kTextEvents), legacy::rowHandler(event_row, {"event", "-c", "0"}));
    const std::string expected =
        "Seq:12\nTime:500 seconds from the boot time.\nMessage:VD0_MP_PROGRESS_100%_WARNING\n\n"
        "Seq:11\nTime:400 seconds from the boot time.\nMessage:NS2_ATTACH\n\n"
        "Seq:10\nTime:2038-01-19 03:14:08\nMessage:PD3_OFFLINE_CRIITICAL\n\n"
        "Seq:09\nTime:300 seconds from the boot time.\nMessage:_WARNING\n\n"
        "Seq:08\nTime:200 seconds from the boot time.\nMessage:NVMe_NOTIFY\n\n"
        "Seq:07\nTime:100 seconds from the boot time.\nMessage:VD1_REBUILD_PROGRESS_40%_NOTIFY\n\n"
        "\n";
    EXPECT_EQ(legacy.stream, expected);
    EXPECT_EQ(legacy.out, "Total # of event: 6\n");

    // The event command reads the same records as text: the same items, with
    // no blank line between them.
    clitest::EmulatedHost host(eventHost(kTextEvents));
    const clitest::CliResult text = host.run({"event", "-c", "0"});
    std::string joinedItems;
    size_t at = 0;
    for (size_t next; (next = expected.find("\n\n", at)) != std::string::npos && next > at; at = next + 2)
        joinedItems += expected.substr(at, next - at + 1);
    EXPECT_EQ(text.stream, joinedItems);
}

TEST(EventText, HelpersName) {
    EXPECT_STREQ(getSeverityDesc(0), "[INFO]");
    EXPECT_STREQ(getSeverityDesc(1), "[WARN]");
    EXPECT_STREQ(getSeverityDesc(2), "[CRIT]");
    EXPECT_STREQ(getSeverityDesc(3), "[UNKNOWN]");
    EXPECT_STREQ(getClassDesc(1), "[ADAPTER]");
    EXPECT_STREQ(getClassDesc(2), "[PD]");
    EXPECT_STREQ(getClassDesc(3), "[VD]");
    EXPECT_STREQ(getClassDesc(4), "[NS]");
    EXPECT_STREQ(getClassDesc(5), "[NS]");
    EXPECT_STREQ(getClassDesc(0), "[UNKNOWN]");
    EXPECT_STREQ(getClassDesc(6), "[UNKNOWN]");
}

struct DescCase {
    const char *name;
    unsigned cls;
    unsigned count;
    std::string text;
};
void PrintTo(const DescCase &c, std::ostream *os) { *os << c.name; }

class EventDesc : public ::testing::TestWithParam<DescCase> {};
TEST_P(EventDesc, FillsFourValues) {
    const DescCase &c = GetParam();
    const QTZ_U32 params[4] = {11, 22, 33, 44};
    char text[64];
    const int length = getEventDesc(text, sizeof text, "%u/%u/%u/%u", static_cast<QTZ_U16>(c.cls), 7, params,
                                    static_cast<QTZ_U8>(c.count));
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(length, static_cast<int>(c.text.size()));
}
INSTANTIATE_TEST_SUITE_P(
    Values, EventDesc,
    ::testing::Values(DescCase{"ControllerNone", 1, 0, "0/0/0/0"}, DescCase{"ControllerTwo", 1, 2, "11/22/0/0"},
                      DescCase{"ControllerFive", 1, 5, "11/22/33/44"}, DescCase{"ControllerSix", 1, 6, "0/0/0/0"},
                      DescCase{"VdNone", 3, 0, "7/0/0/0"}, DescCase{"VdThree", 3, 3, "7/11/22/33"},
                      DescCase{"VdFour", 3, 4, "7/11/22/33"}, DescCase{"VdFive", 3, 5, "0/0/0/0"}),
    [](const ::testing::TestParamInfo<DescCase> &i) { return std::string(i.param.name); });

TEST(EventDesc, TextIsBounded) {
    const QTZ_U32 params[1] = {123456};
    char text[8];
    EXPECT_EQ(getEventDesc(text, sizeof text, "value %u and more", 1, 0, params, 1), 7);
    EXPECT_EQ(std::string(text), "value 1");
}

}  // namespace
