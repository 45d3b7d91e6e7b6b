// A namespace's SMART / Health Information log (class E5h, sub-operation
// 08h, namespace id in the upper half of CDW12): 512 bytes from byte 0 of
// the reply, without a header. A namespace the controller does not have
// reads as zeros.
#include <cstring>

#include "request.h"
#include "smart_log.h"

namespace qtzemu {

uint8_t vendorNsSmart(Ctx &ctx, const VendorCall &call, Reply &reply) {
    reply.raw = true;
    std::memset(reply.block, 0, sizeof reply.block);
    const Namespace *ns = ctx.ctrl.findNamespace(call.param);
    if (ns != nullptr) smartLog(ns->smart, kDefaultKelvin, reply.block);
    return kReplyOk;
}

}  // namespace qtzemu
