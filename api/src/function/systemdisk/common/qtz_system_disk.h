/* The controllers that hold the host's boot volume, found by the boot-volume
 * scan at start-up. */
#ifndef QTZ_SYSTEM_DISK_H
#define QTZ_SYSTEM_DISK_H

#include "device/common/device_management.h"
#include "device/common/qtz_device.h"
#include "qtz_identify.h"

#define QTZ_MAX_OS_DISKS 32

typedef QTZ_IDENTIFY_CONTROLLER_DATA QTZ_ID_CONTROLLER, *PQTZ_ID_CONTROLLER;

typedef struct QTZSystemDisk QTZSystemDisk, *PQTZSystemDisk;
struct QTZSystemDisk {
    PDevice m_dev;   /* a simple NVMe device of its own; owned */
    char m_path[32]; /* not used */
    QTZ_ID_CONTROLLER m_control_id;
    QTZ_U8 (*id_ctrl)(PQTZSystemDisk disk);
    PQTZ_ID_CONTROLLER (*getControl)(PQTZSystemDisk disk);
    QTZ_U32 (*getNSID)(PQTZSystemDisk disk, QTZ_U8 adapter);
    void (*Final)(PQTZSystemDisk disk);
    QTZ_U8 m_nsid;     /* the boot namespace on this controller */
    QTZ_U16 m_adapter; /* the registry index of this controller */
};

/* The boot records, and the controllers for which the scan could not tell
 * whether they hold the boot disk (their lack of a record proves nothing). */
typedef struct NVMEDiskManagement NVMEDiskManagement, *PNVMEDiskManagement;
struct NVMEDiskManagement {
    PQTZSystemDisk m_os_devs[QTZ_MAX_OS_DISKS];
    QTZ_U8 m_os_count;
    /* Returns 1 when the controller is decided: recorded, or another
     * maker's; 0 when its record could not be made (the device is then
     * released). */
    QTZ_BOOLEAN (*addOSDisk)(PNVMEDiskManagement manager, PDevice device, const char *path, QTZ_U8 nsid,
                             QTZ_U16 adapter);
    void (*Final)(PNVMEDiskManagement manager);
    QTZ_BOOLEAN m_scan_undecided;             /* no controller is decided */
    QTZ_BOOLEAN m_undecided[QTZ_MAX_DEVICES]; /* by registry index */
};

extern NVMEDiskManagement g_NVMEDiskManagement;

PNVMEDiskManagement GetNVMEDiskManagementInstance(void);
QTZ_BOOLEAN NVMEDiskManagement_addOSDisk(PNVMEDiskManagement manager, PDevice device, const char *path,
                                         QTZ_U8 nsid, QTZ_U16 adapter);
/* Releases the records and forgets what the scan could not decide. */
void NVMEDiskManagement_Final(PNVMEDiskManagement manager);
/* The scan could not decide for any controller, or for this one. */
void NVMEDiskManagement_setScanUndecided(PNVMEDiskManagement manager);
void NVMEDiskManagement_setUndecided(PNVMEDiskManagement manager, QTZ_U16 adapter);
/* 1 when the scan decided whether the controller holds the boot disk. */
QTZ_BOOLEAN NVMEDiskManagement_isDecided(PNVMEDiskManagement manager, QTZ_U16 adapter);

PQTZSystemDisk CreateQTZSystemDiskInstance(PDevice device, const char *path);
QTZ_U8 QTZSystemDisk_id_ctrl(PQTZSystemDisk disk);
PQTZ_ID_CONTROLLER QTZSystemDisk_getControl(PQTZSystemDisk disk);
QTZ_U32 QTZSystemDisk_getNS(PQTZSystemDisk disk, QTZ_U8 adapter);
void QTZSystemDisk_Final(PQTZSystemDisk disk);

#endif
