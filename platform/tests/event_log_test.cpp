// The controller's event log: the text windows of its records, a window the
// host file gives as it is, and the events commands record.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// Event records given as JSON come back as text lines in windows of 4096 bytes, and the tests
// compare those lines. EventHost writes the records into a host file, eventWindow asks for the
// window at a byte offset, and windowText cuts the text out of the reply. Each command runs in its
// own child, so an event recorded by one command reaches a later read only through the host file.
Cmd eventWindow(uint32_t offset) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[10] = 0x3FF;
    c.cdw[12] = 0x4FE;
    c.cdw[13] = offset;
    c.cdw[14] = 0x1000;
    return c;
}

// Sends a command without data, here the one that creates a VD and so causes events.
Cmd vendorSend(uint32_t cdw12, uint32_t cdw13 = 0, uint32_t cdw14 = 0) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = cdw12;
    c.cdw[13] = cdw13;
    c.cdw[14] = cdw14;
    c.len = 0;
    return c;
}

// A host of one RAID controller with `events` (JSON objects) and more keys.
struct EventHost : Host {
    // The events land inside the array's brackets, but `more` follows the closing bracket, so it
    // must begin with a comma when it is not empty.
    explicit EventHost(const std::string &events, const std::string &more = "") : Host("minimal.json") {
        qtztest::writeFile(path, R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
            "info": {"port_count": 4, "max_pd_per_vd": 4, "max_vd": 4, "max_pd": 4, "max_ns_per_vd": 4,
                     "max_ns": 8, "support_raid_mode": "0x1F", "stripe_size_supported": 7, "features": "0x0E"},
            "pds": [{"id": 0, "lba": 4194304}, {"id": 1, "lba": 4194304}],
            "events": [)" + events + "]" + more + "}]}");
    }
};

// The text starts after 40 bytes of reply head, which leaves 4096 - 40 = 4056 bytes. A completely
// filled window has no terminating zero, so the scan needs that bound.
std::string windowText(const AdminResult &r) {
    const uint8_t *t = r.data + 40;
    size_t n = 0;
    while (n < 4056 && t[n] != 0) ++n;
    return text(t, n);
}

// Builds n records numbered from 1 that differ only in sequence number and time, so the length of
// each line is known.
std::string manyEvents(int n) {
    std::string events;
    for (int i = 1; i <= n; ++i)
        events += std::string(i > 1 ? "," : "") + "{\"class\": 3, \"code\": 25, \"seq\": " + std::to_string(i) +
                  ", \"time\": " + std::to_string(1700000000 + i) + ", \"device\": 1, \"params\": [40]}";
    return events;
}

}  // namespace

// Sequence and time are padded to two digits, and longer values are kept whole. The time is
// printed as a signed 32-bit number, so 2147483648 comes out negative. A severity left out gives
// _NOTIFY, severity 7 adds no ending, and a code without a known text leaves just the device or
// the ending.
TEST(EventText, LinesOfTheRecordsInSlotOrder) {
    EventHost host(R"({"class": 3, "code": 25, "seq": 7, "time": 100, "device": 1, "params": [40]},
                      {"class": 1, "code": 10, "seq": 8, "time": 2147483648, "severity": 1},
                      {"class": 5, "code": 3, "seq": 9, "time": 5, "severity": 2},
                      {"class": 2, "code": 99, "seq": 10, "time": 6, "device": 3, "severity": 7})");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", eventWindow(0)); });
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(windowText(r),
              "[SEQ]07[TIME]100[MSG]VD1_REBUILD_PROGRESS_40%_NOTIFY\n"
              "[SEQ]08[TIME]-2147483648[MSG]NVMe_WARNING\n"
              "[SEQ]09[TIME]05[MSG]_CRIITICAL\n"
              "[SEQ]10[TIME]06[MSG]PD3\n");
    const AdminResult next =
        inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", eventWindow(4096)); });
    // The buffer held 0xA5 before the call, so this zero is the controller's own empty text.
    EXPECT_EQ(next.data[40], 0);
}

