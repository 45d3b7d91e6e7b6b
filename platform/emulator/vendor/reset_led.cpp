// Backend device reset (class E1h, 08h: CDW14 = id | type << 16 | action
// << 24; type 0 device, 1 power pin, 2 PERST#; action 0 cycle, 1 on, 2 off)
// and the LEDs (07h of class E0h for an end point, E1h for a root complex:
// CDW14 = id | status << 16, status 0 off, 1 on, 2 slow blink, 3 quick
// blink). An unknown PD, power pin or LED, type, action or status is refused.
#include "array.h"
#include "request.h"

namespace qtzemu {

namespace {

enum ResetType : uint8_t { kDevice = 0, kPower = 1, kPerst = 2 };
enum ResetAction : uint8_t { kCycle = 0, kOn = 1, kOff = 2 };

uint8_t setLed(Ctx &ctx, std::vector<uint8_t> &leds, uint32_t cdw14, Reply &reply) {
    const uint16_t id = static_cast<uint16_t>(cdw14);
    const uint32_t status = cdw14 >> 16;
    if (id >= leds.size() || status > 3) return refuse(reply, kCodeInvalidParameter);
    leds[id] = static_cast<uint8_t>(status);
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace

uint8_t vendorResetDevice(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t cdw14 = call.req.cdw[14];
    const uint16_t id = static_cast<uint16_t>(cdw14);
    const uint8_t type = static_cast<uint8_t>(cdw14 >> 16);
    const uint8_t action = static_cast<uint8_t>(cdw14 >> 24);
    if (action > kOff) return refuse(reply, kCodeInvalidParameter);
    Board &board = ctx.ctrl.board;
    switch (type) {
    case kPower:
        if (id >= board.power_pins.size()) return refuse(reply, kCodeInvalidParameter);
        board.power_pins[id] = action != kOff;  // a cycle ends with the power on
        break;
    case kDevice:
    case kPerst: {
        Pd *pd = pdOf(ctx.ctrl, id);
        if (pd == nullptr) return refuse(reply, kCodeInvalidHd);
        if (type == kDevice && action != kCycle) return refuse(reply, kCodeInvalidParameter);
        if (action == kCycle) ++pd->resets;
        if (type == kPerst) pd->perst_asserted = action == kOn;  // a cycle ends released
        break;
    }
    default:
        return refuse(reply, kCodeInvalidParameter);
    }
    ctx.changed = true;
    return kReplyOk;
}

uint8_t vendorSetEndPointLed(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setLed(ctx, ctx.ctrl.board.ep_leds, call.req.cdw[14], reply);
}

uint8_t vendorSetRootComplexLed(Ctx &ctx, const VendorCall &call, Reply &reply) {
    return setLed(ctx, ctx.ctrl.board.rc_leds, call.req.cdw[14], reply);
}

}  // namespace qtzemu
