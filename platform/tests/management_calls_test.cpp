// The three management calls as a program uses them: the adapter list, the
// per-adapter open and the admin command ioctl.
#include <gtest/gtest.h>

#include <string>

#include "client.h"
#include "qtz_build_settings.h"

using namespace platformtest;


// Runs a lambda in a child process under the environment of a Host built from a fixture, hands
// back a plain result struct, and checks the call's return codes before the payload. The adapter
// list, single admin commands and the two-step pair exchange all go through this path. The command
// log test reads a file under the host's directory once the child is done.
TEST(AdapterList, ListsTheHostsAdaptersInOrder) {
    Host host("full.json");
    const ListResult r = inChild<ListResult>(host.env(), [] { return listAdapters(); });
    EXPECT_EQ(r.init, 0);
    EXPECT_EQ(r.invoke, 0);
    EXPECT_EQ(r.destroy, 0);
    // Asserted rather than expected, because the entries compared below mean nothing unless the
    // count is right.
    ASSERT_EQ(r.count, 2u);
    EXPECT_STREQ(r.entries[0].name, "vmhba2");
    EXPECT_STREQ(r.entries[0].signature, "nvmeMgmt-vmhba2");
    EXPECT_STREQ(r.entries[1].name, "vmhba3");
    EXPECT_STREQ(r.entries[1].signature, "nvmeMgmt-vmhba3");
    // The entry just past the count has to stay blank.
    EXPECT_EQ(r.entries[2].name[0], '\0');
}

TEST(Identify, ControllerDataFromTheHostFile) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", identifyController()); });
    ASSERT_EQ(r.init, 0);
    EXPECT_EQ(r.invoke, 0);
    EXPECT_EQ(r.destroy, 0);
    EXPECT_EQ(r.status, 0u);
    // The raw status and its two parts, status code type and status code, are checked separately;
    // all are zero on success.
    EXPECT_EQ(r.sct(), 0);
    EXPECT_EQ(r.sc(), 0);
    EXPECT_EQ(u16(r.data + 0), QTZ_MAKER_PCI_VID);
    // Identify strings are padded with blanks, not zeros: 16 characters of serial number fill a
    // 20-byte field.
    EXPECT_EQ(text(r.data + 4, 20), "QTZ3B07C0B4D1127    ");
    EXPECT_EQ(text(r.data + 24, 40), "QTZ NVMe RAID Controller                ");
    EXPECT_EQ(text(r.data + 64, 8), "1.0.1042");
    EXPECT_EQ(u16(r.data + 78), 3);
    const std::string nqn = "nqn.2021-06.com.qtz:nvme-raid:QTZ3B07C0B4D1127";
    // The name takes 46 bytes, so 14 zeros follow it and the value 7 sits at byte 768 + 60 = 828.
    EXPECT_EQ(text(r.data + 768, 61), nqn + std::string(60 - nqn.size(), '\0') + "\x07");
}

// The vendor id follows the adapter that is opened: the same command on vmhba2 answers
// QTZ_MAKER_PCI_VID.
TEST(Identify, OtherMakersIdsWhenTheHostNamesThem) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba3", identifyController()); });
    ASSERT_EQ(r.invoke, 0);
    EXPECT_EQ(u16(r.data + 0), 0x8086);
}

