// PD information (class E1h, sub-operation 00h) and VD information (class
// E2h, sub-operation 00h): the id in CDW14.
#include "records.h"
#include "request.h"

namespace qtzemu {

uint8_t vendorPdInfo(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t id = call.req.cdw[14];
    const Pd *pd = id <= 0xFFFF ? ctx.ctrl.findPd(static_cast<uint16_t>(id)) : nullptr;
    return pd != nullptr ? reply.record(pdInfoRecord(*pd)) : kReplyInvalidPd;
}

uint8_t vendorVdInfo(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t id = call.req.cdw[14];
    const Vd *vd = id <= 0xFFFF ? ctx.ctrl.findVd(static_cast<uint16_t>(id)) : nullptr;
    return vd != nullptr ? reply.record(vdInfoRecord(ctx.ctrl, *vd)) : kReplyInvalidVd;
}

}  // namespace qtzemu
