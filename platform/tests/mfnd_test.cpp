// The emulated controller's MFND feature set and Format NVM, through the
// management calls: child controllers created, listed, controlled and
// deleted, their events, the two vendor features and a format that changes
// the namespace's block size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client.h"
#include "tempdir.h"

namespace {

using platformtest::admin;
using platformtest::AdminResult;
using platformtest::Cmd;
using platformtest::fixture;
using platformtest::Host;
using platformtest::inChild;
using platformtest::u16;
using platformtest::u32;
using platformtest::u64;

const char *const kSignature = "nvmeMgmt-vmhba3";

// The results of a run of commands: each status (SCT << 8 | SC), each
// completion dword 0, and the data of the last one.
struct Steps {
    uint32_t status[8] = {};
    uint32_t dw0[8] = {};
    uint8_t data[4096] = {};
};

Steps run(const Host &host, const std::vector<Cmd> &cmds) {
    return inChild<Steps>(host.env(), [&cmds] {
        Steps s;
        for (size_t i = 0; i < cmds.size() && i < 8; ++i) {
            const AdminResult r = admin(kSignature, cmds[i]);
            s.status[i] = static_cast<uint32_t>(r.sct() << 8 | r.sc());
            s.dw0[i] = r.comp[0];
            std::memcpy(s.data, r.data, sizeof s.data);
        }
        return s;
    });
}

Cmd manage(uint8_t sel, uint16_t ccid, uint16_t entryId = 0, const std::string &sn = "", uint16_t flags = 0,
           uint16_t queuePairs = 0, uint32_t cdw11 = 0) {
    Cmd c;
    c.opc = 0xD1;
    c.dir = 0;
    c.cdw[10] = static_cast<uint32_t>(sel) << 24 | static_cast<uint32_t>(ccid) << 8 | 3;
    c.cdw[11] = cdw11;
    c.in.assign(4096, 0);
    c.in[0] = static_cast<uint8_t>(entryId);
    c.in[1] = static_cast<uint8_t>(entryId >> 8);
    std::memcpy(c.in.data() + 2, sn.data(), sn.size());
    c.in[40] = static_cast<uint8_t>(flags);
    c.in[42] = static_cast<uint8_t>(queuePairs);
    return c;
}

Cmd identify(uint32_t cdw10) {
    Cmd c;
    c.opc = 0xD2;
    c.cdw[10] = cdw10;
    return c;
}

Cmd control(uint8_t sel, uint16_t ccid) {
    Cmd c;
    c.opc = 0xD0;
    c.len = 0;
    c.cdw[10] = static_cast<uint32_t>(sel) << 24 | static_cast<uint32_t>(ccid) << 8 | 4;
    return c;
}

Cmd eventLog() {
    Cmd c;
    c.opc = 0x02;
    c.cdw[10] = 0x03FF00D0;
    return c;
}

Cmd feature(uint8_t opc, uint32_t fid, uint32_t cdw11 = 0, const std::vector<uint8_t> &block = {}) {
    Cmd c;
    c.opc = opc;
    c.cdw[10] = fid;
    c.cdw[11] = cdw11;
    c.len = fid == 0xD2 ? 4096 : 0;
    if (!block.empty()) {
        c.dir = 0;
        c.in = block;
    }
    return c;
}

Cmd formatNvm(uint32_t nsid, uint32_t cdw10) {
    Cmd c;
    c.opc = 0x80;
    c.nsid = nsid;
    c.len = 0;
    c.cdw[10] = cdw10;
    return c;
}

Cmd identifyNamespace(uint32_t nsid) {
    Cmd c;
    c.opc = 0x06;
    c.nsid = nsid;
    return c;
}

TEST(MfndChildren, CreateListAndCapabilities) {
    Host host("mfnd.json");
    const Steps s = run(host, {manage(0, 0, 2, "CHILD-2", 1, 8), identify(0xFFFF02)});
    EXPECT_EQ(s.status[0], 0u);
    EXPECT_EQ(s.status[1], 0u);
    EXPECT_EQ(u16(s.data), 2);
    EXPECT_EQ(u16(s.data + 8), 1);
    EXPECT_EQ(u16(s.data + 8 + 128), 2);
    EXPECT_EQ(platformtest::text(s.data + 8 + 128 + 2, 8), std::string("CHILD-2\0", 8));
    EXPECT_EQ(u16(s.data + 8 + 128 + 40), 1);
    EXPECT_EQ(u16(s.data + 8 + 128 + 42), 8);
    // One child alone, and an id no child has.
    const Steps one = run(host, {identify(0x000202)});
    EXPECT_EQ(u16(one.data), 1);
    EXPECT_EQ(u16(one.data + 8), 2);
    const Steps none = run(host, {identify(0x000902)});
    EXPECT_EQ(u16(none.data), 0);
    // The capabilities show what the children leave.
    const Steps caps = run(host, {identify(1)});
    EXPECT_EQ(platformtest::text(caps.data, 4), "MFND");
    EXPECT_EQ(u16(caps.data + 8), 4);    // physical functions
    EXPECT_EQ(u16(caps.data + 10), 2);   // two left
    EXPECT_EQ(u16(caps.data + 12), 16);  // queue pairs
    EXPECT_EQ(u16(caps.data + 14), 4);   // 16 less 4 and 8
}

TEST(MfndChildren, Refusals) {
    Host host("mfnd.json");
    const Steps s = run(host, {manage(0, 0, 1, "AGAIN"),            // id in use
                               manage(0, 0, 0xFFFF, "ALL"),         // the id of all children
                               manage(0, 0, 3, "BIG", 1, 13),       // more queue pairs than are left
                               manage(2, 9),                        // no child 9
                               manage(1, 9, 0, "", 1, 1),           // update of no child
                               manage(4, 1),                        // select type 4
                               manage(3, 0, 0, "", 0, 0, 5),        // more children than the controller holds
                               identify(3)});                       // unknown identify code
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.status[i], 0x002u) << i;
    const Steps list = run(host, {identify(0xFFFF02)});
    EXPECT_EQ(u16(list.data), 1);  // nothing changed
}

