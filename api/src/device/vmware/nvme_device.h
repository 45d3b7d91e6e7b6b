/* The device object that talks to the NVMe driver: one admin command per
 * call, through a management handle opened for that call only. */
#ifndef NVME_DEVICE_H
#define NVME_DEVICE_H

#include "device/common/qtz_device.h"
#include "device/vmware/native/user/nvme_mgmt.h"

#define NVME_DEVICE_NAME_LEN 64
/* Name of a per-controller lock: "qtzd", two characters, NUL. */
#define QTZ_LOCK_NAME_SIZE 7

/* Time-outs of one admin command. */
#define NVME_DEVICE_TIMEOUT_US 100000000ull
#define NVME_DEVICE_COMMIT_TIMEOUT_US 200000000ull
/* CDW10 to CDW15. */
#define NVME_DEVICE_MAX_CDWS 6

typedef struct NVMEDevice {
    Device in_device;
    int m_fd; /* kept, never used to send */
    char name[NVME_DEVICE_NAME_LEN];
} NVMEDevice, *PNVMEDevice;

/* The driver's adapters, read once by discovery; every send looks its
 * adapter up here by name. */
extern nvme_adapter_list adapterList;

void QTZ_MakeLockName(char name[QTZ_LOCK_NAME_SIZE], QTZ_U16 index);

/* Bytes of the Identify Controller data. */
#define NVME_IDENTIFY_SIZE 4096
/* Identify Controller (CNS 1, namespace 0) through the device's sendCommand
 * into `data`, NVME_IDENTIFY_SIZE bytes cleared first; the status word. */
QTZ_U32 NVMEDevice_identifyController(PDevice device, void *data);

PDevice CreateNVMEDeviceInstance(const char *name, QTZ_U16 index);
PDevice CreateSimpleNVMEDeviceInstance(int fd);

QTZ_U32 NVMEDevice_sendCommand(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws,
                               QTZ_U8 cdwCount, void *inData, QTZ_U16 inLength, void *outData,
                               QTZ_U16 outLength);
QTZ_U32 NVMEDevice_sendNVM(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws,
                           QTZ_U8 cdwCount, void *inData, QTZ_U32 inLength, void *outData,
                           QTZ_U32 outLength);
QTZ_U32 NVMEDevice_sendPassthruAdmin(PDevice device, p_qtz_admin_command_format cmd, void *inData,
                                     QTZ_U16 inLength, void *outData, QTZ_U16 outLength);
/* The same, storing the completion's dword 0 in *dw0 (0 when the command
 * failed or never reached the driver). */
QTZ_U32 NVMEDevice_sendPassthruAdminDw0(PDevice device, p_qtz_admin_command_format cmd, void *inData,
                                        QTZ_U16 inLength, void *outData, QTZ_U16 outLength,
                                        QTZ_U32 *dw0);
void NVMEDevice_closeHandle(PDevice device);
/* A zeroed driver record holding what a command record sends. */
void NVMEDevice_fillPassthru(usr_io *uio, const qtz_admin_command_format *cmd);
PDevice NVMEDevice_getNVMEDevice(PDevice device);

/* Kept, called by nothing. */
QTZ_U8 _u8_checksumResult(const QTZ_U8 *data, QTZ_U8 length, QTZ_U8 check);
QTZ_U32 NVMEDevice_Identify_BY_NS(PDevice device, void *outData, QTZ_U16 outLength);

#endif
