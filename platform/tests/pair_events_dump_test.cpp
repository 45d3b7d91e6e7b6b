// The event records and the debug dump over the pair exchange: the bytes of
// an event page as the controller lays them out, its status, and the dump's
// switch and console pages.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

struct PairHost : Host {
    explicit PairHost(const std::string &keys) : Host("minimal.json") {
        qtztest::writeFile(path, R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
            "info": {"port_count": 2, "max_pd": 2, "features": "0x0E"}, )" + keys + "}]}");
    }
};

std::string events(unsigned count) {
    std::string list;
    for (unsigned i = 1; i <= count; ++i)
        list += (i > 1 ? ", " : "") + std::string("{\"class\": 3, \"code\": 25, \"time\": ") + std::to_string(1000 + i) +
                ", \"seq\": " + std::to_string(i) + ", \"device\": 2, \"severity\": 1, \"params\": [40]}";
    return "\"events\": [" + list + "]";
}

// The reply data of a pair request: the receive block from byte 8.
const uint8_t *replyData(const PairResult &r) { return r.receive.data + 8; }

}  // namespace

TEST(PairEvents, StatusNamesTheSlotAfterTheNewest) {
    PairHost host(events(65));
    const PairResult r = inChild<PairResult>(host.env(), [] { return pair("nvmeMgmt-vmhba2", {0xE4, 0x01}); });
    ASSERT_EQ(r.receive.data[4], 0);
    const uint8_t *s = replyData(r);
    EXPECT_EQ(s[0], 4);   // maxPage: 252 slots of 63
    EXPECT_EQ(s[1], 63);  // slotPerPage
    EXPECT_EQ(s[2], 1);   // posEmptyPage
    EXPECT_EQ(s[3], 2);   // posEmptySlotInPage
    EXPECT_EQ(s[4], 64);  // sizeOfEventItem
}

TEST(PairEvents, PageHoldsRecordsFromByteFourAndFreeSlotsOfOnes) {
    PairHost host(events(65));
    const PairResult r = inChild<PairResult>(host.env(), [] {
        std::vector<uint8_t> request(4080, 0);
        request[0] = 1;
        return pair("nvmeMgmt-vmhba2", {0xFE, 0x04}, request);
    });
    ASSERT_EQ(r.receive.data[4], 0);
    const uint8_t *page = replyData(r);
    EXPECT_EQ(page[0], 1);
    EXPECT_EQ(u32(page + 1) & 0xFFFFFF, 0u);
    // Slot 0 of page 1 is the 64th event, slot 1 the 65th.
    const uint8_t *slot1 = page + 4 + 64;
    EXPECT_EQ(u16(slot1 + 0), 3);
    EXPECT_EQ(u16(slot1 + 2), 25);
    EXPECT_EQ(u32(slot1 + 4), 1065u);
    EXPECT_EQ(u32(slot1 + 8), 65u);
    EXPECT_EQ(u16(slot1 + 12), 2);
    EXPECT_EQ(slot1[14], 1);
    EXPECT_EQ(u32(slot1 + 16), 40u);
    EXPECT_EQ(slot1[36], 1);  // ParamCount
    for (size_t i = 4 + 2 * 64; i < 4088; ++i) ASSERT_EQ(page[i], 0xFF) << "at byte " << i;
}

TEST(PairEvents, PageBeyondTheLogIsRefused) {
    PairHost host(events(3));
    const PairResult r = inChild<PairResult>(host.env(), [] {
        return pair("nvmeMgmt-vmhba2", {0xFE, 0x04}, std::vector<uint8_t>(4080, 4));
    });
    EXPECT_EQ(r.receive.data[4], 4);
}

TEST(PairEvents, SlotsBeyondThePageAreCutAtTheReply) {
    PairHost host(events(100) + R"(, "event_slots": 200, "event_slots_per_page": 100)");
    const PairResult r = inChild<PairResult>(host.env(), [] {
        return pair("nvmeMgmt-vmhba2", {0xFE, 0x04}, std::vector<uint8_t>(4080, 0));
    });
    const uint8_t *page = replyData(r);
    // Slot 62 ends at byte 4036; slot 63 has only the 52 bytes the reply carries.
    EXPECT_EQ(u32(page + 4 + 62 * 64 + 8), 63u);
    EXPECT_EQ(u32(page + 4 + 63 * 64 + 8), 64u);
}

TEST(PairDump, SwitchStatusAndPagesThenLengthZero) {
    PairHost host(R"("spi_log": {"on": true, "buffer_size": 2048, "pages": [{"text": "one"}, {"text": "two", "length": 65539}]})");
    struct Reads {
        PairResult config, status, pages[4], set, after;
    };
    const Reads r = inChild<Reads>(host.env(), [] {
        Reads out;
        out.config = pair("nvmeMgmt-vmhba2", {0xFE, 0x02});
        out.status = pair("nvmeMgmt-vmhba2", {0xFE, 0x01});
        for (auto &p : out.pages) p = pair("nvmeMgmt-vmhba2", {0xFE, 0x00});
        std::vector<uint8_t> off(8, 0);
        out.set = pair("nvmeMgmt-vmhba2", {0xFE, 0x03}, off);
        out.after = pair("nvmeMgmt-vmhba2", {0xFE, 0x02});
        return out;
    });
    EXPECT_EQ(replyData(r.config)[0], 1);
    EXPECT_EQ(u32(replyData(r.status)), 2048u);
    EXPECT_EQ(u32(replyData(r.pages[0])), 3u);
    EXPECT_EQ(text(replyData(r.pages[0]) + 8, 3), "one");
    EXPECT_EQ(u32(replyData(r.pages[1])), 65539u);
    EXPECT_EQ(text(replyData(r.pages[1]) + 8, 3), "two");
    EXPECT_EQ(u32(replyData(r.pages[2])), 0u);
    // After the length-0 page the console starts again.
    EXPECT_EQ(text(replyData(r.pages[3]) + 8, 3), "one");
    EXPECT_EQ(r.set.receive.data[4], 0);
    EXPECT_EQ(replyData(r.after)[0], 0);
    EXPECT_NE(qtztest::readFile(host.path).find("\"on\": false"), std::string::npos);
}
