// The controller's binary records, built from the model. Every road that
// returns a record (vendor command, pair exchange) builds it here.
#pragma once

#include <cstring>

#include "model.h"
#include "qtz_records.h"

namespace qtzemu {

NVME_Adapter_Info adapterInfoRecord(const Controller &c);
NVME_PD_Info pdInfoRecord(const Pd &p);
NVME_VD_Info vdInfoRecord(const Controller &c, const Vd &d);
NVME_NS_Info nsInfoRecord(const Controller &c, const Namespace &ns);
// The activity running on a VD; a record of type NONE when it has none.
NVME_BGA_Status vdBgaRecord(const Controller &c, uint16_t vd);
// The media patrol running on a PD; a record of type NONE when it has none.
NVME_BGA_Status pdBgaRecord(const Controller &c, uint16_t pd);

// Namespace records a reply holds at most.
constexpr size_t kNsRecordsPerReply = QTZ_NS_INFO_PER_REPLY;

// Writes the namespace records that `keep` takes, one after the other, as
// many as a reply holds; returns how many.
template <class Keep> size_t writeNsRecords(const Controller &c, uint8_t *out, Keep keep) {
    size_t n = 0;
    for (const auto &ns : c.namespaces) {
        if (n == kNsRecordsPerReply) break;
        if (!keep(ns)) continue;
        const NVME_NS_Info r = nsInfoRecord(c, ns);
        std::memcpy(out + n++ * sizeof r, &r, sizeof r);
    }
    return n;
}

// Namespaces of one VD, or of every VD for 255.
constexpr uint8_t kAllVds = 0xFF;
inline bool ofVd(const Namespace &ns, uint16_t vd) { return ns.device_type == 1 && (vd == kAllVds || ns.parent == vd); }

// Little-endian stores into a record being built (the host is little-endian,
// as the records are).
inline void put16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void put64(uint8_t *p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// The LBA formats a namespace offers (Identify Namespace, Format NVM):
// index 0 512-byte blocks, 1 4096-byte blocks; no metadata.
constexpr uint32_t kLbaFormatSizes[] = {512, 4096};
constexpr uint8_t kLbaFormatCount = sizeof kLbaFormatSizes / sizeof kLbaFormatSizes[0];
// The LBA data size of a sector size: its power of two.
inline uint8_t lbaDataSizeOf(uint32_t sectorSize) {
    uint8_t n = 0;
    while (sectorSize > 1) {
        sectorSize >>= 1;
        ++n;
    }
    return n;
}

// Copies a text into a blank-padded field without a terminating NUL.
void padText(uint8_t *field, size_t size, const std::string &text, char pad = ' ');

}  // namespace qtzemu
