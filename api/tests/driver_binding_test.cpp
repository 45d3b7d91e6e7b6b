// The binding to the driver's management interface: the adapter list, the
// handle of one adapter and the ioctl record.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "api_test_support.h"
#include "device/vmware/native/user/nvme_mgmt.h"
#include "device/vmware/nvme_device.h"

namespace {

// Exercises the driver binding at two levels: list, name and record helpers on structures built in
// memory, and calls that go to a host emulated from a JSON description. An emulated test runs a
// lambda through host.run, which fills the adapter list, opens a handle by name, makes its calls,
// closes the handle and returns a string. The test then compares that string with the expected
// text and, where commands matter, checks what host.log() recorded. The list must be filled before
// Nvme_Open searches it. The last test needs no host and loads firmware files from a temporary
// directory.
TEST(AdapterList, CountAndNamesStayWithinTheirFields)
{
    nvme_adapter_list list;
    memset(&list, 0, sizeof(list));
    // A count larger than the list can hold is capped at 64, while a count in range, such as 3,
    // passes unchanged.
    list.count = 1000;
    EXPECT_EQ(Nvme_AdapterCount(&list), 64u);
    list.count = 3;
    EXPECT_EQ(Nvme_AdapterCount(&list), 3u);

    // A name that fills its field has no NUL.
    char field[NVME_MGMT_NAME_LEN];
    memset(field, 'a', sizeof(field));
    // One byte longer than the field: 32 characters without a NUL still need room for the
    // terminator that Nvme_CopyName adds.
    char text[NVME_MGMT_NAME_LEN + 1];
    Nvme_CopyName(text, field);
    EXPECT_EQ(std::string(text), std::string(32, 'a'));
    EXPECT_TRUE(Nvme_NameEquals(field, std::string(32, 'a').c_str()));
    // The first 32 characters agree here, so a comparison that stopped at the end of the field
    // would wrongly match. The 31-character name below is the opposite case, a mere prefix of the
    // field.
    EXPECT_FALSE(Nvme_NameEquals(field, std::string(33, 'a').c_str()));
    EXPECT_FALSE(Nvme_NameEquals(field, std::string(31, 'a').c_str()));
    // Only seven bytes are overwritten and the rest of the field still holds 'a', so the
    // comparison has to end at the NUL.
    strcpy(field, "vmhba2");
    EXPECT_TRUE(Nvme_NameEquals(field, "vmhba2"));
    EXPECT_FALSE(Nvme_NameEquals(field, "VMHBA2"));
    EXPECT_FALSE(Nvme_NameEquals(field, "vmhba2 "));
    EXPECT_FALSE(Nvme_NameEquals(field, "vmhba"));
}

// Only the opcode byte, dwords 1, 2 and 10 to 15 of a record leave the host.
TEST(IoctlRecord, ForwardingRule)
{
    qtz_admin_command_format cmd;
    // Each dword carries its own index, so a value copied to the wrong place shows up: dword 12
    // holds 0xA000000C.
    for (int i = 0; i < 18; i++)
        cmd.CDW[i] = 0xA0000000u + i;
    cmd.cdw_flag = 0xFFFF;
    cmd.control_id = 0x1234;
    usr_io uio;
    // The nonzero fill proves that the fields which are not forwarded get cleared, not just left
    // as the caller had them.
    memset(&uio, 0xEE, sizeof(uio));
    NVMEDevice_fillPassthru(&uio, &cmd);
    // Dwords 3 to 9 are expected as 0 although the source holds 0xA0000003 to 0xA0000009 there.
    QTZ_U32 expected[16] = {0x00, 0xA0000001u, 0xA0000002u, 0, 0, 0, 0, 0, 0, 0,
                            0xA000000Au, 0xA000000Bu, 0xA000000Cu, 0xA000000Du, 0xA000000Eu, 0xA000000Fu};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(uio.cmd.dw[i], expected[i]) << "dword " << i;
    usr_io zero;
    memset(&zero, 0, sizeof(zero));
    // Covers everything from the completion to the end of the record, so a field added after comp
    // is checked as well.
    EXPECT_EQ(memcmp(&uio.comp, &zero.comp, sizeof(usr_io) - offsetof(usr_io, comp)), 0);
}

TEST(DriverHandles, OpenByExactNameAndRunAnIoctl)
{
    // The fault needs opcode 6, cdw10 0 and namespace 9 together, so the plain identify below does
    // not trip it. vmhba3 is listed but refuses to open, which is why the count is 2 and yet its
    // open gives no handle.
    apitest::EmulatedHost host(R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
       "faults": [{"opc": 6, "cdw10": 0, "nsid": 9, "driver_status": "0x0BAD0001"}]},
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "refuse_open": true}]})");
    apitest::HostRun run = host.run([] {
        nvme_adapter_list list;
        int rc = Nvme_GetAdapterList(&list);
        std::string result = std::to_string(rc) + " count=" + std::to_string(list.count);
        for (const char *name : {"vmhba2", "VMHBA2", "vmhba2 ", "vmhba", "vmhba3", "vmhba9"}) {
            nvme_handle *handle = Nvme_Open(&list, name);
            result += std::string(" ") + name + "=" + (handle != nullptr ? handle->name : "none");
            if (handle != nullptr)
                Nvme_Close(handle);
        }
        nvme_handle *handle = Nvme_Open(&list, "vmhba2");
        QTZ_U8 data[4096];
        // With -1 as the namespace the command goes out with cdw10 = 1, as the log check below
        // confirms.
        result += " identify=" + std::to_string(Nvme_Identify(handle, -1, data));
        usr_io uio;
        memset(&uio, 0, sizeof(uio));
        // Opcode 6 and namespace 9 with cdw10 left at 0 match the fault rule. The driver status
        // comes back as the return value, and %x prints 0x0BAD0001 without its leading zero.
        uio.cmd.dw[0] = 0x06;
        uio.cmd.dw[1] = 9;
        uio.direction = USR_IO_TO_HOST;
        char status[16];
        snprintf(status, sizeof(status), "%x", (unsigned)Nvme_AdminPassthru(handle, &uio));
        result += std::string(" status=") + status;
        Nvme_Close(handle);
        result += " loglevel=" + std::to_string(Nvme_SetLogLevel(1, 2));
        return result;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "0 count=2 vmhba2=vmhba2 VMHBA2=none vmhba2 =none vmhba=none vmhba3=none "
                          "vmhba9=none identify=0 status=bad0001 loglevel=0");
    auto log = host.log();
    // Only the identify and the passthrough are logged; opening, closing and setting the log level
    // add no entry.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].cdw[10], 1u);
    EXPECT_EQ(log[0].timeout, 2000000u);
    EXPECT_EQ(log[0].len, 4096u);
}

