#include "device/vmware/nvme_device.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "function/log/common/qtz_log.h"
#include "qtz_api.h"

nvme_adapter_list adapterList;

namespace {

// A command moves data one way only: input with a length wins and outData is then ignored. Without
// any buffer the record says to host with length 0.
void setData(usr_io *uio, void *inData, QTZ_U16 inLength, void *outData, QTZ_U16 outLength)
{
    if (inLength != 0 && inData != nullptr) {
        uio->addr = (uint64_t)(uintptr_t)inData;
        uio->length = inLength;
        uio->direction = USR_IO_TO_CONTROLLER;
    } else {
        uio->addr = (uint64_t)(uintptr_t)outData;
        uio->length = outData != nullptr ? outLength : 0;
        uio->direction = USR_IO_TO_HOST;
    }
}

/* Opens the adapter's handle, runs the command and closes the handle again. */
QTZ_U32 runAdmin(PNVMEDevice nvme, usr_io *uio, bool reportMissing)
{
    nvme_handle *handle = Nvme_Open(&adapterList, nvme->name);
    if (handle == nullptr) {
        if (reportMissing) {
            fputs("Invalid argument: vmhba not found or vmhba not an NVM Express controller.",
                  stdout);
            fflush(stdout);
        }
        return QTZ_STATUS_NO_HANDLE;
    }
    int rc = Nvme_AdminPassthru(handle, uio);
    // The completion is already in uio, so the handle can be closed before the status is worked
    // out.
    Nvme_Close(handle);
    if (rc == 0)
        return 0;
    /* A failed request never reads as success: without a completion status
     * the driver's own result stands. */
    QTZ_U32 status = usr_io_sct(uio) << 8 | usr_io_sc(uio);
    // The status type sits above the code byte: type 1 with code 0x0B gives 0x10B.
    return status != 0 ? status : (QTZ_U32)rc;
}

PNVMEDevice newNVMEDevice(int fd)
{
    PNVMEDevice nvme = (PNVMEDevice)calloc(1, sizeof(NVMEDevice));
    if (nvme == nullptr)
        return nullptr;
    Device_initData(&nvme->in_device);
    nvme->m_fd = fd;
    Device_bindOperations(&nvme->in_device, NVMEDevice_sendCommand, NVMEDevice_sendNVM,
                          NVMEDevice_sendPassthruAdmin, NVMEDevice_closeHandle, NVMEDevice_getNVMEDevice);
    // Device_bindOperations is given only the five operations above, so this one is set
    // separately.
    nvme->in_device.sendPassthruAdminDw0 = NVMEDevice_sendPassthruAdminDw0;
    return nvme;
}

}  // namespace

// Adds each byte of the index to '0' without limiting it to digits: 0x0102 gives "qtzd12" and 10
// gives "qtzd0:".
void QTZ_MakeLockName(char name[QTZ_LOCK_NAME_SIZE], QTZ_U16 index)
{
    name[0] = 'q';
    name[1] = 't';
    name[2] = 'z';
    name[3] = 'd';
    name[4] = (char)(QTZ_U8)('0' + (index >> 8));
    name[5] = (char)(QTZ_U8)('0' + (index & 0xFF));
    name[6] = '\0';
}

// Goes through the device's own sendCommand pointer, so it works with whatever Device is passed;
// cns ends up in dword 10.
QTZ_U32 NVMEDevice_identifyController(PDevice device, void *data)
{
    memset(data, 0, NVME_IDENTIFY_SIZE);
    QTZ_U32 cns = 1;
    return device->sendCommand(device, nvme_admin_identify, 0, &cns, 1, nullptr, 0, data,
                               NVME_IDENTIFY_SIZE);
}

PDevice CreateNVMEDeviceInstance(const char *name, QTZ_U16 index)
{
    PNVMEDevice nvme = newNVMEDevice(-1);
    if (nvme == nullptr)
        return nullptr;
    char lockName[QTZ_LOCK_NAME_SIZE];
    QTZ_MakeLockName(lockName, index);
    // The record was zeroed and its last byte is never written, so the name stays terminated; it
    // is cut after 63 characters.
    strncpy(nvme->name, name, NVME_DEVICE_NAME_LEN - 1);
    nvme->in_device.m_lock = CreateQTZLockInstance();
    // A lock that couldn't be created does not fail the device; m_lock stays null and
    // NVMEDevice_closeHandle tests for that.
    if (nvme->in_device.m_lock != nullptr)
        nvme->in_device.m_lock->init(nvme->in_device.m_lock, lockName);
    return &nvme->in_device;
}

PDevice CreateSimpleNVMEDeviceInstance(int fd)
{
    PNVMEDevice nvme = newNVMEDevice(fd);
    return nvme != nullptr ? &nvme->in_device : nullptr;
}

