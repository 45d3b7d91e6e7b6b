// The service requests of the emulated controller: QoS tables, AER
// registers, the allowed-command lists and the Commands Supported and
// Effects log, the OEM data area, I/O queues, the I/O monitor, the backend
// format, and the vendor requests wrapped in standard commands.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

constexpr const char *kRaid = "nvmeMgmt-vmhba2";

// One host file of a test, written from a text.
struct TextHost {
    // Must stay above path: members are initialised in order of declaration, and path is built
    // from dir.
    qtztest::TempDir dir;
    std::string path;
    // adapterKeys lands inside the adapter object straight after the pds array, so it is either
    // empty or starts with a comma and a key.
    explicit TextHost(const std::string &adapterKeys) : path(dir.file("host.json")) {
        qtztest::writeFile(path, R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
            "identify": {"serial": "QTZ0001", "model": "QTZ NVMe RAID Controller",
                         "subnqn": "nqn.2021-06.com.qtz:nvme-raid:QTZ0001"},
            "pds": [{"id": 0, "ssd_adapter_id": 0}, {"id": 1, "ssd_adapter_id": 1}])" +
                                     adapterKeys + "}]}");
    }
    std::map<std::string, std::string> env() const { return {{"QTZEMU_HOST", path}}; }
};

AdminResult run(const std::map<std::string, std::string> &env, const Cmd &c) {
    return inChild<AdminResult>(env, [&] { return admin(kRaid, c); });
}

Cmd vendorSet(uint32_t cdw12, uint32_t cdw13, uint32_t cdw14) {
    Cmd c = vendorRead(cdw12, cdw14);
    c.cdw[13] = cdw13;
    c.len = 0;
    return c;
}

Cmd dataWrite(uint32_t cdw12, uint32_t cdw14, std::vector<uint8_t> data) {
    Cmd c;
    c.opc = 0xC7;
    c.dir = 0;
    // Fixed whatever the size of data, so callers pass full 4096-byte blocks.
    c.cdw[10] = 0x3FF;
    c.cdw[12] = cdw12;
    c.cdw[14] = cdw14;
    // Taken before the move below, after which data no longer tells its length.
    c.len = static_cast<uint32_t>(data.size());
    c.in = std::move(data);
    return c;
}

// Status code type in the high byte, code in the low one: type 1 with code 9 gives 0x109, and the
// generic invalid field status is 0x002.
uint16_t status(const AdminResult &r) { return static_cast<uint16_t>(r.sct() << 8 | r.sc()); }

}  // namespace

TEST(Qos, SetIsKeptAndReadAsTheRawTable) {
    TextHost host("");
    // The host is the part of dword 12 above bit 15, here 2. The four limits are the 16-bit halves
    // of dwords 13 and 14, low half first: 0x60010 gives 0x10 and 6, 0x3C0064 gives 100 and 60.
    ASSERT_EQ(run(host.env(), vendorSet(0x217E0, 0x60010, 0x3C0064)).status, 0u);
    const AdminResult r = run(host.env(), vendorRead(0x218E0));
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(u16(r.data + 0), 0x10);
    EXPECT_EQ(u16(r.data + 2), 6);
    EXPECT_EQ(u16(r.data + 4), 100);
    EXPECT_EQ(u16(r.data + 6), 60);
    // Another host has no limits.
    const AdminResult other = run(host.env(), vendorRead(0x018E0));
    EXPECT_EQ(u64(other.data), 0u);
}

TEST(Qos, HostAboveThirtyThreeIsRefusedAndItsReadMovesNoData) {
    TextHost host("");
    const std::string before = qtztest::readFile(host.path);
    // 0x22 is host 34, the first number past the limit; 0x21 below is 33, the last accepted.
    const AdminResult set = run(host.env(), vendorSet(0x2217E0, 5, 50));
    EXPECT_EQ(status(set), 0x002);
    EXPECT_EQ(qtztest::readFile(host.path), before);
    const AdminResult get = run(host.env(), vendorRead(0x2218E0));
    EXPECT_EQ(status(get), 0x002);
    // Zeros in the buffer would look like a host without limits, so a refused read has to leave it
    // alone.
    EXPECT_FALSE(get.touched);
    EXPECT_EQ(run(host.env(), vendorRead(0x2118E0)).status, 0u);  // host 33
}

