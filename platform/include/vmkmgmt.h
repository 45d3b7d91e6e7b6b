/*
 * User-side interface of the host's management library. The program links
 * against it dynamically; whatever library provides these three calls at
 * load time is the one the program talks to.
 */
#ifndef VMKMGMT_H
#define VMKMGMT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t vmk_MgmtHandle;            /* opaque; 0 is never a valid handle */

enum {
    VMK_MGMT_CALLBACK_LOCATION_KERNEL = 1,
};

enum {
    VMK_MGMT_PARAM_IN = 0,
    VMK_MGMT_PARAM_OUT = 1,
    VMK_MGMT_PARAM_INOUT = 2,
};

#define VMK_MGMT_MAX_PARMS 4
#define VMK_MGMT_NAME_LEN 32

typedef struct vmk_MgmtCallbackInfo {
    uint32_t location;                      /* where the callback runs: 1 = kernel */
    void    *callback;                      /* handler; none on the user side */
    uint32_t synchronous;
    uint32_t numParms;
    uint64_t parmSizes[VMK_MGMT_MAX_PARMS];
    uint32_t parmTypes[VMK_MGMT_MAX_PARMS]; /* 0 in, 1 out, 2 in-out */
    uint64_t callbackId;
} vmk_MgmtCallbackInfo;

typedef struct vmk_MgmtApiSignature {
    uint32_t version;                       /* 0x01000000 */
    char     name[VMK_MGMT_NAME_LEN];
    char     vendor[VMK_MGMT_NAME_LEN];
    uint32_t numCallbacks;
    vmk_MgmtCallbackInfo *callbacks;
} vmk_MgmtApiSignature;

/* Each returns 0 on success. */
int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, uint64_t cookie, vmk_MgmtHandle *handle);
int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtHandle handle, uint64_t instanceId, uint64_t callbackId,
                                  uint32_t argCount, ...);   /* argCount pointers follow */
int vmk_MgmtUserDestroy(vmk_MgmtHandle handle);

#ifdef __cplusplus
}
#endif

#endif
