/* The boot-volume scan over the host's tools: the boot device's identifier,
 * the disk that carries it, and each controller's namespace of that disk. */
#include <stdlib.h>
#include <string.h>

#include "device/vmware/nvme_device.h"
#include "function/log/common/qtz_log.h"
#include "function/osvolume/common/qtz_os_volume.h"
#include "function/osvolume/vmware/host_tool.h"
#include "function/systemdisk/common/qtz_system_disk.h"

namespace {

const size_t kNsidField = 15;

struct FirstLine {
    char text[HOST_TOOL_LINE_MAX + 1];
    bool found;
};

int takeFirst(const char *line, void *context)
{
    FirstLine *first = (FirstLine *)context;
    strcpy(first->text, line);
    first->found = true;
    return 1;
}

/* The first line holding `needle`. */
struct Search {
    const char *needle;
    FirstLine line;
};

int takeMatching(const char *line, void *context)
{
    Search *search = (Search *)context;
    if (strstr(line, search->needle) == nullptr)
        return 0;
    return takeFirst(line, &search->line);
}

/* The first field of a line (fields are separated by blanks and tabs), at
 * most `limit` characters. */
void firstField(const char *line, char *field, size_t limit)
{
    line += strspn(line, " \t");
    size_t n = strcspn(line, " \t");
    if (n > limit)
        n = limit;
    memcpy(field, line, n);
    field[n] = '\0';
}

/* The decimal number, with an optional sign, at the start of the field. */
QTZ_U8 namespaceId(const char *field)
{
    return (QTZ_U8)strtoll(field, nullptr, 10);
}

}  // namespace

void os_vol_scan(PDeviceManagement dm) { scanPhysicalDisk(dm); }

/* A tool that could not be started, failed, or whose output could not be
 * read tells nothing: the controllers it speaks for are left undecided, so
 * that no guard takes its silence for "not the boot disk". */
void scanPhysicalDisk(PDeviceManagement dm)
{
    PNVMEDiskManagement manager = GetNVMEDiskManagementInstance();
    FirstLine boot = {};
    const char *const info[] = {"esxcfg-info", "-b", nullptr};
    if (QTZ_RunHostTool(info, takeFirst, &boot) != 0) {
        NVMEDiskManagement_setScanUndecided(manager);
        return;
    }
    /* No boot device identifier: the host boots from none of these controllers. */
    if (!boot.found || boot.text[0] == '\0')
        return;

    Search vfat = {boot.text, {}};
    const char *const scsidevs[] = {"esxcfg-scsidevs", "-f", nullptr};
    if (QTZ_RunHostTool(scsidevs, takeMatching, &vfat) != 0) {
        NVMEDiskManagement_setScanUndecided(manager);
        return;
    }
    /* No disk carries the boot device's partitions. */
    if (!vfat.line.found)
        return;
    char disk[HOST_TOOL_LINE_MAX + 1];
    firstField(vfat.line.text, disk, HOST_TOOL_LINE_MAX);
    char *colon = strchr(disk, ':');
    if (colon != nullptr)
        *colon = '\0';
    /* A line that holds the identifier but names no disk cannot be read. */
    if (disk[0] == '\0') {
        NVMEDiskManagement_setScanUndecided(manager);
        return;
    }
    add_log("sys disk is %s\n", disk);
    addSystemDisk(disk, dm);
}

void addSystemDisk(const char *disk, PDeviceManagement dm)
{
    PNVMEDiskManagement manager = GetNVMEDiskManagementInstance();
    for (QTZ_U16 i = 0; i < dm->m_count; i++) {
        const char *path = dm->getDevicePath(dm, i);
        const char *const esxcli[] = {"esxcli", "nvme", "device", "namespace", "list", "-A", path, nullptr};
        Search search = {disk, {}};
        if (QTZ_RunHostTool(esxcli, takeMatching, &search) != 0) {
            NVMEDiskManagement_setUndecided(manager, i);
            continue;
        }
        /* A controller that does not show the disk does not hold it; the
         * others are still asked. */
        if (!search.line.found)
            continue;
        char field[kNsidField + 1];
        firstField(search.line.text, field, kNsidField);
        PDevice device = CreateSimpleNVMEDeviceInstance(-1);
        if (device == nullptr) {
            NVMEDiskManagement_setUndecided(manager, i);
            continue;
        }
        strncpy(((PNVMEDevice)device)->name, path, NVME_DEVICE_NAME_LEN - 1);
        if (!manager->addOSDisk(manager, device, path, namespaceId(field), i))
            NVMEDiskManagement_setUndecided(manager, i);
    }
}
