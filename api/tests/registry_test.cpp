// The registry without a controller behind it: empty slots, shut-down, the
// objects' names and the progress registry.
#include <gtest/gtest.h>

#include <string.h>

#include "api_test_support.h"
#include "device/common/device_management.h"
#include "device/vmware/nvme_device.h"
#include "function/progressbar/common/qtz_progressbar.h"
#include "qtz_api.h"

namespace {

// Checks the device registry, the device objects and the progress registry directly, with no
// emulated host behind them. GetDeviceManagementInstance hands out shared state, so the first test
// needs a count of 0, and the test that plugs in its own devices relies on QTZ_Final to put the
// slots back. Device objects made here belong to the test, which ends by calling their
// closeHandle. The progress test starts a real thread and waits for it before closing that
// registry.
TEST(EmptyRegistry, AnIndexWithoutControllerIsRefusedOnTheHost)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    ASSERT_EQ(QTZ_Adapter_GetCount(), 0);
    // An index without a controller, even 0xFFFF, gives the shared default object instead of null,
    // so callers can call through the result without a check.
    EXPECT_EQ(dm->getDevice(dm, 0), &default_device);
    EXPECT_EQ(dm->getDevice(dm, 1087), &default_device);
    EXPECT_EQ(dm->getDevice(dm, 1088), &default_device);
    EXPECT_EQ(dm->getDevice(dm, 0xFFFF), &default_device);
    EXPECT_EQ(QTZ_Adapter_GetSlotID(3), -1);
    EXPECT_STREQ(QTZ_Adapter_GetDeviceFun(3), "");
    EXPECT_EQ(QTZ_Adapter_GetOneBaseMode(), 0);
    EXPECT_EQ(QTZ_IsSysDenied(), 0);

    QTZ_U32 cdw10 = 1;
    QTZ_U8 data[4096];
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof(cmd));
    cmd.CDW[0] = nvme_admin_identify;
    QTZ_U32 results[4] = {};
    apitest::Captured got = apitest::captureStdio([&] {
        results[0] = QTZ_Adapter_Admin(5, nvme_admin_identify, 0, &cdw10, 1, nullptr, 0, data, 4096);
        results[1] = QTZ_Adapter_PassthruAdmin(5, &cmd, nullptr, 0, data, 4096);
        results[2] = QTZ_Adapter_PassthruAdmin_no_status_code(5, &cmd, nullptr, 0, data, 4096);
        results[3] = QTZ_Adapter_NVM(5, nvme_cmd_read, 1, nullptr, 0, nullptr, 0, data, 512);
    });
    for (QTZ_U32 r : results)
        EXPECT_EQ(r, 1u);
    // Four calls return 1 but only two lines are expected, so this fixes how many of the calls
    // print as well as the text.
    EXPECT_EQ(got.out, "Invalid Command Opcode (Status Code: 0x1)\n"
                       "Invalid Command Opcode (Status Code: 0x1)\n");
    EXPECT_EQ(got.err, "");

    // A lookup that finds nothing returns 0 and leaves the index alone, so the 9 must survive both
    // calls.
    QTZ_U8 index = 9;
    EXPECT_EQ(findAdapterId("", &index), 0);
    EXPECT_EQ(SetAdapterIdFromSUBNQN("", &index), 0);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(*QTZ_Adapter_GetDeviceVID(), 0);
}

// Global because closeHandle is a plain function pointer and cannot carry a capture.
int g_closed[2];

// Only counts and frees nothing, since the devices it is called with live on the test's stack.
void closeFirst(PDevice) { g_closed[0]++; }
void closeSecond(PDevice) { g_closed[1]++; }

