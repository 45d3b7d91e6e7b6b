/*
 * Emulates the firmware update of a controller or of one SSD behind it, chosen by whether the
 * target's ssd is set. Downloaded pieces are gathered per target in a staging area of this
 * process, which keeps the length, a running CRC and the header but not the image body. A commit
 * takes the staged image, checks it, stores its revision in a slot of the model and may make that
 * slot the running one. A raw image for the controller needs an SP commit with the right CRC
 * between the download and the commit.
 */
#include "firmware.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "records.h"

namespace qtzemu {

namespace {

// Both marks are compared over their eight characters, without the closing zero of the literal.
const char kImageMagic[] = "QTZFWIMG";
const char kRawImageMagic[] = "QTZRAWIM";

// The reflected CRC-32 register (polynomial 0xEDB88320) without a final
// inversion, as the controller checks an image it received.
uint32_t crcUpdate(uint32_t crc, const uint8_t *data, size_t n) {
    // The table is built once, on the first call. Passing the returned register back in with the
    // next piece gives the same result as one pass over the whole image.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < t.size(); ++i) {
            uint32_t r = i;
            for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
            t[i] = r;
        }
        return t;
    }();
    while (n-- > 0) crc = table[(crc ^ *data++) & 0xFFu] ^ (crc >> 8);
    return crc;
}

// An image being downloaded.
struct Staging {
    uint64_t length = 0;
    // The starting value of the CRC register; each new download begins again from here.
    uint32_t crc = 0xFFFFFFFFu;
    uint8_t header[kImageHeaderSize] = {};
    bool spCommitted = false;  // a raw image whose CRC the SP commit confirmed
    bool refused = false;      // the SP commit found another CRC
};

std::map<std::string, Staging> &stagings() {
    // Staged images are not part of the host model, so a download begun in one process cannot be
    // committed from another.
    static std::map<std::string, Staging> s;
    return s;
}

std::string stagingKey(const Controller &c, const Pd *ssd) {
    // For adapter vmhba2 the keys are "vmhba2/controller" and, for an SSD with adapter id 1,
    // "vmhba2/ssd1", so downloads to different targets do not disturb each other.
    return c.name + (ssd != nullptr ? "/ssd" + std::to_string(ssd->ssd_adapter_id) : "/controller");
}

Firmware &firmwareOf(const FirmwareTarget &t) { return t.ssd != nullptr ? t.ssd->firmware_slots : t.ctrl.firmware_slots; }

std::string slotRevision(const FirmwareTarget &t, uint8_t slot) {
    const Firmware &fw = firmwareOf(t);
    // Slots are numbered from 1, and the list may be shorter than the slot asked for. The active
    // slot falls back to the running revision when it has no record of its own; for other slots an
    // empty result means that they hold no image.
    if (slot >= 1 && slot <= fw.slots.size() && !fw.slots[slot - 1].revision.empty())
        return fw.slots[slot - 1].revision;
    return slot == fw.active_slot ? runningRevision(t) : std::string();
}

