/*
 * Holds the single controller registry and the functions behind its operation pointers.
 * GetDeviceManagementInstance has to run first: it puts the default device in every slot and binds
 * the pointers. A scan then adds controllers at m_count, and Final releases them. Since unused
 * slots hold the default device, the getters use what they find there without a null check.
 */
#include "device/common/device_management.h"

DeviceManagement g_device_management;
QTZ_U16 gVIDFormCLI;

namespace {

QTZ_U16 DeviceManagement_getDeviceCount(PDeviceManagement dm) { return dm->m_count; }

char *DeviceManagement_getDeviceFun(PDeviceManagement dm, QTZ_U16 index)
{
    return DeviceManagement_getDevice(dm, index)->bus_dev_fun;
}

char *DeviceManagement_getDevicePath(PDeviceManagement dm, QTZ_U16 index)
{
    return DeviceManagement_getDevice(dm, index)->device_path;
}

int DeviceManagement_getSlotID(PDeviceManagement dm, QTZ_U16 index)
{
    return DeviceManagement_getDevice(dm, index)->slot_id;
}

char *DeviceManagement_getDeviceSUBNQN(PDeviceManagement dm, QTZ_U16 index)
{
    return DeviceManagement_getDevice(dm, index)->subnqn;
}

// Returns the filter's address, so a caller can set through it the value DeviceManagement_identify
// compares.
QTZ_U16 *DeviceManagement_getDeviceVID(PDeviceManagement) { return &gVIDFormCLI; }

QTZ_U8 DeviceManagement_getSysDenied(PDeviceManagement dm) { return dm->m_sysDenied; }

QTZ_U8 DeviceManagement_getOneBaseMode(PDeviceManagement dm)
{
    dm->m_one_base_mode = 0;
    return 0;
}

}  // namespace

PDeviceManagement GetDeviceManagementInstance(void)
{
    PDeviceManagement dm = &g_device_management;
    if (dm->Scan == nullptr) {
        PDevice fallback = CreateDefaultDeviceInstance();
        for (int i = 0; i < QTZ_MAX_DEVICES; i++)
            dm->m_devs[i] = fallback;
        dm->ScanV2 = DeviceManagement_ScanV2;
        dm->Final = DeviceManagement_Final;
        dm->getDevice = DeviceManagement_getDevice;
        dm->getDeviceCount = DeviceManagement_getDeviceCount;
        dm->getDeviceFun = DeviceManagement_getDeviceFun;
        dm->getDevicePath = DeviceManagement_getDevicePath;
        dm->getSlotID = DeviceManagement_getSlotID;
        dm->getDeviceSUBNQN = DeviceManagement_getDeviceSUBNQN;
        dm->getDeviceVID = DeviceManagement_getDeviceVID;
        dm->isSysDenied = DeviceManagement_getSysDenied;
        dm->getOneBaseMode = DeviceManagement_getOneBaseMode;
        // Scan doubles as the setup marker tested above, so it is bound once the slots and other
        // pointers are in place.
        dm->Scan = DeviceManagement_Scan;
    }
    return dm;
}

void DeviceManagement_Final(PDeviceManagement dm)
{
    PDevice fallback = CreateDefaultDeviceInstance();
    for (QTZ_U16 i = 0; i < dm->m_count && i < QTZ_MAX_DEVICES; i++) {
        PDevice device = dm->m_devs[i];
        /* The slot never keeps a released object. */
        dm->m_devs[i] = fallback;
        // Closing a pair device also closes the NVMe device it owns, so one call releases both.
        if (device != nullptr && device != fallback)
            device->closeHandle(device);
    }
    dm->m_one_base_mode = 0;
    dm->m_count = 0;
}

PDevice DeviceManagement_getDevice(PDeviceManagement dm, QTZ_U16 index)
{
    // The limit is the array size, not m_count: with two controllers, index 5 yields the default
    // device from its slot and index 1088 yields it from here.
    if (index >= QTZ_MAX_DEVICES)
        return CreateDefaultDeviceInstance();
    return dm->m_devs[index];
}
