// QoS limits per host: set by E0h/17h (host in CDW12 bits 16-31, IOPS limits
// in CDW13, bandwidth limits in CDW14, read in the low half), read by E0h/18h
// as the raw 12-byte table. A host above 33 is refused in the completion and
// its read moves no data.
#include "qtz_service_records.h"
#include "request.h"

namespace qtzemu {

namespace {

QosLimits *limitsOf(Controller &c, uint16_t host) {
    for (auto &q : c.qos)
        if (q.host == host) return &q;
    return nullptr;
}

}  // namespace

uint8_t vendorSetQos(Ctx &ctx, const VendorCall &call, Reply &reply) {
    if (call.param > QTZ_QOS_MAX_HOST) {
        reply.completion = kInvalidField;
        return kReplyInvalidParameter;
    }
    QosLimits *q = limitsOf(ctx.ctrl, call.param);
    if (q == nullptr) {
        ctx.ctrl.qos.push_back(QosLimits{});
        q = &ctx.ctrl.qos.back();
        q->host = static_cast<uint8_t>(call.param);
    }
    q->iops_read = static_cast<uint16_t>(call.req.cdw[13]);
    q->iops_write = static_cast<uint16_t>(call.req.cdw[13] >> 16);
    q->bandwidth_read = static_cast<uint16_t>(call.req.cdw[14]);
    q->bandwidth_write = static_cast<uint16_t>(call.req.cdw[14] >> 16);
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorGetQos(Ctx &ctx, const VendorCall &call, Reply &reply) {
    reply.raw = true;
    std::memset(reply.block, 0, sizeof reply.block);
    if (call.param > QTZ_QOS_MAX_HOST) {
        reply.completion = kInvalidField;
        return kReplyInvalidParameter;
    }
    QoSTable t = {};
    if (const QosLimits *q = limitsOf(ctx.ctrl, call.param)) {
        t.IOPS_read = q->iops_read;
        t.IOPS_write = q->iops_write;
        t.bandwidth_read = q->bandwidth_read;
        t.bandwidth_write = q->bandwidth_write;
    }
    std::memcpy(reply.block, &t, sizeof t);
    return kReplyOk;
}

}  // namespace qtzemu