std::string headerRevision(const Staging &s) {
    // Bytes 8 to 15 of the header; the padding of blanks or zeros at the end is cut off.
    std::string text(reinterpret_cast<const char *>(s.header + 8), 8);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string headerVersion(const Staging &s) {
    uint16_t v[4];
    // Four 16-bit numbers from byte 16 on, in the byte order of this machine: 1, 0, 2, 1042 read
    // as "1.0.2.1042".
    std::memcpy(v, s.header + 16, sizeof v);
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

// Whether the firmware takes the staged image.
bool imageAccepted(const FirmwareTarget &t, const Staging &s) {
    // An image shorter than a full header is refused, as its marks could not be relied on. A
    // failed SP commit rules out either kind of image.
    if (s.refused || s.length < kImageHeaderSize) return false;
    if (std::memcmp(s.header, kImageMagic, 8) == 0) return true;
    // A raw image is the controller's only, and only after its SP commit.
    return t.ssd == nullptr && std::memcmp(s.header, kRawImageMagic, 8) == 0 && s.spCommitted;
}

void storeSlot(const FirmwareTarget &t, uint8_t slot, const Staging &s) {
    Firmware &fw = firmwareOf(t);
    // Slots added on the way get an empty revision, which slotRevision reads as no image. The slot
    // must be at least 1.
    if (fw.slots.size() < slot) fw.slots.resize(slot);
    fw.slots[slot - 1] = FirmwareSlot{headerRevision(s), headerVersion(s)};
}

// The emulated host has no reset: an image activated "at the next reset" runs
// at once, and the controller reports its revision from then on.
void activate(const FirmwareTarget &t, uint8_t slot) {
    Firmware &fw = firmwareOf(t);
    // The firmware that stops running stays in its slot.
    const uint8_t running = fw.active_slot;
    // Must run before the running revision is replaced below, or the old firmware's revision would
    // be lost. With slot 1 running "1.0.1042" and no record of it, activating slot 2 first writes
    // "1.0.1042" into slot 1.
    if (running >= 1 && running <= kFirmwareSlots && running != slot) {
        if (fw.slots.size() < running) fw.slots.resize(running);
        if (fw.slots[running - 1].revision.empty())
            fw.slots[running - 1] =
                FirmwareSlot{runningRevision(t), t.ssd != nullptr ? std::string() : t.ctrl.info.firmware_version};
    }
    // Read before active_slot changes: afterwards slotRevision would take the old running revision
    // for an empty slot.
    const std::string revision = slotRevision(t, slot);
    fw.active_slot = slot;
    fw.next_slot = 0;
    if (t.ssd != nullptr) {
        t.ssd->firmware = revision;
        return;
    }
    t.ctrl.identify.firmware = revision;
    // A slot without a version leaves the version reported so far in place.
    if (slot <= fw.slots.size() && !fw.slots[slot - 1].version.empty())
        t.ctrl.info.firmware_version = fw.slots[slot - 1].version;
}

}  // namespace

std::string runningRevision(const FirmwareTarget &t) {
    return t.ssd != nullptr ? t.ssd->firmware : t.ctrl.identify.firmware;
}

NvmeStatus downloadFirmware(const FirmwareTarget &t, const Request &req) {
    // cdw10 counts dwords less one and cdw11 is an offset in dwords: 1023 and 1024 mean 4096 bytes
    // at offset 4096. The 64-bit sums keep the largest values from wrapping round to a small size.
    const uint64_t bytes = (static_cast<uint64_t>(req.cdw[10]) + 1) * 4;
    const uint64_t offset = static_cast<uint64_t>(req.cdw[11]) * 4;
    if (req.direction != 0 || req.length == 0 || bytes != req.length) return kInvalidField;
    std::vector<uint8_t> data(req.length);
    // The data is fetched before the staging area is touched, so a failed transfer leaves the
    // image so far as it was and the piece can be sent again.
    if (req.fromHost(data.data(), data.size()) != data.size()) return kDataTransferError;

    const std::string key = stagingKey(t.ctrl, t.ssd);
    // A piece at offset 0 drops whatever was staged for this target, including a refusal, and
    // starts afresh.
    if (offset == 0) stagings()[key] = Staging{};
    auto it = stagings().find(key);
    // Pieces come in order: each starts where the image so far ends.
    if (it == stagings().end() || it->second.length != offset) return kInvalidField;
    Staging &s = it->second;
    // The header is filled byte by byte from the position in the image, so it may be spread over
    // several small pieces.
    for (size_t i = 0; i < data.size() && s.length + i < kImageHeaderSize; ++i) s.header[s.length + i] = data[i];
    s.crc = crcUpdate(s.crc, data.data(), data.size());
    s.length += data.size();
    // Further data makes an earlier CRC confirmation worthless, so the SP commit has to be
    // repeated.
    s.spCommitted = false;
    return kSuccess;
}

uint8_t spCommitFirmware(const Controller &c, uint8_t type, uint32_t sign, uint32_t crc) {
    auto it = stagings().find(stagingKey(c, nullptr));
    if (it == stagings().end() || it->second.length == 0) return kReplyInvalidRequest;
    // A wrong type or sign is turned down without marking the image, so the SP commit can be tried
    // again.
    if (type == 0 || sign != (0x51u | 0x54u << 8 | 0x5Au << 16 | 0x20u << 24)) return kReplyInvalidParameter;
    Staging &s = it->second;
    // The caller's CRC is compared with the register's bytes in reverse order: a register of
    // 0x12345678 is expected as 0x78563412.
    const uint32_t expected = __builtin_bswap32(s.crc);
    if (crc != expected) {
        // The mark outlasts a later SP commit with the right CRC; it takes a new download from
        // offset 0 to clear it.
        s.refused = true;
        return kReplyInvalidParameter;
    }
    s.spCommitted = true;
    return kReplyOk;
}

NvmeStatus commitFirmware(FirmwareTarget t, uint32_t cdw10, bool &changed) {
    // The low three bits of cdw10 are the slot and the next three the action: 0x0A is slot 2,
    // action 1.
    uint8_t slot = cdw10 & 7;
    const uint8_t action = (cdw10 >> 3) & 7;
    if (action > 3) return kInvalidField;  // boot partitions are not emulated
    if (slot > kFirmwareSlots) return kInvalidFirmwareSlot;
    const Firmware &fw = firmwareOf(t);
    if (slot == 0) slot = fw.active_slot == 1 ? 2 : 1;  // the controller chooses one not running

    const std::string key = stagingKey(t.ctrl, t.ssd);
    auto it = stagings().find(key);
    const bool staged = it != stagings().end() && it->second.length > 0;
    // These actions switch to an image already in the slot. Action 3 does so just when nothing is
    // staged; otherwise it stores the staged image first, like actions 0 and 1.
    if (action == 2 || (action == 3 && !staged)) {
        if (slotRevision(t, slot).empty()) return kInvalidFirmwareImage;
        activate(t, slot);
        changed = true;
        return kSuccess;
    }
    if (!staged) return kInvalidFirmwareImage;
    // Copied because the entry is erased before the check. An image that is then rejected is gone
    // and has to be downloaded again.
    const Staging s = it->second;
    stagings().erase(it);
    if (!imageAccepted(t, s)) return kInvalidFirmwareImage;
    storeSlot(t, slot, s);
    // Action 0 stores the image and leaves the running firmware as it is.
    if (action != 0) activate(t, slot);
    changed = true;
    return kSuccess;
}

void firmwareSlotLog(const FirmwareTarget &t, uint8_t *out, size_t size) {
    // A buffer below the 64 bytes used here is left untouched.
    if (size < 64) return;
    const Firmware &fw = firmwareOf(t);
    // The active slot is in bits 0 to 2 and the next one in bits 4 to 6: active 1 with next 2
    // gives 0x21.
    out[0] = static_cast<uint8_t>((fw.active_slot & 7) | (fw.next_slot & 7) << 4);
    for (uint8_t slot = 1; slot <= kFirmwareSlots; ++slot) {
        const std::string revision = slotRevision(t, slot);
        // Slot n has the eight bytes from 8 * n, so slot 1 starts at byte 8. Empty slots are not
        // written, so the caller must clear the buffer beforehand.
        if (!revision.empty()) padText(out + 8 * slot, 8, revision);
    }
}

}  // namespace qtzemu
