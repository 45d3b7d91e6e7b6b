// The controller's management endpoint: NVMe-MI Send (1Dh) runs a message
// and stages its response, NVMe-MI Receive (1Eh) takes it, laid out by the
// Receive's length. VPD Read and Write over the VPD kept in the host file;
// admin commands carried to the controller and its backend SSDs.
#include <gtest/gtest.h>

#include "client.h"
#include "nvme_mi.h"

using namespace platformtest;

namespace {

constexpr const char *kSig = "nvmeMgmt-vmhba2";

// Dword 11 carries the message length in dwords, less one: 1040 bytes give 259. A length of 1043
// gives 259 too, so only c.len holds the exact size. A message under 4 bytes would wrap the count.
Cmd miSendCmd(const std::vector<uint8_t> &message) {
    Cmd c;
    c.opc = 0x1D;
    c.dir = 0;
    c.cdw[11] = static_cast<uint32_t>(message.size() / 4 - 1);
    c.len = static_cast<uint32_t>(message.size());
    c.in = message;
    return c;
}

// No dword describes the response wanted. The length alone selects the layout, which is why the
// tests ask for either 4096 or 4120 bytes.
Cmd miReceiveCmd(uint32_t length) {
    Cmd c;
    c.opc = 0x1E;
    c.len = length;
    return c;
}

// Builds an MI command: opcode at byte 4, offset at 8, length at 12 and write data from 16. length
// is not taken from data, so a test can claim more bytes than it sends. The integers are copied in
// host byte order, which has to be little-endian to match the message format.
std::vector<uint8_t> miCommand(uint8_t opcode, uint32_t offset, uint32_t length,
                               const std::vector<uint8_t> &data = {}) {
    std::vector<uint8_t> m(1040 + data.size(), 0);
    m[0] = 0x84;
    m[1] = 0x08;
    m[4] = opcode;
    std::memcpy(&m[8], &offset, 4);
    std::memcpy(&m[12], &length, 4);
    std::copy(data.begin(), data.end(), m.begin() + 16);
    return m;
}

// The structure is cleared first, so the fields not set here go out as zeros when it is copied
// byte for byte. For a backend pass-through (C2h), dw1 is the slot, dw10 the inner dword 10 and
// dw14 the inner opcode.
std::vector<uint8_t> adminCommand(uint8_t opcode, uint32_t dw1, uint32_t dw10, uint32_t dw14 = 0,
                                  uint32_t dataLength = 0) {
    nvmemi_admin_command_request_message m;
    std::memset(&m, 0, sizeof m);
    m.Header.Byte0 = 0x84;
    m.Header.Byte1 = 0x10;
    m.Opcode = opcode;
    m.Submission_Queue_Entry_Dword1 = dw1;
    m.Submission_Queue_Entry_Dword10 = dw10;
    m.Submission_Queue_Entry_Dword14 = dw14;
    m.Data_Length = dataLength;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&m);
    return std::vector<uint8_t>(p, p + sizeof m);
}

struct Exchange {
    AdminResult send;
    AdminResult receive;
};

// Two answers of one process, in the order of its commands.
struct TwoResults {
    AdminResult first;
    AdminResult second;
};

// A Send and then a Receive of receiveLength bytes, in one process.
Exchange exchange(const Host &host, const std::vector<uint8_t> &message, uint32_t receiveLength) {
    // Both commands share one child because a staged response belongs to the process that sent the
    // message. A Receive in a second child would find nothing staged.
    return inChild<Exchange>(host.env(), [&] {
        Exchange e;
        e.send = admin(kSig, miSendCmd(message));
        e.receive = admin(kSig, miReceiveCmd(receiveLength));
        return e;
    });
}

// Copies a range out so that a mismatch prints its bytes. There is no bounds check: from + n has
// to stay within r.data.
std::vector<uint8_t> bytes(const AdminResult &r, size_t from, size_t n) {
    return std::vector<uint8_t>(r.data + from, r.data + from + n);
}

}  // namespace

