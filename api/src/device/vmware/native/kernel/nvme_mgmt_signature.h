/* The NVMe driver's management interface: callback ids, the adapter list it
 * returns, and the signatures that open its global and per-adapter parts. */
#ifndef NVME_MGMT_SIGNATURE_H
#define NVME_MGMT_SIGNATURE_H

#include <stddef.h>
#include <stdint.h>

#include "qtz_types.h"
#include "vmkmgmt.h"

#define NVME_MGMT_SIGNATURE_VERSION 0x01000000u
#define NVME_MGMT_GLOBAL_NAME "nvmeMgmt"
#define NVME_MGMT_VENDOR "VMware"

#define NVME_MGMT_NAME_LEN 32
#define NVME_MGMT_MAX_ADAPTERS 64

enum {
    NVME_MGMT_GLOBAL_CB_LISTADAPTERS = 16,
    NVME_MGMT_GLOBAL_CB_SETLOGLEVEL = 17,
    NVME_MGMT_GLOBAL_NUM_CALLBACKS = 2,
};

enum {
    NVME_MGMT_CB_SMART = 16,
    NVME_MGMT_CB_IOCTL = 17,
    NVME_MGMT_ADAPTER_NUM_CALLBACKS = 2,
};

#pragma pack(push, 1)

/* One adapter of the driver. Neither text needs a terminating NUL. */
typedef struct nvmeAdapterInfo {
    char name[NVME_MGMT_NAME_LEN];      /* adapter name, such as vmhba2 */
    char signature[NVME_MGMT_NAME_LEN]; /* name of its management signature */
    uint64_t status;
    uint64_t cookie;
} nvmeAdapterInfo;

typedef struct nvme_adapter_list {
    QTZ_U32 count;
    QTZ_U32 pad;
    nvmeAdapterInfo adapters[NVME_MGMT_MAX_ADAPTERS];
} nvme_adapter_list;

#pragma pack(pop)

static_assert(sizeof(nvmeAdapterInfo) == 80, "nvmeAdapterInfo size");
static_assert(offsetof(nvmeAdapterInfo, signature) == 32, "signature offset");
static_assert(offsetof(nvmeAdapterInfo, status) == 64, "status offset");
static_assert(offsetof(nvmeAdapterInfo, cookie) == 72, "cookie offset");
static_assert(offsetof(nvme_adapter_list, adapters) == 8, "adapters offset");
static_assert(sizeof(nvme_adapter_list) == 8 + 5120, "nvme_adapter_list size");

/* Size of the SMART callback's reply. */
#define NVME_MGMT_SMART_REPLY_SIZE 208

extern vmk_MgmtCallbackInfo globalCallbacks[NVME_MGMT_GLOBAL_NUM_CALLBACKS];
extern vmk_MgmtApiSignature globalSignature;
extern vmk_MgmtCallbackInfo nvmeCallbacks[NVME_MGMT_ADAPTER_NUM_CALLBACKS];

#endif
