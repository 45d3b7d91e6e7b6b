// The binding to the driver's management interface: the adapter list, the
// handle of one adapter and the ioctl record.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "api_test_support.h"
#include "device/vmware/native/user/nvme_mgmt.h"
#include "device/vmware/nvme_device.h"

namespace {

TEST(AdapterList, CountAndNamesStayWithinTheirFields)
{
    nvme_adapter_list list;
    memset(&list, 0, sizeof(list));
    list.count = 1000;
    EXPECT_EQ(Nvme_AdapterCount(&list), 64u);
    list.count = 3;
    EXPECT_EQ(Nvme_AdapterCount(&list), 3u);

    // A name that fills its field has no NUL.
    char field[NVME_MGMT_NAME_LEN];
    memset(field, 'a', sizeof(field));
    char text[NVME_MGMT_NAME_LEN + 1];
    Nvme_CopyName(text, field);
    EXPECT_EQ(std::string(text), std::string(32, 'a'));
    EXPECT_TRUE(Nvme_NameEquals(field, std::string(32, 'a').c_str()));
    EXPECT_FALSE(Nvme_NameEquals(field, std::string(33, 'a').c_str()));
    EXPECT_FALSE(Nvme_NameEquals(field, std::string(31, 'a').c_str()));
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
    for (int i = 0; i < 18; i++)
        cmd.CDW[i] = 0xA0000000u + i;
    cmd.cdw_flag = 0xFFFF;
    cmd.control_id = 0x1234;
    usr_io uio;
    memset(&uio, 0xEE, sizeof(uio));
    NVMEDevice_fillPassthru(&uio, &cmd);
    QTZ_U32 expected[16] = {0x00, 0xA0000001u, 0xA0000002u, 0, 0, 0, 0, 0, 0, 0,
                            0xA000000Au, 0xA000000Bu, 0xA000000Cu, 0xA000000Du, 0xA000000Eu, 0xA000000Fu};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(uio.cmd.dw[i], expected[i]) << "dword " << i;
    usr_io zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&uio.comp, &zero.comp, sizeof(usr_io) - offsetof(usr_io, comp)), 0);
}

TEST(DriverHandles, OpenByExactNameAndRunAnIoctl)
{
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
        result += " identify=" + std::to_string(Nvme_Identify(handle, -1, data));
        usr_io uio;
        memset(&uio, 0, sizeof(uio));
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
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].cdw[10], 1u);
    EXPECT_EQ(log[0].timeout, 2000000u);
    EXPECT_EQ(log[0].len, 4096u);
}

TEST(DriverHandles, EmptyListIsNoFailure)
{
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
