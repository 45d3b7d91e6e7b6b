// Controller information over the pair exchange (class E0h, sub-operation 0).
#include "records.h"
#include "request.h"

namespace qtzemu {

uint8_t pairAdapterInfo(Ctx &ctx, const PairCall &, Reply &reply) {
    return reply.record(adapterInfoRecord(ctx.ctrl));
}

}  // namespace qtzemu
