// The pair exchange end to end: the two commands on the wire, byte for byte,
// and each way it can fail.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "api_test_support.h"
#include "device/common/device_management.h"
#include "device/common/pair_device.h"
#include "qtz_api.h"
#include "qtz_build_settings.h"

namespace {

// Sends single pair requests to an emulated host and checks both what the caller gets back and
// what was logged on the wire. The faults below match on opcode, class and sub, so a test picks
// its failure through the first two words it sends. Each request runs through exchange, which
// starts the library, sends, notes the lock state and shuts down; describe then turns the outcome
// into one string to compare. The expected blocks and log lines are built here by hand, apart from
// the code under test.
const char *const kPairHost = R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
   "info": {"port_count": 4, "max_pd": 0, "max_ns": 8},
   "faults": [
     {"opc": "0xCB", "class": "0xE1", "sub": 0, "sc": 4},
     {"opc": "0xCE", "class": "0xE2", "sub": 0, "reply_status": 8},
     {"opc": "0xCE", "class": "0xE3", "sub": 2, "bad_sign": true},
     {"opc": "0xCE", "class": "0xE5", "sub": 1, "sc": 6},
     {"opc": "0xCE", "class": "0xE4", "sub": 1, "no_data": true},
     {"opc": "0xCB", "class": "0xE3", "sub": 4, "reply_status": 5},
     {"opc": "0xCB", "class": "0xFE", "sub": 4, "reply_status": 5}
   ]}]})";

struct Exchange {
    QTZ_U32 result = 0;
    // Starts at 1 so that a lock state that was not recorded cannot pass for the 0 the tests
    // expect.
    QTZ_U8 held = 1;
    QTZ_U8 out[4096];
};

std::string describe(const Exchange &e, size_t shown)
{
    char text[64];
    snprintf(text, sizeof(text), "result=0x%x held=%u out=", e.result, e.held);
    std::string s = text;
    // shown must stay within the 4096 bytes of out; with 0 the text simply ends after "out=".
    for (size_t i = 0; i < shown; i++) {
        snprintf(text, sizeof(text), "%02x", e.out[i]);
        s += text;
    }
    return s;
}

// Runs one exchange on controller 0 after start-up, with a fresh log.
Exchange exchange(std::vector<QTZ_U32> words, const std::vector<unsigned char> &data, QTZ_U16 outLength)
{
    QTZ_Init();
    // Removed after QTZ_Init and before the request, so that commands sent during start-up cannot
    // appear in the log being compared.
    unlink(getenv("QTZEMU_LOG"));
    PDeviceManagement dm = GetDeviceManagementInstance();
    PDevice pair = dm->getDevice(dm, 0);
    Exchange e;
    // A byte that still reads ab afterwards was not written by the call, which is how the tests
    // see an untouched reply buffer.
    memset(e.out, 0xAB, sizeof(e.out));
    e.result = pair->sendCommand(pair, QTZ_PAIR_REQUEST_OPCODE, 0, words.data(), (QTZ_U8)words.size(),
                                 data.empty() ? nullptr : (void *)data.data(), (QTZ_U16)data.size(),
                                 outLength ? e.out : nullptr, outLength);
    PDevice nvme = pair->getNVMEDevice(pair);
    // Read before QTZ_Final, which closes the controllers. The value 9 marks a device without a
    // lock, distinct from held and released. The tests expect 0 on failing exchanges too, so each
    // error path has to release the lock.
    e.held = nvme->m_lock != nullptr ? nvme->m_lock->m_held : 9;
    QTZ_Final();
    return e;
}

// Builds the expected 4096-byte block: the sign in bytes 0 to 2, the word count in byte 4, the
// data offset 16 in byte 5, the data length in bytes 6 and 7, low byte first, then the words and
// the data. cmdLength is given apart from vendorCmd, so a row can list a trailing zero word
// without counting it.
std::vector<unsigned char> sendBlock(QTZ_U8 cmdLength, std::vector<QTZ_U16> vendorCmd,
                                     const std::vector<unsigned char> &data)
{
    std::vector<unsigned char> b(4096, 0);
    b[0] = 'Q';
    b[1] = 'T';
    b[2] = 'Z';
    b[4] = cmdLength;
    b[5] = 16;
    b[6] = data.size() & 0xFF;
    b[7] = (data.size() >> 8) & 0xFF;
    // Each word takes two bytes, low byte first: 0xE3, 0x04 becomes e3 00 04 00 in bytes 8 to 11.
    // Four words fill the space up to 16; a fifth would land on the data.
    for (size_t i = 0; i < vendorCmd.size(); i++) {
        b[8 + 2 * i] = vendorCmd[i] & 0xFF;
        b[9 + 2 * i] = vendorCmd[i] >> 8;
    }
    std::copy(data.begin(), data.end(), b.begin() + 16);
    return b;
}