TEST(Aer, RecordOfThePdFromTheHostFile) {
    TextHost host(R"(, "pds": [{"id": 0, "ssd_adapter_id": 0,
        "aer": {"uncorrectable_status": "0x101000", "header_log": "0102030405060708090a0b0c0d0e0f10"}}])");
    const AdminResult r = run(host.env(), vendorRead(0x0CE1, 0));
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(text(r.data, 3), "QTZ");
    EXPECT_EQ(r.data[4], 0);
    // From byte 8 on the reply follows the PCIe AER capability: its header at offset 0,
    // uncorrectable status at 4 and severity at 12 are read from bytes 8, 12 and 20.
    EXPECT_EQ(u32(r.data + 8), 0x14820001u);
    EXPECT_EQ(u32(r.data + 12), 0x101000u);
    EXPECT_EQ(u32(r.data + 20), 0x00462030u);  // default severity
    EXPECT_EQ(r.data[36], 0x01);
    EXPECT_EQ(r.data[51], 0x10);
    EXPECT_EQ(r.data[52], 0x00);  // no TLP prefix log
}

TEST(Aer, AbsentPdAnswersAStatusByte) {
    TextHost host("");
    // TextHost lists PDs 0 and 1, so 5 is absent. The command itself succeeds and the failure
    // shows in byte 4, which is 0 for a PD that exists; a reader has to check both.
    const AdminResult r = run(host.env(), vendorRead(0x0CE1, 5));
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.data[4], 6);
}

namespace {

// Little-endian 16-bit count, then one 16-bit entry per opcode: C2, C3 and C7 become 03 00 C2 00
// C3 00 C7 00, with zeros up to 4096 bytes.
std::vector<uint8_t> opcodeList(const std::vector<uint16_t> &opcodes) {
    std::vector<uint8_t> block(4096, 0);
    block[0] = static_cast<uint8_t>(opcodes.size());
    block[1] = static_cast<uint8_t>(opcodes.size() >> 8);
    for (size_t i = 0; i < opcodes.size(); ++i) {
        block[2 + 2 * i] = static_cast<uint8_t>(opcodes[i]);
        block[3 + 2 * i] = static_cast<uint8_t>(opcodes[i] >> 8);
    }
    return block;
}

}  // namespace

TEST(CommandSupport, ListsOfEachFunctionAreKept) {
    TextHost host("");
    // In dword 14 the low byte picks the list, 1 for vf and 0 for pf, and the next byte is 1 to
    // add or 0 to remove. The next write takes C3 out again, which leaves 194 and 199.
    ASSERT_EQ(run(host.env(), dataWrite(0x16E0, 0x101, opcodeList({0xC2, 0xC3, 0xC7}))).status, 0u);
    ASSERT_EQ(run(host.env(), dataWrite(0x16E0, 0x001, opcodeList({0xC3}))).status, 0u);
    ASSERT_EQ(run(host.env(), dataWrite(0x16E0, 0x100, opcodeList({9}))).status, 0u);
    std::string file = qtztest::readFile(host.path);
    file.erase(std::remove_if(file.begin(), file.end(), [](char ch) { return ch == ' ' || ch == '\n'; }), file.end());
    EXPECT_NE(file.find(R"("command_support":{"pf":[9],"vf":[194,199]})"), std::string::npos) << file;
}

TEST(CommandSupport, ListLongerThanItsBlockIsRefused) {
    TextHost host("");
    std::vector<uint8_t> block = opcodeList({});
    block[0] = 0x00;
    block[1] = 0x04;  // 1024
    EXPECT_EQ(status(run(host.env(), dataWrite(0x16E0, 0x100, block))), 0x002);
}

TEST(CommandEffectsLog, ReportsTheAdminOpcodesAnswered) {
    TextHost host("");
    Cmd c;
    c.opc = 0x02;
    c.nsid = 0xFFFFFFFF;
    // Log 5 in the low byte, and a dword count less one above it: 0x3FF asks for 1024 dwords, the
    // whole 4096-byte log.
    c.cdw[10] = 0x03FF0005;
    const AdminResult r = run(host.env(), c);
    ASSERT_EQ(r.status, 0u);
    // The table grows as the controller learns commands: those it answers
    // are marked, others and every I/O opcode are not.
    for (unsigned opc : {0x02, 0x06, 0x10, 0x11, 0x15, 0xC2, 0xC3, 0xC7, 0xCB, 0xCE, 0xE2})
        EXPECT_EQ(u32(r.data + 4 * opc), 1u) << opc;
    for (unsigned opc : {0x00, 0x01, 0x7F, 0xC0, 0xE3, 0xFF}) EXPECT_EQ(u32(r.data + 4 * opc), 0u) << opc;
    for (unsigned opc = 256; opc < 1024; ++opc) EXPECT_EQ(u32(r.data + 4 * opc), 0u) << opc;
}