// Shut-down closes each controller once and leaves no slot pointing at a
// released object.
TEST(EmptyRegistry, FinalPutsTheDefaultDeviceBack)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    Device first, second;
    // Clears every pointer and string; closeHandle is then set because QTZ_Final calls it on both
    // devices.
    memset(&first, 0, sizeof(first));
    memset(&second, 0, sizeof(second));
    first.closeHandle = closeFirst;
    second.closeHandle = closeSecond;
    strcpy(first.bus_dev_fun, "3b:00.00");
    strcpy(second.bus_dev_fun, "3b:00.00");
    strcpy(second.subnqn, "nqn.second");
    dm->m_devs[0] = &first;
    dm->m_devs[1] = &second;
    // The lookups and QTZ_Final go by this count, so it has to match the slots filled above.
    dm->m_count = 2;

    // Two controllers with the same position: the later one is found.
    QTZ_U8 index = 0;
    EXPECT_EQ(findAdapterId("3b:00.00", &index), 1);
    EXPECT_EQ(index, 1);
    // Set to a value that is not the answer, so the 1 below must have been written by the lookup.
    index = 7;
    EXPECT_EQ(SetAdapterIdFromSUBNQN("nqn.second", &index), 1);
    EXPECT_EQ(index, 1);
    // One character short of the stored position: a prefix is not a match.
    EXPECT_EQ(findAdapterId("3b:00.0", &index), 0);

    QTZ_Final();
    EXPECT_EQ(g_closed[0], 1);
    EXPECT_EQ(g_closed[1], 1);
    EXPECT_EQ(dm->m_count, 0);
    EXPECT_EQ(dm->m_devs[0], &default_device);
    EXPECT_EQ(dm->m_devs[1], &default_device);
    // The count is already 0, so a second shut-down closes nothing and the counter stays at 1.
    QTZ_Final();
    EXPECT_EQ(g_closed[0], 1);
}

// The lengths an NVM command hands to its device, as the device saw them.
QTZ_U32 g_nvmIn = 0, g_nvmOut = 0;
QTZ_U32 recordNvm(PDevice, QTZ_U8, QTZ_U32, QTZ_U32 *, QTZ_U8, void *, QTZ_U32 inLength, void *,
                  QTZ_U32 outLength)
{
    g_nvmIn = inLength;
    g_nvmOut = outLength;
    return 0;
}
PDevice itself(PDevice device) { return device; }
void closeNothing(PDevice) {}

TEST(EmptyRegistry, NvmDataLengthsReachTheDeviceWhole)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    Device device;
    memset(&device, 0, sizeof(device));
    device.sendNVM = recordNvm;
    device.getNVMEDevice = itself;
    device.closeHandle = closeNothing;
    dm->m_devs[0] = &device;
    dm->m_count = 1;
    static QTZ_U8 data[0x20000];
    QTZ_U32 cdws[6] = {};
    // 70000 bytes travel as 70000, never as the 4464 of their low 16 bits.
    EXPECT_EQ(QTZ_Adapter_NVM(0, nvme_cmd_write, 1, cdws, 6, data, 70000, nullptr, 0), 0u);
    EXPECT_EQ(g_nvmIn, 70000u);
    EXPECT_EQ(g_nvmOut, 0u);
    EXPECT_EQ(QTZ_Adapter_NVM(0, nvme_cmd_read, 1, cdws, 6, nullptr, 0, data, 0x20000), 0u);
    EXPECT_EQ(g_nvmIn, 0u);
    EXPECT_EQ(g_nvmOut, 0x20000u);
    QTZ_Final();
    EXPECT_EQ(dm->m_devs[0], &default_device);
}

TEST(DeviceObjects, LockNamesFollowTheIndex)
{
    struct Row {
        QTZ_U16 index;
        const char *name;
    };
    // The last two characters are '0' plus the high byte and '0' plus the low byte of the index,
    // not hex digits. Index 10 gives ':' and 63 gives 'o' (48 + 63 = 111); 300 is 1 * 256 + 44,
    // which gives '1' and a backslash (48 + 44 = 92).
    for (Row row : {Row{0, "qtzd00"}, Row{9, "qtzd09"}, Row{10, "qtzd0:"}, Row{63, "qtzd0o"},
                    Row{256, "qtzd10"}, Row{300, "qtzd1\\"}}) {
        char name[QTZ_LOCK_NAME_SIZE];
        QTZ_MakeLockName(name, row.index);
        EXPECT_STREQ(name, row.name) << row.index;
    }
}

