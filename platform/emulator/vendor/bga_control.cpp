// Background activities of a VD (class E3h): start initialization (06h:
// VD id in CDW14 bits 0-15, kind 1 quick or 2 background in bits 16-31),
// rebuild (07h: the PD to rebuild onto in bits 16-31) and media patrol
// (0Ah), and control of the running one (04h: pause 1, resume 2, abort 3
// in CDW14 bits 16-31).
#include "array.h"
#include "request.h"

namespace qtzemu {

namespace {

// The VD, when it has no activity of any kind: a second one of the same
// kind is "BGA is running", another kind "LD has BGA".
uint8_t idleVd(Controller &c, uint32_t id, uint8_t type, Reply &reply, Vd **vd) {
    *vd = vdOf(c, id);
    if (*vd == nullptr) return refuse(reply, kCodeInvalidLd);
    // An activity that is paused still counts, since activityOf also returns it for controlBga to
    // resume.
    if (const Bga *running = activityOf(c, (*vd)->id))
        return refuse(reply, running->type == type ? kCodeBgaRunning : kCodeLdHasBga);
    return kReplyOk;
}

// A CDW14 of 0x00020005 gives 5 here and 2 from secondValue: background initialization of VD 5.
uint16_t firstValue(const VendorCall &call) { return static_cast<uint16_t>(call.req.cdw[14] & 0xFFFF); }
uint16_t secondValue(const VendorCall &call) { return static_cast<uint16_t>(call.req.cdw[14] >> 16); }

}  // namespace

// kind stays 32 bits wide until it has been compared: cut to a byte first, 0x0101 would pass as 1,
// the quick kind.
uint8_t startVdInit(Ctx &ctx, uint32_t id, uint32_t kind, Reply &reply) {
    if (kind != QTZ_NVME_BGA_TYPE_VD_INIT_QUICK && kind != QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND)
        return refuse(reply, kCodeInvalidParameter);
    Vd *vd;
    // idleVd's result is tested as a flag, which relies on kReplyOk being 0 and each refusal code
    // being nonzero.
    if (const uint8_t refused = idleVd(ctx.ctrl, id, static_cast<uint8_t>(kind), reply, &vd)) return refused;
    if (vd->status != QTZ_VD_STATUS_FUNCTIONAL) return refuse(reply, kCodeLdNotFunctional);
    startActivity(ctx.ctrl, static_cast<uint8_t>(kind), vd->id);
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorStartVdInit(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return startVdInit(ctx, firstValue(call), secondValue(call), reply);
}

uint8_t startVdMediaPatrol(Ctx &ctx, uint32_t id, Reply &reply) {
    Vd *vd;
    if (const uint8_t refused = idleVd(ctx.ctrl, id, QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL, reply, &vd)) return refused;
    const RaidLevel *level = raidLevel(vd->raid_mode);
    // A raid_mode without a known level is treated like one without redundancy. This check
    // precedes the status check, so a non-redundant VD that is also not functional gets
    // kCodeLdNotRedundant.
    if (level == nullptr || !redundant(*level)) return refuse(reply, kCodeLdNotRedundant);
    if (vd->status != QTZ_VD_STATUS_FUNCTIONAL) return refuse(reply, kCodeLdNotFunctional);
    startActivity(ctx.ctrl, QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL, vd->id);
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorStartVdMediaPatrol(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return startVdMediaPatrol(ctx, firstValue(call), reply);
}

// Makes every check before the first change, so a refusal leaves the VD and the PD as they were.
// The VD must be degraded: a functional one and one in any other state each get a code of their
// own.
uint8_t startRebuild(Ctx &ctx, uint32_t id, uint32_t pd, Reply &reply) {
    Controller &c = ctx.ctrl;
    Vd *vd;
    if (const uint8_t refused = idleVd(c, id, QTZ_NVME_BGA_TYPE_VD_REBUILD, reply, &vd)) return refused;
    const RaidLevel *level = raidLevel(vd->raid_mode);
    if (level == nullptr || !redundant(*level)) return refuse(reply, kCodeLdNotRedundant);
    if (vd->status == QTZ_VD_STATUS_FUNCTIONAL) return refuse(reply, kCodeLdFunctional);
    if (vd->status != QTZ_VD_STATUS_DEGRADE) return refuse(reply, kCodeLdNotFunctional);
    Pd *target = pdOf(c, pd);
    if (target == nullptr) return refuse(reply, kCodeInvalidHd);
    if ((target->status & QTZ_PD_STATUS_ASSIGNED) != 0) return refuse(reply, kCodeHdAssigned);
    // The share of one member: with 3000 blocks and 3 data members each holds 1000, so a target of
    // 999 is refused and one of 1000 accepted.
    const uint64_t memberBlocks = vd->lba / dataMembers(*level, vd->members.size());
    if (target->lba < memberBlocks) return refuse(reply, kCodeRebuildTargetTooSmall);

    bool placed = false;
    // The target takes the first missing slot, which keeps the other members' positions; only if
    // no slot is marked missing is it added at the end.
    for (uint16_t &m : vd->members) {
        if (m != QTZ_VD_MEMBER_MISSING) continue;
        m = target->id;
        placed = true;
        break;
    }
    if (!placed) vd->members.push_back(target->id);
    // The ASSIGNED bit keeps this PD from being chosen for another rebuild; the other status bits
    // are kept.
    target->status |= QTZ_PD_STATUS_ASSIGNED;
    vd->status = QTZ_VD_STATUS_REBUILDING;
    startActivity(c, QTZ_NVME_BGA_TYPE_VD_REBUILD, vd->id, target->id);
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorStartRebuild(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return startRebuild(ctx, firstValue(call), secondValue(call), reply);
}

// A VD that does not exist is reported first, then an unknown operation, then the lack of an
// activity, so a wrong operation on an idle VD gives kCodeInvalidBgaAction.
uint8_t controlBga(Ctx &ctx, uint32_t id, uint32_t operation, Reply &reply) {
    Controller &c = ctx.ctrl;
    const Vd *vd = vdOf(c, id);
    if (vd == nullptr) return refuse(reply, kCodeInvalidLd);
    Bga *activity = activityOf(c, vd->id);
    if (operation != QTZ_NVME_BGA_OPERATION_PAUSE && operation != QTZ_NVME_BGA_OPERATION_RESUME &&
        operation != QTZ_NVME_BGA_OPERATION_ABORT)
        return refuse(reply, kCodeInvalidBgaAction);
    if (activity == nullptr) return refuse(reply, kCodeNoBgaActivity);
    switch (operation) {
    case QTZ_NVME_BGA_OPERATION_PAUSE:
        if (activity->status != QTZ_NVME_BGA_STATUS_RUNNING) return refuse(reply, kCodeBgaNotRunning);
        activity->status = QTZ_NVME_BGA_STATUS_PAUSE;
        break;
    case QTZ_NVME_BGA_OPERATION_RESUME:
        if (activity->status == QTZ_NVME_BGA_STATUS_RUNNING) return refuse(reply, kCodeBgaRunning);
        activity->status = QTZ_NVME_BGA_STATUS_RUNNING;
        // It goes on from where it stood.
        if (activity->started_ms != 0) activity->started_ms = resumedStart(*activity);
        break;
    default:
        // Only abort can arrive here, as other values were refused above.
        abortActivity(c, *activity);
        break;
    }
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorControlBga(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return controlBga(ctx, firstValue(call), secondValue(call), reply);
}

}  // namespace qtzemu
