/* Discovery on the platform's NVMe driver: which adapters are the maker's
 * controllers, and where each sits. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device/common/device_management.h"
#include "device/common/pair_device.h"
#include "device/vmware/nvme_device.h"
#include "device/vmware/smbios.h"
#include "function/osvolume/vmware/host_tool.h"
#include "qtz_api.h"
#include "qtz_build_settings.h"

namespace {

/* The Identify Controller data and a vendor reply block are both this long. */
const QTZ_U16 kBlockSize = NVME_IDENTIFY_SIZE;
// The subsystem NQN field of the Identify Controller data starts at byte 768. Its first 60 bytes
// are shown as characters; the byte right after them, 768 + 60 = 828, is shown as a decimal
// number. The finished text fills 92 bytes, 60 of characters and 32 for the number and its
// padding.
const size_t kNqnOffset = 768;
const size_t kNqnShown = 60;
const size_t kNqnTailByte = 828;
const size_t kNqnTextEnd = 92;
/* Where the controller information record starts in its reply, and the
 * fields read from it. */
const size_t kInfoDid = 8 + 20;
const size_t kInfoFunction = 8 + 156;
const size_t kInfoDevice = 8 + 157;
const size_t kInfoBus = 8 + 158;

QTZ_U32 readAdapterInfo(PDevice device, QTZ_U8 *data)
{
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof(cmd));
    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo, 0);
    cmd.cdw_flag = 0x1001;
    // Callers pass uninitialised stack arrays; clearing them makes bytes the command does not
    // write read as 0.
    memset(data, 0, kBlockSize);
    return device->sendPassthruAdmin(device, &cmd, nullptr, 0, data, kBlockSize);
}

/* Makes the registry entry of an accepted controller; false when memory
 * runs out. */
bool addController(PDeviceManagement dm, PDevice nvme, const char *name)
{
    // On success the pair owns nvme. On failure nvme is still open and the caller closes it.
    PDevice pair = CreatePairCMDDeviceInstance(nvme);
    if (pair == nullptr)
        return false;
    // Device_initData zeroed the field, so copying at most 255 bytes leaves a terminator in place.
    strncpy(pair->device_path, name, QTZ_DEVICE_PATH_LEN - 1);
    /* Without a position there is no bus to look the slot up by. */
    if (GetBDFfromSimpleAdapterInfo(nvme, pair->bus_dev_fun) == 0)
        get_SMBIOS_slot_ID(pair->bus_dev_fun, &pair->slot_id);
    // A failure here only leaves the text empty; the controller is still registered.
    get_identify_subnqn(nvme, pair->subnqn);
    // The caller has checked that m_count is below QTZ_MAX_DEVICES.
    dm->m_devs[dm->m_count++] = pair;
    return true;
}

bool digitsOnly(const char *text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; text++) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// Travels through QTZ_RunHostTool's context pointer to bdfLine. text is the output and needs
// QTZ_DEVICE_BDF_LEN bytes.
struct BdfSearch {
    char *text;
    const char *adapter;
};

// Returns 1 once a position has been copied and 0 for a line it passes over.
int bdfLine(const char *line, void *context)
{
    BdfSearch *search = (BdfSearch *)context;
    if (strstr(line, "vmhb") == nullptr || strstr(line, search->adapter) == nullptr)
        return 0;
    const char *colon = strchr(line, ':');
    if (colon == nullptr)
        return 0;
    // The position runs from after the first colon to the next blank: a line starting
    // "0000:03:00.0 " gives "03:00.0". Longer text is cut to 31 characters to leave room for the
    // terminator.
    const char *start = colon + 1;
    size_t n = strcspn(start, " \t");
    if (n >= QTZ_DEVICE_BDF_LEN)
        n = QTZ_DEVICE_BDF_LEN - 1;
    memcpy(search->text, start, n);
    search->text[n] = '\0';
    return 1;
}

}  // namespace

