/*
 * Answers the driver's calls from a model of the host kept in a file. Each entry point takes the
 * one process-wide lock, gets the current model, applies its list fault or finds the adapter by
 * signature, and returns a driver result. An admin command becomes a Request that passes through
 * fault injection, then its handler, and ends as completion dwords in the caller's UsrIo. Work
 * that may alter the model runs inside the store's mutate; the rest runs on the model already
 * loaded.
 */
#include "emulator.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "array.h"
#include "command_log.h"
#include "faults.h"
#include "request.h"
#include "store.h"

namespace qtzemu {

namespace {

struct Emulator {
    // Held by every entry point for its whole call; host() and report() take no lock and rely on
    // that.
    std::mutex mutex;
    std::unique_ptr<HostStore> store;
    // Kept apart from the Host, so a controller's runtime outlives any one Host object. The first
    // admin command for a signature creates its entry.
    std::map<std::string, AdapterRuntime> runtime;  // by signature
    bool reported = false;

    // The model of the host file as it is now (the file is named once per
    // process); a host file that cannot be read is said once on standard
    // error, and every call fails.
    Host *host() {
        try {
            // If construction throws, store stays null and the next call tries again.
            if (!store) {
                bool isDefault = false;
                const std::string path = HostStore::configuredPath(&isDefault);
                store = std::make_unique<HostStore>(path, isDefault);
            }
            return &store->host();
        } catch (const HostFileError &e) {
            report(e);
            return nullptr;
        }
    }

    void report(const HostFileError &e) {
        if (reported) return;
        reported = true;
        std::fprintf(stderr, "qtzemu: %s\n", e.what());
    }
};

Emulator &emulator() {
    static Emulator e;
    return e;
}

Controller *bySignature(Host &h, const std::string &signature) {
    for (auto &c : h.adapters)
        if (c.signature == signature) return &c;
    return nullptr;
}

// Dword 0 splits into opcode and command id: 0xABCD0002 gives opcode 0x02 and id 0xABCD. Dwords 3
// to 9 are not carried over. The data pointer is the caller's own buffer, not a copy.
Request requestOf(const UsrIo &io) {
    Request r;
    r.opc = io.cmd[0] & 0xFF;
    r.cid = static_cast<uint16_t>(io.cmd[0] >> 16);
    r.nsid = io.cmd[1];
    r.cdw2 = io.cmd[2];
    for (int i = 10; i <= 15; ++i) r.cdw[i] = io.cmd[i];
    r.direction = io.direction;
    r.length = io.length;
    r.timeoutUs = io.timeoutUs;
    r.data = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(io.addr));
    return r;
}

// Packs a status of type and code into completion dword 3. Status 0x118 is code 0x18, type 1: with
// id 0 and dnr set, the dword is 0x82310000. A failure reports result 0 and sets the driver status
// as well.
void complete(UsrIo &io, const Request &req, NvmeStatus status, bool dnr) {
    const uint32_t sc = status & 0xFF;
    const uint32_t sct = (status >> 8) & 0x7;
    io.comp[0] = status == kSuccess ? req.result : 0;
    io.comp[1] = 0;
    io.comp[2] = 0;
    io.comp[3] = req.cid | 1u << 16 | sc << 17 | sct << 25 | (dnr ? 1u << 31 : 0);
    io.status = status == kSuccess ? 0 : kDriverStatusError;
}

// Runs one command on the controller: the fault that answers it, else its handler.
int execute(Host &h, Controller &c, AdapterRuntime &rt, Request req, UsrIo &io, bool &changed) {
    const FaultRule *fault = takeFault(c, req, rt, changed);
    if (fault != nullptr) {
        // The call itself fails, so io is left untouched.
        if (fault->invoke_fail) return static_cast<int>(*fault->invoke_fail);
        if (fault->sc) {
            complete(io, req, static_cast<NvmeStatus>(fault->sct.value_or(0) << 8 | *fault->sc), fault->dnr);
            return 0;
        }
        if (fault->driver_status) {
            complete(io, req, kSuccess, false);
            // Must follow complete(), which sets io.status to 0 on success.
            io.status = *fault->driver_status;
            return 0;
        }
        // These faults do not answer the command: its handler still runs and they only alter what
        // the host gets back.
        req.noData = fault->no_data;
        req.replyFault.status = fault->reply_status;
        req.replyFault.badSign = fault->bad_sign;
    }
    if (req.length > 0 && req.data == nullptr) {
        complete(io, req, kDataTransferError, true);
        return 0;
    }
    const AdminRow *row = findAdmin(req.opc);
    if (row == nullptr) {
        complete(io, req, kInvalidOpcode, true);
        return 0;
    }
    Ctx ctx{h, c, rt};
    settleActivities(c);  // activities run by the clock between commands
    const NvmeStatus status = row->handler(ctx, req);
    // Keeps a change takeFault already made, even when the handler changes nothing.
    changed = changed || ctx.changed;
    complete(io, req, status, status != kSuccess);
    return 0;
}

}  // namespace

