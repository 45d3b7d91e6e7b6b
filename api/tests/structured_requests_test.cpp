// The structured requests: each call's send block on the wire (command
// words, request data and its length, CDW12 and CDW13), what it returns, and
// what it leaves in the caller's records.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api_test_support.h"
#include "qtz_requests.h"

namespace {

// Every receive is refused with status byte 0x33, so each call's result is
// that byte and no reply buffer is written.
const char *const kRefusingHost = R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
   "info": {"port_count": 4, "max_vd": 2, "max_ns": 8, "features": 6},
   "faults": [{"opc": "0xCE", "reply_status": 51}]}]})";

using Bytes = std::vector<unsigned char>;

// `n` zero bytes with the given ones set.
Bytes bytes(size_t n, std::vector<std::pair<size_t, unsigned char>> set)
{
    Bytes b(n, 0);
    // at() checks the index, so an offset outside the n bytes throws instead of writing past the
    // vector.
    for (const auto &s : set)
        b.at(s.first) = s.second;
    return b;
}

// Builds the 4096-byte block a call is expected to send: the letters QTZ, the word count in byte
// 4, the data length in bytes 6 and 7, the words from byte 8 and the data from byte 16. Two-byte
// values go low byte first. For the words E5, 01 and 0102, byte 4 is 3 and bytes 12 and 13 are 02
// and 01.
Bytes sendBlock(std::vector<QTZ_U16> words, const Bytes &data)
{
    Bytes b(4096, 0);
    b[0] = 'Q';
    b[1] = 'T';
    b[2] = 'Z';
    b[4] = (unsigned char)(words.size() < 4 ? words.size() : 4);
    b[5] = 16;
    // The first 16 bytes leave room for 4080 bytes of data. A 4096-byte request is cut to that,
    // and the length field gives the cut length: 4080 is 0x0FF0, so byte 6 is 0xF0 and byte 7 is
    // 0x0F.
    size_t carried = data.size() < 4080 ? data.size() : 4080;
    b[6] = carried & 0xFF;
    b[7] = (carried >> 8) & 0xFF;
    for (size_t i = 0; i < words.size() && i < 4; i++) {
        b[8 + 2 * i] = words[i] & 0xFF;
        b[9 + 2 * i] = words[i] >> 8;
    }
    std::copy(data.begin(), data.begin() + (long)carried, b.begin() + 16);
    return b;
}

// One call with the frame it must produce. The test reads words[0] and words[1], so a row needs at
// least two words; data may be empty.
struct FrameRow {
    const char *name;
    std::function<QTZ_U32()> call;  // runs after start-up, on controller 0
    std::vector<QTZ_U16> words;
    Bytes data;
    size_t before = 0;  // commands that come before the request (the hooks' reads)
};

// googletest picks this overload up and prints the row's name in failure messages, where it would
// otherwise dump the struct's bytes.
void PrintTo(const FrameRow &row, std::ostream *os) { *os << row.name; }

class RequestFrame : public ::testing::TestWithParam<FrameRow> {};

