// Backend pass-through: C2h (data from the SSD) and C3h (data to it, or none)
// hand the standard admin command in CDW14 (opcode, fused bits, PSDT) and
// CDW15 (its namespace id) to the backend SSD whose RC/Slot id is CDW1.
// The SSDs answer Identify, Get Log Page, Firmware Image Download,
// Firmware Commit and Format NVM.
#include <cstring>

#include "firmware.h"
#include "log_pages.h"
#include "records.h"

namespace qtzemu {

namespace {

constexpr uint8_t kOpcRead = 0xC2;
constexpr uint8_t kInnerGetLogPage = 0x02;
constexpr uint8_t kInnerIdentify = 0x06;
constexpr uint8_t kInnerFirmwareCommit = 0x10;
constexpr uint8_t kInnerFirmwareDownload = 0x11;
constexpr uint8_t kInnerFormatNvm = 0x80;
constexpr uint16_t kSsdVendorId = 0x1FA0;

void ssdControllerData(const Pd &p, uint8_t *d) {
    put16(d + 0, kSsdVendorId);
    put16(d + 2, kSsdVendorId);
    padText(d + 4, 20, p.serial);
    padText(d + 24, 40, p.model);
    padText(d + 64, 8, p.firmware);
    d[72] = 2;
    d[73] = 0x38;  // IEEE OUI
    d[74] = 0x25;
    d[75] = 0x00;
    d[77] = 9;
    put16(d + 78, 1);
    put32(d + 80, 0x00010300);
    put16(d + 256, 0x0006);  // format, firmware download and commit
    d[258] = 7;
    d[259] = 3;
    d[260] = static_cast<uint8_t>(kFirmwareSlots << 1);
    d[261] = 0x02;
    d[262] = 63;
    put16(d + 266, 353);  // warning composite temperature, kelvin
    put16(d + 268, 358);  // critical composite temperature
    const uint64_t bytes = p.lba * p.sector_size;
    put64(d + 280, bytes);  // total NVM capacity
    d[512] = 0x66;
    d[513] = 0x44;
    put32(d + 516, 1);
    put16(d + 520, 0x001F);
    d[525] = 1;
    padText(d + 768, 256, "nqn.2026-01.example:ssd:" + p.serial, '\0');
}

void ssdNamespaceData(const Pd &p, uint8_t *d) {
    put64(d + 0, p.lba);
    put64(d + 8, p.lba);
    put64(d + 16, p.lba);
    d[128 + 2] = lbaDataSizeOf(p.sector_size);
}

NvmeStatus ssdIdentify(const Pd &p, Request &req) {
    if (req.direction != 1) return kInvalidField;
    uint8_t data[kBlockSize] = {};
    switch (req.cdw[10] & 0xFF) {
    case 0x01:
        ssdControllerData(p, data);
        break;
    case 0x00:
        if (req.cdw[15] != p.ssd_nsid) return kInvalidNamespace;
        ssdNamespaceData(p, data);
        break;
    default:
        return kInvalidField;
    }
    req.toHost(data, sizeof data);
    return kSuccess;
}

}  // namespace

NvmeStatus backendPassthru(Ctx &ctx, Request &req) {
    // A slot that holds no SSD answers no command: the pass-through fails.
    Pd *ssd = ctx.ctrl.ssdOn(req.nsid);
    if (ssd == nullptr) return kInvalidField;
    // Only plain commands with PRP data reach the SSDs.
    if ((req.cdw[14] & 0xFF00) != 0) return kInvalidField;
    const bool fromSsd = req.opc == kOpcRead;
    const FirmwareTarget target{ctx.ctrl, ssd};
    switch (req.cdw[14] & 0xFF) {
    case kInnerIdentify:
        return fromSsd ? ssdIdentify(*ssd, req) : kInvalidField;
    case kInnerGetLogPage:
        return fromSsd ? logPage(target, req.cdw[15], req) : kInvalidField;
    case kInnerFirmwareDownload:
        return fromSsd ? kInvalidField : downloadFirmware(target, req);
    case kInnerFirmwareCommit:
        return fromSsd ? kInvalidField : commitFirmware(target, req.cdw[10], ctx.changed);
    case kInnerFormatNvm:
        // A format (a secure erase among them) moves no data; the emulated
        // SSD keeps no user data to erase.
        if (fromSsd || req.length != 0) return kInvalidField;
        return req.cdw[15] == ssd->ssd_nsid || req.cdw[15] == 0xFFFFFFFFu ? kSuccess : kInvalidNamespace;
    default:
        return kInvalidOpcode;
    }
}

}  // namespace qtzemu