TEST(DeviceObjects, NewObjectsStartEmpty)
{
    PDevice simple = CreateSimpleNVMEDeviceInstance(-1);
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->m_lock, nullptr);
    EXPECT_EQ(simple->slot_id, -1);
    EXPECT_STREQ(simple->bus_dev_fun, "");
    EXPECT_STREQ(((PNVMEDevice)simple)->name, "");
    EXPECT_EQ(simple->getNVMEDevice(simple), simple);
    // Not in the adapter list: refused silently, and outside the filter: 1.
    QTZ_U8 data[64];
    apitest::Captured got = apitest::captureStdio([&] {
        EXPECT_EQ(simple->sendCommand(simple, nvme_admin_identify, 0, nullptr, 0, nullptr, 0, data,
                                      sizeof(data)),
                  QTZ_STATUS_NO_HANDLE);
        EXPECT_EQ(simple->sendCommand(simple, nvme_admin_set_features, 0, nullptr, 0, nullptr, 0,
                                      data, sizeof(data)),
                  1u);
    });
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(NVMEDevice_sendCommand(nullptr, nvme_admin_identify, 0, nullptr, 0, nullptr, 0,
                                     nullptr, 0),
              1u);
    EXPECT_EQ(NVMEDevice_Identify_BY_NS(simple, data, 3), 1u);
    EXPECT_EQ(NVMEDevice_Identify_BY_NS(simple, data, 4), 0u);
    const QTZ_U8 sum[] = {0x10, 0x20, 0x30};
    // 0x10 + 0x20 + 0x30 is 0x60. With a last argument of 0 the result is the value that brings
    // the sum to zero in a byte: 0x100 - 0x60 = 0xA0.
    EXPECT_EQ(_u8_checksumResult(sum, 3, 1), 0x60);
    EXPECT_EQ(_u8_checksumResult(sum, 3, 0), 0xA0);
    simple->closeHandle(simple);
}

TEST(DeviceObjects, NvmCommandsAreNotSent)
{
    PDevice simple = CreateSimpleNVMEDeviceInstance(-1);
    for (QTZ_U8 opcode = 0; opcode < 0x10; opcode++) {
        bool known = opcode == 1 || opcode == 2 || opcode == 4 || opcode == 5 || opcode == 8;
        // A 0 says only that the opcode is a known one, not that anything was read or written: no
        // controller stands behind this object and no buffer is passed.
        EXPECT_EQ(simple->sendNVM(simple, opcode, 1, nullptr, 0, nullptr, 0, nullptr, 0),
                  known ? 0u : 1u)
            << (int)opcode;
    }
    simple->closeHandle(simple);
}

// Runs on the job's thread. The percentage and result are set before closeThread, because the test
// reads them as soon as the status returns to 0.
void *finishJob(void *arg)
{
    PQTZProgressBar bar = (PQTZProgressBar)arg;
    bar->setPercentage(bar, 100);
    bar->setResult(bar, 7);
    bar->closeThread(bar);
    return nullptr;
}

TEST(Progress, OneObjectPerControllerAndItsLastJob)
{
    progressbar_management_init();
    PQTZProgressBar bar = progressbar_management_get_instance(3);
    ASSERT_NE(bar, nullptr);
    // The index is a single byte, so 259 wraps to 3 and must give the same object.
    QTZ_U16 wide = 259;
    EXPECT_EQ(progressbar_management_get_instance((QTZ_U8)wide), bar);
    EXPECT_NE(progressbar_management_get_instance(4), bar);
    EXPECT_EQ(bar->getPercentage(bar), 0);
    EXPECT_EQ(bar->getResult(bar), 0u);
    EXPECT_EQ(bar->getStatus(bar), 0u);

    ASSERT_EQ(bar->startThread(bar, finishJob, bar, 0), 0u);
    // This wait depends on startThread having set a nonzero status by the time it returns;
    // otherwise the checks below could run before the job has finished.
    while (bar->getStatus(bar) != 0)
        usleep(1000);
    EXPECT_EQ(bar->getPercentage(bar), 100);
    EXPECT_EQ(bar->getResult(bar), 7u);
    // The percentage and result outlast the thread but are read before this call, which clears the
    // registry's entry for the object.
    progressbar_management_close();
    EXPECT_EQ(m_flash_list[3], nullptr);
}

}  // namespace