// Runs the row's call between start-up and shutdown, then checks the logged commands: `before`
// reads, one send with opcode 0xCB and one receive with opcode 0xCE. The exact count also shows
// that shutdown sends nothing and that a refused receive is not tried again.
TEST_P(RequestFrame, SendBlockAndResult)
{
    const FrameRow &row = GetParam();
    apitest::EmulatedHost host(kRefusingHost);
    apitest::HostRun run = host.run([&] {
        QTZ_Init();
        // Drops whatever start-up logged, so that index 0 is the first command of the call, which
        // log[row.before] relies on.
        unlink(getenv("QTZEMU_LOG"));
        QTZ_U32 result = row.call();
        QTZ_Final();
        return std::to_string(result);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "51");
    EXPECT_EQ(run.out, "");
    auto log = host.log();
    // An assertion, because the indexing below would run past the end of a shorter log.
    ASSERT_EQ(log.size(), row.before + 2) << apitest::summary(log, true);
    const auto &send = log[row.before];
    EXPECT_EQ(send.opc, 0xCB);
    // The first two words travel in CDW12 too, the first in the low half: E2 and 03 give
    // 0x000300E2. A third word, as in NsOfVd, shows up in the send block alone.
    QTZ_U32 cdw12 = row.words[0] | (QTZ_U32)row.words[1] << 16;
    // CDW13 repeats the first data byte in bits 16 to 23. VdMigrate's data starts with 1, giving
    // 0x00010000; a list request starts with a zero byte, so its CDW13 is 0.
    QTZ_U32 cdw13 = row.data.empty() ? 0 : (QTZ_U32)row.data[0] << 16;
    EXPECT_EQ(send.cdw[12], cdw12);
    EXPECT_EQ(send.cdw[13], cdw13);
    EXPECT_EQ(send.data, sendBlock(row.words, row.data));
    EXPECT_EQ(log[row.before + 1].opc, 0xCE);
}

// A list header {requestType 2, start, numRequested} and `records` zero bytes.
Bytes listRequest(QTZ_U16 start, QTZ_U8 count, size_t records)
{
    // The header takes 16 bytes, with start low byte first. listRequest(3, 1, 104) is 120 bytes
    // long, with 2 at offset 2, 3 at offset 4 and 1 at offset 6.
    return bytes(16 + records, {{2, 2}, {4, start & 0xFF}, {5, start >> 8}, {6, count}});
}

// Hands out one static record per type, cleared on each call. It outlives the lambda that fills
// it, but a second call for the same type returns the same memory and wipes what was written
// there, so a row cannot hold two records of one type.
template <class T> T *zeroed()
{
    static T record;
    memset(&record, 0, sizeof(record));
    return &record;
}

// The record has just the entries its type declares, so count must not exceed them. VdGetInfoTwo,
// with two entries, uses a larger buffer of its own.
template <class T> T *listOf(QTZ_U16 start, QTZ_U8 count)
{
    T *r = zeroed<T>();
    r->header.requestType = QTZ_REQUEST_TYPE;
    r->header.start = start;
    r->header.numRequested = count;
    return r;
}

// The lambdas run later, inside the test and after QTZ_Init, not while this table is built.
// Expected data is given by byte offset, so a row also pins where the fields lie in the record.
// Calls that take plain arguments build the request themselves: VdBgaControl with 3 and 2 sends a
// list header for entry 3 with count 1, and the 2 as third command word.
std::vector<FrameRow> frameRows()
{
    return {
        {"AdapterGetInfo", [] { return QTZ_Adapter_GetInfo(0, zeroed<NVME_Adapter_Info>()); }, {0xE0, 0x00}, {}},
        {"AdapterGetConfig", [] { return QTZ_Adapter_GetConfig(0, zeroed<NVME_Adapter_Config>()); }, {0xE0, 0x01},
         {}},
        {"AdapterSetConfig",
         [] {
             PNVME_Adapter_Config c = zeroed<NVME_Adapter_Config>();
             c->AutoRebuildOn = 1;
             c->BGARate = 0x20;
             return QTZ_Adapter_SetConfig(0, c);
         },
         {0xE0, 0x02},
         bytes(16, {{0, 1}, {1, 0x20}})},
        {"AdapterLED",
         [] {
             PNVME_LED led = zeroed<NVME_LED>();
             led->id = 0x0102;
             led->type = 3;
             led->seconds = 10;
             // seconds and action share byte 3: action 1 sets the top bit and 10 is 0x0A below it,
             // hence 0x8A.
             led->action = 1;
             return QTZ_Adapter_LED(0, led);
         },
         {0xE0, 0x07},
         bytes(8, {{0, 2}, {1, 1}, {2, 3}, {3, 0x8A}})},
        {"PdGetInfo", [] { return QTZ_PD_GetInfo(0, listOf<NVME_PD_Info_Request>(3, 1)); }, {0xE1, 0x00},
         listRequest(3, 1, 104)},
        {"PdImport",
         [] {
             PRequestHeader h = zeroed<RequestHeader>();
             h->requestType = QTZ_REQUEST_TYPE;
             h->start = 2;
             h->numRequested = 1;
             return QTZ_PD_Import(0, h);
         },
         {0xE1, 0x09},
         listRequest(2, 1, 0)},
        {"VdGetInfoOne", [] { return QTZ_VD_GetInfo(0, listOf<NVME_VD_Info_Request>(1, 1)); }, {0xE2, 0x00},
         listRequest(1, 1, 176)},
        {"VdGetInfoTwo",
         [] {
             // Room for the 16-byte header and two 176-byte records. The length sent follows
             // numRequested, so 2 gives 368 bytes, and the buffer must hold that many.
             static QTZ_U8 room[16 + 2 * 176];
             memset(room, 0, sizeof(room));
             PNVME_VD_Info_Request r = (PNVME_VD_Info_Request)room;
             r->header.requestType = QTZ_REQUEST_TYPE;
             r->header.numRequested = 2;
             return QTZ_VD_GetInfo(0, r);
         },
         {0xE2, 0x00},
         listRequest(0, 2, 352)},
        {"VdGetConfig", [] { return QTZ_VD_GetConfig(0, listOf<NVME_VD_Config_Request>(1, 1)); }, {0xE2, 0x01},
         listRequest(1, 1, 24)},
        {"VdSetConfig",
         [] {
             PNVME_VD_Config_Request r = listOf<NVME_VD_Config_Request>(1, 1);
             r->vd_config[0].ID = 1;
             memcpy(r->vd_config[0].Name, "data", 4);
             return QTZ_VD_SetConfig(0, r);
         },
         {0xE2, 0x02},
         bytes(40, {{2, 2}, {4, 1}, {6, 1}, {16, 1}, {24, 'd'}, {25, 'a'}, {26, 't'}, {27, 'a'}})},
        {"VdCreate",
         [] {
             PNVME_Create_VD c = zeroed<NVME_Create_VD>();
             c->RAIDMode = 1;
             c->MemberCount = 2;
             c->PDIDs[0] = 2;
             // PDIDs are two bytes each from offset 12, so 0x103 lands as 3 at 14 and 1 at 15.
             c->PDIDs[1] = 0x103;
             c->Name[0] = 'v';
             c->QueryLDSize = 1;  // the create clears it
             c->NSCount = 2;
             c->NSSize[0].value = 0x1122;
             // The last size expected in the request, at 112 + 63 * 8 = 616. Bit 32 lands in byte
             // 620, which shows that the upper half of the value travels too; the entry ends at
             // 624, the length of the request.
             c->NSSize[63].value = 0x0100000000ull;
             return QTZ_VD_Create(0, c);
         },
         {0xE2, 0x03},
         bytes(624, {{0, 1}, {1, 2}, {12, 2}, {14, 3}, {15, 1}, {76, 'v'}, {106, 2}, {112, 0x22}, {113, 0x11},
                     {112 + 63 * 8 + 4, 1}})},
        {"VdQuerySize",
         [] {
             // QueryLDSize is left 0 here, yet byte 104 is expected to be 1: the call sets the
             // flag itself. That byte tells a size query from a create, as both use the words E2
             // and 03.
             PNVME_Create_VD c = zeroed<NVME_Create_VD>();
             c->RAIDMode = 5;
             c->InitializationOption = 2;
             return QTZ_VD_QuerySize(0, c, zeroed<NVME_PreCreate_VD>());
         },
         {0xE2, 0x03},
         bytes(624, {{0, 5}, {8, 2}, {104, 1}})},
                // Before the delete the controller information is read (refused
        // here, so no namespace or VD is read after it).
        {"VdDelete", [] { return QTZ_VD_Delete(0, 0x0304); }, {0xE2, 0x04}, bytes(8, {{0, 4}, {1, 3}}), 2},
        {"VdImport",
         [] {
             // numRequested stays 0 and is expected to go out as 0, so the call does not fill in a
             // count.
             PRequestHeader h = zeroed<RequestHeader>();
             h->requestType = QTZ_REQUEST_TYPE;
             h->start = 1;
             return QTZ_VD_Import(0, h);
         },
         {0xE2, 0x06},
         bytes(16, {{2, 2}, {4, 1}})},
        {"PdGetBgaStatus", [] { return QTZ_PD_GetBGAStatus(0, listOf<NVME_BGA_REQUEST>(2, 1)); }, {0xE3, 0x01},
         listRequest(2, 1, 8)},
        {"VdGetBgaStatus", [] { return QTZ_VD_GetBGAStatus(0, listOf<NVME_BGA_REQUEST>(1, 1)); }, {0xE3, 0x02},
         listRequest(1, 1, 8)},
        {"PdBgaControl", [] { return QTZ_PD_BGAControl(0, 5, 3); }, {0xE3, 0x03, 3}, listRequest(5, 1, 0)},
        {"VdBgaControl", [] { return QTZ_VD_BGAControl(0, 3, 2); }, {0xE3, 0x04, 2}, listRequest(3, 1, 0)},
        {"PdMp", [] { return QTZ_PD_MP(0, 0x0201); }, {0xE3, 0x05}, bytes(8, {{0, 1}, {1, 2}})},
        {"VdInit", [] { return QTZ_VD_Init(0, 1, 2); }, {0xE3, 0x06}, bytes(8, {{0, 1}, {2, 2}})},
        {"VdRebuild",
         [] {
             PNVME_Rebuild r = zeroed<NVME_Rebuild>();
             r->VDID = 1;
             r->PDID = 0x0203;
             return QTZ_VD_Rebuild(0, r);
         },
         {0xE3, 0x07},
         bytes(8, {{0, 1}, {2, 3}, {3, 2}})},
        {"VdSync", [] { return QTZ_VD_Sync(0, 7); }, {0xE3, 0x08}, bytes(8, {{0, 7}})},
        {"VdMigrate",
         [] {
             PNVME_Migrate m = zeroed<NVME_Migrate>();
             m->ID = 1;
             m->RaidMode = 5;
             m->MemberCount = 3;
             m->SubLDCount = 1;
             m->NumParityDisk = 1;
             // Here PDIDs are single bytes, unlike the two-byte ones of a create: entry 0 is at
             // offset 8 and entry 31 at 39, the last of the 40 bytes.
             m->PDIDs[0] = 4;
             m->PDIDs[31] = 9;
             return QTZ_VD_Migrate(0, m);
         },
         {0xE3, 0x09},
         bytes(40, {{0, 1}, {2, 5}, {3, 3}, {4, 1}, {5, 1}, {8, 4}, {39, 9}})},
        {"VdMp", [] { return QTZ_VD_MP(0, 0x0100); }, {0xE3, 0x0A}, bytes(8, {{1, 1}})},
        {"EventStatus", [] { return QTZ_Event_Status(0, zeroed<NVME_Event_Status>()); }, {0xE4, 0x01}, {}},
        {"NsOfVd",
         [] {
             // The VD id goes out as the third command word and the request has no data. The count
             // of 10 does not appear in the frame.
             static NVME_NS_Info records[10];
             return QTZ_NS_GetInfo_VD(0, records, 0x0102, 10);
         },
         {0xE5, 0x01, 0x0102},
         {}},
        {"DumpConsole", [] { return QTZ_Dump_Console(0, zeroed<NVME_Debug_Dump_Request>()); }, {0xFE, 0x00}, {}},
        {"DumpStatus", [] { return QTZ_Dump_Status(0, zeroed<NVME_Debug_Dump_Status>()); }, {0xFE, 0x01}, {}},
        {"GetDumpConfig", [] { return QTZ_Get_Dump_Cfg(0, zeroed<NVME_Debug_Dump_Config>()); }, {0xFE, 0x02}, {}},
        {"SetDumpConfig",
         [] {
             PNVME_Debug_Dump_Config c = zeroed<NVME_Debug_Dump_Config>();
             c->dumpOn = 1;
             return QTZ_Set_Dump_Cfg(0, c);
         },
         {0xFE, 0x03},
         bytes(8, {{0, 1}})},
        // The page byte leads the request data, so it reaches CDW13 too; the
        // 4096-byte buffer travels as far as a send block holds.
        {"PageEvent",
         [] {
             PNVME_Page_EventRequest p = zeroed<NVME_Page_EventRequest>();
             p->Page = 6;
             p->Events[0].Code = 0x0201;
             return QTZ_Page_Event(0, p);
         },
         {0xFE, 0x04},
         bytes(4096, {{0, 6}, {6, 1}, {7, 2}})},
        // The record's 16-byte head and its cbSize bytes, nothing past them.
        {"PdOem",
         [] {
             static QTZ_U8 room[16 + 3];
             memset(room, 0, sizeof(room));
             PQTZItem_OEM_Data d = (PQTZItem_OEM_Data)room;
             d->cbSize = 3;
             d->ID = 2;
             memcpy(d->data, "abc", 3);
             return QTZ_PD_OEM(0, d);
         },
         {0xE1, 0x03},
         bytes(19, {{0, 3}, {8, 2}, {16, 'a'}, {17, 'b'}, {18, 'c'}})},
    };
}

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Calls, RequestFrame, ::testing::ValuesIn(frameRows()),
                         [](const ::testing::TestParamInfo<FrameRow> &info) { return info.param.name; });

