// The event command end to end: the sixteen text windows it reads, how it
// splits them into lines and events, the ring order and the count, and the
// printed events, on emulated hosts whose windows carry the texts of the case.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "array_cli.h"
#include "command_case.h"
#include "commands.h"

namespace {

using clitest::CommandCase;
using clitest::caseName;
using clitest::EmulatedHost;

// The JSON text of a window's text: escapes for the line end, the quote and
// the NUL byte.
std::string jsonText(const std::string &text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\0')
            out += "\\u0000";
        else if (ch == '"')
            out += "\\\"";
        else
            out += ch;
    }
    return out;
}

// A RAID controller whose event windows hold `windows` in turn (window 0
// first; the rest are empty) and whose fault rules are `faults`.
std::string eventHost(const std::vector<std::string> &windows, const std::string &faults = "") {
    // Builds one JSON object per window, numbered by its place in the vector. An empty string in
    // the middle therefore keeps the windows after it in place: in EventsOfSeveralWindows the
    // third entry is empty and the fourth still becomes window 3.
    std::string list;
    for (size_t i = 0; i < windows.size(); ++i)
        list += std::string(i ? "," : "") + "{\"window\": " + std::to_string(i) + ", \"text\": \"" +
                jsonText(windows[i]) + "\"}";
    // The fault rules are pasted in as they stand, so they must already be valid JSON list
    // content. The default empty string gives an empty list, and thus no failures.
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "info": {"port_count": 4, "max_pd": 4, "max_vd": 4, "features": "0x0E"},
        "event_windows": [)" +
           list + "], \"faults\": [" + faults + "]}]}";
}

// Builds the text as the controller holds it: line(5, "a") gives "[SEQ]5[TIME]100[MSG]a" and a
// line end. The default time of 100 pairs with the default time text of shown(), so a case that
// sets one must set the other.
std::string line(int seq, const std::string &msg, unsigned time = 100) {
    return "[SEQ]" + std::to_string(seq) + "[TIME]" + std::to_string(time) + "[MSG]" + msg + "\n";
}

// Keeps the order given, which is the storage order in the window, not the order of the events'
// age.
std::string lines(const std::vector<int> &seqs) {
    std::string text;
    for (int s : seqs) text += line(s, "event " + std::to_string(s));
    return text;
}

// The sequence is a string because the printed form can differ from the number: it may be cut,
// empty, or carry a leading zero such as "09".
std::string shown(const std::string &seq, const std::string &msg, const std::string &time = "100 seconds from the boot time.") {
    return "Seq:" + seq + "\nTime:" + time + "\nMessage:" + msg + "\n";
}

// Does no sorting, so the caller lists the numbers in the order they must be printed, newest
// first.
std::string shownSeqs(const std::vector<int> &seqs) {
    std::string text;
    for (int s : seqs) text += shown(std::to_string(s), "event " + std::to_string(s));
    return text;
}

// This line is expected on standard output, while the events themselves go to the stream, so the
// cases hold the two in separate fields.
std::string total(int k) { return "Total events: " + std::to_string(k) + "\n"; }

// The sixteen window reads, one a line.
std::string windowReads() {
    std::string text;
    // The offset is in bytes and steps by one window: window 1 is read at 4096 and window 15 at
    // 61440. The length word 0x3FF is the dword count less one, 4096 / 4 - 1. All sixteen reads
    // are expected even after a failed window.
    for (unsigned w = 0; w < 16; ++w)
        text += arraytest::line("vmhba2", 0xE2, 0, {0x3FF, 0, 0x4FE, w * 4096, 0x1000, 0}, 1, 4096) + "\n";
    return text;
}

std::string wire(const std::vector<qtzemu::testing::LoggedCommand> &commands) {
    std::string text;
    for (const std::string &l : arraytest::lines(commands)) text += l + "\n";
    return text;
}

// Pairs the expectations of a run with the window texts its host is built from. The texts stay
// outside the CommandCase because they shape the fixture, not the command line.
struct EventCase {
    CommandCase c;
    std::vector<std::string> windows;
};

// GoogleTest calls this when it reports a parameter; without it a failure would show the raw bytes
// of the struct.
void PrintTo(const EventCase &c, std::ostream *os) { *os << c.c.name; }
std::string eventCaseName(const ::testing::TestParamInfo<EventCase> &info) { return info.param.c.name; }