// A line is never split between windows. The first takes 67 lines of 60 bytes, 4020 in all. The
// second takes 32 of 60 and 35 of 61, which is 4055. The third holds the remaining 66 lines and
// the fourth is empty.
TEST(EventText, WholeLinesFillTheWindowsInTurn) {
    EventHost host(manyEvents(200));  // 60 or 61 bytes a line
    std::string all;
    for (uint32_t w = 0; w < 4; ++w) {
        const AdminResult r =
            inChild<AdminResult>(host.env(), [w] { return admin("nvmeMgmt-vmhba2", eventWindow(w * 4096)); });
        ASSERT_EQ(r.status, 0u);
        const std::string t = windowText(r);
        EXPECT_LE(t.size(), 4056u);
        // Only the first two windows are followed by more lines, so only they must be too full for
        // another one of up to 61 bytes.
        if (w < 2) {
            EXPECT_GT(t.size() + 61, 4056u) << "window " << w << " has room for the next line";
        }
        if (!t.empty()) {
            EXPECT_EQ(t.back(), '\n');
        }
        all += t;
    }
    std::string expected;
    for (int i = 1; i <= 200; ++i)
        expected += "[SEQ]" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "[TIME]" +
                    std::to_string(1700000000 + i) + "[MSG]VD1_REBUILD_PROGRESS_40%_NOTIFY\n";
    EXPECT_EQ(all, expected);
}

// Covers an offset that is no multiple of 4096, the first one past the sixteen windows, and a
// large aligned one. The last valid offset is 15 * 4096 = 61440. The result is taken from byte 4
// of the reply.
TEST(EventText, WindowOffsetsOutsideTheTextAreRefused) {
    EventHost host(manyEvents(1));
    for (uint32_t offset : {4097u, 65536u, 0xFFFFF000u}) {
        const AdminResult r =
            inChild<AdminResult>(host.env(), [offset] { return admin("nvmeMgmt-vmhba2", eventWindow(offset)); });
        EXPECT_EQ(r.data[4], 4) << offset;
    }
    const AdminResult last =
        inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", eventWindow(61440)); });
    EXPECT_EQ(last.data[4], 0);
}

TEST(EventText, HostFileGivesAWindowItsOwnText) {
    // Inside the raw string the escapes reach the JSON parser unchanged, which turns them into a
    // line break and a zero byte.
    EventHost host(manyEvents(1), R"(, "event_windows": [{"window": 1, "text": "[SEQ]1[TIME]2[MSG]a\n\u0000[SEQ]2"}])");
    const AdminResult r =
        inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", eventWindow(4096)); });
    // Compared by length, since windowText would stop at the zero byte after 20 characters. The 27
    // bytes are those 20, the zero and the 6 of the second piece.
    EXPECT_EQ(text(r.data + 40, 27), std::string("[SEQ]1[TIME]2[MSG]a\n\0[SEQ]2", 27));
    EXPECT_EQ(r.data[40 + 27], 0);
}

// Numbering goes on from the highest sequence number, not from the last record listed. The records
// go from 11, 12, 3, 4 to 11, 12, 13, 3, 4 and then to 11, 12, 13, 14, 4.
TEST(EventLog, CommandsRecordEventsAfterTheNewest) {
    // A ring that wrapped: slot 1 holds the newest event (seq 12).
    EventHost host(R"({"class": 2, "seq": 11, "time": 1}, {"class": 2, "seq": 12, "time": 2},
                      {"class": 2, "seq": 3, "time": 3}, {"class": 2, "seq": 4, "time": 4})",
                   R"(, "event_slots": 5)");
    // A RAID1 VD on PDs 0 and 1: its creation and the start of its initialization.
    const AdminResult r = inChild<AdminResult>(
        host.env(), [] { return admin("nvmeMgmt-vmhba2", vendorSend(0x010003E2, 0x3)); });
    ASSERT_EQ(r.status, 0u);
    const AdminResult w = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", eventWindow(0)); });
    const std::string t = windowText(w);
    // The fifth slot took the creation, then the oldest (seq 3) gave way.
    ASSERT_EQ(std::count(t.begin(), t.end(), '\n'), 5);
    EXPECT_EQ(t.substr(0, t.find("[TIME]")), "[SEQ]11");
    const size_t second = t.find('\n') + 1;
    EXPECT_EQ(t.substr(second, t.find('\n', second) - second).substr(0, 7), "[SEQ]12");
    // The times of the new records are left out of the comparison, because the test does not
    // choose them.
    EXPECT_NE(t.find("[SEQ]13[TIME]"), std::string::npos);
    EXPECT_NE(t.find("[MSG]VD0_CREATED_NOTIFY\n[SEQ]14[TIME]"), std::string::npos);
    EXPECT_NE(t.find("[MSG]VD0_INIT_START_NOTIFY\n[SEQ]04[TIME]04[MSG]PD0_ONLINE_NOTIFY\n"), std::string::npos);
    EXPECT_EQ(t.find("[SEQ]03"), std::string::npos);
    // Kept in the host file.
    EXPECT_NE(qtztest::readFile(host.path).find("\"seq\": 14"), std::string::npos);
}
