/* Start-up, shut-down and the calls through which commands reach a controller. */
#include "qtz_api.h"

#include <string.h>

#include "device/common/device_management.h"
#include "function/log/common/qtz_log.h"
#include "function/osvolume/common/qtz_os_volume.h"
#include "function/progressbar/common/qtz_progressbar.h"
#include "function/systemdisk/common/qtz_system_disk.h"

namespace {

// Gives the NVMe device behind a registry entry, which the command calls below use in place of the
// entry's own sendCommand. The index must name a registered controller, because the entry is used
// straight away.
PDevice nvmeDevice(QTZ_U8 index)
{
    PDevice entry = GetDeviceManagementInstance()->getDevice(GetDeviceManagementInstance(), index);
    return entry->getNVMEDevice(entry);
}

/* The last controller whose text (from `field`) equals `text`. */
QTZ_BOOLEAN findLast(const char *text, QTZ_U8 *index, char *(*field)(PDeviceManagement, QTZ_U16))
{
    // Every entry is compared and a later match overwrites an earlier one: matches at 1 and 4 give
    // 4. Without a match *index keeps its old value, so callers must look at the returned flag.
    PDeviceManagement dm = GetDeviceManagementInstance();
    QTZ_BOOLEAN found = 0;
    QTZ_U16 count = dm->getDeviceCount(dm);
    for (QTZ_U16 i = 0; i < count; i++) {
        if (strcmp(text, field(dm, i)) == 0) {
            *index = (QTZ_U8)i;
            found = 1;
        }
    }
    return found;
}

}  // namespace

void QTZ_Init(void)
{
    // The log opens first because the scans below write to it.
    init_log();
    // This only clears the slots, without freeing bars, so it belongs before any job is started.
    progressbar_management_init();
    PDeviceManagement dm = GetDeviceManagementInstance();
    dm->ScanV2(dm);
    // Needs the filled registry: it asks the host about each controller that the device scan has
    // found.
    os_vol_scan(dm);
}

// Takes down what QTZ_Init built, with the registry and the log last.
void QTZ_Final(void)
{
    PNVMEDiskManagement disks = GetNVMEDiskManagementInstance();
    disks->Final(disks);
    // Blocks until running jobs have closed their bars, so the device registry is not taken away
    // while a job is still marked as running.
    progressbar_management_close();
    PDeviceManagement dm = GetDeviceManagementInstance();
    dm->Final(dm);
    close_log();
}

QTZ_U8 QTZ_IsSysDenied(void)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->isSysDenied(dm);
}

QTZ_U16 QTZ_Adapter_GetCount(void)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getDeviceCount(dm);
}

QTZ_U8 QTZ_Adapter_GetOneBaseMode(void)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getOneBaseMode(dm);
}

char *QTZ_Adapter_GetDeviceFun(QTZ_U16 index)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getDeviceFun(dm, index);
}

char *QTZ_Adapter_GetDevicePath(QTZ_U16 index)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getDevicePath(dm, index);
}

int QTZ_Adapter_GetSlotID(QTZ_U16 index)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getSlotID(dm, index);
}

char *QTZ_Adapter_GetDeviceSUBNQN(QTZ_U16 index)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getDeviceSUBNQN(dm, index);
}

QTZ_U16 *QTZ_Adapter_GetDeviceVID(void)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    return dm->getDeviceVID(dm);
}

// The text must match exactly, including letter case.
QTZ_BOOLEAN findAdapterId(const char *text, QTZ_U8 *index)
{
    return findLast(text, index, GetDeviceManagementInstance()->getDeviceFun);
}

QTZ_BOOLEAN SetAdapterIdFromSUBNQN(const char *text, QTZ_U8 *index)
{
    char nqn[QTZ_DEVICE_NQN_LEN];
    memset(nqn, 0, sizeof(nqn));
    // The cleared last byte keeps the copy terminated. A longer text is therefore compared by its
    // first QTZ_DEVICE_NQN_LEN - 1 characters.
    strncpy(nqn, text, sizeof(nqn) - 1);
    return findLast(nqn, index, GetDeviceManagementInstance()->getDeviceSUBNQN);
}

// The status is both shown through _showStatusCode and returned. Lengths are 16 bits wide, so one
// call moves at most 65535 bytes each way.
QTZ_U32 QTZ_Adapter_Admin(QTZ_U8 index, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                          void *inData, QTZ_U16 inLength, void *outData, QTZ_U16 outLength)
{
    PDevice device = nvmeDevice(index);
    QTZ_U32 status = device->sendCommand(device, opcode, nsid, cdws, cdwCount, inData, inLength,
                                         outData, outLength);
    _showStatusCode(status);
    return status;
}

QTZ_U32 QTZ_Adapter_NVM(QTZ_U8 index, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                        void *inData, QTZ_U32 inLength, void *outData, QTZ_U32 outLength)
{
    PDevice device = nvmeDevice(index);
    return device->sendNVM(device, opcode, nsid, cdws, cdwCount, inData, inLength, outData,
                           outLength);
}

QTZ_U32 QTZ_Adapter_PassthruAdmin(QTZ_U8 index, p_qtz_admin_command_format cmd, void *inData,
                                  QTZ_U16 inLength, void *outData, QTZ_U16 outLength)
{
    QTZ_U32 status = QTZ_Adapter_PassthruAdmin_no_status_code(index, cmd, inData, inLength,
                                                              outData, outLength);
    _showStatusCode(status);
    return status;
}

// For callers that expect a failure or report it themselves: the status is returned without being
// shown.
QTZ_U32 QTZ_Adapter_PassthruAdmin_no_status_code(QTZ_U8 index, p_qtz_admin_command_format cmd,
                                                 void *inData, QTZ_U16 inLength, void *outData,
                                                 QTZ_U16 outLength)
{
    PDevice device = nvmeDevice(index);
    return device->sendPassthruAdmin(device, cmd, inData, inLength, outData, outLength);
}

QTZ_U32 QTZ_Adapter_PassthruAdmin_dw0(QTZ_U8 index, p_qtz_admin_command_format cmd, void *inData,
                                      QTZ_U16 inLength, void *outData, QTZ_U16 outLength,
                                      QTZ_U32 *dw0)
{
    QTZ_U32 answer = 0;
    PDevice device = nvmeDevice(index);
    QTZ_U32 status;
    // Not every device offers the variant that reports dword 0. The plain call then carries the
    // same command, and answer keeps its 0.
    if (device->sendPassthruAdminDw0 != nullptr)
        status = device->sendPassthruAdminDw0(device, cmd, inData, inLength, outData, outLength,
                                              &answer);
    else
        status = device->sendPassthruAdmin(device, cmd, inData, inLength, outData, outLength);
    // The caller may pass null when it does not need the value. A 0 can mean a failed command, a
    // device without the variant or a real answer of 0, so the status has to be checked as well.
    if (dw0 != nullptr)
        *dw0 = status == 0 ? answer : 0;
    _showStatusCode(status);
    return status;
}
