// The event text (class FEh, sub-operation 04h): CDW13 the byte offset of a
// 4096-byte window (0 to 61440); the window's text from reply byte 40, NUL
// ended when shorter than the room it has.
#include <algorithm>
#include <cstring>

#include "events.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr size_t kWindowTextOffset = 40;
constexpr uint32_t kWindowSize = 4096;

}  // namespace

uint8_t vendorEventText(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t offset = call.req.cdw[13];
    if (offset % kWindowSize != 0 || offset / kWindowSize >= kEventTextWindows) return kReplyInvalidParameter;
    static_assert(kWindowTextOffset + kEventWindowText == kBlockSize, "the text fills the block");
    const std::string text = eventWindow(ctx.ctrl, offset / kWindowSize);
    std::memcpy(reply.block + kWindowTextOffset, text.data(), std::min(text.size(), kEventWindowText));
    return kReplyOk;
}

}  // namespace qtzemu
