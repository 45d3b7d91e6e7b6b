#include "pio_window.h"

#include "request.h"

namespace qtzemu {

namespace {

// Completion status of a transaction, in bits 28-31 of the status register.
constexpr uint32_t kCompletionTimeout = 0x80000000;
constexpr uint32_t kUnsupportedRequest = 1u << 28;
constexpr uint32_t kRetryStatus = 2u << 28;
constexpr uint32_t kCompleterAbort = 4u << 28;
constexpr uint32_t kConfigRead = 0x1000000;

// The PCI Express capability (id 10h, version 2) and its Link Status, and
// the AER extended capability (id 1, version 2) with its two status registers.
constexpr uint32_t kPciExpressCap = 0x40;
constexpr uint32_t kAerCap = 0x100;

uint8_t deviceOfCore(uint8_t core) { return static_cast<uint8_t>(core - kFirstBackendCore); }

// Starts a transaction: its outcome is fixed now and shown once the
// interrupt status reads 1.
void start(PioWindow &w, const Controller &c, uint8_t core) {
    const BackendDevice *d = c.board.findBackend(deviceOfCore(core));
    w.pending = true;
    w.never = false;
    w.interrupt = 0;
    w.status = 0;
    w.data = 0;
    w.pollsLeft = d != nullptr && d->pio_polls > 1 ? d->pio_polls : 1;
    // The control word must name the core's own device and the target a
    // configuration read; anything else is an unsupported request.
    if (d == nullptr || w.control >> 24 != d->id + 0x90u || (w.target & kConfigRead) == 0) {
        w.status = kUnsupportedRequest;
        return;
    }
    if (d->pio_fault == "ur") w.status = kUnsupportedRequest;
    else if (d->pio_fault == "crs") w.status = kRetryStatus;
    else if (d->pio_fault == "ca") w.status = kCompleterAbort;
    else if (d->pio_fault == "timeout") w.status = kCompletionTimeout;
    else if (d->pio_fault == "never") w.never = true;
    else w.data = configDword(*d, w.target & 0xFFC);
}

}  // namespace

uint32_t configDword(const BackendDevice &d, uint32_t offset) {
    for (const ConfigDword &dword : d.config)
        if (dword.offset == offset) return dword.value;
    switch (offset) {
    case 0x04: return 0x00100000;  // Status: a capability list
    case 0x34: return kPciExpressCap;
    case kPciExpressCap: return 0x00020010;
    case kPciExpressCap + 0x10:  // Link Control, then Link Status: speed bits 0-3, width bits 4-9
        return static_cast<uint32_t>((d.link_speed & 0xF) | (d.link_width & 0x3F) << 4) << 16;
    case kAerCap: return 0x00020001;
    case kAerCap + 0x04: return d.uncorrectable;
    case kAerCap + 0x10: return d.correctable;
    default: return 0;
    }
}

bool isPioRegister(uint8_t core, uint32_t address) {
    return core >= kFirstBackendCore && address >= kPioControl && address <= kPioInterrupt;
}

bool isPioWindowWrite(const Request &req) {
    const uint32_t cdw12 = req.cdw[12];
    return req.opc == 0xE2 && (cdw12 & 0xFFFF) == (QTZ_NVME_CLASS_ADAPTER | VendorOp_WritePCIeRegister << 8) &&
           isPioRegister(static_cast<uint8_t>(cdw12 >> 16), req.cdw[13]);
}

uint32_t pioRead(PioWindows &windows, uint8_t core, uint32_t address) {
    PioWindow &w = windows[core];
    switch (address) {
    case kPioControl: return w.control;
    case kPioStatus: return w.status;
    case kPioTarget: return w.target;
    case kPioTargetHigh: return w.targetHigh;
    case kPioData: return w.data;
    case kPioInterrupt:
        if (w.pending && !w.never && --w.pollsLeft == 0) {
            w.pending = false;
            w.interrupt = 1;
        }
        return w.interrupt;
    default: return 0;
    }
}

void pioWrite(PioWindows &windows, const Controller &c, uint8_t core, uint32_t address, uint32_t value) {
    PioWindow &w = windows[core];
    switch (address) {
    case kPioControl: w.control = value; break;
    case kPioTarget: w.target = value; break;
    case kPioTargetHigh: w.targetHigh = value; break;
    case kPioStart:
        if ((value & 1) != 0) start(w, c, core);
        break;
    case kPioInterrupt: w.interrupt &= ~value; break;
    default: break;
    }
}

}  // namespace qtzemu
