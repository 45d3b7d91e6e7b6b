// The OEM data area: read whole by E0h/04h (raw from byte 0), written by the
// vendor data write E0h/13h. A valid block in it gives the serial and model
// that Identify reports.
#include <algorithm>

#include "oem_block.h"
#include "request.h"

namespace qtzemu {

std::optional<NVMEOEMData> validOemBlock(const Controller &c) {
    if (!c.oem_area) return std::nullopt;
    const std::vector<uint8_t> area = areaOf(c.oem_area, kOemAreaSize, 0);
    NVMEOEMData block;
    std::memcpy(&block, area.data(), sizeof block);
    if (block.data_length == 0 || block.data_length > kOemAreaSize) return std::nullopt;
    if (std::memcmp(block.sign, "QTZ ", 4) != 0) return std::nullopt;
    // The words covered, the checksum among them, add up to 0.
    if (QTZ_OEMChecksum(area.data(), block.data_length, 1) != 0) return std::nullopt;
    return block;
}

uint8_t vendorOemAreaRead(Ctx &ctx, const VendorCall &, Reply &reply) {
    const std::vector<uint8_t> area = areaOf(ctx.ctrl.oem_area, kOemAreaSize, 0);
    std::copy(area.begin(), area.end(), reply.block);
    reply.raw = true;
    return kReplyOk;
}

NvmeStatus vendorOemAreaWrite(Ctx &ctx, const VendorData &call) {
    // Written whole; a shorter transfer leaves the rest as it was.
    std::vector<uint8_t> area = areaOf(ctx.ctrl.oem_area, kOemAreaSize, 0);
    std::copy_n(call.data, std::min(call.length, area.size()), area.begin());
    ctx.ctrl.oem_area = HexBytes{std::move(area)};
    ctx.changed = true;
    return kSuccess;
}

}  // namespace qtzemu
