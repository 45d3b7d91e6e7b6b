// VD configuration (class E2h): create (03h: stripe code in CDW12 bits
// 16-19, RAID level in bits 24-31, member bitmap in CDW13, namespace count
// in CDW14), delete (04h: VD id in CDW12 bits 16-31) and import of a foreign
// VD (06h: VD id in CDW14); and import of a PD's foreign namespace table
// (class E1h, 09h: PD id in CDW14 bits 0-15, table id in bits 16-31).
#include <algorithm>

#include "array.h"
#include "events.h"
#include "request.h"

namespace qtzemu {

namespace {

// A VD's members keep a whole number of MiB of each PD (2048 blocks of 512
// bytes), the rest holds the controller's own configuration.
constexpr uint64_t kMemberGranule = 2048;
// Stripe block size in 512-byte blocks, by stripe code.
constexpr uint16_t kStripeBlocks[] = {256, 512, 1024};
// Table id that names every table of a PD.
constexpr uint16_t kEveryTable = 0xFF;
// The most namespaces one VD is made with.
constexpr uint32_t kMaxNamespacesPerVd = 0xFF;

// A maximum of 0 means no upper bound. With minimum 4, maximum 0 and multiple 2, a level takes 4,
// 6 or 8 members but not 5.
bool countFits(const RaidLevel &level, size_t n) {
    return n >= level.minimum && (level.maximum == 0 || n <= level.maximum) && n % level.multiple == 0;
}

// Ids run from 0 up to max_vd - 1 and stop below 0xFF, which is kept as the "none free" answer.
// Gaps are filled first: with VDs 0 and 2 present, the next id is 1.
uint8_t lowestFreeVdId(const Controller &c) {
    for (unsigned id = 0; id < c.info.max_vd && id < 0xFF; ++id)
        if (c.findVd(static_cast<uint16_t>(id)) == nullptr) return static_cast<uint8_t>(id);
    return 0xFF;
}

// Only builds the record; the caller hands it to addNamespace. A deviceType of 1 makes `parent` a
// VD id, 0 makes it a PD id, so the two fields have to be read together. The namespace starts
// valid and active, which createVd overrides for unattached ones.
Namespace namespaceOn(uint8_t nsid, uint8_t deviceType, uint16_t parent, uint32_t sectorSize, uint64_t lba) {
    Namespace ns;
    ns.nsid = nsid;
    ns.device_type = deviceType;
    ns.parent = parent;
    ns.status = QTZ_NS_STATUS_VALID | QTZ_NS_STATUS_ACTIVE;
    ns.sector_size = sectorSize;
    ns.lba = lba;
    return ns;
}

}  // namespace

// Checks a spec without changing the controller. `lba` and `sectorSize` are written only when
// every check has passed, so a caller must not use them after a refusal. The order of the checks
// decides which code a spec with several faults gets.
uint8_t checkVd(Controller &c, const VdSpec &spec, Reply &reply, uint64_t *lba, uint32_t *sectorSize) {
    if (!raidMode(c)) return refuse(reply, kCodeNotSupported);
    const RaidLevel *level = raidLevel(spec.raidMode);
    if (level == nullptr || (c.info.support_raid_mode & (1u << level->supportBit)) == 0)
        return refuse(reply, kCodeInvalidRaidMode);
    // The bound of 2 also keeps the code a valid index into kStripeBlocks, which createVd reads
    // without a check of its own.
    if (spec.stripeCode > 2 || (c.info.stripe_size_supported & (1u << spec.stripeCode)) == 0)
        return refuse(reply, kCodeInvalidSbs);

    std::vector<const Pd *> members;
    for (uint16_t id : spec.members) {
        const Pd *pd = c.findPd(id);
        if (pd == nullptr) return refuse(reply, kCodeInvalidHd);
        // The assigned flag is set by createVd, importVd and importPdTable alike, so a PD whose
        // namespace table was imported cannot join a VD either.
        if ((pd->status & QTZ_PD_STATUS_ASSIGNED) != 0) return refuse(reply, kCodeHdAssigned);
        // The assigned flag is not set until createVd has finished checking, so a repeated id gets
        // past the test above and has to be found by comparison.
        for (const Pd *other : members)
            if (other == pd) return refuse(reply, kCodeInvalidHdCount);  // named twice
        members.push_back(pd);
    }
    // The test for an empty list keeps the front() calls below valid whatever minimum the level
    // has.
    if (members.empty() || !countFits(*level, members.size()) ||
        (c.info.max_pd_per_vd != 0 && members.size() > c.info.max_pd_per_vd))
        return refuse(reply, kCodeInvalidHdCount);
    // Each member contributes as much as the smallest one, rounded down to the granule. If the
    // smallest has 10000 sectors, 10000 / 2048 * 2048 gives 8192, and a level with two data
    // members gets 16384 in total.
    uint64_t smallest = members.front()->lba;
    for (const Pd *pd : members) {
        if (pd->sector_size != members.front()->sector_size) return refuse(reply, kCodeHdSectorSizeMismatch);
        smallest = std::min(smallest, pd->lba);
    }
    *lba = smallest / kMemberGranule * kMemberGranule * dataMembers(*level, members.size());
    *sectorSize = members.front()->sector_size;
    return kReplyOk;
}

// Creates a VD with its namespaces. Everything that can be refused is checked before the first
// change to the controller, so a refusal leaves PDs, VDs and namespaces as they were. Keep new
// checks above the point where members are marked as assigned.
uint8_t createVd(Ctx &ctx, const VdSpec &spec, Reply &reply) {
    Controller &c = ctx.ctrl;
    uint64_t lba = 0;
    uint32_t sectorSize = 0;
    if (const uint8_t refused = checkVd(c, spec, reply, &lba, &sectorSize)) return refused;
    // The sizes of the namespaces, in sectors.
    std::vector<uint64_t> sizes = spec.nsSizes;
    // Without explicit sizes the capacity is split evenly, a count of 0 standing for one
    // namespace. The division rounds down and the remainder stays unused: 16384 sectors for 3
    // namespaces give 5461 each, with 1 left over.
    if (sizes.empty()) {
        const uint32_t count = spec.nsCount == 0 ? 1 : spec.nsCount;
        if (count > kMaxNamespacesPerVd) return refuse(reply, kCodeInvalidNsCount);
        sizes.assign(count, lba / count);
    } else {
        // A size of 0 asks for whatever the others leave. With 1000 sectors and sizes 300, 0 and
        // 200, `used` ends at 500 and the 0 becomes 500.
        uint64_t used = 0;
        size_t rest = 0;
        // `used` stays at or below `lba`, so the subtraction cannot wrap, and comparing against
        // what is left avoids the overflow that summing huge sizes could cause.
        for (uint64_t size : sizes) {
            if (size == 0) ++rest;
            else if (size > lba - used) return refuse(reply, kCodeNsCapOutOfRange);
            else used += size;
        }
        // Two open sizes would leave the split of the remainder undecided.
        if (rest > 1) return refuse(reply, kCodeInvalidParameter);
        for (uint64_t &size : sizes)
            if (size == 0) size = lba - used;
        // A 0 can survive the step above when the explicit sizes take everything, as 600, 400 and
        // 0 do with 1000 sectors.
        for (uint64_t size : sizes)
            if (size == 0) return refuse(reply, kCodeNsCapOutOfRange);
    }
    // A max_ns_per_vd of 0 sets no limit. Counting the free namespace ids here lets the creation
    // loop below take one per size without a failure path.
    if ((c.info.max_ns_per_vd != 0 && sizes.size() > c.info.max_ns_per_vd) || sizes.size() > freeNamespaceIds(c))
        return refuse(reply, kCodeInvalidNsCount);
    const uint8_t id = lowestFreeVdId(c);
    if (id == 0xFF) return refuse(reply, kCodeNoAvailableId);

    // Not null here, because checkVd refuses a RAID mode that has no level.
    const RaidLevel *level = raidLevel(spec.raidMode);
    Vd vd;
    vd.id = id;
    vd.status = QTZ_VD_STATUS_FUNCTIONAL;
    vd.raid_mode = level->code;
    // checkVd has found a PD for each of these ids, so the result of pdOf is used without a null
    // test.
    for (uint16_t member : spec.members) {
        vd.members.push_back(member);
        pdOf(c, member)->status |= QTZ_PD_STATUS_ASSIGNED;
    }
    vd.lba = lba;
    vd.parity = level->parity;
    vd.stripe_blocks = kStripeBlocks[spec.stripeCode];
    vd.sector_size = sectorSize;
    vd.name = spec.name;
    c.vds.push_back(vd);
    // Each namespace is added before the next id is asked for, since the search for a free id
    // looks at the controller's current state.
    for (uint64_t size : sizes) {
        Namespace ns = namespaceOn(freeNamespaceId(c), 1, id, vd.sector_size, size);
        // An unattached namespace is valid but not active; its status is replaced as a whole, not
        // extended.
        if (!spec.attachNamespaces) ns.status = QTZ_NS_STATUS_VALID | QTZ_NS_STATUS_ATTACH_ON_CREATE;
        addNamespace(c, ns);
    }
    recordEvent(c, kEvtVd, kEvtVdCreated, id);
    if (spec.quickInit) startActivity(c, QTZ_NVME_BGA_TYPE_VD_INIT_QUICK, id);
    ctx.changed = true;
    return kReplyOk;
}

// Unpacks the request for createVd. `param` is the upper half of CDW12, so 0x0501 means stripe
// code 1 and RAID level 5. A CDW13 of 0x5 names PDs 0 and 2; the bitmap reaches PD ids 0 to 31 and
// cannot name one twice. No sizes are set, so the namespaces share the capacity evenly.
uint8_t vendorCreateVd(Ctx &ctx, const VendorCall &call, Reply &reply) {
    VdSpec spec;
    spec.stripeCode = call.param & 0xF;
    spec.raidMode = static_cast<uint8_t>(call.param >> 8);
    for (uint16_t id = 0; id < 32; ++id)
        if ((call.req.cdw[13] & (1u << id)) != 0) spec.members.push_back(id);
    spec.nsCount = call.req.cdw[14];
    return createVd(ctx, spec, reply);
}

// Frees the members, then removes the VD's namespaces and background activities, and the VD itself
// last. `vd` points at the controller's own entry, so it must not be used once that entry is
// erased.
uint8_t deleteVd(Ctx &ctx, uint32_t id, Reply &reply) {
    Controller &c = ctx.ctrl;
    const Vd *vd = vdOf(c, id);
    if (vd == nullptr) return refuse(reply, kCodeInvalidLd);
    // A member may have no PD behind it, as in a VD imported as degraded, and is then skipped.
    for (uint16_t member : vd->members)
        if (Pd *pd = pdOf(c, member))
            pd->status &= static_cast<uint8_t>(~(QTZ_PD_STATUS_ASSIGNED | QTZ_PD_STATUS_MEDIA_PATROL));
    // PD and VD ids overlap, so the device type has to match too; otherwise deleting VD 1 would
    // also remove the namespaces of PD 1.
    c.namespaces.erase(std::remove_if(c.namespaces.begin(), c.namespaces.end(),
                                      [id](const Namespace &ns) { return ns.device_type == 1 && ns.parent == id; }),
                       c.namespaces.end());
    c.bgas.erase(std::remove_if(c.bgas.begin(), c.bgas.end(),
                                [id](const Bga &b) { return b.id == id && b.type != QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL; }),
                 c.bgas.end());
    c.vds.erase(std::remove_if(c.vds.begin(), c.vds.end(), [id](const Vd &d) { return d.id == id; }), c.vds.end());
    recordEvent(c, kEvtVd, kEvtVdDelete, id);
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorDeleteVd(Ctx &ctx, const VendorCall &call, Reply &reply) { return deleteVd(ctx, call.param, reply); }

// Takes over a foreign VD that is already in the controller's list, along with its members and
// namespaces. No new records are made; the import only changes their flags.
uint8_t importVd(Ctx &ctx, uint32_t id, Reply &reply) {
    Controller &c = ctx.ctrl;
    if (!raidMode(c) || (c.info.features & QTZ_FEATURE_IMPORT) == 0) return refuse(reply, kCodeNotSupported);
    Vd *vd = vdOf(c, id);
    if (vd == nullptr) return refuse(reply, kCodeInvalidLd);
    if (vd->importable != 1) return refuse(reply, kCodeImportAlreadyInTable);
    // An absent member does not stop the import. The members present are still taken over, and the
    // VD comes up degraded instead of functional.
    bool missing = false;
    for (uint16_t member : vd->members) {
        Pd *pd = pdOf(c, member);
        if (pd == nullptr) {
            missing = true;
            continue;
        }
        // Both flags change together: the PD stops being offered for import and counts as taken,
        // so checkVd refuses it for a new VD.
        pd->status = static_cast<uint8_t>((pd->status & ~QTZ_PD_STATUS_IMPORTABLE) | QTZ_PD_STATUS_ASSIGNED);
    }
    vd->importable = 0;
    vd->status = missing ? QTZ_VD_STATUS_DEGRADE : QTZ_VD_STATUS_FUNCTIONAL;
    for (Namespace &ns : c.namespaces)
        if (ns.device_type == 1 && ns.parent == vd->id) ns.status |= QTZ_NS_STATUS_VALID | QTZ_NS_STATUS_ACTIVE;
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorImportVd(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return importVd(ctx, call.req.cdw[14], reply);
}

// The counterpart of importVd for controllers outside RAID mode. The import results in one
// namespace that spans the whole PD.
uint8_t importPdTable(Ctx &ctx, uint32_t id, uint32_t table, Reply &reply) {
    Controller &c = ctx.ctrl;
    if (raidMode(c) || (c.info.features & QTZ_FEATURE_IMPORT) == 0) return refuse(reply, kCodeNotSupported);
    Pd *pd = pdOf(c, id);
    if (pd == nullptr) return refuse(reply, kCodeInvalidHd);
    // A PD carries one foreign table, table 0.
    if ((pd->status & QTZ_PD_STATUS_IMPORTABLE) == 0 || (table != 0 && table != kEveryTable))
        return refuse(reply, kCodeImportNoTable);
    // The id is obtained before the PD's status changes, so a refusal for lack of ids leaves the
    // table importable. Namespace id 0 means none is free.
    const uint8_t nsid = freeNamespaceId(c);
    if (nsid == 0) return refuse(reply, kCodeNoAvailableId);
    pd->status = static_cast<uint8_t>((pd->status & ~QTZ_PD_STATUS_IMPORTABLE) | QTZ_PD_STATUS_ASSIGNED);
    addNamespace(c, namespaceOn(nsid, 0, pd->id, pd->sector_size, pd->lba));
    ctx.changed = true;
    return kReplyOk;
}

// A CDW14 of 0x00FF0003 asks for every table of PD 3.
uint8_t vendorImportPdNsTable(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return importPdTable(ctx, call.req.cdw[14] & 0xFFFF, call.req.cdw[14] >> 16, reply);
}

}  // namespace qtzemu