int globalOpen() {
    Emulator &e = emulator();
    std::lock_guard<std::mutex> guard(e.mutex);
    const Host *h = e.host();
    if (h == nullptr || h->adapter_list_fault == "init") return kResultFailure;
    return 0;
}

int listAdapters(uint32_t *count, AdapterEntry *entries) {
    Emulator &e = emulator();
    std::lock_guard<std::mutex> guard(e.mutex);
    const Host *h = e.host();
    if (h == nullptr || h->adapter_list_fault == "invoke") return kResultFailure;
    // The caller must provide room for kMaxAdapters entries. Zeroing them also ends each name and
    // signature, since strncpy below never writes the last byte.
    std::memset(entries, 0, kMaxAdapters * sizeof(AdapterEntry));
    *count = 0;
    if (h->adapter_list_fault == "empty") return 0;
    for (const auto &c : h->adapters) {
        AdapterEntry &entry = entries[(*count)++];
        std::strncpy(entry.name, c.name.c_str(), sizeof entry.name - 1);
        std::strncpy(entry.signature, c.signature.c_str(), sizeof entry.signature - 1);
    }
    return 0;
}

int adapterOpen(const std::string &signature) {
    Emulator &e = emulator();
    std::lock_guard<std::mutex> guard(e.mutex);
    Host *h = e.host();
    if (h == nullptr) return kResultFailure;
    Controller *c = bySignature(*h, signature);
    if (c == nullptr) return kResultNoDevice;
    bool refused = false;
    // A fault that keeps no count is decided on the loaded model, with nothing to write back.
    if (!openFaultCounts(*c)) {
        bool changed = false;
        refused = takeOpenFault(*c, changed);
    } else {
        try {
            e.store->mutate([&](Host &fresh) {
                bool changed = false;
                // Looked up again because c points into the earlier Host; an adapter no longer
                // there counts as refused.
                Controller *fc = bySignature(fresh, signature);
                refused = fc == nullptr || takeOpenFault(*fc, changed);
                return changed;
            });
        } catch (const HostFileError &err) {
            e.report(err);
            return kResultFailure;
        }
    }
    return refused ? kResultNoDevice : 0;
}

int adminCommand(const std::string &signature, UsrIo &io) {
    Emulator &e = emulator();
    std::lock_guard<std::mutex> guard(e.mutex);
    Host *h = e.host();
    if (h == nullptr) return kResultFailure;
    Controller *c = bySignature(*h, signature);
    if (c == nullptr) return kResultNoDevice;
    const Request req = requestOf(io);
    // Logged before faults and execution, so commands that go on to fail are recorded too.
    logCommand(c->name, req);
    AdapterRuntime &rt = e.runtime[signature];
    if (accessOf(req) == Access::Read && !faultCounts(*c, req, rt)) {
        bool changed = false;
        return execute(*h, *c, rt, req, io, changed);
    }
    // Stands if the adapter is absent from the fresh model.
    int result = kResultNoDevice;
    try {
        e.store->mutate([&](Host &fresh) {
            bool changed = false;
            Controller *fc = bySignature(fresh, signature);
            if (fc != nullptr) result = execute(fresh, *fc, rt, req, io, changed);
            return changed;
        });
    } catch (const HostFileError &err) {
        // The command's own result is dropped here, even if execute() had already filled io.
        e.report(err);
        return kResultFailure;
    }
    return result;
}

}  // namespace qtzemu
