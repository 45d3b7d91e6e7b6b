// The controller's RAID settings: read at reply byte 8, written from CDW14,
// kept in the host file, refused when a value is not one the controller has;
// and the controller information image that shows them.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

TEST(AdapterConfig, DefaultsAndJbofAnswersToo) {
    Host host("full.json");
    for (const char *sig : {"nvmeMgmt-vmhba2", "nvmeMgmt-vmhba3"}) {
        const AdminResult r = inChild<AdminResult>(host.env(), [sig] { return admin(sig, configRead()); });
        ASSERT_EQ(r.status, 0u);
        EXPECT_EQ(text(r.data, 3), "QTZ");
        EXPECT_EQ(r.data[4], 0);
        EXPECT_EQ(r.data[8], 1);  // auto rebuild on
        EXPECT_EQ(r.data[9], 2);  // medium
        EXPECT_EQ(r.data[10], 0);
    }
}

TEST(AdapterConfig, WriteIsKeptAndReadBack) {
    Host host("full.json");
    const AdminResult w = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", configWrite(0x2000)); });
    ASSERT_EQ(w.status, 0u);
    EXPECT_NE(qtztest::readFile(host.path).find("\"bga_rate\": 32"), std::string::npos);
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", configRead()); });
    EXPECT_EQ(r.data[8], 0);
    EXPECT_EQ(r.data[9], 0x20);
}

TEST(AdapterConfig, ValuesTheControllerLacksAreRefused) {
    Host host("full.json");
    const std::string before = qtztest::readFile(host.path);
    for (uint32_t cdw14 : {0x0002u, 0x0100u, 0x1001u, 0x10000u}) {
        const AdminResult w =
            inChild<AdminResult>(host.env(), [cdw14] { return admin("nvmeMgmt-vmhba2", configWrite(cdw14)); });
        EXPECT_EQ(w.sct() << 8 | w.sc(), 0x704) << cdw14;
    }
    EXPECT_EQ(qtztest::readFile(host.path), before);
}

TEST(HbaInfo, ImageFromByteZeroWithTheSettings) {
    Host host("full.json");
    inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", configWrite(0x0000)); });
    const AdminResult r = inChild<AdminResult>(host.env(), [] {
        Cmd c = configRead();
        c.cdw[12] = 0xFE0;
        return admin("nvmeMgmt-vmhba2", c);
    });
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(text(r.data, 8), "QTZHBAIF");  // no reply header
    EXPECT_EQ(u32(r.data + 44), 512u);        // image size
    EXPECT_EQ(r.data[320], 0);                // auto rebuild off
    EXPECT_EQ(u16(r.data + 322), 0);          // rate high
    EXPECT_EQ(r.data[324], 1);                // RAID mode
    EXPECT_EQ(r.data[448], 1);                // debug messages in SPI
    EXPECT_EQ(u32(r.data + 64), 0x30u);       // GPIO function switch
    uint32_t sum = 0;
    for (size_t i = 64; i < 512; ++i) sum += r.data[i];
    EXPECT_EQ(u32(r.data + 60), sum);
    for (size_t i = 512; i < 4096; ++i) ASSERT_EQ(r.data[i], 0) << i;
}