class EventCommand : public ::testing::TestWithParam<EventCase> {
protected:
    // The expected calendar times are written in UTC, so the time zone is fixed before the first
    // case starts a child process.
    static void SetUpTestSuite() { setenv("TZ", "UTC", 1); }
};

TEST_P(EventCommand, ReadsAndPrints) {
    const EventCase &e = GetParam();
    // The windows and the fault rules both go into the host here, before the command starts.
    clitest::expectCase(eventHost(e.windows, e.c.faults), "event", e.c, wire);
}

// These strings must stay above kCases. Objects at namespace scope in one source file are
// initialized from top to bottom, and kCases copies these while it is built.
const std::string kTen = lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
// A ring that has wrapped: the sequence rises to 15 and then drops to 6, so 15 is the newest event
// and 6 the oldest. Printing goes back from the drop (15, 14, 13) and continues from the end of
// the text (12 down to 6). A count of 4 has to cross that seam.
const std::string kWrapped = lines({13, 14, 15, 6, 7, 8, 9, 10, 11, 12});
const std::string kSeven = lines({1, 2, 3, 4, 5, 6, 7});
// Matches the read at offset 0 alone, so the other fifteen windows are still answered.
const std::string kWindowFault = R"({"opc": "0xE2", "class": "0xFE", "sub": 4, "cdw13": 0, "sct": 0, "sc": 2})";
// 61440 is 15 * 4096, the last window. Its place matters for the exit status: without events, a
// failure of the last read exits with 2, while a failure of the first read, followed by good ones,
// exits with 0. If an event was found, the exit status is 0 in both cases.
const std::string kLastWindowFault = R"({"opc": "0xE2", "class": "0xFE", "sub": 4, "cdw13": 61440, "sct": 0, "sc": 2})";
const std::string kStatusLine = "Invalid Field in Command (Status Code: 0x2)\n";

// A full window: one line of 4056 characters, no NUL after it.
std::string fullWindow() {
    // The head takes 18 characters, so 4038 letters fill the rest. The message is printed cut to
    // 47 characters, and the next window must still start a new event of its own.
    std::string text = "[SEQ]3[TIME]7[MSG]";
    text += std::string(4056 - text.size(), 'm');
    return text;
}