namespace {

// A valid OEM block with a serial and model, or one spoilt by `spoil`.
std::vector<uint8_t> oemBlock(const std::string &serial, const std::string &model, int spoil = 0) {
    std::vector<uint8_t> b(4096, 0);
    std::memcpy(b.data(), "QTZ ", 4);
    // Length of the part the checksum covers, the same 136 as in the loop below.
    b[4] = 136;
    b[6] = 12;
    b[12] = 0x34;
    b[13] = 0x12;
    // Space padding for a 20-byte serial at 76 and a 40-byte model at 96, ending at 136. A longer
    // text would run into what follows its field.
    std::memset(b.data() + 76, ' ', 60);
    std::memcpy(b.data() + 76, serial.data(), serial.size());
    std::memcpy(b.data() + 96, model.data(), model.size());
    uint32_t sum = 0;
    // The check field at byte 8 is still zero here. Storing the negated sum there makes the 34
    // words add up to 0 modulo 2^32; spoil 1 makes them add up to 1.
    for (size_t i = 0; i < 136; i += 4) sum += u32(b.data() + i);
    const uint32_t check = 0u - sum + (spoil == 1 ? 1 : 0);
    std::memcpy(b.data() + 8, &check, 4);
    // Done after the sum was taken, so this block fails its checksum as well as its signature.
    if (spoil == 2) b[3] = 'X';
    // A pattern beyond the summed part shows whether all 4096 bytes survive a write and a read.
    for (size_t i = 256; i < 4096; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

std::string hex(const std::vector<uint8_t> &bytes) {
    std::string s;
    char two[3];
    for (uint8_t b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

}  // namespace

TEST(OemArea, AbsentAreaReadsAsZeros) {
    TextHost host("");
    const AdminResult r = run(host.env(), vendorRead(0x04E0));
    ASSERT_EQ(r.status, 0u);
    for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(r.data[i], 0) << i;
}

TEST(OemArea, WriteIsKeptAndItsSerialAndModelAreWhatIdentifyReports) {
    TextHost host("");
    const std::vector<uint8_t> block = oemBlock("OEM-SN-77", "OEM Model X");
    ASSERT_EQ(run(host.env(), dataWrite(0x13E0, 0, block)).status, 0u);
    EXPECT_NE(qtztest::readFile(host.path).find("\"oem_area\": \"" + hex(block) + "\""), std::string::npos);
    const AdminResult area = run(host.env(), vendorRead(0x04E0));
    EXPECT_EQ(std::vector<uint8_t>(area.data, area.data + 4096), block);
    const AdminResult id = run(host.env(), identifyController());
    EXPECT_EQ(text(id.data + 4, 20), "OEM-SN-77" + std::string(11, ' '));
    EXPECT_EQ(text(id.data + 24, 40), "OEM Model X" + std::string(29, ' '));
    // The serial ends the NQN without its padding, so a new OEM serial changes the subsystem name
    // too.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(id.data + 768)), "nqn.2021-06.com.qtz:nvme-raid:OEM-SN-77");
}

TEST(OemArea, BlockThatFailsItsChecksOrSignChangesNothingIdentifyReports) {
    for (int spoil : {1, 2}) {
        TextHost host(", \"oem_area\": \"" + hex(oemBlock("OEM-SN-77", "OEM Model X", spoil)) + "\"");
        const AdminResult id = run(host.env(), identifyController());
        EXPECT_EQ(text(id.data + 4, 7), "QTZ0001") << spoil;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(id.data + 768)), "nqn.2021-06.com.qtz:nvme-raid:QTZ0001");
    }
}

TEST(IoQueues, HostCountAndQueuesAtByteEight) {
    TextHost host(R"(, "io_queues": [4, 8, 2])");
    const AdminResult r = run(host.env(), vendorRead(0x24E0));
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(text(r.data, 3), "QTZ");
    EXPECT_EQ(u32(r.data + 8), 3u);
    EXPECT_EQ(r.data[12], 4);
    EXPECT_EQ(r.data[16], 8);
    EXPECT_EQ(r.data[20], 2);
    EXPECT_EQ(r.data[24], 0);
}

TEST(IoQueues, HostsBeyondTheBlockKeepTheirCount) {
    std::string list = "4";
    for (int i = 1; i < 1100; ++i) list += ", 7";
    TextHost host(", \"io_queues\": [" + list + "]");
    const AdminResult r = run(host.env(), vendorRead(0x24E0));
    EXPECT_EQ(u32(r.data + 8), 1100u);
    // Each host has 4 bytes from byte 12 on, and 12 + 4 * 1020 = 4092. So 1021 hosts fit and the
    // last 79 are dropped, while the count still says 1100.
    EXPECT_EQ(r.data[4092], 7);  // host 1020, the last inside the block
}

TEST(IoMonitor, CountersAndWindowsOfASlotRawFromByteZero) {
    TextHost host(R"(, "io_monitor": {"cursor": 9, "tag": 4, "slots": [
        {"slot": 2, "read_io_count": 11, "write_sector_count": 22, "fail_count_write": 3,
         "success_count_read": 44, "io_tick_write": 55, "inflight": 6, "time_in_queue": 77,
         "idle_us": [250000, 0, 1000000]}]})");
    const AdminResult raw = run(host.env(), vendorRead(0x1FE0));
    ASSERT_EQ(raw.status, 0u);
    // The offsets fit 32 slots: 16 bytes each for the read and write I/O counts put the sector
    // counts at 512, and 2 bytes each for failed writes put the successful reads at 1088 + 64 =
    // 1152.
    EXPECT_EQ(u64(raw.data + 2 * 16), 11u);
    EXPECT_EQ(u64(raw.data + 512 + 2 * 16 + 8), 22u);
    EXPECT_EQ(u16(raw.data + 1088 + 2 * 2), 3u);
    EXPECT_EQ(u64(raw.data + 1152 + 2 * 8), 44u);
    EXPECT_EQ(u64(raw.data + 1920 + 2 * 8), 55u);
    EXPECT_EQ(u16(raw.data + 2176 + 2 * 2), 6u);
    EXPECT_EQ(u64(raw.data + 2240 + 2 * 8), 77u);
    const AdminResult win = run(host.env(), vendorRead(0x20E0));
    ASSERT_EQ(win.status, 0u);
    // A slot takes 40 bytes, room for ten 4-byte windows, so slot 2 starts at 80; 32 slots end at
    // 1280, where cursor and tag follow.
    EXPECT_EQ(u32(win.data + 2 * 40), 250000u);
    EXPECT_EQ(u32(win.data + 2 * 40 + 4), 0u);
    EXPECT_EQ(u32(win.data + 2 * 40 + 12), 1000000u);  // windows the file leaves out were idle
    EXPECT_EQ(u32(win.data + 0), 1000000u);
    EXPECT_EQ(win.data[1280], 9);
    EXPECT_EQ(win.data[1281], 4);
}