TEST(MfndChildren, ResetUpdateAndDelete) {
    Host host("mfnd.json");
    const Steps s = run(host, {manage(3, 0, 0, "", 0, 0, 3), manage(1, 2, 0, "", 1, 5), identify(0xFFFF02)});
    EXPECT_EQ(s.status[0], 0u);
    EXPECT_EQ(s.status[1], 0u);
    EXPECT_EQ(u16(s.data), 3);
    EXPECT_EQ(platformtest::text(s.data + 8 + 2, 12), std::string("QTZJBOF01-1\0", 12));
    EXPECT_EQ(u16(s.data + 8 + 128 + 42), 5);  // child 2 updated
    const Steps deleted = run(host, {manage(2, 2), manage(2, 0xFFFF), identify(0xFFFF02)});
    EXPECT_EQ(deleted.status[0], 0u);
    EXPECT_EQ(deleted.status[1], 0u);
    EXPECT_EQ(u16(deleted.data), 0);
}

TEST(MfndChildren, ControlKeepsStatesAndLogsEvents) {
    Host host("mfnd.json");
    const Steps s = run(host, {control(1, 1), control(0, 0xFFFF), control(3, 1), control(2, 1), control(4, 1),
                               control(1, 7), eventLog()});
    EXPECT_EQ(s.status[0], 0u);
    EXPECT_EQ(s.status[1], 0u);
    EXPECT_EQ(s.status[2], 0u);
    EXPECT_EQ(s.status[3], 0x00Cu);  // a child that is shut down is not resumed
    EXPECT_EQ(s.status[4], 0x002u);
    EXPECT_EQ(s.status[5], 0x002u);
    // The host file's event, then one for each action.
    EXPECT_EQ(s.data[0], 4);
    const uint8_t expected[4][3] = {{1, 2, 3}, {1, 1, 1}, {1, 0, 1}, {1, 3, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.data[16 + 16 * i], expected[i][0]) << i;
        EXPECT_EQ(s.data[17 + 16 * i], expected[i][1]) << i;
        EXPECT_EQ(u32(s.data + 20 + 16 * i), expected[i][2]) << i;
    }
    const std::string file = qtztest::readFile(host.path);
    EXPECT_NE(file.find("\"state\": 2"), std::string::npos);
    EXPECT_NE(file.find("\"secure_erases\": 1"), std::string::npos);
}

