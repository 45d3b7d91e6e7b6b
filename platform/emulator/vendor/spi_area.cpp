// The SPI flash data area: written whole by the vendor data write (E0h/08h),
// read by Get Log Page log C0h. Its first 256 bytes are the VPD, which the
// vendor data write with CDW12 0 writes on its own.
#include <algorithm>

#include "request.h"

namespace qtzemu {

namespace {

constexpr size_t kSpiAreaVpdSize = 256;

// Writes the host's bytes over the area from byte 0, at most `limit` of
// them; a shorter transfer leaves the rest as it was.
NvmeStatus writeSpiArea(Ctx &ctx, const VendorData &call, size_t limit) {
    std::vector<uint8_t> area = areaOf(ctx.ctrl.spi_area, kSpiAreaSize, kErasedFlash);
    std::copy_n(call.data, std::min({call.length, area.size(), limit}), area.begin());
    ctx.ctrl.spi_area = HexBytes{std::move(area)};
    ctx.changed = true;
    return kSuccess;
}

}  // namespace

NvmeStatus vendorSpiAreaWrite(Ctx &ctx, const VendorData &call) { return writeSpiArea(ctx, call, kSpiAreaSize); }

NvmeStatus vendorVpdWrite(Ctx &ctx, const VendorData &call) { return writeSpiArea(ctx, call, kSpiAreaVpdSize); }

}  // namespace qtzemu