QTZ_U8 DeviceManagement_DeviceID(PDevice device)
{
    QTZ_U8 data[kBlockSize];
    return readAdapterInfo(device, data) == 0 && QTZ_GetLE16(data + kInfoDid) == QTZ_CHIP_PCI_DID;
}

QTZ_U8 DeviceManagement_identify(PDevice device)
{
    QTZ_U8 data[kBlockSize];
    if (NVMEDevice_identifyController(device, data) != 0)
        return 0;
    QTZ_U16 vid = QTZ_GetLE16(data);
    // A filter replaces the built-in test altogether: the vendor id alone decides and the device
    // id is not read.
    if (gVIDFormCLI != 0)
        return vid == gVIDFormCLI;
    // The order matters: the vendor-specific command behind DeviceManagement_DeviceID is sent here
    // only after the vendor id has matched.
    return vid == QTZ_MAKER_PCI_VID && DeviceManagement_DeviceID(device);
}

QTZ_U32 GetBDFfromSimpleAdapterInfo(PDevice device, char *text)
{
    QTZ_U8 data[kBlockSize];
    QTZ_U32 status = readAdapterInfo(device, data);
    if (status == 0) {
        unsigned f = data[kInfoFunction], d = data[kInfoDevice], b = data[kInfoBus];
        // A PCI function number is 0 to 7. A larger byte is read as device and function combined,
        // five bits and three, and the separate device byte is ignored: bus 3 with 0x0A gives
        // device 1, function 2, so "03:01.02".
        if (f < 8)
            snprintf(text, QTZ_DEVICE_BDF_LEN, "%02x:%02x.%02x", b, d, f);
        else
            snprintf(text, QTZ_DEVICE_BDF_LEN, "%02x:%02x.%02x", b, f >> 3, f & 7);
    }
    return status;
}

void QTZ_SUBNQNFromIdentify(const QTZ_U8 *identify, char *text)
{
    for (size_t i = 0; i < kNqnShown; i++) {
        QTZ_U8 c = identify[kNqnOffset + i];
        // Zero bytes become spaces, so the text does not end before the number appended after the
        // 60 characters.
        text[i] = c != 0 ? (char)c : ' ';
    }
    // Clearing the tail both terminates the text and pads it: a byte value of 7 puts "7" at index
    // 60 and zeros at 61 to 91.
    char tail[kNqnTextEnd - kNqnShown];
    memset(tail, 0, sizeof(tail));
    snprintf(tail, sizeof(tail), "%d", identify[kNqnTailByte]);
    memcpy(text + kNqnShown, tail, sizeof(tail));
}

QTZ_U32 get_identify_subnqn(PDevice device, char *text)
{
    QTZ_U8 data[kBlockSize];
    QTZ_U32 status = NVMEDevice_identifyController(device, data);
    if (status == 0)
        QTZ_SUBNQNFromIdentify(data, text);
    return status;
}

void DeviceManagement_ScanV2(PDeviceManagement dm)
{
    if (Nvme_GetAdapterList(&adapterList) != 0) {
        fputs("Failed to initialize NVMe.", stdout);
        fflush(stdout);
        return;
    }
    QTZ_U32 count = Nvme_AdapterCount(&adapterList);
    for (QTZ_U32 i = 0; i < count && dm->m_count < QTZ_MAX_DEVICES; i++) {
        char name[NVME_MGMT_NAME_LEN + 1];
        Nvme_CopyName(name, adapterList.adapters[i].name);
        // m_count is the registry index this controller gets if accepted. A rejected adapter
        // leaves it unchanged, so the next one is created with the same number.
        PDevice nvme = CreateNVMEDeviceInstance(name, dm->m_count);
        if (nvme == nullptr)
            continue;
        // The loop owns nvme until addController succeeds, so both a rejection and a lack of
        // memory close it here.
        if (!DeviceManagement_identify(nvme) || !addController(dm, nvme, name))
            nvme->closeHandle(nvme);
    }
}

