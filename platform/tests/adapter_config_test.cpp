// The controller's RAID settings: read at reply byte 8, written from CDW14,
// kept in the host file, refused when a value is not one the controller has.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

Cmd configRead() {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[10] = 0x3FF;
    c.cdw[12] = 0x1E0;
    return c;
}

Cmd configWrite(uint32_t cdw14) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = 0x2E0;
    c.cdw[14] = cdw14;
    c.len = 0;
    return c;
}

}  // namespace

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
