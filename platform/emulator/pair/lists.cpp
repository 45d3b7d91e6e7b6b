// List requests of the pair exchange: a 16-byte header (first id, records
// asked for) and the records behind it, returned filled. PD information
// (E1h/00h), VD information (E2h/00h), VD names (E2h/01h read, 02h write),
// BGA status of PDs (E3h/01h) and of VDs (E3h/02h); and the namespaces of a
// VD (E5h/01h: VD id in the third word, bare records).
#include <cstddef>
#include <cstring>
#include <vector>

#include "array.h"

#include "records.h"
#include "request.h"

namespace qtzemu {

namespace {

#pragma pack(push, 1)
struct ListHeader {
    uint16_t size;
    uint8_t requestType;
    uint8_t reserved1;
    uint16_t start;
    uint8_t numRequested;
    uint8_t numReturned;
    uint16_t nextStart;
    uint8_t reserved2[6];
};
#pragma pack(pop)
static_assert(sizeof(ListHeader) == 16, "list header size");
static_assert(offsetof(ListHeader, numReturned) == 7, "numReturned offset");

// Fills records for the ids from `start` on, as long as `build` finds them;
// a first id that does not exist answers `missing`.
template <class Record, class Build>
uint8_t listReply(const PairCall &call, Reply &reply, uint8_t missing, Build build) {
    ListHeader h;
    if (call.dataLength < sizeof h) return kReplyInvalidParameter;
    std::memcpy(&h, call.data, sizeof h);
    const size_t room = (Reply::kPayloadSize - sizeof h) / sizeof(Record);
    const size_t wanted = h.numRequested < room ? h.numRequested : room;
    size_t n = 0;
    for (; n < wanted && h.start + n <= 0xFFFF; ++n) {
        Record r;
        if (!build(static_cast<uint16_t>(h.start + n), r)) break;
        std::memcpy(reply.payload() + sizeof h + n * sizeof r, &r, sizeof r);
    }
    if (n == 0 && wanted > 0) return missing;
    h.numReturned = static_cast<uint8_t>(n);
    h.nextStart = static_cast<uint16_t>(h.start + n);
    std::memcpy(reply.payload(), &h, sizeof h);
    return kReplyOk;
}

}  // namespace

uint8_t pairPdList(Ctx &ctx, const PairCall &call, Reply &reply) {
    return listReply<NVME_PD_Info>(call, reply, kReplyInvalidPd, [&](uint16_t id, NVME_PD_Info &r) {
        const Pd *pd = ctx.ctrl.findPd(id);
        if (pd != nullptr) r = pdInfoRecord(*pd);
        return pd != nullptr;
    });
}

uint8_t pairVdList(Ctx &ctx, const PairCall &call, Reply &reply) {
    return listReply<NVME_VD_Info>(call, reply, kReplyInvalidVd, [&](uint16_t id, NVME_VD_Info &r) {
        const Vd *vd = ctx.ctrl.findVd(id);
        if (vd != nullptr) r = vdInfoRecord(ctx.ctrl, *vd);
        return vd != nullptr;
    });
}

uint8_t pairVdNameList(Ctx &ctx, const PairCall &call, Reply &reply) {
    return listReply<NVME_VD_Config>(call, reply, kReplyInvalidVd, [&](uint16_t id, NVME_VD_Config &r) {
        const Vd *vd = ctx.ctrl.findVd(id);
        if (vd == nullptr) return false;
        std::memset(&r, 0, sizeof r);
        r.ID = vd->id;
        padText(r.Name, sizeof r.Name, vd->name, '\0');
        return true;
    });
}

// Names the VDs of the records after the header; a record naming no VD
// refuses the whole request before any name changes.
uint8_t pairSetVdNames(Ctx &ctx, const PairCall &call, Reply &) {
    ListHeader h;
    if (!call.record(h)) return kReplyInvalidParameter;
    const size_t count = h.numRequested;
    if (sizeof h + count * sizeof(NVME_VD_Config) > call.dataLength) return kReplyInvalidParameter;
    std::vector<NVME_VD_Config> records(count);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&records[i], call.data + sizeof h + i * sizeof(NVME_VD_Config), sizeof(NVME_VD_Config));
        if (vdOf(ctx.ctrl, records[i].ID) == nullptr) return kReplyInvalidVd;
    }
    for (const NVME_VD_Config &r : records) {
        const char *name = reinterpret_cast<const char *>(r.Name);
        vdOf(ctx.ctrl, r.ID)->name.assign(name, strnlen(name, sizeof r.Name));
    }
    ctx.changed = true;
    return kReplyOk;
}

uint8_t pairPdBgaList(Ctx &ctx, const PairCall &call, Reply &reply) {
    return listReply<NVME_BGA_Status>(call, reply, kReplyInvalidPd, [&](uint16_t id, NVME_BGA_Status &r) {
        if (ctx.ctrl.findPd(id) == nullptr) return false;
        r = pdBgaRecord(ctx.ctrl, id);
        return true;
    });
}

uint8_t pairVdBgaList(Ctx &ctx, const PairCall &call, Reply &reply) {
    return listReply<NVME_BGA_Status>(call, reply, kReplyInvalidVd, [&](uint16_t id, NVME_BGA_Status &r) {
        if (ctx.ctrl.findVd(id) == nullptr) return false;
        r = vdBgaRecord(ctx.ctrl, id);
        return true;
    });
}

uint8_t pairNsOfVd(Ctx &ctx, const PairCall &call, Reply &reply) {
    if (call.wordCount < 3) return kReplyInvalidParameter;
    const uint16_t vd = call.words[2];
    if (vd != kAllVds && ctx.ctrl.findVd(vd) == nullptr) return kReplyInvalidVd;
    writeNsRecords(ctx.ctrl, reply.payload(), [vd](const Namespace &ns) { return ofVd(ns, vd); });
    return kReplyOk;
}

}  // namespace qtzemu
