/*
 * Defines the management library's three calls in the program itself, so each call arrives here
 * first and is either answered from the fuzz input or passed on to the next definition of the same
 * name. Opening a handle records in adapterHandles whether its signature was something other than
 * the global one; a later ioctl looks that up to decide whether answer() may serve it, and
 * destroying the handle drops the entry. The source pointer, set through answerFrom, is the switch
 * that the open and ioctl paths read.
 */
#include "fuzz_controller.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>

#include "device/vmware/native/user/nvme_mgmt.h"
#include "tempdir.h"

namespace {

using InitFn = int (*)(vmk_MgmtApiSignature *, uint64_t, vmk_MgmtHandle *);
using InvokeFn = int (*)(vmk_MgmtHandle, uint64_t, uint64_t, uint32_t, ...);
using DestroyFn = int (*)(vmk_MgmtHandle);

template <class Fn>
Fn next(const char *name) {
    // RTLD_NEXT starts the search after the object that holds this code; a default lookup could
    // return the function defined here, which would then call itself without end.
    Fn fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    if (fn == nullptr) {
        fprintf(stderr, "fuzz controller: no %s after the program\n", name);
        abort();
    }
    return fn;
}

// Handles opened here while answering from the input; the emulated host's
// own stay below.
const vmk_MgmtHandle kOwnHandles = 0x7F0000000000ull;

qtzfuzz::Input *source = nullptr;
std::map<vmk_MgmtHandle, bool> adapterHandles;  // handle -> opened on an adapter's signature
qtztest::TempDir *hostDir = nullptr;

int answer(usr_io *io) {
    qtzfuzz::Input &in = *source;
    if (in.left() == 0) return 1;
    const uint8_t s = in.u8();
    if (s == 0xFF) return 1;
    memset(&io->comp, 0, sizeof io->comp);
    io->status = 0;
    if (s >= 0xE0) {
        const uint8_t sc = in.u8();
        // The status code goes into bits 1 to 8 and its type into bits 9 to 11, with bit 0 left
        // clear: s = 0xE2 and sc = 0x81 give 0x400 | 0x102 = 0x502.
        io->comp.status = static_cast<QTZ_U16>((s & 7u) << 9 | static_cast<unsigned>(sc) << 1);
        io->status = 1;
    }
    // The block is taken from the input whatever the command's direction, so the layout of an
    // answer does not depend on the command it meets.
    const std::vector<uint8_t> data = in.bytes(in.u16());
    if (io->direction == USR_IO_TO_HOST && io->addr != 0) {
        const size_t n = data.size() < io->length ? data.size() : io->length;
        if (n > 0) memcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(io->addr)), data.data(), n);
    }
    return 0;
}

}  // namespace

extern "C" int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, uint64_t cookie, vmk_MgmtHandle *handle) {
    static const InitFn real = next<InitFn>("vmk_MgmtUserInit");
    // Never reset, so a handle left over from one run is not handed out again in the next.
    static vmk_MgmtHandle nextOwn = kOwnHandles;
    // While answering from the input, adapters open here: the emulated host
    // is not asked at all.
    if (source != nullptr && signature != nullptr && handle != nullptr &&
        strncmp(signature->name, NVME_MGMT_GLOBAL_NAME, sizeof signature->name) != 0) {
        *handle = nextOwn++;
        adapterHandles[*handle] = true;
        return 0;
    }
    const int rc = real(signature, cookie, handle);
    // Handles of the emulated host are recorded too, so an adapter opened before answerFrom was
    // called is answered from the input afterwards.
    if (rc == 0 && signature != nullptr && handle != nullptr)
        adapterHandles[*handle] = strncmp(signature->name, NVME_MGMT_GLOBAL_NAME, sizeof signature->name) != 0;
    return rc;
}

extern "C" int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtHandle handle, uint64_t instanceId, uint64_t callbackId,
                                              uint32_t argCount, ...) {
    static const InvokeFn real = next<InvokeFn>("vmk_MgmtUserCallbackInvokeInt");
    // Unpacked because "..." cannot be forwarded as it stands; slots the caller did not fill stay
    // null, and argCount still tells the real function how many count.
    void *args[VMK_MGMT_MAX_PARMS] = {};
    va_list ap;
    va_start(ap, argCount);
    for (uint32_t i = 0; i < argCount && i < VMK_MGMT_MAX_PARMS; ++i) args[i] = va_arg(ap, void *);
    va_end(ap);
    const auto open = adapterHandles.find(handle);
    // An ioctl on an adapter handle opened here is kept from the real library even when no input
    // is set, as that library never issued the handle.
    if (open != adapterHandles.end() && open->second && callbackId == NVME_MGMT_CB_IOCTL && argCount == 2 &&
        args[1] != nullptr && (source != nullptr || handle >= kOwnHandles)) {
        if (source == nullptr) return 1;  // a handle of a finished run
        return answer(static_cast<usr_io *>(args[1]));
    }
    return real(handle, instanceId, callbackId, argCount, args[0], args[1], args[2], args[3]);
}

extern "C" int vmk_MgmtUserDestroy(vmk_MgmtHandle handle) {
    static const DestroyFn real = next<DestroyFn>("vmk_MgmtUserDestroy");
    adapterHandles.erase(handle);
    return handle >= kOwnHandles ? 0 : real(handle);
}

namespace qtzfuzz {

void useEmulatedHost(const char *hostJson) {
    hostDir = new qtztest::TempDir();
    const std::string path = hostDir->file("host.json");
    FILE *f = fopen(path.c_str(), "w");
    // The result of fclose counts as well, because buffered text may only fail to reach the disk
    // at that point.
    if (f == nullptr || fputs(hostJson, f) < 0 || fclose(f) != 0) abort();
    setenv("QTZEMU_HOST", path.c_str(), 1);
    unsetenv("QTZEMU_LOG");
    setenv("PATH", "/usr/bin:/bin", 1);
    // Files that the code under test writes land there too.
    if (chdir(hostDir->path().c_str()) != 0) abort();
    atexit([] { delete hostDir; });
}

void answerFrom(Input *in) { source = in; }

}  // namespace qtzfuzz
