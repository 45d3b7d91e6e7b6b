// The board functions of the emulated controller: the switches and what
// they keep, resets and LEDs, the register file of the PCIe cores, and the
// PIO window of a backend device's core over its configuration space.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// Vendor admin commands go out from child processes against a private host file, and the tests
// check the completion status, the reply bytes and the JSON text left in that file. Single
// commands run from the table in sendCases, one fresh host per row. Tests whose commands must see
// each other's process state send them all in one child and carry the results back in a plain
// struct, as Reads and Transaction do. The PIO tests reach a device's configuration space
// indirectly, by writing and polling the registers of core d + 2.
constexpr const char *kAdapter = "nvmeMgmt-vmhba2";

// The direction keeps its default of 1, so with length 0 admin passes an empty buffer and a null
// address. Commands that return data must set len afterwards, as regRead does.
Cmd vendorSend(uint32_t cdw12, uint32_t cdw13 = 0, uint32_t cdw14 = 0, uint32_t cdw15 = 0) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = cdw12;
    c.cdw[13] = cdw13;
    c.cdw[14] = cdw14;
    c.cdw[15] = cdw15;
    c.len = 0;
    return c;
}

// The core number sits in bits 16 to 23, above the command's low word: core 1 gives 0x000109E0.
// The length is 4 because one register is a single dword.
Cmd regRead(uint8_t core, uint32_t address) {
    Cmd c = vendorSend(0x09E0u | static_cast<uint32_t>(core) << 16, address);
    c.len = 4;
    return c;
}
// Takes the core as regRead does, with the address in cdw13 and the data in cdw14, and moves no
// buffer.
Cmd regWrite(uint8_t core, uint32_t address, uint32_t data) {
    return vendorSend(0x0AE0u | static_cast<uint32_t>(core) << 16, address, data);
}

// Joins status type and status code so that one number can be compared: type 7 with code 4 becomes
// 0x704, and success is 0.
uint16_t statusOf(const AdminResult &r) { return static_cast<uint16_t>(r.sct() << 8 | r.sc()); }

// ---- commands that move no data ---------------------------------------------

struct SendCase {
    const char *name;
    Cmd cmd;
    uint16_t status;
    const char *kept;  // a text the written host file then holds; "" when it must not change
};

// Rows are independent, since each starts from a new copy of the fixture. Many arguments sit above
// the low 16 bits of cdw12: 0x112E0 is command 0x12E0 with argument 1. Expected texts must match
// the file's JSON layout exactly, including line breaks and indentation, and its decimal numbers:
// the register row writes 0xCAFE to 0x20 and looks for 51966 at 32.
std::vector<SendCase> sendCases() {
    return {
        {"FlashToolOn", vendorSend(0x0DE0, 0, 1), 0, "\"flash_tool\": true"},
        {"FlashToolTwoIsRefused", vendorSend(0x0DE0, 0, 2), 0x704, ""},
        {"SriovOn", vendorSend(0x0EE0, 0, 1), 0, "\"sriov\": true"},
        {"VpdTargetSpi", vendorSend(0x10E0, 0, 1), 0, "\"vpd_target\": 1"},
        {"DebugLevelErrorOnly", vendorSend(0x112E0), 0, "\"debug_level\": 1"},
        {"ProtectionOn", vendorSend(0x15E0, 0, 1), 0, "\"protection\": true"},
        {"GpioInverse", vendorSend(0x119E0), 0, "\"gpio_inverse\": true"},
        {"GpioInverseTwoIsRefused", vendorSend(0x219E0), 0x704, ""},
        {"DualPort", vendorSend(0x121E0), 0, "\"port_mode\": 1"},
        {"GpioSettings", vendorSend(0x111E0, 0xF0, 0x10, 0xC0), 0,
         "\"set_default\": true,\n          \"func_switch\": 240,\n          \"level\": 16,\n          \"value\": 192"},
        {"GpioOutsideFourToSevenIsRefused", vendorSend(0x11E0, 0x30, 0x0F, 0x30), 0x704, ""},
        {"GpioSetDefaultTwoIsRefused", vendorSend(0x211E0, 0x30, 0x30, 0x30), 0x704, ""},
        {"I2cChannelOne", vendorSend(0x114E0), 0, ""},
        {"I2cChannelFour", vendorSend(0x414E0), 0, ""},
        {"I2cChannelThreeFails", vendorSend(0x314E0), 0x704, ""},
        {"CheckAlive", vendorSend(0x1EE0), 0, ""},
        {"OfflinePd", vendorSend(0x10BE1), 0, "\"offline\": true"},
        {"OfflineUnknownPd", vendorSend(0x20BE1), 0x706, ""},
        {"ResetDevice", vendorSend(0x08E1, 0, 1), 0, "\"resets\": 1"},
        {"ResetDeviceOnIsRefused", vendorSend(0x08E1, 0, 0x01000001), 0x704, ""},
        {"ResetUnknownPd", vendorSend(0x08E1, 0, 2), 0x706, ""},
        {"PerstOn", vendorSend(0x08E1, 0, 0x01020000), 0, "\"perst_asserted\": true"},
        {"PowerPinOff", vendorSend(0x08E1, 0, 0x02010001), 0, "\"power_pins\": [\n          true,\n          false"},
        {"PowerPinTwoIsRefused", vendorSend(0x08E1, 0, 0x00010002), 0x704, ""},
        {"UnknownResetType", vendorSend(0x08E1, 0, 0x00030000), 0x704, ""},
        {"UnknownResetAction", vendorSend(0x08E1, 0, 0x03020000), 0x704, ""},
        {"EndPointLedQuickBlink", vendorSend(0x07E0, 0, 0x30002), 0, "\"ep_leds\": [\n          0,\n          0,\n          3"},
        {"RootComplexLedOn", vendorSend(0x07E1, 0, 0x10003), 0, "\"rc_leds\": [\n          0,\n          0,\n          0,\n          1"},
        {"UnknownLed", vendorSend(0x07E0, 0, 0x10004), 0x704, ""},
        {"UnknownLedStatus", vendorSend(0x07E1, 0, 0x40000), 0x704, ""},
        {"RegisterWrite", regWrite(1, 0x20, 0xCAFE),
         0, "\"core\": 1,\n            \"address\": 32,\n            \"value\": 51966"},
        {"RegisterWriteOfUnknownCore", regWrite(10, 0x20, 1), 0x704, ""},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SendCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SendCase &c, std::ostream *os) { *os << c.name; }
class BoardSends : public ::testing::TestWithParam<SendCase> {};

}  // namespace