TEST(BackendFormat, SecureEraseOfTheSsdThatCdw1Names) {
    TextHost host("");
    Cmd c;
    c.opc = 0xC3;
    c.nsid = 1;
    c.cdw[10] = 0x200;
    c.cdw[14] = 0x80;
    c.cdw[15] = 1;
    c.len = 0;
    EXPECT_EQ(run(host.env(), c).status, 0u);
    c.nsid = 9;  // no such SSD
    EXPECT_EQ(status(run(host.env(), c)), 0x002);
    // Back to an SSD that exists, so that only the opcode can cause the refusal.
    c.nsid = 1;
    c.opc = 0xC2;  // not a read
    c.len = 4096;
    EXPECT_EQ(status(run(host.env(), c)), 0x002);
}

namespace {

// CDW15 of a wrapped request: "ZL", the opcode and the check byte over CDW12-14.
uint32_t tagOf(uint8_t opc, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14, int offBy = 0) {
    // The two letters, the opcode, twelve dword bytes and the check byte add up to 0 modulo 256.
    // For CDW12 0xE1 and CDW14 1 under opcode 0xE2 the sum is 0x6A, the check 0x96 and the tag
    // 0x96E24C5A.
    uint8_t sum = static_cast<uint8_t>('Z' + 'L' + opc);
    for (uint32_t dw : {cdw12, cdw13, cdw14})
        for (int b = 0; b < 4; ++b) sum = static_cast<uint8_t>(sum + (dw >> (8 * b)));
    const uint8_t check = static_cast<uint8_t>(0 - sum + offBy);
    return 'Z' | 'L' << 8 | static_cast<uint32_t>(opc) << 16 | static_cast<uint32_t>(check) << 24;
}

Cmd wrappedRead(uint32_t cdw12, uint32_t cdw14, int offBy = 0) {
    Cmd c;
    c.opc = 0x02;
    c.cdw[10] = 0x03FF00FB;
    c.cdw[12] = cdw12;
    c.cdw[14] = cdw14;
    // The tag names the vendor opcode 0xE2 while the command goes out as 0x02. Dword 13 is not set
    // here and so counts as 0.
    c.cdw[15] = tagOf(0xE2, cdw12, 0, cdw14, offBy);
    return c;
}

Cmd wrappedWrite(uint32_t cdw12, std::vector<uint8_t> data, uint8_t opc = 0xC7, int offBy = 0) {
    Cmd c;
    c.opc = 0x11;
    c.dir = 0;
    c.cdw[10] = 0x3FF;
    c.cdw[12] = cdw12;
    // opc only enters the tag; the command sent stays a firmware download, 0x11.
    c.cdw[15] = tagOf(opc, cdw12, 0, 0, offBy);
    c.len = static_cast<uint32_t>(data.size());
    c.in = std::move(data);
    return c;
}

}  // namespace

