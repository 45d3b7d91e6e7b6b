// The controller switches (class E0h): each keeps one setting, given as 0 or
// 1 in CDW14 (flash tool 0Dh, SR-IOV 0Eh, VPD target 10h, protection 15h) or
// in CDW12 bits 16-31 (debug level 12h, GPIO inverse 19h, port mode 21h), and
// answers without data; any other value is refused. GPIO inverse is read
// back by 1Ah into byte 0 of a raw reply. The I2C test (14h, channel in CDW12
// bits 16-23) passes for the channels the board wires, the alive check (1Eh)
// always; the GPIO setting (11h) takes set-default in CDW12 bits 16-31 and
// the function-switch, level and value bitmaps of GPIO 4 to 7 in CDW13 to
// CDW15. A PD offline (class E1h, 0Bh: the PD in CDW12 bits 16-31) must exist.
#include "array.h"
#include "request.h"

namespace qtzemu {

namespace {

// A switch of 0 or 1.
template <class Field> uint8_t setSwitch(Ctx &ctx, uint32_t value, Field &field, Reply &reply) {
    if (value > 1) return refuse(reply, kCodeInvalidParameter);
    field = static_cast<Field>(value);
    ctx.changed = true;
    return kReplyOk;
}

Board &boardOf(Ctx &ctx) { return ctx.ctrl.board; }

// GPIO 4 to 7 only.
constexpr uint32_t kGpioPins = 0xF0;

}  // namespace

uint8_t vendorSetFlashTool(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.req.cdw[14], boardOf(ctx).switches.flash_tool, reply);
}

uint8_t vendorSetSriov(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.req.cdw[14], boardOf(ctx).switches.sriov, reply);
}

uint8_t vendorSetVpdTarget(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.req.cdw[14], boardOf(ctx).switches.vpd_target, reply);
}

uint8_t vendorSetProtection(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.req.cdw[14], boardOf(ctx).switches.protection, reply);
}

uint8_t vendorSetDebugLevel(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.param, boardOf(ctx).switches.debug_level, reply);
}

uint8_t vendorSetGpioInverse(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.param, boardOf(ctx).switches.gpio_inverse, reply);
}

uint8_t vendorSwitchFeature(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setSwitch(ctx, call.param, boardOf(ctx).switches.port_mode, reply);
}

uint8_t vendorGetGpioInverse(Ctx &ctx, const VendorCall &, Reply &reply) {
    reply.raw = true;
    std::memset(reply.block, 0, sizeof reply.block);
    reply.block[0] = boardOf(ctx).switches.gpio_inverse ? 1 : 0;
    return kReplyOk;
}

uint8_t vendorTestI2c(Ctx &, const VendorCall &call, Reply &reply) {
    const uint16_t channel = call.param;
    return channel == 1 || channel == 2 || channel == 4 ? kReplyOk : refuse(reply, kCodeInvalidParameter);
}

uint8_t vendorCheckAlive(Ctx &, const VendorCall &, Reply &) { return kReplyOk; }

uint8_t vendorSetGpio(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t *cdw = call.req.cdw;
    if (call.param > 1 || (cdw[13] & ~kGpioPins) != 0 || (cdw[14] & ~kGpioPins) != 0 || (cdw[15] & ~kGpioPins) != 0)
        return refuse(reply, kCodeInvalidParameter);
    GpioSettings &gpio = boardOf(ctx).gpio;
    gpio.set_default = call.param == 1;
    gpio.func_switch = static_cast<uint8_t>(cdw[13]);
    gpio.level = static_cast<uint8_t>(cdw[14]);
    gpio.value = static_cast<uint8_t>(cdw[15]);
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorOfflinePd(Ctx &ctx, const VendorCall &call, Reply &reply) {
    Pd *pd = pdOf(ctx.ctrl, call.param);
    if (pd == nullptr) return refuse(reply, kCodeInvalidHd);
    pd->offline = true;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