TEST(DriverHandles, EmptyListIsNoFailure)
{
    // The adapter is described but the driver reports an empty list. The call still returns 0, so
    // a caller has to look at the count, and opening vmhba2 from that list finds nothing.
    apitest::EmulatedHost host(R"({"adapter_list_fault": "empty",
        "adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})");
    apitest::HostRun run = host.run([] {
        nvme_adapter_list list;
        int rc = Nvme_GetAdapterList(&list);
        return std::to_string(rc) + " " + std::to_string(list.count) + " " +
               (Nvme_Open(&list, "vmhba2") == nullptr ? "none" : "open");
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "0 0 none");
}

}  // namespace

namespace {

// The routines kept for the driver's other services, called on a handle of
// their own: what reaches the driver and what they answer.
struct UnusedRow {
    const char *name;
    const char *adapterExtra;  // more fields of the adapter in the host file
    // Gets an open handle and must leave it open, since the test closes it afterwards.
    std::function<std::string(nvme_handle *)> call;
    const char *result;
    const char *log;  // summary with dwords
    const char *err;
};

void PrintTo(const UnusedRow &row, std::ostream *os) { *os << row.name; }

class UnusedRoutine : public ::testing::TestWithParam<UnusedRow> {};

TEST_P(UnusedRoutine, SendsWhatItSays)
{
    const UnusedRow &row = GetParam();
    // The extra fields are pasted inside the adapter object right after its signature, so a
    // nonempty adapterExtra has to begin with a comma.
    apitest::EmulatedHost host(std::string(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2")") +
                               row.adapterExtra + "}]}");
    apitest::HostRun run = host.run([&] {
        nvme_adapter_list list;
        Nvme_GetAdapterList(&list);
        nvme_handle *handle = Nvme_Open(&list, "vmhba2");
        std::string result = row.call(handle);
        Nvme_Close(handle);
        return result;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(apitest::summary(host.log(), true), row.log);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, row.err);
}

std::string slotAnswer(nvme_handle *handle)
{
    // The 9 is a marker: when the log read fails it comes back unchanged, which shows that the
    // output is written only on success. With two of the slots filled the answer is 3.
    int slot = 9;
    int rc = Nvme_FWFindSlot(handle, &slot);
    return std::to_string(rc) + " slot=" + std::to_string(slot);
}

std::vector<UnusedRow> unusedRows()
{
    // In the log text the numbers after "cdw2=" are dword 2 and then dwords 10 to 15, in hex. The
    // format row's 353 is 3 + (1 << 4) + (2 << 5) + (1 << 8) + (1 << 9). In the slot rows, 7f0003
    // asks for page 3 with 512 / 4 - 1 = 0x7f as the dword count.
    return {
        {"CreateNamespace", "", [](nvme_handle *h) { return std::to_string(Nvme_CreateNamespace_IDT(h, 5, 0x10, 0x20)); },
         "1", "vmhba2 c1 nsid=5 cdw2=0 0 0 3 10 20 0 dir=0 len=0 timeout=2000000\n", ""},
        {"DeleteNamespace", "", [](nvme_handle *h) { return std::to_string(Nvme_DeleteNamespace_IDT(h, 5)); }, "1",
         "vmhba2 c1 nsid=5 cdw2=0 0 0 2 0 0 0 dir=0 len=0 timeout=2000000\n", ""},
        {"FormatFields", "", [](nvme_handle *h) { return std::to_string(Nvme_FormatNvm(h, 1, 1, 2, 1, 3, 1)); }, "1",
         "vmhba2 80 nsid=1 cdw2=0 353 0 0 0 0 0 dir=1 len=0 timeout=1800000000\n", ""},
        // A namespace the controller does not have: the driver's failure.
        {"IdentifyNamespace", "",
         [](nvme_handle *h) {
             QTZ_U8 data[4096];
             return std::to_string(Nvme_Identify(h, 1, data));
         },
         "1", "vmhba2 06 nsid=1 cdw2=0 0 0 0 0 0 0 dir=1 len=4096 timeout=2000000\n", ""},
        // The action keeps two bits: 5 is read as 1.
        {"ActivateSlotAndAction", "", [](nvme_handle *h) { return std::to_string(Nvme_FWActivate(h, 2, 5)); }, "1",
         "vmhba2 10 nsid=ffffffff cdw2=0 a 0 0 0 0 0 dir=1 len=0 timeout=2000000\n", ""},
        {"ActivateDone", R"(, "firmware_slots": {"slots": [{"revision": "1.0"}, {"revision": "2.0"}]})",
         [](nvme_handle *h) { return std::to_string(Nvme_FWActivate(h, 2, 2)); }, "0",
         "vmhba2 10 nsid=ffffffff cdw2=0 12 0 0 0 0 0 dir=1 len=0 timeout=2000000\n", ""},
        {"FirstFreeSlot", R"(, "firmware_slots": {"slots": [{"revision": "1.0"}, {"revision": "2.0"}]})", slotAnswer,
         "0 slot=3", "vmhba2 02 nsid=ffffffff cdw2=0 7f0003 0 0 0 0 0 dir=1 len=512 timeout=2000000\n", ""},
        {"SlotLogFails", R"(, "faults": [{"opc": 2, "sc": 9, "sct": 1}])", slotAnswer, "-5 slot=9",
         "vmhba2 02 nsid=ffffffff cdw2=0 7f0003 0 0 0 0 0 dir=1 len=512 timeout=2000000\n", ""},
        // 10000 bytes go as a piece of 8192 and one of 1808, offsets in dwords.
        {"DownloadInPieces", "",
         [](nvme_handle *h) {
             // The first piece has 8192 / 4 - 1 = 0x7ff in dword 10, the second 1808 / 4 - 1 =
             // 0x1c3 and the offset 8192 / 4 = 0x800 in dword 11.
             std::vector<QTZ_U8> image(10000, 0x5A);
             return std::to_string(Nvme_FWDownload(h, 1, image.data(), (QTZ_U32)image.size()));
         },
         "0",
         "vmhba2 11 nsid=ffffffff cdw2=0 7ff 0 0 0 0 0 dir=0 len=8192 timeout=2000000\n"
         "vmhba2 11 nsid=ffffffff cdw2=0 1c3 800 0 0 0 0 dir=0 len=1808 timeout=2000000\n",
         ""},
        {"DownloadStopsAtFirstFailure", R"(, "faults": [{"opc": "0x11", "sc": 2}])",
         [](nvme_handle *h) {
             // The same size would take two pieces, so the single line in the log shows that
             // nothing is sent after the failure.
             std::vector<QTZ_U8> image(10000, 0x5A);
             return std::to_string(Nvme_FWDownload(h, 1, image.data(), (QTZ_U32)image.size()));
         },
         "1", "vmhba2 11 nsid=ffffffff cdw2=0 7ff 0 0 0 0 0 dir=0 len=8192 timeout=2000000\n", ""},
        // I/O commands are not taken by this driver's management interface.
        {"IoCommandRefused", "",
         [](nvme_handle *h) {
             usr_io uio;
             memset(&uio, 0, sizeof(uio));
             // Both routes answer 22, the value of EINVAL, and the empty log shows that no command
             // got through.
             uio.cmd.dw[0] = 0x02;
             return std::to_string(Nvme_IOPassthru(h, &uio)) + " " +
                    std::to_string(Nvme_AdminPassthru_error(h, NVME_IOCTL_IO_CMD, &uio));
         },
         "22 22", "", ""},
    };
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Binding, UnusedRoutine, ::testing::ValuesIn(unusedRows()),
                         [](const ::testing::TestParamInfo<UnusedRow> &info) { return info.param.name; });

TEST(FirmwareImageFile, LoadsOnlyARegularFileWhole)
{
    qtztest::TempDir dir;
    std::vector<unsigned char> bytes(5000);
    // As 11 is odd, the pattern repeats only every 256 bytes, so a copy shifted by less than that
    // would not compare equal.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (unsigned char)(i * 11);
    apitest::writeBytes(dir.file("fw.bin"), bytes);
    struct Row {
        std::string path;
        int rc;
        std::string err;
    } rows[] = {
        {dir.file("fw.bin"), 0, ""},
        {dir.file("missing.bin"), -2, "ERROR: Failed to open firmware image.\n"},
        {dir.path(), -1, "ERROR: " + dir.path() + " is not a file.\n"},
    };
    for (const Row &row : rows) {
        // Starts as null so that the failing rows can show that no buffer is handed out.
        void *buffer = nullptr;
        QTZ_U32 size = 0;
        int rc = 0;
        apitest::Captured got = apitest::captureStdio([&] { rc = Nvme_FWLoadImage(row.path.c_str(), &buffer, &size); });
        EXPECT_EQ(rc, row.rc) << row.path;
        EXPECT_EQ(got.err, row.err) << row.path;
        if (row.rc == 0) {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(std::vector<unsigned char>((unsigned char *)buffer, (unsigned char *)buffer + size), bytes);
        } else {
            EXPECT_EQ(buffer, nullptr);
        }
        // The caller owns the loaded image; for the failing rows this frees null, which does
        // nothing.
        free(buffer);
    }
}

}  // namespace