TEST_P(BoardSends, KeepTheirState) {
    const SendCase &c = GetParam();
    Host host("board.json");
    // Read before the child runs, so that a refused command can be shown to leave the file
    // identical byte for byte.
    const std::string before = qtztest::readFile(host.path);
    const AdminResult r = inChild<AdminResult>(host.env(), [&] { return admin(kAdapter, c.cmd); });
    // Covers a failed open as well, because admin then returns early with invoke still at -1.
    ASSERT_EQ(r.invoke, 0);
    EXPECT_EQ(statusOf(r), c.status);
    const std::string after = qtztest::readFile(host.path);
    if (*c.kept == '\0')
        EXPECT_EQ(after, before);
    else
        EXPECT_NE(after.find(c.kept), std::string::npos) << after;
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Board, BoardSends, ::testing::ValuesIn(sendCases()),
                         [](const ::testing::TestParamInfo<SendCase> &i) { return i.param.name; });

namespace {

// Results of up to eight commands sent by one child. The array is of fixed size because inChild
// copies its result through a pipe as bytes and accepts only trivially copyable types.
struct Reads {
    AdminResult r[8];
};

}  // namespace

// Reads the switch, sets it and reads it again within one process. The reply buffer is filled with
// 0xA5 beforehand, so a zero byte shows that the controller wrote there.
TEST(BoardReads, InverseStateInByteZeroOfARawReply) {
    Host host("board.json");
    const Reads r = inChild<Reads>(host.env(), [] {
        Reads out;
        Cmd get = vendorSend(0x1AE0);
        get.len = 4096;
        out.r[0] = admin(kAdapter, get);
        out.r[1] = admin(kAdapter, vendorSend(0x119E0));
        out.r[2] = admin(kAdapter, get);
        return out;
    });
    EXPECT_EQ(r.r[0].status, 0u);
    EXPECT_EQ(r.r[0].data[0], 0);
    EXPECT_EQ(r.r[2].data[0], 1);
    // No reply head: the rest of the block is zero.
    EXPECT_EQ(r.r[2].data[1], 0);
    EXPECT_EQ(u32(r.r[2].data), 1u);
}