TEST(CommandLog, OneLinePerCommandWithItsDwordsAndData) {
    Host host("full.json");
    inChild<int>(host.env(), [] {
        admin("nvmeMgmt-vmhba2", identifyController());
        Cmd send;
        send.opc = 0xC7;
        send.nsid = 0x11;
        send.cdw2 = 0x22;
        // The array is indexed by dword number, so dword 10 holds 0x100a and dword 15 holds
        // 0x100f. Distinct values make swapped dwords show up in the log.
        for (int i = 10; i <= 15; ++i) send.cdw[i] = 0x1000u + static_cast<uint32_t>(i);
        send.dir = 0;
        send.len = 3;
        send.timeoutUs = 200000000;
        send.in = {0x00, 0xAB, 0x7f};
        admin("nvmeMgmt-vmhba2", send);
        return 0;
    });
    const std::string log = qtztest::readFile(host.dir.file("cmd.log"));
    // The whole text is compared, so field order, hex widths and the decimal len and timeout are
    // fixed. Data is two hex digits per byte with leading zeros kept, and a dash stands for a
    // command that sent none.
    EXPECT_EQ(log,
              "adapter=vmhba2 opc=0x06 nsid=0x00000000 cdw2=0x00000000 cdw10=0x00000001 cdw11=0x00000000 "
              "cdw12=0x00000000 cdw13=0x00000000 cdw14=0x00000000 cdw15=0x00000000 dir=1 len=4096 "
              "timeout=100000000 data=-\n"
              "adapter=vmhba2 opc=0xc7 nsid=0x00000011 cdw2=0x00000022 cdw10=0x0000100a cdw11=0x0000100b "
              "cdw12=0x0000100c cdw13=0x0000100d cdw14=0x0000100e cdw15=0x0000100f dir=0 len=3 "
              "timeout=200000000 data=00ab7f\n");
    const auto cmds = host.log();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].adapter, "vmhba2");
    EXPECT_EQ(cmds[1].opc, 0xC7);
    EXPECT_EQ(cmds[1].nsid, 0x11u);
    EXPECT_EQ(cmds[1].cdw2, 0x22u);
    EXPECT_EQ(cmds[1].cdw[15], 0x100Fu);
    EXPECT_EQ(cmds[1].dir, 0);
    EXPECT_EQ(cmds[1].len, 3u);
    EXPECT_EQ(cmds[1].timeout, 200000000u);
    EXPECT_TRUE(cmds[1].hasData);
    EXPECT_EQ(cmds[1].data, (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
    EXPECT_FALSE(cmds[0].hasData);
}


// The reply has an 8-byte head with the text and a result code in byte 4. The body starts at byte
// 8, which is why offsets are written as 8 + n.
TEST(VendorCommand, ControllerInformation) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", vendorRead(0xE0)); });
    ASSERT_EQ(r.invoke, 0);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(text(r.data, 3), "QTZ");
    EXPECT_EQ(r.data[4], 0);
    EXPECT_EQ(u16(r.data + 8 + 8), 1);       // firmware major
    EXPECT_EQ(u16(r.data + 8 + 14), 1042);  // firmware build
    EXPECT_EQ(u16(r.data + 24), QTZ_MAKER_PCI_VID);
    EXPECT_EQ(u16(r.data + 28), QTZ_CHIP_PCI_DID);
    EXPECT_EQ(r.data[8 + 25], 4);    // PortCount
    EXPECT_EQ(r.data[8 + 30], 32);   // MaxNS
    EXPECT_EQ(r.data[8 + 48], 0x0E);  // Features
    // Link entries are 4 bytes each from body offset 80, so the third one begins at byte 96, and
    // 255 there ends the list.
    EXPECT_EQ(r.data[8 + 80 + 4 * 2], 255);  // PCIe list ends after two links
    EXPECT_EQ(r.data[164], 0x0A);
    EXPECT_EQ(r.data[165], 0);
    EXPECT_EQ(r.data[166], 0x3B);
}

TEST(PairExchange, ControllerInformationRequest) {
    Host host("full.json");
    const PairResult r = inChild<PairResult>(host.env(), [] { return pair("nvmeMgmt-vmhba2", {0xE0, 0x00}); });
    EXPECT_EQ(r.send.invoke, 0);
    EXPECT_EQ(r.send.status, 0u);
    ASSERT_EQ(r.receive.status, 0u);
    EXPECT_EQ(text(r.receive.data, 3), "QTZ");
    EXPECT_EQ(r.receive.data[4], 0);
    EXPECT_EQ(u16(r.receive.data + 28), QTZ_CHIP_PCI_DID);
}

// The NVMe status reports success although nothing was sent beforehand; the refusal is the 3 in
// byte 4 of the block.
TEST(PairExchange, ReceiveWithoutSendIsAnInvalidRequest) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", pairReceiveCmd()); });
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(text(r.data, 3), "QTZ");
    EXPECT_EQ(r.data[4], 3);
}

TEST(AdminCommand, UnknownOpcodeIsInvalidCommandOpcode) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] {
        Cmd c;
        c.opc = 0x7F;
        c.len = 0;
        return admin("nvmeMgmt-vmhba2", c);
    });
    // The call itself succeeds even for a refused command, so a caller has to look at the status
    // as well.
    EXPECT_EQ(r.invoke, 0);
    EXPECT_NE(r.status, 0u);
    EXPECT_EQ(r.sct(), 0);
    EXPECT_EQ(r.sc(), 1);
}
