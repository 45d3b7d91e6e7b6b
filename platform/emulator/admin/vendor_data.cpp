// Vendor data write C7h: the host's data to the controller, dispatched by the
// request class and sub-operation in CDW12 as E2h is.
#include <vector>

#include "request.h"

namespace qtzemu {

NvmeStatus runVendorData(Ctx &ctx, const Request &req, uint32_t cdw12, const uint8_t *data, size_t length) {
    VendorData call{static_cast<uint8_t>(cdw12 & 0xFF), static_cast<uint8_t>((cdw12 >> 8) & 0xFF),
                    static_cast<uint16_t>(cdw12 >> 16), req, data, length};
    const VendorDataRow *row = findVendorData(call.cls, call.sub);
    if (row == nullptr) return kInvalidField;
    return row->handler(ctx, call);
}

NvmeStatus vendorDataWrite(Ctx &ctx, Request &req) {
    if (req.direction != 0) return kInvalidField;
    std::vector<uint8_t> data(req.length);
    const size_t n = req.fromHost(data.data(), data.size());
    return runVendorData(ctx, req, req.cdw[12], data.data(), n);
}

}  // namespace qtzemu
