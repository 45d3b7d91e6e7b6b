// The management library: opens management handles on the NVMe driver's
// global and per-adapter signatures and runs their callbacks, against the
// emulated driver.
#include "vmkmgmt.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "emulator.h"

namespace {

constexpr int kFailure = 1;
constexpr int kBadParameter = 22;
constexpr uint32_t kMaxCallbacks = 32;

// A callback as declared when the handle was opened. A later invocation has to match both the id
// and the parameter count.
struct Declared {
    uint64_t id;
    uint32_t numParms;
};

// What vmk_MgmtUserInit keeps of a signature. `global` selects the callback handler, and
// `signature` names the adapter that commands go to.
struct OpenHandle {
    bool global = false;
    std::string signature;
    std::vector<Declared> callbacks;
};

// The mutex guards both the map and the counter. Numbers only count up from a nonzero start, so a
// closed handle's number is not given to a later one.
struct Handles {
    std::mutex mutex;
    std::map<vmk_MgmtHandle, OpenHandle> open;
    vmk_MgmtHandle next = 0x5100;
};

// A function-local static is built on first use, which works even when a caller runs during static
// initialisation.
Handles &handles() {
    static Handles h;
    return h;
}

// A name that fills all 32 bytes has no terminating zero, so the length is bounded by the field.
std::string fieldText(const char (&field)[VMK_MGMT_NAME_LEN]) {
    return std::string(field, strnlen(field, sizeof field));
}

// Both the global and the per-adapter interface offer callbacks 16 and 17.
bool offered(uint64_t id) { return id == qtzemu::kGlobalListAdapters || id == qtzemu::kGlobalSetLogLevel; }

// Reads two arguments without a count; vmk_MgmtUserCallbackInvokeInt refuses calls with fewer.
int invokeGlobal(uint64_t callbackId, void *const *args) {
    if (callbackId == qtzemu::kGlobalListAdapters) {
        if (args[0] == nullptr || args[1] == nullptr) return kBadParameter;
        return qtzemu::listAdapters(static_cast<uint32_t *>(args[0]), static_cast<qtzemu::AdapterEntry *>(args[1]));
    }
    return 0;  // log level: accepted and ignored
}

int invokeAdapter(const std::string &signature, uint64_t callbackId, void *const *args) {
    if (callbackId != qtzemu::kAdapterIoctl) return kFailure;  // SMART is not served
    if (args[0] == nullptr || args[1] == nullptr) return kBadParameter;
    // The code is copied out because the caller's pointer need not be aligned for an int32_t.
    int32_t code;
    std::memcpy(&code, args[0], sizeof code);
    if (code != qtzemu::kIoctlAdminCmd) return kBadParameter;
    return qtzemu::adminCommand(signature, *static_cast<qtzemu::UsrIo *>(args[1]));
}

}  // namespace

// Validates the whole signature, then opens the driver side, and only then publishes a handle. On
// failure `*handle` is left untouched and nothing is added to the map.
extern "C" int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, uint64_t, vmk_MgmtHandle *handle) {
    if (signature == nullptr || handle == nullptr) return kBadParameter;
    if (signature->version != qtzemu::kSignatureVersion) return kBadParameter;
    if (fieldText(signature->vendor) != qtzemu::kSignatureVendor) return kBadParameter;
    if (signature->numCallbacks > kMaxCallbacks || (signature->numCallbacks > 0 && signature->callbacks == nullptr))
        return kBadParameter;
    OpenHandle h;
    for (uint32_t i = 0; i < signature->numCallbacks; ++i) {
        const vmk_MgmtCallbackInfo &cb = signature->callbacks[i];
        // One unknown callback refuses the whole signature. The limit on numParms also bounds the
        // argument array used at invocation.
        if (!offered(cb.callbackId) || cb.numParms > VMK_MGMT_MAX_PARMS) return kBadParameter;
        h.callbacks.push_back({cb.callbackId, cb.numParms});
    }
    h.signature = fieldText(signature->name);
    h.global = h.signature == qtzemu::kGlobalSignatureName;
    const int rc = h.global ? qtzemu::globalOpen() : qtzemu::adapterOpen(h.signature);
    if (rc != 0) return rc;
    // The lock is taken after the driver's open call, so that call does not hold up users of other
    // handles.
    Handles &all = handles();
    std::lock_guard<std::mutex> guard(all.mutex);
    *handle = all.next++;
    all.open.emplace(*handle, std::move(h));
    return 0;
}

extern "C" int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtHandle handle, uint64_t, uint64_t callbackId,
                                              uint32_t argCount, ...) {
    // The record is copied under the lock and the callback runs without it. Commands on other
    // handles can proceed meanwhile, and a concurrent destroy cannot pull the signature away from
    // a running call.
    OpenHandle h;
    {
        Handles &all = handles();
        std::lock_guard<std::mutex> guard(all.mutex);
        auto it = all.open.find(handle);
        if (it == all.open.end()) return kBadParameter;
        h = it->second;
    }
    bool declared = false;
    for (const auto &cb : h.callbacks)
        if (cb.id == callbackId && cb.numParms == argCount) declared = true;
    // A declared count is at most VMK_MGMT_MAX_PARMS, so passing this test keeps the loop below
    // inside `args`.
    if (!declared || argCount < 2) return kBadParameter;
    void *args[VMK_MGMT_MAX_PARMS] = {};
    va_list ap;
    va_start(ap, argCount);
    // Each variadic argument is read as a pointer; passing a plain integer here would be undefined
    // behaviour.
    for (uint32_t i = 0; i < argCount; ++i) args[i] = va_arg(ap, void *);
    va_end(ap);
    return h.global ? invokeGlobal(callbackId, args) : invokeAdapter(h.signature, callbackId, args);
}

// erase reports how many entries it removed, so destroying a handle twice gives kBadParameter the
// second time.
extern "C" int vmk_MgmtUserDestroy(vmk_MgmtHandle handle) {
    Handles &all = handles();
    std::lock_guard<std::mutex> guard(all.mutex);
    return all.open.erase(handle) == 1 ? 0 : kBadParameter;
}
