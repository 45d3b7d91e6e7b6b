/*
 * Wraps the driver's management interface for user code: short sessions on the global signature
 * list the adapters or set log levels, while a handle opened by name from that list reaches one
 * adapter. Most command functions zero a usr_io, fill in dwords, buffer and time-out, and send it
 * through Nvme_AdminPassthru and Nvme_Ioctl. The list must be fetched before Nvme_Open, and an
 * opened handle ends in Nvme_Close. Session and command calls return 0 on success, otherwise the
 * management call's result, the driver's status or a local negative code.
 */
#include "device/vmware/native/user/nvme_mgmt.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qtz_admin.h"

namespace {

const uint64_t kTwoSecondsUs = 2000000;
const uint64_t kFormatTimeoutUs = 1800000000; /* 30 minutes */
// A multiple of four, so that each piece's offset divides exactly into dwords in Nvme_FWDownload.
const QTZ_U32 kFirmwarePiece = 8192;

// Stores the buffer's address, not its content, so the buffer must stay valid until the command
// has returned.
void fillData(usr_io *uio, QTZ_U8 direction, void *buffer, QTZ_U32 length)
{
    uio->direction = direction;
    uio->addr = (uint64_t)(uintptr_t)buffer;
    uio->length = length;
}

}  // namespace

QTZ_U32 Nvme_AdapterCount(const nvme_adapter_list *list)
{
    // Keeps loops inside the adapters array: a count of 70 is used as 64.
    return list->count < NVME_MGMT_MAX_ADAPTERS ? list->count : NVME_MGMT_MAX_ADAPTERS;
}

void Nvme_CopyName(char *text, const char field[NVME_MGMT_NAME_LEN])
{
    // A name that fills all 32 bytes has no NUL; n is then 32 and the terminator goes to text[32],
    // hence the 33 bytes the caller must provide.
    size_t n = strnlen(field, NVME_MGMT_NAME_LEN);
    memcpy(text, field, n);
    text[n] = '\0';
}

int Nvme_NameEquals(const char field[NVME_MGMT_NAME_LEN], const char *name)
{
    size_t n = strnlen(field, NVME_MGMT_NAME_LEN);
    // Looking one character past the field size gives 33 for a longer name, which can't equal n,
    // so a name that merely shares the first 32 characters doesn't match.
    return strnlen(name, NVME_MGMT_NAME_LEN + 1) == n && memcmp(field, name, n) == 0;
}

int Nvme_GetAdapterList(nvme_adapter_list *list)
{
    // Cleared first, so that a failed init leaves a count of 0 and a later Nvme_Open finds no
    // adapter.
    memset(list, 0, sizeof(*list));
    vmk_MgmtHandle handle = 0;
    int rc = vmk_MgmtUserInit(&globalSignature, 0, &handle);
    if (rc != 0)
        return rc;
    rc = vmk_MgmtUserCallbackInvokeInt(handle, 0, NVME_MGMT_GLOBAL_CB_LISTADAPTERS, 2, &list->count,
                                       list->adapters);
    vmk_MgmtUserDestroy(handle);
    return rc;
}

// Takes the first entry with this name. Null stands for no such adapter, no memory or a failed
// init alike, and nothing is left allocated then.
nvme_handle *Nvme_Open(const nvme_adapter_list *list, const char *name)
{
    QTZ_U32 count = Nvme_AdapterCount(list);
    for (QTZ_U32 i = 0; i < count; i++) {
        const nvmeAdapterInfo *entry = &list->adapters[i];
        if (!Nvme_NameEquals(entry->name, name))
            continue;
        nvme_handle *handle = (nvme_handle *)calloc(1, sizeof(nvme_handle));
        if (handle == nullptr)
            return nullptr;
        Nvme_CopyName(handle->name, entry->name);

        vmk_MgmtApiSignature signature;
        memset(&signature, 0, sizeof(signature));
        signature.version = NVME_MGMT_SIGNATURE_VERSION;
        // The list names each adapter's own signature; version, vendor and callback table are the
        // same for all adapters.
        memcpy(signature.name, entry->signature, sizeof(signature.name));
        strncpy(signature.vendor, NVME_MGMT_VENDOR, sizeof(signature.vendor) - 1);
        signature.numCallbacks = NVME_MGMT_ADAPTER_NUM_CALLBACKS;
        signature.callbacks = nvmeCallbacks;
        if (vmk_MgmtUserInit(&signature, 0, &handle->handle) != 0) {
            free(handle);
            return nullptr;
        }
        return handle;
    }
    return nullptr;
}

