// PCIe core registers (class E0h): read (09h, 4 bytes back with no reply
// head) and write (0Ah, the data in CDW14); the core id in CDW12 bits
// 16-23, the address in CDW13. Cores 0 and 1 face the host, core d + 2
// serves backend device d; the window registers of a backend core are its
// PIO window, the others a register file from the host file.
#include "array.h"
#include "records.h"
#include "request.h"

namespace qtzemu {

namespace {

bool knownCore(const Controller &c, uint8_t core) {
    return core < kFirstBackendCore || c.board.findBackend(static_cast<uint8_t>(core - kFirstBackendCore)) != nullptr;
}

uint8_t coreOf(const VendorCall &call) { return static_cast<uint8_t>(call.param & 0xFF); }

}  // namespace

uint8_t vendorReadRegister(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint8_t core = coreOf(call);
    if (!knownCore(ctx.ctrl, core)) return refuse(reply, kCodeInvalidParameter);
    const uint32_t address = call.req.cdw[13];
    uint32_t value = 0;
    if (isPioRegister(core, address)) {
        value = pioRead(ctx.rt.pio, core, address);
    } else {
        for (const CoreRegister &r : ctx.ctrl.board.registers)
            if (r.core == core && r.address == address) value = r.value;
    }
    reply.raw = true;
    std::memset(reply.block, 0, sizeof reply.block);
    put32(reply.block, value);
    return kReplyOk;
}

uint8_t vendorWriteRegister(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint8_t core = coreOf(call);
    if (!knownCore(ctx.ctrl, core)) return refuse(reply, kCodeInvalidParameter);
    const uint32_t address = call.req.cdw[13];
    const uint32_t value = call.req.cdw[14];
    if (isPioRegister(core, address)) {
        pioWrite(ctx.rt.pio, ctx.ctrl, core, address, value);
        return kReplyOk;
    }
    std::vector<CoreRegister> &file = ctx.ctrl.board.registers;
    CoreRegister *found = nullptr;
    for (CoreRegister &r : file)
        if (r.core == core && r.address == address) found = &r;
    if (found == nullptr) {
        file.push_back(CoreRegister{core, address, value});
    } else {
        found->value = value;
    }
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
