// SP commit (class E0h, sub-operation 0Bh): the host's CRC of the raw image
// it downloaded (CDW15), with "QTZ " in CDW13 and the image type in the
// upper half of CDW12.
#include "firmware.h"

namespace qtzemu {

uint8_t vendorSpCommit(Ctx &ctx, const VendorCall &call, Reply &) {
    return spCommitFirmware(ctx.ctrl, call.param & 0xFF, call.req.cdw[13], call.req.cdw[15]);
}

}  // namespace qtzemu