void Nvme_Close(nvme_handle *handle)
{
    // The handle is dereferenced, so it must not be null, and it is gone afterwards.
    vmk_MgmtUserDestroy(handle->handle);
    free(handle);
}

int Nvme_Ioctl(nvme_handle *handle, int code, usr_io *uio)
{
    // The callback takes its parameters by address, so the code needs a variable of its own. The
    // driver's answer comes back in the same uio.
    int ioctlCode = code;
    return vmk_MgmtUserCallbackInvokeInt(handle->handle, 0, NVME_MGMT_CB_IOCTL, 2, &ioctlCode, uio);
}

int Nvme_AdminPassthru(nvme_handle *handle, usr_io *uio)
{
    int rc = Nvme_Ioctl(handle, NVME_IOCTL_ADMIN_CMD, uio);
    // The driver's status is looked at only when the management call itself worked.
    return rc != 0 ? rc : (int)uio->status;
}

int Nvme_SetLogLevel(QTZ_U32 logLevel, QTZ_U32 debugLevel)
{
    vmk_MgmtHandle handle = 0;
    int rc = vmk_MgmtUserInit(&globalSignature, 0, &handle);
    if (rc != 0)
        return rc;
    rc = vmk_MgmtUserCallbackInvokeInt(handle, 0, NVME_MGMT_GLOBAL_CB_SETLOGLEVEL, 2, &logLevel,
                                       &debugLevel);
    vmk_MgmtUserDestroy(handle);
    return rc;
}

int Nvme_IOPassthru(nvme_handle *handle, usr_io *uio)
{
    int rc = Nvme_Ioctl(handle, NVME_IOCTL_IO_CMD, uio);
    return rc != 0 ? rc : (int)uio->status;
}

int Nvme_AdminPassthru_error(nvme_handle *handle, int code, usr_io *uio)
{
    // Unlike the passthru calls above, this leaves uio->status out of the result; the caller has
    // to read it from the record.
    return Nvme_Ioctl(handle, code, uio);
}

int Nvme_Identify(nvme_handle *handle, int ns, void *buffer)
{
    usr_io uio;
    memset(&uio, 0, sizeof(uio));
    uio.cmd.dw[0] = nvme_admin_identify;
    // A negative ns asks for the controller data (CNS 1, namespace 0); otherwise CNS stays 0 and
    // the data of namespace ns is read. The buffer needs 4096 bytes either way.
    if (ns < 0)
        uio.cmd.dw[10] = 1;
    else
        uio.cmd.dw[1] = (QTZ_U32)ns;
    uio.namespaceID = 0xFF;
    fillData(&uio, USR_IO_TO_HOST, buffer, 4096);
    uio.timeoutUs = kTwoSecondsUs;
    return Nvme_AdminPassthru(handle, &uio);
}

/* The namespace command of the driver's own set, no data. */
static int namespaceIdt(nvme_handle *handle, int ns, QTZ_U32 operation, QTZ_U32 snu, QTZ_U32 nnu)
{
    usr_io uio;
    memset(&uio, 0, sizeof(uio));
    uio.cmd.dw[0] = nvme_admin_namespace_idt;
    uio.cmd.dw[1] = (QTZ_U32)ns;
    uio.namespaceID = (QTZ_U8)ns;
    uio.cmd.dw[12] = operation;
    uio.cmd.dw[13] = snu;
    uio.cmd.dw[14] = nnu;
    uio.timeoutUs = kTwoSecondsUs;
    return Nvme_AdminPassthru(handle, &uio);
}