TEST(NvmeMiEndpoint, VpdOfAHostFileWithoutOneReadsErased) {
    Host host("full.json");
    const Exchange e = exchange(host, miCommand(0x05, 0, 256), 4096);
    ASSERT_EQ(e.send.status, 0u);
    ASSERT_EQ(e.receive.status, 0u);
    // The second byte is the request's 08h with the response bit 80h set. Byte 4 is the response's
    // status, and the data follows at byte 8.
    EXPECT_EQ(bytes(e.receive, 0, 8), (std::vector<uint8_t>{0x84, 0x88, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytes(e.receive, 8, 256), std::vector<uint8_t>(256, 0xFF));
    EXPECT_EQ(e.receive.data[8 + 256], 0);  // nothing beyond the length read
}

TEST(NvmeMiEndpoint, VpdWriteIsKeptInTheHostFileAndReadBack) {
    Host host("full.json");
    // A message whose length is not a multiple of 4: the transfer's own length counts.
    std::vector<uint8_t> message = miCommand(0x06, 4, 3, {'a', 'b', 'c'});
    const Exchange w = exchange(host, message, 4096);
    ASSERT_EQ(w.send.status, 0u);
    EXPECT_EQ(w.receive.data[4], 0);
    // The write began at offset 4, so four erased bytes stay in front of 61 62 63, and the byte
    // after them is still erased.
    EXPECT_NE(qtztest::readFile(host.path).find("\"vpd\": \"ffffffff616263ff"), std::string::npos);
    // This exchange runs in a new process, so the bytes must come from the host file. Reading 8
    // bytes from offset 2 takes in the erased bytes on both sides of the write.
    const Exchange r = exchange(host, miCommand(0x05, 2, 8), 4096);
    EXPECT_EQ(r.receive.data[4], 0);
    EXPECT_EQ(bytes(r.receive, 8, 8), (std::vector<uint8_t>{0xFF, 0xFF, 'a', 'b', 'c', 0xFF, 0xFF, 0xFF}));
}

TEST(NvmeMiEndpoint, RefusedMessagesAnswerInTheirStatusAndWriteNothing) {
    struct Case {
        const char *name;
        std::vector<uint8_t> message;
        uint8_t status;
    };
    // The request claims 200 bytes of data, but cutting it to 100 leaves only 84 after the 16-byte
    // head.
    std::vector<uint8_t> cutWrite = miCommand(0x06, 0, 200);
    cutWrite.resize(100);
    // Twelve bytes end just before the length field, so the request itself is incomplete.
    std::vector<uint8_t> headOnly = miCommand(0x05, 0, 4);
    headOnly.resize(12);
    // The VPD holds 256 bytes. 250 + 7 and 255 + 2 both reach 257, one too far, and an offset
    // beyond the end is refused even for a length of 0.
    const Case cases[] = {
        {"read past the end", miCommand(0x05, 250, 7), 0x04},
        {"read beginning past the end", miCommand(0x05, 0x10000, 0), 0x04},
        {"write past the end", miCommand(0x06, 255, 2, {1, 2}), 0x04},
        {"write longer than its message", cutWrite, 0x06},
        {"message shorter than a request", headOnly, 0x05},
        {"unknown opcode", miCommand(0x01, 0, 0), 0x03},
    };
    // Each case starts from a fresh host file without a "vpd" key, so finding the key afterwards
    // would mean that the refused message had written something.
    for (const Case &c : cases) {
        Host host("full.json");
        const Exchange e = exchange(host, c.message, 4096);
        EXPECT_EQ(e.send.status, 0u) << c.name;
        EXPECT_EQ(e.receive.data[4], c.status) << c.name;
        EXPECT_EQ(bytes(e.receive, 8, 8), std::vector<uint8_t>(8, 0)) << c.name;
        EXPECT_EQ(qtztest::readFile(host.path).find("\"vpd\""), std::string::npos) << c.name;
    }
}

TEST(NvmeMiEndpoint, ReceiveWithNothingStagedIsACommandSequenceError) {
    Host host("full.json");
    // Both members hold Receives here. The second shows that the first refusal left nothing behind
    // to take.
    const Exchange e = inChild<Exchange>(host.env(), [] {
        Exchange x;
        x.send = admin(kSig, miReceiveCmd(4096));
        x.receive = admin(kSig, miReceiveCmd(4096));
        return x;
    });
    EXPECT_NE(e.send.status, 0u);
    EXPECT_EQ(e.send.sct(), 0);
    EXPECT_EQ(e.send.sc(), 0x0C);
    EXPECT_FALSE(e.send.touched);
    EXPECT_EQ(e.receive.sc(), 0x0C);
}

TEST(NvmeMiEndpoint, AReceiveTakesTheResponseAway) {
    Host host("full.json");
    const TwoResults t = inChild<TwoResults>(host.env(), [] {
        TwoResults x;
        admin(kSig, miSendCmd(miCommand(0x05, 0, 4)));
        x.first = admin(kSig, miReceiveCmd(4096));
        x.second = admin(kSig, miReceiveCmd(4096));
        return x;
    });
    EXPECT_EQ(t.first.status, 0u);
    EXPECT_EQ(t.second.sc(), 0x0C);
}

TEST(NvmeMiEndpoint, CarriedIdentifyOfTheControllerAsAnAdminResponse) {
    Host host("full.json");
    // The 4120 bytes are 20 of header and completion dwords, 4096 of data and 4 more. The serial
    // number is at byte 4 of the Identify data, hence 20 + 4 below.
    const Exchange e = exchange(host, adminCommand(0x06, 0, 1, 0, 4096), 4120);
    ASSERT_EQ(e.receive.status, 0u);
    EXPECT_EQ(bytes(e.receive, 0, 5), (std::vector<uint8_t>{0x84, 0x90, 0, 0, 0}));
    EXPECT_EQ(u32(e.receive.data + 16), 0u);  // completion dword 3: success
    EXPECT_EQ(text(e.receive.data + 20 + 4, 16), "QTZ3B07C0B4D1127");
}

TEST(NvmeMiEndpoint, CarriedBackendIdentifyInACommandResponseBlock) {
    Host host("full.json");
    // The inner Identify of the SSD on RC/Slot 1, in a 4096-byte message.
    std::vector<uint8_t> message = adminCommand(0xC2, 1, 1, 0x06);
    // Growing the message adds zeros. With a 4096-byte Receive the data follows the 8-byte header
    // directly, without the completion dwords that push it to byte 20 in a 4120-byte response.
    message.resize(4096);
    const Exchange e = exchange(host, message, 4096);
    ASSERT_EQ(e.receive.status, 0u);
    EXPECT_EQ(e.receive.data[4], 0);
    EXPECT_EQ(u16(e.receive.data + 8), 0x1FA0);
    EXPECT_EQ(text(e.receive.data + 8 + 4, 13), "S5KNA0R100437");
}

TEST(NvmeMiEndpoint, CarriedSmartLogIsCutToItsDataLength) {
    Host host("full.json");
    // The upper half of dword 10 is the dword count less one: 7Fh means 128 dwords, or 512 bytes.
    // The other 3584 of the 4096 data bytes must stay zero.
    const Exchange e = exchange(host, adminCommand(0x02, 0xFFFFFFFF, 0x7F0002, 0, 512), 4120);
    ASSERT_EQ(e.receive.status, 0u);
    EXPECT_EQ(u32(e.receive.data + 16), 0u);
    EXPECT_NE(bytes(e.receive, 20, 512), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(bytes(e.receive, 20 + 512, 3584), std::vector<uint8_t>(3584, 0));
}

TEST(NvmeMiEndpoint, CarriedCommandFailuresAreInTheCompletion) {
    struct Case {
        const char *name;
        std::vector<uint8_t> message;
        // The status field starts at bit 17 of completion dword 3, above the phase bit, so status
        // code 2 reads as 0x40000.
        uint32_t dword3;
    };
    const Case cases[] = {
        {"opcode not carried", adminCommand(0x15, 0, 0), 0x001u << 17},
        {"identify of an unknown CNS of the SSD", adminCommand(0xC2, 1, 0x55, 0x06), 0x002u << 17},
    };
    for (const Case &c : cases) {
        Host host("full.json");
        const Exchange e = exchange(host, c.message, 4120);
        // An ASSERT ends the whole test, so the cases after a failed Receive are not run.
        ASSERT_EQ(e.receive.status, 0u) << c.name;
        EXPECT_EQ(e.receive.data[4], 0) << c.name;
        EXPECT_EQ(u32(e.receive.data + 16), c.dword3) << c.name;
    }
}

// A backend pass-through to a slot without an SSD is not delivered: the Send
// fails as the pass-through would, and no response is staged, not even the
// one an earlier Send left.
TEST(NvmeMiEndpoint, PassThroughToASlotWithoutAnSsdFailsTheSend) {
    // Both response layouts are tried, and for 4096 the message is grown to the same size.
    for (uint32_t length : {4120u, 4096u}) {
        Host host("full.json");
        std::vector<uint8_t> message = adminCommand(0xC2, 9, 1, 0x06);
        if (length == 4096) message.resize(4096);
        struct Run {
            AdminResult earlier;
            AdminResult send;
            AdminResult receive;
        };
        const Run r = inChild<Run>(host.env(), [&] {
            Run x;
            // This response is left untaken on purpose. If the failed Send did not drop it, the
            // Receive below would return it instead of the sequence error.
            x.earlier = admin(kSig, miSendCmd(miCommand(0x05, 0, 4)));
            x.send = admin(kSig, miSendCmd(message));
            x.receive = admin(kSig, miReceiveCmd(length));
            return x;
        });
        EXPECT_EQ(r.earlier.status, 0u) << length;
        EXPECT_NE(r.send.status, 0u) << length;
        EXPECT_EQ(r.send.sct() << 8 | r.send.sc(), 0x002) << length;
        EXPECT_EQ(r.receive.sc(), 0x0C) << length;
        EXPECT_FALSE(r.receive.touched) << length;
    }
}

// The response a Send staged is the process's own: another process's write
// of the host file in between neither drops it nor answers for it.
TEST(NvmeMiEndpoint, StagedResponseOutlivesAnotherProcessesWrite) {
    Host host("full.json");
    // The Receive after the other process's VPD write, then a read of it.
    const TwoResults r = inChild<TwoResults>(host.env(), [] {
        TwoResults x;
        admin(kSig, miSendCmd(miCommand(0x05, 4, 3)));
        // The nested child writes the bytes that the outer process has already asked to read but
        // not yet received.
        inChild<AdminResult>({}, [] { return admin(kSig, miSendCmd(miCommand(0x06, 4, 3, {'a', 'b', 'c'}))); });
        x.first = admin(kSig, miReceiveCmd(4096));
        admin(kSig, miSendCmd(miCommand(0x05, 4, 3)));
        x.second = admin(kSig, miReceiveCmd(4096));
        return x;
    });
    // The first answer was fixed when its Send ran, before the write, so it still shows erased
    // bytes. The second Send came after the write and sees the new ones.
    EXPECT_EQ(bytes(r.first, 8, 3), std::vector<uint8_t>(3, 0xFF));
    EXPECT_EQ(bytes(r.second, 8, 3), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(NvmeMiEndpoint, ShortAdminMessageIsAnInvalidCommandSize) {
    Host host("full.json");
    std::vector<uint8_t> message = adminCommand(0x06, 0, 1);
    // An admin request cut to 64 bytes gets the same status 05h as an MI request cut short, and it
    // is read at byte 4 of the response.
    message.resize(64);
    const Exchange e = exchange(host, message, 4096);
    EXPECT_EQ(e.receive.data[4], 0x05);
}
