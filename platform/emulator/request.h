// One admin command as a handler sees it, the vendor reply block, and the
// shapes of the handlers of the three dispatch tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "model.h"
#include "pio_window.h"
#include "qtz_admin.h"

namespace qtzemu {

// NVMe completion status: status code type << 8 | status code.
using NvmeStatus = uint16_t;
constexpr NvmeStatus kSuccess = 0x000;
constexpr NvmeStatus kInvalidOpcode = 0x001;
constexpr NvmeStatus kInvalidField = 0x002;
constexpr NvmeStatus kDataTransferError = 0x004;
constexpr NvmeStatus kInvalidNamespace = 0x00B;

// Status bytes of a vendor reply block (the controller's own codes).
constexpr uint8_t kReplyOk = 0;
constexpr uint8_t kReplyInvalidRequest = 3;
constexpr uint8_t kReplyInvalidParameter = 4;
constexpr uint8_t kReplyNotSupported = 5;
constexpr uint8_t kReplyInvalidPd = 6;
constexpr uint8_t kReplyInvalidVd = 7;

constexpr size_t kBlockSize = 4096;

// What an injected fault does to a vendor reply before the host sees it.
struct ReplyFault {
    std::optional<uint8_t> status;  // header only, with this status byte
    bool badSign = false;
};

struct Request {
    uint8_t opc = 0;
    uint16_t cid = 0;
    uint32_t nsid = 0;
    uint32_t cdw2 = 0;
    uint32_t cdw[16] = {};  // cdw[10] .. cdw[15] are CDW10 to CDW15
    uint8_t direction = 1;  // 1 controller to host, 0 host to controller
    uint32_t length = 0;
    uint64_t timeoutUs = 0;
    uint8_t *data = nullptr;
    uint32_t result = 0;    // completion dword 0
    bool noData = false;    // fault: the completion is clean but nothing reaches the host
    ReplyFault replyFault;

    // The only ways data moves: each is bounded by the command's length and
    // direction. Both return the bytes moved.
    size_t toHost(const void *src, size_t n) const {
        if (direction != 1 || data == nullptr || noData) return 0;
        const size_t m = n < length ? n : length;
        std::memcpy(data, src, m);
        return m;
    }
    size_t fromHost(void *dst, size_t n) const {
        if (direction != 0 || data == nullptr) return 0;
        const size_t m = n < length ? n : length;
        std::memcpy(dst, data, m);
        return m;
    }
};

// A 4096-byte vendor reply: "QTZ", the status byte, the record from byte 8.
struct Reply {
    uint8_t block[kBlockSize] = {'Q', 'T', 'Z', 0};
    uint16_t cls = 0;  // request it answers (the pair exchange keeps it pending)
    uint16_t sub = 0;
    bool raw = false;  // the record starts at byte 0: no header is written
    NvmeStatus completion = kSuccess;  // a command that moves no data is refused here

    uint8_t *payload() { return block + offsetof(NVMEReceiveData, data); }
    static constexpr size_t kPayloadSize = kBlockSize - offsetof(NVMEReceiveData, data);
    void setStatus(uint8_t s) { block[offsetof(NVMEReceiveData, cmd_status)] = s; }
    template <class T> uint8_t record(const T &r) {
        static_assert(sizeof(T) <= kPayloadSize, "record fits the reply");
        std::memcpy(payload(), &r, sizeof r);
        return kReplyOk;
    }
    void applyFault(const ReplyFault &f) {
        if (f.status) {
            std::memset(block + 4, 0, kBlockSize - 4);
            setStatus(*f.status);
        }
        if (f.badSign) std::memcpy(block, "XQZ", 3);
    }
};

// An NVMe-MI response staged by NVMe-MI Send (1Dh) until NVMe-MI Receive
// (1Eh) takes it: the response header, its Status, for an admin command the
// completion dwords 0, 1 and 3, and the response data.
struct MiResponse {
    uint8_t header[4] = {};
    uint8_t status = 0;
    uint32_t completion[3] = {};
    std::vector<uint8_t> data;
};

// Per adapter state that lives only in this process: the pair exchange's
// request in flight between its send and its receive, the NVMe-MI response
// waiting for its Receive, the PIO windows, and the next page of each text
// log (SPI, VDM) to read.
struct AdapterRuntime {
    std::optional<Reply> pending;
    // The next page of each text log (0 the SPI log); it starts again after
    // the length-0 page and at every read of the switch.
    size_t logCursor[2] = {};
    std::optional<MiResponse> miResponse;
    PioWindows pio;
};

struct Ctx {
    Host &host;
    Controller &ctrl;
    AdapterRuntime &rt;
    bool changed = false;  // set by a handler that changed the model
};

// A vendor command (E2h) as its handler sees it.
struct VendorCall {
    uint8_t cls = 0;
    uint8_t sub = 0;
    uint16_t param = 0;  // CDW12 bits 16-31
    const Request &req;
};

// A structured request of the pair exchange.
struct PairCall {
    uint16_t words[4] = {};
    uint8_t wordCount = 0;
    const uint8_t *data = nullptr;
    uint16_t dataLength = 0;

    // The request record at the start of the data; false when the data is shorter.
    template <class T> bool record(T &r) const {
        if (dataLength < sizeof r) return false;
        std::memcpy(&r, data, sizeof r);
        return true;
    }
};

// A vendor data write (C7h) as its handler sees it: the class, sub-operation
// and parameter of CDW12 and the bytes the host sent. The bytes are given
// apart from the command, since a wrapped request brings them in another one.
struct VendorData {
    uint8_t cls = 0;
    uint8_t sub = 0;
    uint16_t param = 0;
    const Request &req;
    const uint8_t *data = nullptr;
    size_t length = 0;
};

using AdminHandler = NvmeStatus (*)(Ctx &, Request &);
using VendorHandler = uint8_t (*)(Ctx &, const VendorCall &, Reply &);  // returns the status byte
using PairHandler = uint8_t (*)(Ctx &, const PairCall &, Reply &);
using VendorDataHandler = NvmeStatus (*)(Ctx &, const VendorData &);

enum class Access { Read, Change };

struct AdminRow {
    uint8_t opc;
    AdminHandler handler;
    Access access;
};
struct VendorRow {
    uint8_t cls;
    uint8_t sub;
    VendorHandler handler;
    Access access;
};
struct VendorDataRow {
    uint8_t cls;
    uint8_t sub;
    VendorDataHandler handler;
    Access access;
};
struct PairRow {
    uint16_t cls;
    uint16_t sub;
    PairHandler handler;
    Access access;
};

const AdminRow *findAdmin(uint8_t opc);
const VendorRow *findVendor(uint8_t cls, uint8_t sub);
const PairRow *findPair(uint16_t cls, uint16_t sub);
const VendorDataRow *findVendorData(uint8_t cls, uint8_t sub);

// Runs a vendor data write of CDW12 `cdw12` over `data`: the C7h command, or
// a request that wraps one.
NvmeStatus runVendorData(Ctx &ctx, const Request &req, uint32_t cdw12, const uint8_t *data, size_t length);

// Reads the pair send block that a CBh command carries; false when it is not one.
bool parseSendBlock(const Request &req, PairCall &call, uint8_t (&buffer)[kBlockSize]);

// Class and sub-operation a command asks for, for fault rules: CDW12 of a
// vendor command, the send block of CBh, the pending request for CEh.
bool requestClass(const Request &req, const AdapterRuntime &rt, uint16_t &cls, uint16_t &sub);

// Whether the command may change the model (it then runs under the file lock).
Access accessOf(const Request &req);

}  // namespace qtzemu
