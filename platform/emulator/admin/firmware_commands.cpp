// Firmware Image Download (11h) and Firmware Commit (10h) of the controller.
#include "firmware.h"

namespace qtzemu {

NvmeStatus firmwareDownload(Ctx &ctx, Request &req) { return downloadFirmware(FirmwareTarget{ctx.ctrl, nullptr}, req); }

NvmeStatus firmwareCommit(Ctx &ctx, Request &req) {
    return commitFirmware(FirmwareTarget{ctx.ctrl, nullptr}, req.cdw[10], ctx.changed);
}

}  // namespace qtzemu
