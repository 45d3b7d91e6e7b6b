/* The boot-volume scan at start-up and the check whether a VD holds the
 * host's boot volume. */
#ifndef QTZ_OS_VOLUME_H
#define QTZ_OS_VOLUME_H

#include "device/common/device_management.h"

/* Finds the controller namespaces that hold the boot volume and records
 * them, and the controllers it could not decide for; quiet on every
 * failure. */
void os_vol_scan(PDeviceManagement dm);
void scanPhysicalDisk(PDeviceManagement dm);
void addSystemDisk(const char *disk, PDeviceManagement dm);

#endif
