// VD changes over the pair exchange (class E2h), through the same routines
// as the vendor commands: create (03h, an NVME_Create_VD: members by id,
// namespace sizes in sectors with 0 for the rest; with QueryLDSize 1 only
// the size it would have comes back as an NVME_PreCreate_VD), delete (04h,
// an NVME_VD_Delete) and import (06h, the VD id in the header's start); and
// the import of a JBOF PD's namespace table (class E1h, 09h, the PD id in
// the header's start).
#include <cstring>

#include "array.h"
#include "qtz_requests.h"
#include "request.h"

namespace qtzemu {

namespace {

// Stripe blocks (512 bytes each) to the stripe code; 0xFF for another size.
uint8_t stripeCode(uint16_t blocks) {
    switch (blocks) {
    case 256: return 0;
    case 512: return 1;
    case 1024: return 2;
    default: return 0xFF;
    }
}

}  // namespace

uint8_t pairCreateVd(Ctx &ctx, const PairCall &call, Reply &reply) {
    NVME_Create_VD r;
    if (!call.record(r)) return kReplyInvalidParameter;
    if (r.MemberCount > QTZ_VD_MAX_MEMBERS) return refuse(reply, kCodeInvalidHdCount);
    if (r.NSCount > QTZ_CREATE_VD_MAX_NS) return refuse(reply, kCodeInvalidNsCount);
    VdSpec spec;
    spec.raidMode = r.RAIDMode;
    spec.stripeCode = stripeCode(r.StripeBlockSize);
    if (spec.stripeCode == 0xFF) return refuse(reply, kCodeInvalidSbs);
    spec.members.assign(r.PDIDs, r.PDIDs + r.MemberCount);
    for (unsigned i = 0; i < r.NSCount; ++i) spec.nsSizes.push_back(r.NSSize[i].value);
    spec.name.assign(reinterpret_cast<const char *>(r.Name), strnlen(reinterpret_cast<const char *>(r.Name), sizeof r.Name));
    spec.quickInit = r.InitializationOption == 0;
    spec.attachNamespaces = false;
    if (r.QueryLDSize == 1) {
        NVME_PreCreate_VD size;
        std::memset(&size, 0, sizeof size);
        uint64_t lba = 0;
        uint32_t sectorSize = 0;
        if (const uint8_t refused = checkVd(ctx.ctrl, spec, reply, &lba, &sectorSize)) return refused;
        size.SectorSize = sectorSize;
        size.LBA.value = lba;
        return reply.record(size);
    }
    return createVd(ctx, spec, reply);
}

uint8_t pairDeleteVd(Ctx &ctx, const PairCall &call, Reply &reply) {
    NVME_VD_Delete r;
    if (!call.record(r)) return kReplyInvalidParameter;
    return deleteVd(ctx, r.ID, reply);
}

uint8_t pairImportVd(Ctx &ctx, const PairCall &call, Reply &reply) {
    RequestHeader h;
    if (!call.record(h)) return kReplyInvalidParameter;
    return importVd(ctx, h.start, reply);
}

uint8_t pairImportPd(Ctx &ctx, const PairCall &call, Reply &reply) {
    RequestHeader h;
    if (!call.record(h)) return kReplyInvalidParameter;
    return importPdTable(ctx, h.start, 0, reply);
}

}  // namespace qtzemu
