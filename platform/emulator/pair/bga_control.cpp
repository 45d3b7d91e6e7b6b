// Background activities of a VD over the pair exchange (class E3h), through
// the same routines as the vendor commands: control (04h: the VD in the
// header's start, the operation in the third command word), initialization
// (06h, an NVME_VD_Init), rebuild (07h, an NVME_Rebuild) and media patrol
// (0Ah, an NVME_VD_MP).
#include <cstring>

#include "array.h"
#include "qtz_requests.h"
#include "request.h"

namespace qtzemu {

uint8_t pairControlBga(Ctx &ctx, const PairCall &call, Reply &reply) {
    RequestHeader h;
    if (!call.record(h) || call.wordCount < 3) return kReplyInvalidParameter;
    return controlBga(ctx, h.start, call.words[2], reply);
}

uint8_t pairStartVdInit(Ctx &ctx, const PairCall &call, Reply &reply) {
    NVME_VD_Init r;
    if (!call.record(r)) return kReplyInvalidParameter;
    return startVdInit(ctx, r.ID, r.Init_Type, reply);
}

uint8_t pairStartRebuild(Ctx &ctx, const PairCall &call, Reply &reply) {
    NVME_Rebuild r;
    if (!call.record(r)) return kReplyInvalidParameter;
    return startRebuild(ctx, r.VDID, r.PDID, reply);
}

uint8_t pairStartVdMediaPatrol(Ctx &ctx, const PairCall &call, Reply &reply) {
    NVME_VD_MP r;
    if (!call.record(r)) return kReplyInvalidParameter;
    return startVdMediaPatrol(ctx, r.VDID, reply);
}

}  // namespace qtzemu
