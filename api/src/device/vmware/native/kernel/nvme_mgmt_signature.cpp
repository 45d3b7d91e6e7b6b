/*
 * Tables that describe the driver's management callbacks to the vmkmgmt library, one set for the
 * whole driver and one per adapter. Callers pick an entry by its callback id and must pass
 * parameters in the order, sizes and directions listed.
 */
#include "device/vmware/native/kernel/nvme_mgmt_signature.h"

#include "device/vmware/common/kernel/qtz_usr_io.h"

// The adapter list takes two output parameters, a count and 64 entries of 80 bytes (5120 in all),
// so the pad field of nvme_adapter_list is not transferred.
vmk_MgmtCallbackInfo globalCallbacks[NVME_MGMT_GLOBAL_NUM_CALLBACKS] = {
    {VMK_MGMT_CALLBACK_LOCATION_KERNEL, nullptr, 1, 2,
     {sizeof(QTZ_U32), sizeof(nvmeAdapterInfo) * NVME_MGMT_MAX_ADAPTERS, 0, 0},
     {VMK_MGMT_PARAM_OUT, VMK_MGMT_PARAM_OUT, 0, 0},
     NVME_MGMT_GLOBAL_CB_LISTADAPTERS},
    {VMK_MGMT_CALLBACK_LOCATION_KERNEL, nullptr, 1, 2,
     {sizeof(QTZ_U32), sizeof(QTZ_U32), 0, 0},
     {VMK_MGMT_PARAM_IN, VMK_MGMT_PARAM_IN, 0, 0},
     NVME_MGMT_GLOBAL_CB_SETLOGLEVEL},
};

vmk_MgmtApiSignature globalSignature = {
    NVME_MGMT_SIGNATURE_VERSION, NVME_MGMT_GLOBAL_NAME, NVME_MGMT_VENDOR,
    NVME_MGMT_GLOBAL_NUM_CALLBACKS, globalCallbacks,
};

vmk_MgmtCallbackInfo nvmeCallbacks[NVME_MGMT_ADAPTER_NUM_CALLBACKS] = {
    {VMK_MGMT_CALLBACK_LOCATION_KERNEL, nullptr, 1, 2,
     {sizeof(QTZ_U32), NVME_MGMT_SMART_REPLY_SIZE, 0, 0},
     {VMK_MGMT_PARAM_IN, VMK_MGMT_PARAM_OUT, 0, 0},
     NVME_MGMT_CB_SMART},
    {VMK_MGMT_CALLBACK_LOCATION_KERNEL, nullptr, 1, 2,
     {sizeof(QTZ_U32), sizeof(usr_io), 0, 0},
     {VMK_MGMT_PARAM_IN, VMK_MGMT_PARAM_INOUT, 0, 0},
     NVME_MGMT_CB_IOCTL},
};
