#include "function/systemdisk/common/qtz_system_disk.h"

#include <stdlib.h>
#include <string.h>

#include "device/vmware/nvme_device.h"
#include "qtz_build_settings.h"

NVMEDiskManagement g_NVMEDiskManagement;

PQTZSystemDisk CreateQTZSystemDiskInstance(PDevice device, const char *)
{
    PQTZSystemDisk disk = (PQTZSystemDisk)calloc(1, sizeof(QTZSystemDisk));
    if (disk == nullptr)
        return nullptr;
    disk->m_dev = device;
    disk->id_ctrl = QTZSystemDisk_id_ctrl;
    disk->getControl = QTZSystemDisk_getControl;
    disk->getNSID = QTZSystemDisk_getNS;
    disk->Final = QTZSystemDisk_Final;
    return disk;
}

namespace {

enum IdentifyResult { kOurs, kOtherMaker, kIdentifyFailed };

IdentifyResult identify(PQTZSystemDisk disk)
{
    static_assert(sizeof(disk->m_control_id) == NVME_IDENTIFY_SIZE, "Identify Controller size");
    if (disk->m_dev == nullptr) {
        memset(&disk->m_control_id, 0, sizeof(disk->m_control_id));
        return kIdentifyFailed;
    }
    if (NVMEDevice_identifyController(disk->m_dev, &disk->m_control_id) != 0)
        return kIdentifyFailed;
    return QTZ_GetLE16(&disk->m_control_id) == QTZ_MAKER_PCI_VID ? kOurs : kOtherMaker;
}

}  // namespace

QTZ_U8 QTZSystemDisk_id_ctrl(PQTZSystemDisk disk) { return identify(disk) == kOurs; }

PQTZ_ID_CONTROLLER QTZSystemDisk_getControl(PQTZSystemDisk disk) { return &disk->m_control_id; }

QTZ_U32 QTZSystemDisk_getNS(PQTZSystemDisk disk, QTZ_U8) { return disk->m_nsid; }

void QTZSystemDisk_Final(PQTZSystemDisk disk)
{
    if (disk == nullptr)
        return;
    if (disk->m_dev != nullptr)
        disk->m_dev->closeHandle(disk->m_dev);
    free(disk);
}

PNVMEDiskManagement GetNVMEDiskManagementInstance(void)
{
    PNVMEDiskManagement manager = &g_NVMEDiskManagement;
    // The global starts zeroed, so a null Final means that the method pointers are not set yet.
    if (manager->Final == nullptr) {
        manager->addOSDisk = NVMEDiskManagement_addOSDisk;
        manager->Final = NVMEDiskManagement_Final;
    }
    return manager;
}

QTZ_BOOLEAN NVMEDiskManagement_addOSDisk(PNVMEDiskManagement manager, PDevice device, const char *path,
                                         QTZ_U8 nsid, QTZ_U16 adapter)
{
    PQTZSystemDisk disk = CreateQTZSystemDiskInstance(device, path);
    if (disk == nullptr) {
        device->closeHandle(device);
        return 0;
    }
    disk->m_nsid = nsid;
    disk->m_adapter = adapter;
    const IdentifyResult identified = identify(disk);
    if (identified == kOurs && manager->m_os_count < QTZ_MAX_OS_DISKS) {
        manager->m_os_devs[manager->m_os_count++] = disk;
        return 1;
    }
    disk->Final(disk);
    /* Another maker's controller is not ours to guard; one that could not
     * be identified, or found no free slot, holds the boot disk unguarded. */
    return identified == kOtherMaker;
}

void NVMEDiskManagement_Final(PNVMEDiskManagement manager)
{
    for (QTZ_U8 i = 0; i < manager->m_os_count && i < QTZ_MAX_OS_DISKS; i++) {
        if (manager->m_os_devs[i] != nullptr)
            manager->m_os_devs[i]->Final(manager->m_os_devs[i]);
        manager->m_os_devs[i] = nullptr;
    }
    manager->m_os_count = 0;
    manager->m_scan_undecided = 0;
    memset(manager->m_undecided, 0, sizeof(manager->m_undecided));
}

void NVMEDiskManagement_setScanUndecided(PNVMEDiskManagement manager) { manager->m_scan_undecided = 1; }

void NVMEDiskManagement_setUndecided(PNVMEDiskManagement manager, QTZ_U16 adapter)
{
    if (adapter < QTZ_MAX_DEVICES)
        manager->m_undecided[adapter] = 1;
}

QTZ_BOOLEAN NVMEDiskManagement_isDecided(PNVMEDiskManagement manager, QTZ_U16 adapter)
{
    return !manager->m_scan_undecided && adapter < QTZ_MAX_DEVICES && !manager->m_undecided[adapter];
}
