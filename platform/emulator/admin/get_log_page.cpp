// Get Log Page (02h): SMART / Health Information (02h), firmware slot
// information (03h), Commands Supported and Effects (05h), the controller's
// SPI flash data area (C0h), the MFND child controller event log and the
// vendor read it carries (FBh).
#include <cstring>

#include "log_pages.h"
#include "mfnd.h"
#include "records.h"
#include "smart_log.h"
#include "wrapped.h"

namespace qtzemu {

namespace {

constexpr uint8_t kLogSmart = 0x02;
constexpr uint8_t kLogFirmwareSlot = 0x03;
constexpr uint8_t kLogSpiArea = 0xC0;
constexpr uint8_t kLogCommandEffects = 0x05;
constexpr uint32_t kCommandSupported = 0x1;  // CSUPP
constexpr uint8_t kLogMfndEvents = QTZ_MFND_EVENT_LOG_PAGE;
constexpr size_t kLogPageSize = 4096;  // the longest page a log here holds

}  // namespace

NvmeStatus logPage(const FirmwareTarget &t, uint32_t nsid, Request &req) {
    const uint8_t lid = req.cdw[10] & 0xFF;
    const uint64_t dwords = ((static_cast<uint64_t>(req.cdw[11] & 0xFFFF) << 16) | (req.cdw[10] >> 16)) + 1;
    if (req.direction != 1) return kInvalidField;
    uint8_t page[kLogPageSize] = {};
    switch (lid) {
    case kLogSmart:
        // The log is kept for the whole controller only (LPA bit 0 clear).
        if (nsid != 0 && nsid != 0xFFFFFFFFu) return kInvalidField;
        if (t.ssd != nullptr)
            smartLog(t.ssd->smart, t.ssd->temperature != 0 ? t.ssd->temperature : kDefaultKelvin, page);
        else
            smartLog(t.ctrl.smart, kDefaultKelvin, page);
        break;
    case kLogFirmwareSlot:
        firmwareSlotLog(t, page, sizeof page);
        break;
    case kLogSpiArea: {
        if (t.ssd != nullptr) return kInvalidLogPage;  // the controller's own page
        const std::vector<uint8_t> area = areaOf(t.ctrl.spi_area, kSpiAreaSize, kErasedFlash);
        std::memcpy(page, area.data(), area.size());
        break;
    }
    case kLogCommandEffects:
        // The admin opcodes this controller answers; it runs no I/O commands.
        if (t.ssd != nullptr) return kInvalidLogPage;
        if (nsid != 0 && nsid != 0xFFFFFFFFu) return kInvalidField;
        for (unsigned opc = 0; opc < 256; ++opc)
            if (findAdmin(static_cast<uint8_t>(opc)) != nullptr) put32(page + 4 * opc, kCommandSupported);
        break;
    case kLogMfndEvents:
        if (t.ssd != nullptr) return kInvalidLogPage;  // the controller's own page
        mfndEventLog(t.ctrl, page);
        break;
    default:
        return kInvalidLogPage;
    }
    const uint64_t bytes = dwords * 4 < sizeof page ? dwords * 4 : sizeof page;
    req.toHost(page, static_cast<size_t>(bytes));
    return kSuccess;
}

NvmeStatus getLogPage(Ctx &ctx, Request &req) {
    if ((req.cdw[10] & 0xFF) == kLogWrapped) {
        Request inner;
        switch (unwrap(req, inner)) {
        case Wrap::Good:
            return inner.opc == nvme_admin_vendor_op ? vendorOp(ctx, inner) : kInvalidField;
        case Wrap::Bad:
            return kInvalidField;
        case Wrap::None:
            return kInvalidLogPage;
        }
    }
    return logPage(FirmwareTarget{ctx.ctrl, nullptr}, req.nsid, req);
}

}  // namespace qtzemu