// A register is identified by core and address together, and one that holds no value reads as zero
// with success. A core without a device behind it is refused instead, which is why the status is
// checked beside the data for cores 9 and 10.
TEST(BoardReads, RegisterFileByCoreAndAddress) {
    Host host("board.json");
    const Reads r = inChild<Reads>(host.env(), [] {
        Reads out;
        out.r[0] = admin(kAdapter, regRead(0, 0xE3200000));
        out.r[1] = admin(kAdapter, regRead(1, 0xE3200000));  // another core's register
        out.r[2] = admin(kAdapter, regRead(9, 0xE3200000));  // core 9 serves backend device 7
        out.r[3] = admin(kAdapter, regRead(10, 0));           // core 10 would serve device 8: none
        out.r[4] = admin(kAdapter, regWrite(0, 0xE3200000, 0x12345678));
        out.r[5] = admin(kAdapter, regRead(0, 0xE3200000));
        return out;
    });
    EXPECT_EQ(u32(r.r[0].data), 0x0086BC1Eu);
    EXPECT_EQ(u32(r.r[1].data), 0u);
    EXPECT_EQ(statusOf(r.r[2]), 0);
    EXPECT_EQ(u32(r.r[2].data), 0u);
    EXPECT_EQ(statusOf(r.r[3]), 0x704);
    EXPECT_EQ(statusOf(r.r[4]), 0);
    EXPECT_EQ(u32(r.r[5].data), 0x12345678u);
}

namespace {

// One configuration read through the window of device d's core: the
// window's registers after each step.
struct Transaction {
    uint32_t control = 0;
    uint32_t interrupts[8] = {};  // the interrupt status of each poll
    uint32_t afterClear = 0;
    uint32_t status = 0;
    uint32_t data = 0;
    uint32_t hostFileChanged = 0;
};

// Runs the whole exchange in one child, because the window's registers last only as long as the
// process. The order matters: control word and target are set before 0xE2C0001C is written, then
// come the polls, the clearing and finally status and data. A transaction that never completes
// still ends here, since the number of polls is fixed.
Transaction transaction(const Host &host, uint8_t d, uint32_t offset, uint32_t control) {
    const std::string before = qtztest::readFile(host.path);
    Transaction t = inChild<Transaction>(host.env(), [=] {
        Transaction out;
        // Backend device d is served by core d + 2, so device 0 uses core 2 and device 7 uses core
        // 9.
        const uint8_t core = static_cast<uint8_t>(d + 2);
        admin(kAdapter, regWrite(core, 0xE2C00000, control));
        out.control = u32(admin(kAdapter, regRead(core, 0xE2C00000)).data);
        // The mask keeps a dword-aligned offset below 4096: 0x113 becomes 0x110.
        admin(kAdapter, regWrite(core, 0xE2C00008, (offset & 0xFFC) | 0x1000000));
        admin(kAdapter, regWrite(core, 0xE2C0000C, 0));
        admin(kAdapter, regWrite(core, 0xE2C0001C, 1));
        // All eight polls are made even after completion, so a test can see both when the status
        // rises and that it stays set.
        for (uint32_t &i : out.interrupts) i = u32(admin(kAdapter, regRead(core, 0xE2C00020)).data);
        // Writing 1 clears the interrupt status. Status and data are read afterwards, so they must
        // outlast the clearing.
        admin(kAdapter, regWrite(core, 0xE2C00020, 1));
        out.afterClear = u32(admin(kAdapter, regRead(core, 0xE2C00020)).data);
        out.status = u32(admin(kAdapter, regRead(core, 0xE2C00004)).data);
        out.data = u32(admin(kAdapter, regRead(core, 0xE2C00018)).data);
        return out;
    });
    // Compared in the parent once the child has ended, when any write of the child would be in the
    // file.
    t.hostFileChanged = qtztest::readFile(host.path) != before;
    return t;
}

// Puts d + 0x90 in the top byte: device 0 gives 0x90000004 and device 1 gives 0x91000004. The cast
// comes before the shift because 0x90 << 24 does not fit a signed int.
uint32_t controlOf(uint8_t d) { return static_cast<uint32_t>(d + 0x90) << 24 | 4; }

}  // namespace

// Follows a successful read step by step: the second poll is the first to report completion, the
// status holds through the eighth, and the clearing resets it. In the data, the upper half 0x0043
// has speed code 3 in its low four bits and width 4 above them.
TEST(PioWindow, ConfigurationReadCompletesAfterAFewPolls) {
    Host host("board.json");
    const Transaction t = transaction(host, 0, 0x50, controlOf(0));
    EXPECT_EQ(t.control, 0x90000004u);
    EXPECT_EQ(t.interrupts[0], 0u);
    EXPECT_EQ(t.interrupts[1], 1u);
    EXPECT_EQ(t.interrupts[7], 1u);
    EXPECT_EQ(t.afterClear, 0u);
    EXPECT_EQ(t.status, 0u);
    EXPECT_EQ(t.data, 0x00430000u);  // Link Status: 8.0 GT/s, x4
    // The window is the process's own: the host file is not written.
    EXPECT_EQ(t.hostFileChanged, 0u);
}

