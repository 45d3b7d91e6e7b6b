// Namespace information (class E5h): every namespace record (sub-operation
// 00h), those of one VD (01h, VD id in CDW12 bits 16-23, 255 for all VDs),
// and a namespace's multi-path mode (05h, namespace id in bits 16-23).
#include <cstring>

#include "records.h"
#include "request.h"

namespace qtzemu {

uint8_t vendorNsInfo(Ctx &ctx, const VendorCall &, Reply &reply) {
    writeNsRecords(ctx.ctrl, reply.payload(), [](const Namespace &) { return true; });
    return kReplyOk;
}

uint8_t vendorNsInfoOfVd(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint8_t vd = call.param & 0xFF;
    if (vd != kAllVds && ctx.ctrl.findVd(vd) == nullptr) return kReplyInvalidVd;
    writeNsRecords(ctx.ctrl, reply.payload(), [vd](const Namespace &ns) { return ofVd(ns, vd); });
    return kReplyOk;
}

uint8_t vendorNmic(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const Namespace *ns = ctx.ctrl.findNamespace(call.param & 0xFF);
    if (ns == nullptr) return kReplyInvalidParameter;
    NMIC_Data r;
    std::memset(&r, 0, sizeof r);
    r.mode = ns->nmic;
    r.ctrlID = static_cast<QTZ_U8>(ctx.ctrl.identify.cntlid);
    return reply.record(r);
}

}  // namespace qtzemu
