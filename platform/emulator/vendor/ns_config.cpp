// Namespace configuration (class E5h): initialise the namespaces of a PD of
// a JBOF controller (02h: PD id in CDW12 bits 16-31, count in CDW14), share
// a namespace or make it private (03h: namespace id in CDW12 bits 16-31,
// CDW14 1 shared, else the controller id in bits 8-15) and create a
// namespace (04h: PD id plus one in CDW12 bits 16-23 (a VD id plus one in
// RAID mode), the controller to attach it to in bits 24-31, the block count
// in CDW13 (low) and CDW14 (high)).
#include "array.h"
#include "request.h"

namespace qtzemu {

namespace {

// Namespaces whose parent is the PD (JBOF) or VD (RAID) of that id.
size_t namespacesOn(const Controller &c, uint8_t deviceType, uint16_t parent, uint64_t *blocks) {
    size_t n = 0;
    *blocks = 0;
    for (const Namespace &ns : c.namespaces) {
        if (ns.device_type != deviceType || ns.parent != parent) continue;
        ++n;
        *blocks += ns.lba;
    }
    return n;
}

bool tooMany(const Controller &c, size_t count) {
    return count == 0 || (c.info.max_ns_per_vd != 0 && count > c.info.max_ns_per_vd) || count > freeNamespaceIds(c);
}

}  // namespace

uint8_t vendorInitNs(Ctx &ctx, const VendorCall &call, Reply &reply) {
    Controller &c = ctx.ctrl;
    if (raidMode(c)) return refuse(reply, kCodeNotSupported);
    Pd *pd = pdOf(c, call.param);
    if (pd == nullptr) return refuse(reply, kCodeInvalidHd);
    if ((pd->status & QTZ_PD_STATUS_ASSIGNED) != 0) return refuse(reply, kCodeHdAssigned);
    const uint32_t count = call.req.cdw[14];
    if (tooMany(c, count)) return refuse(reply, kCodeInvalidNsCount);
    for (uint32_t n = 0; n < count; ++n) {
        Namespace ns;
        ns.nsid = freeNamespaceId(c);
        ns.device_type = 0;
        ns.parent = pd->id;
        ns.status = QTZ_NS_STATUS_VALID | QTZ_NS_STATUS_ACTIVE;
        ns.sector_size = pd->sector_size;
        ns.lba = pd->lba / count;
        addNamespace(c, ns);
    }
    pd->status |= QTZ_PD_STATUS_ASSIGNED;
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorSetNsSharing(Ctx &ctx, const VendorCall &call, Reply &reply) {
    Controller &c = ctx.ctrl;
    if ((c.info.features & QTZ_FEATURE_NMIC) == 0) return refuse(reply, kCodeNotSupported);
    Namespace *ns = namespaceOf(c, call.param);
    if (ns == nullptr) return refuse(reply, kCodeInvalidParameter);
    ns->nmic = call.req.cdw[14] == 1 ? 1 : 0;
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorCreateNs(Ctx &ctx, const VendorCall &call, Reply &reply) {
    Controller &c = ctx.ctrl;
    const uint8_t parentPlusOne = call.param & 0xFF;
    const uint16_t controller = static_cast<uint16_t>(call.param >> 8);
    const uint64_t blocks = call.req.cdw[13] | static_cast<uint64_t>(call.req.cdw[14]) << 32;
    if (parentPlusOne == 0) return refuse(reply, kCodeInvalidParameter);
    const uint16_t parent = static_cast<uint16_t>(parentPlusOne - 1);
    const bool raid = raidMode(c);
    uint64_t capacity = 0;
    uint32_t sectorSize = 0;
    Pd *pd = nullptr;
    if (raid) {
        const Vd *vd = c.findVd(parent);
        if (vd == nullptr) return refuse(reply, kCodeInvalidLd);
        capacity = vd->lba;
        sectorSize = vd->sector_size;
    } else {
        pd = pdOf(c, parent);
        if (pd == nullptr) return refuse(reply, kCodeInvalidHd);
        capacity = pd->lba;
        sectorSize = pd->sector_size;
    }
    uint64_t used = 0;
    const size_t existing = namespacesOn(c, raid ? 1 : 0, parent, &used);
    if (c.info.max_ns_per_vd != 0 && existing >= c.info.max_ns_per_vd) return refuse(reply, kCodeInvalidNsCount);
    if (blocks == 0 || used > capacity || blocks > capacity - used) return refuse(reply, kCodeNsCapOutOfRange);
    if (freeNamespaceId(c) == 0) return refuse(reply, kCodeNoAvailableId);
    Namespace ns;
    ns.nsid = freeNamespaceId(c);
    ns.device_type = raid ? 1 : 0;
    ns.parent = parent;
    // Attached to the controller named: this one, or another that shares it.
    ns.status = QTZ_NS_STATUS_VALID;
    if (controller == c.identify.cntlid)
        ns.status |= QTZ_NS_STATUS_ACTIVE;
    else
        ns.controllers.push_back(controller);
    ns.sector_size = sectorSize;
    ns.lba = blocks;
    addNamespace(c, ns);
    if (pd != nullptr) pd->status |= QTZ_PD_STATUS_ASSIGNED;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
