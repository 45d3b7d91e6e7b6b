// Controller information (class E0h, sub-operation 00h).
#include "records.h"
#include "request.h"

namespace qtzemu {

uint8_t vendorAdapterInfo(Ctx &ctx, const VendorCall &, Reply &reply) {
    return reply.record(adapterInfoRecord(ctx.ctrl));
}

}  // namespace qtzemu
