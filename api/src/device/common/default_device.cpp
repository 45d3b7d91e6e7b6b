#include <string.h>

#include "device/common/qtz_device.h"

Device default_device;

namespace {

QTZ_U32 DefaultDevice_sendCommand(PDevice, QTZ_U8, QTZ_U32, QTZ_U32 *, QTZ_U8, void *, QTZ_U16,
                                  void *, QTZ_U16)
{
    return 1;
}

QTZ_U32 DefaultDevice_sendNVM(PDevice, QTZ_U8, QTZ_U32, QTZ_U32 *, QTZ_U8, void *, QTZ_U32, void *,
                              QTZ_U32)
{
    return 1;
}

QTZ_U32 DefaultDevice_sendPassthruAdmin(PDevice, p_qtz_admin_command_format, void *, QTZ_U16,
                                        void *, QTZ_U16)
{
    return 1;
}

// The object has static storage, so closing it frees nothing and it stays usable.
void DefaultDevice_closeHandle(PDevice) {}

PDevice DefaultDevice_getNVMEDevice(PDevice) { return &default_device; }

}  // namespace

// Leaves m_lock and the five bound operations alone; a creator sets those separately.
void Device_initData(PDevice device)
{
    memset(device->bus_dev_fun, 0, sizeof(device->bus_dev_fun));
    memset(device->device_path, 0, sizeof(device->device_path));
    memset(device->subnqn, 0, sizeof(device->subnqn));
    device->slot_id = -1;
    device->sendPassthruAdminDw0 = nullptr;
}

void Device_bindOperations(PDevice device, DeviceSendCommand sendCommand, DeviceSendNVM sendNVM,
                           DeviceSendPassthruAdmin sendPassthruAdmin, void (*closeHandle)(PDevice),
                           PDevice (*getNVMEDevice)(PDevice))
{
    device->sendCommand = sendCommand;
    device->sendNVM = sendNVM;
    device->sendPassthruAdmin = sendPassthruAdmin;
    device->closeHandle = closeHandle;
    device->getNVMEDevice = getNVMEDevice;
}

PDevice CreateDefaultDeviceInstance(void)
{
    // Static storage starts zeroed, so a null sendCommand means first use; binding sets it and
    // later calls skip the setup.
    if (default_device.sendCommand == nullptr) {
        default_device.m_lock = nullptr;
        Device_initData(&default_device);
        Device_bindOperations(&default_device, DefaultDevice_sendCommand, DefaultDevice_sendNVM,
                              DefaultDevice_sendPassthruAdmin, DefaultDevice_closeHandle,
                              DefaultDevice_getNVMEDevice);
    }
    return &default_device;
}