// The caller's record after a refused request: untouched, but for the
// flags the call itself sets.
TEST(StructuredRequests, RefusedRequestsLeaveTheRecords)
{
    apitest::EmulatedHost host(kRefusingHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        char text[256];
        NVME_Create_VD create;
        memset(&create, 0, sizeof(create));
        NVME_PreCreate_VD size;
        // A non-zero fill makes a stray write visible: the untouched SectorSize prints as
        // abababab.
        memset(&size, 0xAB, sizeof(size));
        QTZ_U32 query = QTZ_VD_QuerySize(0, &create, &size);
        // Read now, because the create that follows clears the flag in the same record.
        QTZ_U8 afterQuery = create.QueryLDSize;
        QTZ_U32 made = QTZ_VD_Create(0, &create);
        NVME_Adapter_Config config;
        memset(&config, 0xAB, sizeof(config));
        QTZ_U32 got = QTZ_Adapter_GetConfig(0, &config);
        // A failed controller read on a zeroed record still gets the defaults.
        NVME_Adapter_Info info;
        memset(&info, 0, sizeof(info));
        // The host reports 4 ports, but its reply is refused, so the default for MaxPD comes from
        // the 6 in the caller's own record.
        info.PortCount = 6;
        QTZ_U32 infoResult = QTZ_Adapter_GetInfo(0, &info);
        snprintf(text, sizeof(text), "%u %u %u %u sector=%x config=%u,%x %u maxpd=%u flash=%x", query, afterQuery,
                 made, create.QueryLDSize, size.SectorSize, got, config.BGARate, infoResult, info.MaxPD,
                 info.MaxFlashSize);
        QTZ_Final();
        return std::string(text);
    });
    ASSERT_TRUE(run.finished);
    // The first four numbers are the query's result, the flag after it, the create's result and
    // the flag after that: set to 1, then cleared, though both requests were refused.
    EXPECT_EQ(run.result, "51 1 51 0 sector=abababab config=51,ab 51 maxpd=6 flash=800000");
}