// Repeats passes over neighbouring pairs until one makes no exchange. The order is textual, so
// "/dev/nvme10" comes before "/dev/nvme2".
void sorting(char paths[][QTZ_DEVICE_PATH_LEN], PDevice *devices, QTZ_U16 count)
{
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (QTZ_U16 i = 0; i + 1 < count; i++) {
            // Equal paths must stay put; exchanging them would set the flag on every pass and the
            // loop would not end.
            if (strcmp(paths[i], paths[i + 1]) <= 0)
                continue;
            char text[QTZ_DEVICE_PATH_LEN];
            memcpy(text, paths[i], sizeof(text));
            memcpy(paths[i], paths[i + 1], sizeof(text));
            memcpy(paths[i + 1], text, sizeof(text));
            PDevice device = devices[i];
            devices[i] = devices[i + 1];
            devices[i + 1] = device;
            exchanged = true;
        }
    }
}

// Registers controllers from their /dev nodes. Only device_path is filled in; position, slot and
// NQN keep the values of Device_initData, unlike after ScanV2.
void DeviceManagement_Scan(PDeviceManagement dm)
{
    DIR *dir = opendir("/dev");
    if (dir == nullptr)
        return;
    // One row per registry slot, 1088 * 256 = 278528 bytes, taken from the heap rather than the
    // stack.
    char (*paths)[QTZ_DEVICE_PATH_LEN] =
        (char (*)[QTZ_DEVICE_PATH_LEN])calloc(QTZ_MAX_DEVICES, QTZ_DEVICE_PATH_LEN);
    if (paths == nullptr) {
        closedir(dir);
        return;
    }
    // Controllers registered before this call keep their indexes; only the ones added from here on
    // are sorted.
    QTZ_U16 first = dm->m_count;
    struct dirent *entry;
    while ((entry = readdir(dir)) != nullptr && dm->m_count < QTZ_MAX_DEVICES) {
        const char *name = entry->d_name;
        // Everything after the fourth character must be a digit, so "nvme0" passes while a
        // namespace node such as "nvme0n1" does not. The length limit leaves room for "/dev/" and
        // the terminator: 250 + 5 + 1 = 256.
        if (strstr(name, "nvme") == nullptr || strlen(name) <= 4 || !digitsOnly(name + 4) ||
            strlen(name) >= QTZ_DEVICE_PATH_LEN - 5)
            continue;
        char path[QTZ_DEVICE_PATH_LEN + 8];
        snprintf(path, sizeof(path), "/dev/%s", name);
        int fd = open(path, O_RDWR);
        if (fd < 0) {
            if (errno == EACCES)
                dm->m_sysDenied = 1;
            break;
        }
        /* The node only had to open; commands go by name through the driver. */
        close(fd);
        PDevice nvme = CreateNVMEDeviceInstance(name, dm->m_count);
        if (nvme == nullptr)
            continue;
        if (!DeviceManagement_identify(nvme)) {
            nvme->closeHandle(nvme);
            continue;
        }
        PDevice pair = CreatePairCMDDeviceInstance(nvme);
        if (pair == nullptr) {
            nvme->closeHandle(nvme);
            continue;
        }
        /* The name was checked to fit above, so the path always does. */
        size_t pathLength = strnlen(path, QTZ_DEVICE_PATH_LEN - 1);
        memcpy(pair->device_path, path, pathLength);
        pair->device_path[pathLength] = '\0';
        // The row has the same index as the registry slot filled next, so it must be written
        // before m_count advances; sorting relies on the match.
        memcpy(paths[dm->m_count], pair->device_path, QTZ_DEVICE_PATH_LEN);
        dm->m_devs[dm->m_count++] = pair;
    }
    closedir(dir);
    sorting(paths + first, dm->m_devs + first, (QTZ_U16)(dm->m_count - first));
    free(paths);
}

// text is written only when a line matches, so a caller should clear it first to tell that nothing
// was found.
void getBusDeviceFun(char *text, const char *adapterName)
{
    const char *const argv[] = {"lspci", "-p", nullptr};
    BdfSearch search = {text, adapterName};
    QTZ_RunHostTool(argv, bdfLine, &search);
}