TEST(PairExchange, ControllerInformationByteForByte)
{
    apitest::EmulatedHost host(kPairHost);
    apitest::HostRun run = host.run([] {
        Exchange e = exchange({QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo}, {}, sizeof(NVME_Adapter_Info));
        PNVME_Adapter_Info info = (PNVME_Adapter_Info)e.out;
        char text[64];
        // The byte just past the structure must still be ab, which shows that the reply copy stops
        // at the requested length.
        snprintf(text, sizeof(text), " did=%x ports=%u after=%02x", info->DID, info->PortCount,
                 e.out[sizeof(NVME_Adapter_Info)]);
        return describe(e, 0) + text;
    });
    ASSERT_TRUE(run.finished);
    char expected[96];
    // Built at run time because the device ID comes from a build setting; the 4 ports are the
    // port_count of kPairHost.
    snprintf(expected, sizeof(expected), "result=0x0 held=0 out= did=%x ports=4 after=ab", QTZ_CHIP_PCI_DID);
    EXPECT_EQ(run.result, expected);
    EXPECT_EQ(run.out, "");
    auto log = host.log();
    EXPECT_EQ(apitest::summary(log, true),
              "vmhba2 cb nsid=0 cdw2=0 400 524b4c5a e0 0 0 5a5451 dir=0 len=4096 timeout=100000000\n"
              "vmhba2 ce nsid=0 cdw2=0 0 0 0 0 0 5a5451 dir=1 len=4096 timeout=100000000\n");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].data, sendBlock(2, {0xE0, 0x00}, {}));
    EXPECT_FALSE(log[1].hasData);
}

struct PairRow {
    const char *name;
    std::vector<QTZ_U32> words;
    std::vector<unsigned char> data;
    // In these rows a nonzero result always goes with abababab: a failed exchange leaves the
    // caller's buffer as it was.
    const char *result;  // result and whether the reply buffer was written
    const char *log;
    std::vector<unsigned char> block;  // the send block on the wire
};

void PrintTo(const PairRow &row, std::ostream *os) { *os << row.name; }

class PairRequest : public ::testing::TestWithParam<PairRow> {};