// Each row gives the name, the fault rules, the words after "event", the expected stream, standard
// output, exit status and commands, then the window texts. LongSequenceIsCutButOrdersInFull shows
// why order needs the full number: 99999999 before 123456789 is a rise, so "new" is newest, but
// the printed cuts 9999999 and 1234567 would look like a drop. CalendarTimes pins the limit:
// 1262304000 still prints as seconds since boot, and one second more prints as a date. Texts with
// a NUL are built with an explicit length, since a plain literal would stop there.
const EventCase kCases[] = {
    // Ring order and count.
    {{"AscendingNewestFirst", "", {"-c", "0"}, shownSeqs({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}), total(10), 0, windowReads()},
     {kTen}},
    {{"WrappedOnce", "", {"-c", "0"}, shownSeqs({15, 14, 13, 12, 11, 10, 9, 8, 7, 6}), total(10), 0, windowReads()},
     {kWrapped}},
    {{"WrappedOnceCountFour", "", {"-c", "4"}, shownSeqs({15, 14, 13, 12}), total(4), 0, windowReads()}, {kWrapped}},
    {{"CountWithinAscending", "", {"-c", "3"}, shownSeqs({10, 9, 8}), total(3), 0, windowReads()}, {kTen}},
    {{"CountAboveEvents", "", {"-c", "20"}, shownSeqs({7, 6, 5, 4, 3, 2, 1}), total(7), 0, windowReads()}, {kSeven}},
    {{"EqualValuesAreNoRise", "", {"-c", "0"},
      shown("5", "c") + shown("5", "b") + shown("5", "a"), total(3), 0, windowReads()},
     {line(5, "a") + line(5, "b") + line(5, "c")}},
    {{"EventsOfSeveralWindows", "", {"--count=4"}, shownSeqs({12, 11, 10, 9}), total(4), 0, windowReads()},
     {lines({6, 7, 8}), lines({9, 10}), "", lines({11, 12})}},
    {{"EmptyLongCountMeansAll", "", {"--count="}, shownSeqs({7, 6, 5, 4, 3, 2, 1}), total(7), 0, windowReads()},
     {kSeven}},
    {{"OperandShowsAll", "", {"all"}, shownSeqs({7, 6, 5, 4, 3, 2, 1}), total(7), 0, windowReads()}, {kSeven}},
    {{"LastCountWins", "", {"-c", "3", "-c5"}, shownSeqs({7, 6, 5, 4, 3}), total(5), 0, windowReads()}, {kSeven}},
    {{"LargestCount", "", {"-c", "2147483647"}, shownSeqs({2, 1}), total(2), 0, windowReads()}, {lines({1, 2})}},
    // Refused counts send nothing.
    {{"CountBeyond32Bits", "", {"-c", "4294967296"}, "-c : invalid count '4294967296'.\n", "", 1, ""}, {kSeven}},
    {{"CountBeyondSigned", "", {"-c", "2147483648"}, "-c : invalid count '2147483648'.\n", "", 1, ""}, {kSeven}},
    {{"CountNotANumber", "", {"-c", "abc"}, "-c : invalid count 'abc'.\n", "", 1, ""}, {kSeven}},
    {{"NegativeCount", "", {"-c", "-1"}, "-c : invalid count '-1'.\n", "", 1, ""}, {kSeven}},
    {{"LongCountWithoutValue", "", {"--count", "3"}, "-c : invalid count ''.\n", "", 1, ""}, {kSeven}},
    {{"Help", "", {"-h"}, clitest::helpPageOf(simple_event_sh, simple_event_help), "", 0, ""}, {kSeven}},
    // Window texts.
    {{"NulAfterLineEndReadsAsBlank", "", {"-c", "0"}, shown("2", "b") + shown("1", "a"), total(2), 0, windowReads()},
     {std::string("[SEQ]1[TIME]100[MSG]a\n\0[SEQ]2[TIME]100[MSG]b\n", 44)}},
    {{"NulElsewhereEndsTheText", "", {"-c", "0"}, shown("1", "a"), "Command format has error: [SEQ]2\n" + total(1), 0,
      windowReads()},
     {std::string("[SEQ]1[TIME]100[MSG]a\n[SEQ]2\0[TIME]100[MSG]b\n", 44)}},
    {{"OneCharacterPieceEndsTheWindow", "", {"-c", "0"}, shown("3", "c") + shown("1", "a"), total(2), 0,
      windowReads()},
     {line(1, "a") + "x\n" + line(2, "b"), line(3, "c")}},
    {{"RunsOfLineEndsGiveNoPieces", "", {"-c", "0"}, shown("2", "b") + shown("1", "a"), total(2), 0, windowReads()},
     {"\n\n" + line(1, "a") + "\n\n\n" + line(2, "b")}},
    {{"WindowWithoutNul", "", {"-c", "0"},
      shown("4", "d") + shown("3", std::string(47 - 0, 'm'), "7 seconds from the boot time."), total(2), 0,
      windowReads()},
     {fullWindow(), line(4, "d")}},
    {{"LongSequenceIsCutButOrdersInFull", "", {"-c", "0"},
      shown("1234567", "new") + shown("9999999", "old"), total(2), 0, windowReads()},
     {line(99999999, "old") + line(123456789, "new")}},
    {{"LongMessageIsCut", "", {"-c", "0"}, shown("1", std::string(47, 'z')), total(1), 0, windowReads()},
     {line(1, std::string(60, 'z'))}},
    {{"TextBeforeMarkersAndEmptyFields", "", {"-c", "0"}, shown("", "", "0 seconds from the boot time."), total(1),
      0, windowReads()},
     {"junk [SEQ][TIME][MSG]\n"}},
    {{"CalendarTimes", "", {"-c", "0"},
      shown("2", "b", "2010-01-01 00:00:01") + shown("1", "a", "1262304000 seconds from the boot time."), total(2), 0,
      windowReads()},
     {line(1, "a", 1262304000u) + line(2, "b", 1262304001u)}},
    {{"NegativeTimeIsItsWord", "", {"-c", "0"}, shown("1", "a", "2038-01-19 03:14:08"), total(1), 0, windowReads()},
     {"[SEQ]1[TIME]-2147483648[MSG]a\n"}},
    // Format errors.
    {{"MissingMarker", "", {"-c", "0"}, shown("2", "b"), "Command format has error: [SEQ]1 no time [MSG]a\n" + total(1),
      0, windowReads()},
     {"[SEQ]1 no time [MSG]a\n" + line(2, "b")}},
    {{"MarkersOutOfOrder", "", {"-c", "0"}, "",
      "Command format has error: [TIME]1[SEQ]2[MSG]a\nCommand format has error: [SEQ]1[MSG]a[TIME]2\n"
      "Command format has error: [SEQ]1[TIME[MSG]a[TIME]\nNo events\n",
      0, windowReads()},
     {"[TIME]1[SEQ]2[MSG]a\n[SEQ]1[MSG]a[TIME]2\n[SEQ]1[TIME[MSG]a[TIME]\n"}},
    // No events, failed windows.
    {{"NoEvents", "", {"-c", "0"}, "", "No events\n", 0, windowReads()}, {}},
    {{"FailedWindowThenEvents", kWindowFault, {"-c", "0"}, "\n event request fail\n" + shown("3", "c"),
      kStatusLine + total(1), 0, windowReads()},
     {line(1, "a"), line(3, "c")}},
    {{"FailedFirstWindowNoEvents", kWindowFault, {"-c", "0"}, "\n event request fail\n", kStatusLine + "No events\n", 0,
      windowReads()},
     {}},
    {{"FailedLastWindowNoEvents", kLastWindowFault, {"-c", "0"}, "\n event request fail\n",
      kStatusLine + "No events\n", 2, windowReads()},
     {}},
    {{"FailedLastWindowWithEvents", kLastWindowFault, {"-c", "0"}, "\n event request fail\n" + shown("1", "a"),
      kStatusLine + total(1), 0, windowReads()},
     {line(1, "a")}},
};
INSTANTIATE_TEST_SUITE_P(Event, EventCommand, ::testing::ValuesIn(kCases), eventCaseName);