int Nvme_CreateNamespace_IDT(nvme_handle *handle, int ns, QTZ_U32 snu, QTZ_U32 nnu)
{
    // Operation 3 creates and operation 2 deletes; the delete sends zeros for snu and nnu.
    return namespaceIdt(handle, ns, 3, snu, nnu);
}

int Nvme_DeleteNamespace_IDT(nvme_handle *handle, int ns) { return namespaceIdt(handle, ns, 2, 0, 0); }

// Reads a whole firmware file into memory that the caller must free. The outputs are written only
// on success. Failures give -2 for open, -1 for fstat or a file that isn't regular, -12 for too
// large or no memory, -5 for read and -9 for close.
int Nvme_FWLoadImage(const char *path, void **buffer, QTZ_U32 *size)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        fprintf(stderr, "ERROR: Failed to open firmware image.\n");
        return -2;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        fprintf(stderr, "ERROR: Failed to call fstat.\n");
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        fprintf(stderr, "ERROR: %s is not a file.\n", path);
        close(fd);
        return -1;
    }
    /* An image must fit the 32-bit size that the download counts in. */
    void *data = st.st_size <= 0x7FFFFFFF ? malloc(st.st_size > 0 ? (size_t)st.st_size : 1) : nullptr;
    // An empty file still gets one byte, so null means either an image over the size limit,
    // printed as -1, or a failed allocation.
    if (data == nullptr) {
        fprintf(stderr, "ERROR: Failed to malloc %d bytes.\n",
                st.st_size <= 0x7FFFFFFF ? (int)st.st_size : -1);
        close(fd);
        return -12;
    }
    size_t done = 0;
    // One read may return less than asked, so it goes on until the size from fstat is reached. A
    // file that ends earlier counts as a failure, never as a shorter image.
    while (done < (size_t)st.st_size) {
        ssize_t n = read(fd, (char *)data + done, (size_t)st.st_size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fprintf(stderr, "ERROR: Failed to read firmware image: %s.\n",
                    n < 0 ? strerror(errno) : "unexpected end of file");
            free(data);
            close(fd);
            return -5;
        }
        done += (size_t)n;
    }
    if (close(fd) != 0) {
        fprintf(stderr, "ERROR: Failed to close fd: %d.\n", fd);
        free(data);
        return -9;
    }
    *buffer = data;
    *size = (QTZ_U32)st.st_size;
    return 0;
}

// Sends the image piece by piece and stops at the first failure. The slot argument is ignored
// here; Nvme_FWActivate names the slot. A size of 0 sends nothing and returns 0.
int Nvme_FWDownload(nvme_handle *handle, int, const void *image, QTZ_U32 size)
{
    QTZ_U8 *piece = (QTZ_U8 *)malloc(kFirmwarePiece);
    if (piece == nullptr) {
        fprintf(stderr, "ERROR: Failed to malloc %d bytes.\n", (int)kFirmwarePiece);
        return -12;
    }
    int rc = 0;
    for (QTZ_U32 offset = 0; offset < size && rc == 0; offset += kFirmwarePiece) {
        QTZ_U32 length = size - offset < kFirmwarePiece ? size - offset : kFirmwarePiece;
        QTZ_U32 padded = (length + 3) & ~3u; /* whole dwords; the tail is zero */
        memset(piece, 0, kFirmwarePiece);
        // Copied out so that padding comes from the cleared piece and not from bytes beyond the
        // end of the image.
        memcpy(piece, (const QTZ_U8 *)image + offset, length);
        usr_io uio;
        memset(&uio, 0, sizeof(uio));
        uio.cmd.dw[0] = nvme_admin_download_fw;
        uio.cmd.dw[1] = 0xFFFFFFFF;
        // The dword count is sent less one. An image of 10001 bytes goes as 8192 bytes (dword 10
        // is 2047, dword 11 is 0), then 1809 bytes padded to 1812 (452 and 2048).
        uio.cmd.dw[10] = padded / 4 - 1;
        uio.cmd.dw[11] = offset / 4;
        fillData(&uio, USR_IO_TO_CONTROLLER, piece, padded);
        uio.timeoutUs = kTwoSecondsUs;
        rc = Nvme_AdminPassthru(handle, &uio);
    }
    free(piece);
    return rc;
}

