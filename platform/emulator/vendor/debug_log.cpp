// The controller's text logs (class FEh): the SPI log's page (00h), switch
// read (02h) and switch write (03h), and the VDM log's page (06h), switch
// write (07h) and switch read (08h). A switch read answers "QTZ" and the
// switch at byte 8; a page carries its length word at byte 8 and its text
// from byte 16; a switch write takes CDW14 1 (on) or 0 (off).
#include <cstring>

#include "array.h"
#include "debug_log.h"

namespace qtzemu {

namespace {

constexpr size_t kPageTextOffset = 16;
static_assert(kPageTextOffset + kLogPageText == kBlockSize, "a page's text fills the block");

uint8_t logSwitch(Ctx &ctx, Reply &reply, LogKind kind) {
    reply.payload()[0] = readLogSwitch(ctx.ctrl, ctx.rt, kind) ? 1 : 0;
    return kReplyOk;
}

uint8_t logPage(Ctx &ctx, Reply &reply, LogKind kind) {
    uint32_t length = 0;
    std::string text;
    nextLogPage(ctx.ctrl, ctx.rt, kind, length, text);
    for (int i = 0; i < 4; ++i) reply.payload()[i] = static_cast<uint8_t>(length >> (8 * i));
    std::memcpy(reply.block + kPageTextOffset, text.data(), text.size() < kLogPageText ? text.size() : kLogPageText);
    return kReplyOk;
}

uint8_t setLogSwitch(Ctx &ctx, const VendorCall &call, Reply &reply, LogKind kind) {
    if (call.req.cdw[14] > 1) return refuse(reply, kCodeInvalidParameter);
    debugLog(ctx.ctrl, kind).on = call.req.cdw[14] == 1;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace

uint8_t vendorSpiLogSwitch(Ctx &ctx, const VendorCall &, Reply &reply) { return logSwitch(ctx, reply, LogKind::Spi); }
uint8_t vendorVdmLogSwitch(Ctx &ctx, const VendorCall &, Reply &reply) { return logSwitch(ctx, reply, LogKind::Vdm); }
uint8_t vendorSpiLogPage(Ctx &ctx, const VendorCall &, Reply &reply) { return logPage(ctx, reply, LogKind::Spi); }
uint8_t vendorVdmLogPage(Ctx &ctx, const VendorCall &, Reply &reply) { return logPage(ctx, reply, LogKind::Vdm); }
uint8_t vendorSetSpiLogSwitch(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setLogSwitch(ctx, call, reply, LogKind::Spi);
}
uint8_t vendorSetVdmLogSwitch(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setLogSwitch(ctx, call, reply, LogKind::Vdm);
}

}  // namespace qtzemu
