// The controller's RAID settings over the pair exchange (class E0h): read
// (01h, the 16-byte record back) and write (02h, the record as request data).
#include <cstring>

#include "qtz_records.h"
#include "request.h"

namespace qtzemu {

uint8_t pairAdapterConfig(Ctx &ctx, const PairCall &, Reply &reply) {
    NVME_Adapter_Config r;
    std::memset(&r, 0, sizeof r);
    r.AutoRebuildOn = ctx.ctrl.config.auto_rebuild_on;
    r.BGARate = ctx.ctrl.config.bga_rate;
    return reply.record(r);
}

uint8_t pairSetAdapterConfig(Ctx &ctx, const PairCall &call, Reply &) {
    NVME_Adapter_Config r;
    if (call.dataLength < sizeof r) return kReplyInvalidParameter;
    std::memcpy(&r, call.data, sizeof r);
    ctx.ctrl.config.auto_rebuild_on = r.AutoRebuildOn;
    ctx.ctrl.config.bga_rate = r.BGARate;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
