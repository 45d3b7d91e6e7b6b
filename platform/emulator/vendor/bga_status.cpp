// Background activity of a VD (class E3h, sub-operation 02h): the VD id in
// CDW14. An idle VD answers a record of type NONE.
#include "records.h"
#include "request.h"

namespace qtzemu {

uint8_t vendorBgaStatus(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t id = call.req.cdw[14];
    if (id > 0xFFFF || ctx.ctrl.findVd(static_cast<uint16_t>(id)) == nullptr) return kReplyInvalidVd;
    return reply.record(vdBgaRecord(ctx.ctrl, static_cast<uint16_t>(id)));
}

}  // namespace qtzemu