TEST(WrappedRequest, ReadRunsTheVendorCommandAsTheTableAnswersIt) {
    TextHost host("");
    const AdminResult pd = run(host.env(), wrappedRead(0xE1, 1));
    ASSERT_EQ(pd.status, 0u);
    const AdminResult direct = run(host.env(), vendorRead(0xE1, 1));
    EXPECT_EQ(std::vector<uint8_t>(pd.data, pd.data + 4096), std::vector<uint8_t>(direct.data, direct.data + 4096));
    // Rules out that the two replies agree only because both are empty.
    EXPECT_EQ(text(pd.data, 3), "QTZ");
}

TEST(WrappedRequest, WriteRunsTheVendorDataWriteAndChangesTheModel) {
    TextHost host("");
    const std::vector<uint8_t> block = oemBlock("WRAPPED-1", "Wrapped Model");
    ASSERT_EQ(run(host.env(), wrappedWrite(0x13E0, block)).status, 0u);
    const AdminResult area = run(host.env(), vendorRead(0x04E0));
    EXPECT_EQ(std::vector<uint8_t>(area.data, area.data + 4096), block);
}

TEST(WrappedRequest, BadCheckByteIsInvalidFieldAndChangesNothing) {
    TextHost host("");
    const std::string before = qtztest::readFile(host.path);
    // An offBy of 1 breaks nothing but the check byte. The third case below has a right one, so
    // there the inner opcode 0x11 alone causes the refusal.
    EXPECT_EQ(status(run(host.env(), wrappedRead(0xE1, 1, 1))), 0x002);
    EXPECT_EQ(status(run(host.env(), wrappedWrite(0x13E0, oemBlock("A", "B"), 0xC7, 1))), 0x002);
    // Only the vendor command and the vendor data write travel wrapped.
    EXPECT_EQ(status(run(host.env(), wrappedWrite(0x13E0, oemBlock("A", "B"), 0x11))), 0x002);
    EXPECT_EQ(qtztest::readFile(host.path), before);
}

TEST(WrappedRequest, LogWithoutTheTagIsNoLogAndADownloadStaysADownload) {
    TextHost host("");
    Cmd read = wrappedRead(0xE1, 1);
    read.cdw[15] = 0;
    // Type 1, code 9 is the invalid log page status: without the tag, 0xFB is just an unknown
    // page.
    EXPECT_EQ(status(run(host.env(), read)), 0x109);
    Cmd download = wrappedWrite(0x13E0, std::vector<uint8_t>(4096, 0));
    // Dword 12 still holds the vendor request, but with no tag the command counts as a plain
    // download.
    download.cdw[15] = 0;
    EXPECT_EQ(run(host.env(), download).status, 0u);  // the first piece of an image
    EXPECT_EQ(run(host.env(), vendorRead(0x04E0)).data[0], 0);
}
