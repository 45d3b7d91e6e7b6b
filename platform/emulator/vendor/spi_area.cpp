// The SPI flash data area: written whole by the vendor data write (E0h/08h),
// read by Get Log Page log C0h.
#include <algorithm>

#include "request.h"

namespace qtzemu {

NvmeStatus vendorSpiAreaWrite(Ctx &ctx, const VendorData &call) {
    // The area is written whole; a shorter transfer leaves the rest as it was.
    std::vector<uint8_t> area = areaOf(ctx.ctrl.spi_area, kSpiAreaSize, kErasedFlash);
    std::copy_n(call.data, std::min(call.length, area.size()), area.begin());
    ctx.ctrl.spi_area = HexBytes{std::move(area)};
    ctx.changed = true;
    return kSuccess;
}

}  // namespace qtzemu
