/* The base record of every device object and the default device that stands
 * in every empty registry slot. */
#ifndef QTZ_DEVICE_H
#define QTZ_DEVICE_H

#include "function/lock/common/qtz_lock.h"
#include "qtz_admin.h"
#include "qtz_types.h"

#define QTZ_DEVICE_BDF_LEN 32
#define QTZ_DEVICE_PATH_LEN 256
#define QTZ_DEVICE_NQN_LEN 256

typedef struct Device Device, *PDevice;

typedef QTZ_U32 (*DeviceSendCommand)(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws,
                                     QTZ_U8 cdwCount, void *inData, QTZ_U16 inLength, void *outData,
                                     QTZ_U16 outLength);
/* I/O commands, whose data lengths are 32-bit. */
typedef QTZ_U32 (*DeviceSendNVM)(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                                 void *inData, QTZ_U32 inLength, void *outData, QTZ_U32 outLength);
typedef QTZ_U32 (*DeviceSendPassthruAdmin)(PDevice device, p_qtz_admin_command_format cmd,
                                           void *inData, QTZ_U16 inLength, void *outData,
                                           QTZ_U16 outLength);
/* The same, also storing completion dword 0 (0 unless the command succeeded). */
typedef QTZ_U32 (*DeviceSendPassthruAdminDw0)(PDevice device, p_qtz_admin_command_format cmd,
                                              void *inData, QTZ_U16 inLength, void *outData,
                                              QTZ_U16 outLength, QTZ_U32 *dw0);

struct Device {
    PQTZLock m_lock;
    DeviceSendCommand sendCommand;
    DeviceSendNVM sendNVM;
    DeviceSendPassthruAdmin sendPassthruAdmin;
    void (*closeHandle)(PDevice device);
    PDevice (*getNVMEDevice)(PDevice device);
    /* Only a device that reads completions has it; NULL elsewhere. */
    DeviceSendPassthruAdminDw0 sendPassthruAdminDw0;
    char bus_dev_fun[QTZ_DEVICE_BDF_LEN];    /* "%02x:%02x.%02x" bus, device, function */
    char device_path[QTZ_DEVICE_PATH_LEN];   /* the driver's adapter name */
    char subnqn[QTZ_DEVICE_NQN_LEN];
    int slot_id;                             /* board slot from SMBIOS, -1 when unknown */
};

/* Clears the data fields of a new object: empty texts and no slot, and no
 * completion-reading operation. */
void Device_initData(PDevice device);

/* Binds the five operations of a device object, in slot order. */
void Device_bindOperations(PDevice device, DeviceSendCommand sendCommand, DeviceSendNVM sendNVM,
                           DeviceSendPassthruAdmin sendPassthruAdmin, void (*closeHandle)(PDevice),
                           PDevice (*getNVMEDevice)(PDevice));

extern Device default_device;
PDevice CreateDefaultDeviceInstance(void);

#endif
