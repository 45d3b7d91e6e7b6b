// The vendor requests that Get Log Page (log FBh) and Firmware Image
// Download carry: unwrapped here, then run by the E2h and C7h tables.
#include "wrapped.h"

namespace qtzemu {

namespace {

constexpr uint8_t kOpcGetLogPage = 0x02;
constexpr uint8_t kOpcFirmwareDownload = 0x11;

}  // namespace

Wrap unwrap(const Request &req, Request &inner) {
    const bool carrier = (req.opc == kOpcGetLogPage && (req.cdw[10] & 0xFF) == kLogWrapped) ||
                         req.opc == kOpcFirmwareDownload;
    const uint32_t tag = req.cdw[15];
    if (!carrier || (tag & 0xFF) != 'Z' || ((tag >> 8) & 0xFF) != 'L') return Wrap::None;
    uint8_t sum = 0;
    for (int dw = 12; dw <= 15; ++dw)
        for (int b = 0; b < 4; ++b) sum = static_cast<uint8_t>(sum + (req.cdw[dw] >> (8 * b)));
    if (sum != 0) return Wrap::Bad;
    // Only the vendor command and the vendor data write travel so.
    const uint8_t opc = static_cast<uint8_t>(tag >> 16);
    if (opc != nvme_admin_vendor_op && opc != nvme_admin_vendor_data_write) return Wrap::Bad;
    inner = req;
    inner.opc = opc;
    return Wrap::Good;
}

}  // namespace qtzemu