TEST(EventCommandAlone, ShowsHelpAndSendsNothing) {
    clitest::expectWordAlone(eventHost({}), "event", clitest::helpPageOf(simple_event_sh, simple_event_help), wire);
}

TEST(EventCommandMissingValue, IsRefusedByTheParser) {
    EmulatedHost h(eventHost({}));
    // Typed without the redirection words: run() would append "-output", which would then be taken
    // as the value of -c, and the missing value would never be seen.
    const clitest::CliResult r = h.runAsTyped({"event", "-c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(wire(r.commands), "");
}

// The controller's own records, made into lines by the controller: the
// events a VD creation recorded come out newest first.
TEST(EventCommandRecords, ShowsWhatCommandsRecorded) {
    // This test does not use the EventCommand fixture, so it has to set the time zone itself.
    setenv("TZ", "UTC", 1);
    EmulatedHost h(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "info": {"port_count": 2, "max_pd_per_vd": 2, "max_vd": 2, "max_pd": 2, "max_ns_per_vd": 2, "max_ns": 4,
                 "support_raid_mode": "0x1F", "stripe_size_supported": 7, "features": "0x0E"},
        "pds": [{"id": 0, "lba": 4194304}, {"id": 1, "lba": 4194304}],
        "events": [{"class": 3, "code": 25, "seq": 7, "time": 100, "device": 1, "params": [40]}]}]})");
    // The creation is what records the two newer events, so nothing below makes sense if it fails.
    ASSERT_EQ(h.run({"vd", "-a", "create", "-r", "1", "-d", "0,1"}).status, 0);
    const clitest::CliResult r = h.run({"event", "-c", "0"});
    EXPECT_EQ(r.status, 0);
    // One event comes from the fixture, with sequence 7, and the creation adds 8 and 9.
    EXPECT_EQ(r.out, total(3));
    ASSERT_EQ(r.stream.substr(0, 8), "Seq:09\nT");
    // The search skips the times of the two new events, which the fixture does not set. It still
    // pins the order, because each message must be directly followed by the head of the next older
    // event.
    EXPECT_NE(r.stream.find("\nMessage:VD0_INIT_START_NOTIFY\nSeq:08\nTime:"), std::string::npos);
    // For the seeded event the whole text is known: device 1 becomes VD1, the parameter 40 becomes
    // 40%, and time 100 is shown as seconds since boot.
    EXPECT_NE(r.stream.find("\nMessage:VD0_CREATED_NOTIFY\n" +
                            shown("07", "VD1_REBUILD_PROGRESS_40%_NOTIFY")),
              std::string::npos);
}

}  // namespace
