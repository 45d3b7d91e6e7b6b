// The controller's RAID settings (class E0h): read (01h, NVME_Adapter_Config
// at reply byte 8) and write (02h, CDW14 bits 0-7 the auto-rebuild switch,
// bits 8-15 the BGA rate). A controller in JBOF mode keeps them too.
#include "array.h"
#include "events.h"

namespace qtzemu {

uint8_t vendorGetAdapterConfig(Ctx &ctx, const VendorCall &, Reply &reply) {
    NVME_Adapter_Config config = {};
    config.AutoRebuildOn = ctx.ctrl.config.auto_rebuild_on;
    config.BGARate = ctx.ctrl.config.bga_rate;
    return reply.record(config);
}

uint8_t vendorSetAdapterConfig(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint8_t autoRebuild = call.req.cdw[14] & 0xFF;
    const uint8_t rate = (call.req.cdw[14] >> 8) & 0xFF;
    if (autoRebuild > 1 || (rate != 0 && rate != 2 && rate != 0x20) || (call.req.cdw[14] >> 16) != 0)
        return refuse(reply, kCodeInvalidParameter);
    AdapterConfig &config = ctx.ctrl.config;
    if (autoRebuild != config.auto_rebuild_on)
        recordEvent(ctx.ctrl, kEvtAdapter, autoRebuild != 0 ? kEvtAutoRebuildOn : kEvtAutoRebuildOff, 0);
    if (rate != config.bga_rate) recordEvent(ctx.ctrl, kEvtAdapter, kEvtBgaChange, 0);
    config.auto_rebuild_on = autoRebuild;
    config.bga_rate = rate;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
