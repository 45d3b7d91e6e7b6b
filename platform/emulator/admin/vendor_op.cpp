// Vendor command E2h: dispatched by request class and sub-operation in CDW12.
#include "request.h"

namespace qtzemu {

NvmeStatus vendorOp(Ctx &ctx, Request &req) {
    VendorCall call{static_cast<uint8_t>(req.cdw[12] & 0xFF), static_cast<uint8_t>((req.cdw[12] >> 8) & 0xFF),
                    static_cast<uint16_t>(req.cdw[12] >> 16), req};
    const VendorRow *row = findVendor(call.cls, call.sub);
    if (row == nullptr) return kInvalidField;
    Reply reply;
    reply.cls = call.cls;
    reply.sub = call.sub;
    const uint8_t status = row->handler(ctx, call, reply);
    if (!reply.raw) reply.setStatus(status);
    reply.applyFault(req.replyFault);
    // A raw reply has no status byte: a refused one is refused in the
    // completion alone and leaves the host's buffer as it was.
    if (!reply.raw || reply.completion == kSuccess) req.toHost(reply.block, sizeof reply.block);
    return reply.completion;
}

}  // namespace qtzemu
