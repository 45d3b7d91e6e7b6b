// SP commit (class E0h, sub-operation 0Bh): the host's CRC of the raw image
// it downloaded (CDW15), with "QTZ " in CDW13 and the image type in the
// upper half of CDW12.
#include "array.h"
#include "firmware.h"

namespace qtzemu {

// The host sends the SP commit without a reply block, so a refusal must be in
// the completion too, as the controller answers every command that moves no
// data: the host then never commits an image whose CRC did not match.
uint8_t vendorSpCommit(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint8_t status = spCommitFirmware(ctx.ctrl, call.param & 0xFF, call.req.cdw[13], call.req.cdw[15]);
    return status == kReplyOk ? status : refuse(reply, status);
}

}  // namespace qtzemu