TEST(MfndFeatures, OperationAnswersInDwordZero) {
    Host host("mfnd.json");
    const Steps s = run(host, {feature(0x0A, 0xD1), feature(0x09, 0xD1, 0x11), feature(0x09, 0xD1, 0x10),
                               feature(0x0A, 0xD1), feature(0x09, 0xD1, 0x02), feature(0x0A, 0x07)});
    EXPECT_EQ(s.dw0[0], 0u);
    EXPECT_EQ(s.status[1], 0u);
    EXPECT_EQ(s.status[2], 0u);
    EXPECT_EQ(s.status[3], 0u);
    EXPECT_EQ(s.dw0[3], 3u);  // privilege admin (bit 0), mode multiple (bit 1)
    EXPECT_EQ(s.status[4], 0x002u);
    EXPECT_EQ(s.status[5], 0x002u);
}

TEST(MfndFeatures, NamespacePropertiesBlock) {
    Host host("mfnd.json");
    std::vector<uint8_t> block(4096, 0);
    block[0] = 0x10;
    block[2] = 12;
    block[3] = 1;
    block[4] = 1;
    const Steps s = run(host, {feature(0x09, 0xD2, 1, block), feature(0x0A, 0xD2)});
    EXPECT_EQ(s.status[0], 0u);
    EXPECT_EQ(s.status[1], 0u);
    EXPECT_EQ(u16(s.data), 0x10);
    EXPECT_EQ(s.data[2], 12);
    EXPECT_EQ(s.data[3], 1);
    EXPECT_EQ(s.data[4], 1);
    EXPECT_EQ(s.data[5], 0);
}

TEST(FormatNvm, ChangesTheBlockSize) {
    Host host("mfnd.json");
    const Steps s = run(host, {formatNvm(1, 1), identifyNamespace(1)});
    EXPECT_EQ(s.status[0], 0u);
    EXPECT_EQ(u64(s.data), 2097152u / 8);  // the same bytes in 4096-byte blocks
    EXPECT_EQ(s.data[25], 1);              // two formats offered
    EXPECT_EQ(s.data[26], 1);              // the second in use
    EXPECT_EQ(s.data[128 + 2], 9);
    EXPECT_EQ(s.data[132 + 2], 12);
    const Steps back = run(host, {formatNvm(1, 0), identifyNamespace(1)});
    EXPECT_EQ(u64(back.data), 2097152u);
    EXPECT_EQ(back.data[26], 0);
}

TEST(FormatNvm, Refusals) {
    Host host("mfnd.json");
    const Steps s = run(host, {formatNvm(1, 2), formatNvm(1, 1 << 5), formatNvm(257, 0), formatNvm(2, 0),
                               formatNvm(1, 3 << 9)});
    EXPECT_EQ(s.status[0], 0x10Au);  // a format the namespace does not offer
    EXPECT_EQ(s.status[1], 0x10Au);  // protection information
    EXPECT_EQ(s.status[2], 0x00Bu);
    EXPECT_EQ(s.status[3], 0x00Bu);
    EXPECT_EQ(s.status[4], 0x002u);  // secure erase setting 3
}

}  // namespace