// max_pd and max_flash_size are 0, which brings the defaults into play, and there is no VD 0. The
// two faults hit the send of the PD import (E1/09) and the reply to the event status (E4/01).
const char *const kAnsweringHost = R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
   "info": {"port_count": 8, "max_pd": 0, "max_vd": 4, "max_ns": 8, "features": 6, "max_flash_size": 0},
   "pds": [{"id": 0, "model": "M0", "lba": 1000000}, {"id": 1, "model": "M1", "lba": 1000000}],
   "vds": [{"id": 1, "raid_mode": 1, "members": [0, 1], "lba": 2000, "name": "first"}],
   "namespaces": [{"nsid": 1, "parent": 1, "lba": 1000}, {"nsid": 2, "parent": 1, "lba": 1000}],
   "bgas": [{"type": 7, "id": 1, "percentage": 40, "status": 1}],
   "faults": [{"opc": "0xCB", "class": "0xE1", "sub": 9, "sc": 4},
              {"opc": "0xCE", "class": "0xE4", "sub": 1, "bad_sign": true}]}]})";

// Replies of the controller as the callers' records receive them.
TEST(StructuredRequests, RepliesFillTheRecords)
{
    apitest::EmulatedHost host(kAnsweringHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        std::string text;
        char line[256];
        NVME_Adapter_Info info;
        memset(&info, 0, sizeof(info));
        // MaxPD and MaxFlashSize arrive as 0 and are replaced: MaxPD by the port count 8, the
        // flash size by 0x800000. MaxVD keeps the reported 4.
        QTZ_U32 r = QTZ_Adapter_GetInfo(0, &info);
        snprintf(line, sizeof(line), "info %u maxpd=%u maxvd=%u flash=%x\n", r, info.MaxPD, info.MaxVD,
                 info.MaxFlashSize);
        text += line;

        NVME_VD_Info_Request vd;
        memset(&vd, 0, sizeof(vd));
        vd.header.requestType = QTZ_REQUEST_TYPE;
        vd.header.start = 1;
        vd.header.numRequested = 1;
        r = QTZ_VD_GetInfo(0, &vd);
        snprintf(line, sizeof(line), "vd %u returned=%u next=%u id=%u members=%u name=%.16s\n", r,
                 vd.header.numReturned, vd.header.nextStart, vd.vd_info[0].ID, vd.vd_info[0].MemberCount,
                 (const char *)vd.vd_info[0].Name);
        text += line;
        // The header is used again for VD 0, which the host does not have. The call gives 7 and
        // leaves the 0xAB fill in place.
        vd.header.start = 0;
        memset(&vd.vd_info[0], 0xAB, sizeof(vd.vd_info[0]));
        r = QTZ_VD_GetInfo(0, &vd);
        snprintf(line, sizeof(line), "absent vd %u id=%x\n", r, vd.vd_info[0].ID);
        text += line;

        NVME_BGA_REQUEST bga;
        memset(&bga, 0, sizeof(bga));
        bga.header.requestType = QTZ_REQUEST_TYPE;
        bga.header.start = 1;
        bga.header.numRequested = 1;
        r = QTZ_VD_GetBGAStatus(0, &bga);
        snprintf(line, sizeof(line), "bga %u type=%u pct=%u\n", r, bga.data[0].BgaType, bga.data[0].Percentage);
        text += line;

        // Ten records asked for: the 11th is not written.
        NVME_NS_Info ns[64];
        memset(ns, 0xAB, sizeof(ns));
        r = QTZ_NS_GetInfo_VD(0, ns, 1, 10);
        snprintf(line, sizeof(line), "ns %u nsids=%u,%u next=%x\n", r, ns[0].NSID, ns[1].NSID, ns[10].NSID);
        text += line;
        // 64 records asked for: the exchange copies the 4088 bytes a reply holds.
        memset(ns, 0xAB, sizeof(ns));
        r = QTZ_NS_GetInfo_VD(0, ns, 1, 64);
        const QTZ_U8 *raw = (const QTZ_U8 *)ns;
        snprintf(line, sizeof(line), "ns64 %u last=%x past=%x\n", r, raw[4087], raw[4088]);
        text += line;

        RequestHeader header;
        memset(&header, 0, sizeof(header));
        // The send itself fails here, and the event status below gets a reply with a bad
        // signature. Both come back as 1, and the status record keeps its fill.
        r = QTZ_PD_Import(0, &header);
        NVME_Event_Status status;
        memset(&status, 0xAB, sizeof(status));
        QTZ_U32 e = QTZ_Event_Status(0, &status);
        snprintf(line, sizeof(line), "transfer %u sign %u kept=%x\n", r, e, status.maxPage);
        text += line;
        // No controller at index 5: nothing is sent.
        unlink(getenv("QTZEMU_LOG"));
        snprintf(line, sizeof(line), "absent controller %u %u\n", QTZ_VD_MP(5, 1),
                 QTZ_Adapter_GetInfo(5, &info));
        text += line;
        QTZ_Final();
        return text;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result,
              "info 0 maxpd=8 maxvd=4 flash=800000\n"
              "vd 0 returned=1 next=2 id=1 members=2 name=first\n"
              "absent vd 7 id=abab\n"
              "bga 0 type=7 pct=40\n"
              "ns 0 nsids=1,2 next=ab\n"
              "ns64 0 last=0 past=ab\n"
              "transfer 1 sign 1 kept=ab\n"
              "absent controller 1 1\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(host.log().empty());
}

// The two calls outside the pair exchange.
TEST(StructuredRequests, SetTimeAndOem)
{
    apitest::EmulatedHost host(kAnsweringHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        unlink(getenv("QTZEMU_LOG"));
        NVME_Adapter_Time time;
        memset(&time, 0, sizeof(time));
        // The three parts fill two command words: hi is the low half and mid the high half of the
        // first, 0x56781234, and lw is alone in the second.
        time.hi = 0x1234;
        time.mid = 0x5678;
        time.lw = 0x9ABC;
        QTZ_U32 set = QTZ_Adapter_SetTime(0, &time);
        QTZ_U8 room[32] = {};
        // Prints its notice and returns 0 without a command: the log holds just the one from the
        // time call.
        QTZ_U32 oem = QTZ_Adapter_OEM(0, (PQTZItem_OEM_Data)room);
        QTZ_Final();
        return std::to_string(set) + " " + std::to_string(oem);
    });
    ASSERT_TRUE(run.finished);
    // The emulated controller does not keep a clock: Invalid Field, unprinted.
    EXPECT_EQ(run.result, "2 0");
    EXPECT_EQ(run.out, "not support now\n");
    EXPECT_EQ(apitest::summary(host.log(), true),
              "vmhba2 e2 nsid=0 cdw2=0 0 0 3e0 56781234 9abc 0 dir=1 len=0 timeout=100000000\n");
}

}  // namespace