// Sends only the opcodes listed in the switch; another opcode returns 1 before an adapter is
// opened.
QTZ_U32 NVMEDevice_sendCommand(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws,
                               QTZ_U8 cdwCount, void *inData, QTZ_U16 inLength, void *outData,
                               QTZ_U16 outLength)
{
    if (device == nullptr)
        return 1;
    usr_io uio;
    memset(&uio, 0, sizeof(uio));
    uio.cmd.dw[1] = nsid;
    setData(&uio, inData, inLength, outData, outLength);
    uio.timeoutUs = NVME_DEVICE_TIMEOUT_US;
    // Limits the copy to dwords 10 to 15: a count of 8 uses the first six values. With null cdws
    // they all stay 0.
    QTZ_U8 count = cdwCount < NVME_DEVICE_MAX_CDWS ? cdwCount : NVME_DEVICE_MAX_CDWS;
    for (QTZ_U8 i = 0; cdws != nullptr && i < count; i++)
        uio.cmd.dw[10 + i] = cdws[i];

    QTZ_U8 sent = opcode;
    switch (opcode) {
    case nvme_admin_get_log_page:
    case nvme_admin_identify:
    case nvme_admin_ns_mgmt:
    case nvme_admin_download_fw:
    case nvme_admin_ns_attach:
    case nvme_admin_nvme_mi_send:
    case nvme_admin_nvme_mi_recv:
    case nvme_admin_format_nvm:
    case nvme_admin_vendor_data_write:
        break;
    // Firmware activation can take longer than other commands, so it gets twice the usual
    // time-out.
    case nvme_admin_activate_fw:
        uio.timeoutUs = NVME_DEVICE_COMMIT_TIMEOUT_US;
        break;
    // The two pair opcodes are the program's own and are swapped for the ones the driver takes;
    // the others go out unchanged.
    case QTZ_PAIR_SEND_OPCODE:
        sent = nvme_admin_pair_send;
        break;
    case QTZ_PAIR_RECEIVE_OPCODE:
        sent = nvme_admin_pair_receive;
        break;
    default:
        return 1;
    }
    uio.cmd.dw[0] = sent;
    // The cast works because in_device is the first member of NVMEDevice. A missing adapter is not
    // printed here, only returned as QTZ_STATUS_NO_HANDLE.
    return runAdmin((PNVMEDevice)device, &uio, false);
}

QTZ_U32 NVMEDevice_sendNVM(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *, QTZ_U8 cdwCount,
                           void *, QTZ_U32 inLength, void *, QTZ_U32 outLength)
{
    if (device == nullptr)
        return 1;
    switch (opcode) {
    case nvme_cmd_write:
    case nvme_cmd_read:
    case nvme_cmd_write_uncor:
    case nvme_cmd_compare:
    case nvme_cmd_write_zero:
        add_log("NVM command 0x%x nsid %u dwords %u in %u out %u\n", opcode, nsid, cdwCount,
                inLength, outLength);
        return 0;
    default:
        return 1;
    }
}

QTZ_U32 NVMEDevice_sendPassthruAdmin(PDevice device, p_qtz_admin_command_format cmd, void *inData,
                                     QTZ_U16 inLength, void *outData, QTZ_U16 outLength)
{
    return NVMEDevice_sendPassthruAdminDw0(device, cmd, inData, inLength, outData, outLength,
                                           nullptr);
}

QTZ_U32 NVMEDevice_sendPassthruAdminDw0(PDevice device, p_qtz_admin_command_format cmd, void *inData,
                                        QTZ_U16 inLength, void *outData, QTZ_U16 outLength,
                                        QTZ_U32 *dw0)
{
    // Cleared before the argument check, so that an early return leaves 0 as well.
    if (dw0 != nullptr)
        *dw0 = 0;
    if (device == nullptr || cmd == nullptr)
        return 1;
    usr_io uio;
    NVMEDevice_fillPassthru(&uio, cmd);
    // Has to follow NVMEDevice_fillPassthru, which zeroes the whole record; buffer or time-out set
    // earlier would be lost.
    setData(&uio, inData, inLength, outData, outLength);
    uio.timeoutUs = NVME_DEVICE_TIMEOUT_US;
    const QTZ_U32 status = runAdmin((PNVMEDevice)device, &uio, true);
    /* Dword 0 of a failed command carries no answer. */
    if (dw0 != nullptr && status == 0)
        *dw0 = uio.comp.dw0;
    return status;
}

void NVMEDevice_fillPassthru(usr_io *uio, const qtz_admin_command_format *cmd)
{
    memset(uio, 0, sizeof(*uio));
    /* Only these dwords leave the host; dword 3, CDW3 to CDW9, CDW16, CDW17,
     * cdw_flag and control_id never reach the driver. */
    uio->cmd.dw[0] = cmd->CDW[0] & 0xFF;
    uio->cmd.dw[1] = cmd->CDW[1];
    uio->cmd.dw[2] = cmd->CDW[2];
    for (int i = 10; i <= 15; i++)
        uio->cmd.dw[i] = cmd->CDW[i];
}

void NVMEDevice_closeHandle(PDevice device)
{
    if (device == nullptr)
        return;
    // The lock is reached through the device, so it is closed before the device is freed. No
    // driver handle needs closing, since each send closes its own.
    if (device->m_lock != nullptr)
        device->m_lock->close(device->m_lock);
    free((PNVMEDevice)device);
}

PDevice NVMEDevice_getNVMEDevice(PDevice device) { return device; }

// Returns the byte sum modulo 256 when check is nonzero, otherwise the byte that brings the sum to
// zero: 1, 2, 3 give 6 or 0xFA.
QTZ_U8 _u8_checksumResult(const QTZ_U8 *data, QTZ_U8 length, QTZ_U8 check)
{
    QTZ_U8 sum = 0;
    for (QTZ_U8 i = 0; i < length; i++)
        sum = (QTZ_U8)(sum + data[i]);
    return check != 0 ? sum : (QTZ_U8)(0x100 - sum);
}

QTZ_U32 NVMEDevice_Identify_BY_NS(PDevice device, void *outData, QTZ_U16 outLength)
{
    if (device == nullptr || outData == nullptr || outLength < 4)
        return 1;
    return 0;
}