// Every call is a new child, so no window state passes from one read to the next. Offsets 0x104
// and 0x110 are the uncorrectable and correctable error status words of the AER capability at
// 0x100.
TEST(PioWindow, ConfigurationSpaceOfTheHostFile) {
    Host host("board.json");
    EXPECT_EQ(transaction(host, 0, 0x40, controlOf(0)).data, 0x00020010u);   // PCI Express capability
    EXPECT_EQ(transaction(host, 0, 0x100, controlOf(0)).data, 0x00020001u);  // AER
    EXPECT_EQ(transaction(host, 1, 0x50, controlOf(1)).data, 0x00820000u);
    EXPECT_EQ(transaction(host, 1, 0x104, controlOf(1)).data, 0x4000u);
    EXPECT_EQ(transaction(host, 1, 0x110, controlOf(1)).data, 0x41u);
    EXPECT_EQ(transaction(host, 1, 0x40, controlOf(1)).data, 0x00005001u);  // the host file's own dword
    // The low two bits of the offset are not part of the target.
    EXPECT_EQ(transaction(host, 1, 0x113, controlOf(1)).data, 0x41u);
    EXPECT_EQ(transaction(host, 0, 0x200, controlOf(0)).data, 0u);
}

// Devices 2 to 5 each end with a different one of the top four status bits. Device 6 never signals
// completion, so its polls are checked in place of its status. The last read repeats the
// mismatched request with the right control word, which shows that the control word alone made it
// fail.
TEST(PioWindow, TransactionsThatFail) {
    Host host("board.json");
    EXPECT_EQ(transaction(host, 2, 0x40, controlOf(2)).status, 0x10000000u);
    EXPECT_EQ(transaction(host, 3, 0x40, controlOf(3)).status, 0x20000000u);
    EXPECT_EQ(transaction(host, 4, 0x40, controlOf(4)).status, 0x40000000u);
    EXPECT_EQ(transaction(host, 5, 0x40, controlOf(5)).status, 0x80000000u);
    const Transaction never = transaction(host, 6, 0x40, controlOf(6));
    for (uint32_t i : never.interrupts) EXPECT_EQ(i, 0u);
    // A control word that names another device than the core's own.
    EXPECT_EQ(transaction(host, 0, 0x40, controlOf(1)).status, 0x10000000u);
    EXPECT_EQ(transaction(host, 0, 0x40, controlOf(0)).data, 0x00020010u);
}

// Device 7 completes on the fourth poll, where device 0 needs two.
TEST(PioWindow, PollsTheHostFileAsks) {
    Host host("board.json");
    const Transaction t = transaction(host, 7, 0x40, controlOf(7));
    EXPECT_EQ(t.interrupts[2], 0u);
    EXPECT_EQ(t.interrupts[3], 1u);
}

// A host file with a bad backend entry must fail when the library is opened, before any command is
// sent.
TEST(BoardHostFile, RefusesWhatTheWindowCannotServe) {
    // Id 112 is too large for the control word: 112 + 0x90 is 0x100, which no longer fits its top
    // byte. The others are a repeated id, an unknown fault name, an offset that is not
    // dword-aligned and one just past the 4096 bytes of configuration space.
    const char *const kBad[] = {
        R"({"id": 112})",
        R"({"id": 1}, {"id": 1})",
        R"({"id": 0, "pio_fault": "slow"})",
        R"({"id": 0, "config": [{"offset": 2, "value": 1}]})",
        R"({"id": 0, "config": [{"offset": 4096, "value": 1}]})",
    };
    for (const char *backend : kBad) {
        qtztest::TempDir dir;
        const std::string path = dir.file("host.json");
        qtztest::writeFile(path, std::string(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
                                                  "board": {"backend": [)") + backend + "]}}]}");
        const ListResult r = inChild<ListResult>({{"QTZEMU_HOST", path}}, [] { return listAdapters(); });
        // A child that died would also leave init nonzero, but inChild reports that as a failure
        // of its own.
        EXPECT_NE(r.init, 0) << backend;
    }
}
