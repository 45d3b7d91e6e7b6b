// Placeholder until the stand-in library is built.
#include "vmkmgmt.h"

extern "C" int vmk_MgmtUserInit(vmk_MgmtApiSignature *, uint64_t, vmk_MgmtHandle *) { return 1; }
extern "C" int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtHandle, uint64_t, uint64_t, uint32_t, ...) { return 1; }
extern "C" int vmk_MgmtUserDestroy(vmk_MgmtHandle) { return 1; }
