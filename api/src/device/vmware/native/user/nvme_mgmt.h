/* User side of the NVMe driver's management interface: the adapter list,
 * a handle per adapter and the driver ioctl through which admin commands
 * reach a controller. */
#ifndef NVME_MGMT_H
#define NVME_MGMT_H

#include "device/vmware/common/kernel/qtz_usr_io.h"
#include "device/vmware/native/kernel/nvme_mgmt_signature.h"
#include "qtz_types.h"
#include "vmkmgmt.h"

/* An open adapter; the caller owns it from Nvme_Open to Nvme_Close. */
typedef struct nvme_handle {
    char name[NVME_MGMT_NAME_LEN + 1];
    vmk_MgmtHandle handle;
} nvme_handle;

/* The entries of a list that may be used, whatever count the driver wrote. */
QTZ_U32 Nvme_AdapterCount(const nvme_adapter_list *list);

/* Copies a driver name field (not always terminated) into text of at least
 * NVME_MGMT_NAME_LEN + 1 bytes. */
void Nvme_CopyName(char *text, const char field[NVME_MGMT_NAME_LEN]);

/* 1 when a driver name field holds exactly `name`. */
int Nvme_NameEquals(const char field[NVME_MGMT_NAME_LEN], const char *name);

int Nvme_GetAdapterList(nvme_adapter_list *list);
nvme_handle *Nvme_Open(const nvme_adapter_list *list, const char *name);
void Nvme_Close(nvme_handle *handle);
int Nvme_Ioctl(nvme_handle *handle, int code, usr_io *uio);
int Nvme_AdminPassthru(nvme_handle *handle, usr_io *uio);

/* Kept for the driver's other services; the program does not call them. */
int Nvme_SetLogLevel(QTZ_U32 logLevel, QTZ_U32 debugLevel);
int Nvme_IOPassthru(nvme_handle *handle, usr_io *uio);
int Nvme_AdminPassthru_error(nvme_handle *handle, int code, usr_io *uio);
int Nvme_Identify(nvme_handle *handle, int ns, void *buffer);
int Nvme_CreateNamespace_IDT(nvme_handle *handle, int ns, QTZ_U32 snu, QTZ_U32 nnu);
int Nvme_DeleteNamespace_IDT(nvme_handle *handle, int ns);
int Nvme_FWLoadImage(const char *path, void **buffer, QTZ_U32 *size);
int Nvme_FWDownload(nvme_handle *handle, int slot, const void *image, QTZ_U32 size);
int Nvme_FWFindSlot(nvme_handle *handle, int *slot);
int Nvme_FWActivate(nvme_handle *handle, int slot, int action);
int Nvme_FormatNvm(nvme_handle *handle, int ses, int pil, int pi, int ms, int lbaf, int ns);

#endif