TEST_P(PairRequest, OnTheWireAndItsResult)
{
    const PairRow &row = GetParam();
    apitest::EmulatedHost host(kPairHost);
    apitest::HostRun run = host.run([&] { return describe(exchange(row.words, row.data, 8), 4); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(run.out, "");
    auto log = host.log();
    EXPECT_EQ(apitest::summary(log, true), row.log);
    // Stops the test before log[0] is read from an empty log.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].data, row.block);
}

// The same for every request, since the receive command repeats none of the request's words.
const char *const kReceive = "vmhba2 ce nsid=0 cdw2=0 0 0 0 0 0 5a5451 dir=1 len=4096 timeout=100000000\n";

// cdw12 holds the first two words, the first in the low half: 0xE3 and 0x04 give 0x000400E3. cdw13
// holds the first data byte from bit 16 up, so data starting with 5 gives 0x00050000.
std::string sendLine(QTZ_U32 cdw12, QTZ_U32 cdw13)
{
    char line[160];
    snprintf(line, sizeof(line),
             "vmhba2 cb nsid=0 cdw2=0 400 524b4c5a %x %x 0 5a5451 dir=0 len=4096 timeout=100000000\n", cdw12,
             cdw13);
    return line;
}

std::vector<PairRow> pairRows()
{
    std::vector<unsigned char> eight = {5, 1, 2, 3, 4, 5, 6, 7};
    // The rows keep only c_str() pointers, so these strings are static to outlive this function.
    // Two rows share this one, as words after the second show up in the block and not in the
    // command line.
    static std::string threeWords = sendLine(0x000400E3, 0) + kReceive;
    static std::string withData = sendLine(0x000400FE, 5u << 16) + kReceive;
    static std::string sendFails = sendLine(0x000000E1, 0);
    static std::string refused = sendLine(0x000000E2, 0) + kReceive;
    static std::string badSign = sendLine(0x000200E3, 0) + kReceive;
    static std::string receiveFails = sendLine(0x000100E5, 0) + kReceive;
    static std::string noData = sendLine(0x000100E4, 0) + kReceive;
    // A status byte in the reply comes back as the result, such as 8 for class 0xE2, while a
    // command that fails, a missing sign or missing data all give 1. The failed receive has sc 6
    // and still returns 1. Only a failed send leaves the receive out of the log.
    return {
        // The controller refuses these requests with status byte 5.
        {"ThreeWordsNoData", {0xE3, 0x04, 7}, {}, "result=0x5 held=0 out=abababab", threeWords.c_str(),
         sendBlock(3, {0xE3, 0x04, 7, 0}, {})},
        {"DataFirstByteInCdw13", {0xFE, 0x04}, eight, "result=0x5 held=0 out=abababab", withData.c_str(),
         sendBlock(2, {0xFE, 0x04}, eight)},
        {"FiveWordsCarryFour", {0xE3, 0x04, 1, 2, 3}, {}, "result=0x5 held=0 out=abababab", threeWords.c_str(),
         sendBlock(4, {0xE3, 0x04, 1, 2}, {})},
        {"SendFailsNoReceive", {0xE1, 0x00}, {}, "result=0x1 held=0 out=abababab", sendFails.c_str(),
         sendBlock(2, {0xE1, 0}, {})},
        {"ControllerRefuses", {0xE2, 0x00}, {}, "result=0x8 held=0 out=abababab", refused.c_str(),
         sendBlock(2, {0xE2, 0}, {})},
        {"ReplyWithoutSign", {0xE3, 0x02}, {}, "result=0x1 held=0 out=abababab", badSign.c_str(),
         sendBlock(2, {0xE3, 0x02}, {})},
        {"ReceiveFails", {0xE5, 0x01}, {}, "result=0x1 held=0 out=abababab", receiveFails.c_str(),
         sendBlock(2, {0xE5, 0x01}, {})},
        {"ReceiveBringsNoData", {0xE4, 0x01}, {}, "result=0x1 held=0 out=abababab", noData.c_str(),
         sendBlock(2, {0xE4, 0x01}, {})},
    };
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Requests, PairRequest, ::testing::ValuesIn(pairRows()),
                         [](const ::testing::TestParamInfo<PairRow> &info) { return info.param.name; });

// A receive that no send came before gets the controller's "Invalid request".
TEST(PairExchange, ReceiveWithoutSend)
{
    apitest::EmulatedHost host(kPairHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        PDeviceManagement dm = GetDeviceManagementInstance();
        // The inner NVMe device is used directly, because sendCommand on the pair device would
        // issue the send first.
        PDevice nvme = dm->getDevice(dm, 0)->getNVMEDevice(dm->getDevice(dm, 0));
        QTZ_U32 cdws[QTZ_PAIR_CDWS];
        PairCMD_buildReceive(cdws);
        QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE] = {};
        QTZ_U32 status = nvme->sendCommand(nvme, QTZ_PAIR_RECEIVE_OPCODE, 0, cdws, QTZ_PAIR_CDWS, nullptr, 0,
                                           block, sizeof(block));
        // The two numbers come from different layers: status 0 says the receive command itself
        // completed, and 3 is read from the block it brought back.
        QTZ_U32 result = PairCMD_readReply(block, nullptr, 0);
        QTZ_Final();
        return std::to_string(status) + " " + std::to_string(result);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "0 3");
}

TEST(PairExchange, EmptySlotSendsNothing)
{
    apitest::EmulatedHost host(kPairHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        // With the start-up entries gone, an empty log proves that the refused request did not
        // reach the emulated controller.
        unlink(getenv("QTZEMU_LOG"));
        PDeviceManagement dm = GetDeviceManagementInstance();
        PDevice empty = dm->getDevice(dm, 1);
        QTZ_U32 words[2] = {QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo};
        QTZ_U8 out[160];
        QTZ_U32 result = empty->sendCommand(empty, QTZ_PAIR_REQUEST_OPCODE, 0, words, 2, nullptr, 0, out, 160);
        QTZ_Final();
        return std::to_string(result);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "1");
    EXPECT_TRUE(host.log().empty());
}

}  // namespace
