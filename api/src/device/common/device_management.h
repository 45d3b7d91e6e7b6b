/* The controller registry: one device object per accepted controller,
 * numbered from 0 in the driver's order. */
#ifndef DEVICE_MANAGEMENT_H
#define DEVICE_MANAGEMENT_H

#include "device/common/qtz_device.h"

#define QTZ_MAX_DEVICES 1088

typedef struct DeviceManagement DeviceManagement, *PDeviceManagement;
struct DeviceManagement {
    /* Once the registry is set up, slots below m_count hold accepted controllers and the others
       hold the shared default device. */
    PDevice m_devs[QTZ_MAX_DEVICES];
    QTZ_U16 m_count;
    /* Set to 1 when Scan is refused a device node with EACCES. */
    QTZ_U8 m_sysDenied;
    QTZ_U8 m_one_base_mode;
    void (*Scan)(PDeviceManagement dm);
    void (*ScanV2)(PDeviceManagement dm);
    void (*Final)(PDeviceManagement dm);
    PDevice (*getDevice)(PDeviceManagement dm, QTZ_U16 index);
    QTZ_U16 (*getDeviceCount)(PDeviceManagement dm);
    char *(*getDeviceFun)(PDeviceManagement dm, QTZ_U16 index);
    char *(*getDevicePath)(PDeviceManagement dm, QTZ_U16 index);
    int (*getSlotID)(PDeviceManagement dm, QTZ_U16 index);
    char *(*getDeviceSUBNQN)(PDeviceManagement dm, QTZ_U16 index);
    QTZ_U16 *(*getDeviceVID)(PDeviceManagement dm);
    QTZ_U8 (*isSysDenied)(PDeviceManagement dm);
    QTZ_U8 (*getOneBaseMode)(PDeviceManagement dm);
};

extern DeviceManagement g_device_management;
/* The vendor-id filter of discovery; 0 for none. */
extern QTZ_U16 gVIDFormCLI;

PDeviceManagement GetDeviceManagementInstance(void);

void DeviceManagement_Final(PDeviceManagement dm);
PDevice DeviceManagement_getDevice(PDeviceManagement dm, QTZ_U16 index);

/* Discovery, on the platform's driver. */
void DeviceManagement_Scan(PDeviceManagement dm);
/* Takes names from the driver's adapter list and keeps that order, while Scan reads /dev and sorts
   by path. */
void DeviceManagement_ScanV2(PDeviceManagement dm);
QTZ_U8 DeviceManagement_identify(PDevice device);
QTZ_U8 DeviceManagement_DeviceID(PDevice device);
/* Returns 0 on success and otherwise leaves text as it was. text needs room for QTZ_DEVICE_BDF_LEN
   bytes. */
QTZ_U32 GetBDFfromSimpleAdapterInfo(PDevice device, char *text);
QTZ_U32 get_identify_subnqn(PDevice device, char *text);
/* Orders paths by strcmp and moves devices[i] along with paths[i], so both arrays must use the
   same indexes. */
void sorting(char paths[][QTZ_DEVICE_PATH_LEN], PDevice *devices, QTZ_U16 count);
void getBusDeviceFun(char *text, const char *adapterName);

#endif