int Nvme_FWFindSlot(nvme_handle *handle, int *slot)
{
    QTZ_U8 log[512];
    memset(log, 0, sizeof(log));
    usr_io uio;
    memset(&uio, 0, sizeof(uio));
    uio.cmd.dw[0] = nvme_admin_get_log_page;
    uio.cmd.dw[1] = 0xFFFFFFFF;
    // Log page 3 is the firmware slot log; 127 is the zero-based count of 128 dwords, the 512
    // bytes of log.
    uio.cmd.dw[10] = 0x03 | (127u << 16);
    fillData(&uio, USR_IO_TO_HOST, log, sizeof(log));
    uio.timeoutUs = kTwoSecondsUs;
    if (Nvme_AdminPassthru(handle, &uio) != 0)
        return -5;
    for (int i = 0; i < 7; i++) {
        // The revision texts start at byte 8 with 8 bytes per slot, so slot 3 is at byte 24. A
        // zero first byte counts as free, and the lowest free slot is returned.
        if (log[8 + 8 * i] == 0) {
            *slot = i + 1;
            return 0;
        }
    }
    return -22;
}

int Nvme_FWActivate(nvme_handle *handle, int slot, int action)
{
    usr_io uio;
    memset(&uio, 0, sizeof(uio));
    uio.cmd.dw[0] = nvme_admin_activate_fw;
    uio.cmd.dw[1] = 0xFFFFFFFF;
    // The slot goes in bits 0 to 2 and the action in bits 3 and 4: slot 2 with action 1 gives
    // 0x0A.
    uio.cmd.dw[10] = (((QTZ_U32)action << 3) & 0x1F) | ((QTZ_U32)slot & 7);
    uio.direction = USR_IO_TO_HOST;
    uio.timeoutUs = kTwoSecondsUs;
    int rc = Nvme_AdminPassthru(handle, &uio);
    if (rc != 0)
        return rc;
    // In NVMe this status says that the new firmware needs a conventional reset to become active.
    // It is returned as 1, not as 0x10B.
    if (usr_io_sct(&uio) == 1 && usr_io_sc(&uio) == 0x0B)
        return 1;
    return (int)(usr_io_sct(&uio) << 8 | usr_io_sc(&uio));
}

int Nvme_FormatNvm(nvme_handle *handle, int ses, int pil, int pi, int ms, int lbaf, int ns)
{
    usr_io uio;
    memset(&uio, 0, sizeof(uio));
    uio.cmd.dw[0] = nvme_admin_format_nvm;
    uio.cmd.dw[1] = (QTZ_U32)ns;
    uio.namespaceID = (QTZ_U8)ns;
    // The fields are not masked, so each argument must fit its bits: lbaf 0 to 15, ms and pil 0 or
    // 1, pi and ses 0 to 7. For example lbaf 1 with ses 1 gives 0x201.
    uio.cmd.dw[10] = (QTZ_U32)lbaf | (QTZ_U32)ms << 4 | (QTZ_U32)pi << 5 | (QTZ_U32)pil << 8 |
                     (QTZ_U32)ses << 9;
    uio.direction = USR_IO_TO_HOST;
    uio.timeoutUs = kFormatTimeoutUs;
    int rc = Nvme_AdminPassthru(handle, &uio);
    if (rc != 0)
        return rc;
    // The completion is checked even when the driver reports 0; type 1 with code 0x0A gives 0x10A.
    return (int)(usr_io_sct(&uio) << 8 | usr_io_sc(&uio));
}
