// Firmware Image Download (11h) and Firmware Commit (10h) of the controller.
#include "firmware.h"
#include "wrapped.h"

namespace qtzemu {

NvmeStatus firmwareDownload(Ctx &ctx, Request &req) {
    // A download that carries a vendor data write runs it on its data.
    Request inner;
    switch (unwrap(req, inner)) {
    case Wrap::Good:
        return inner.opc == nvme_admin_vendor_data_write ? vendorDataWrite(ctx, inner) : kInvalidField;
    case Wrap::Bad:
        return kInvalidField;
    case Wrap::None:
        break;
    }
    return downloadFirmware(FirmwareTarget{ctx.ctrl, nullptr}, req);
}

NvmeStatus firmwareCommit(Ctx &ctx, Request &req) {
    return commitFirmware(FirmwareTarget{ctx.ctrl, nullptr}, req.cdw[10], ctx.changed);
}

}  // namespace qtzemu
