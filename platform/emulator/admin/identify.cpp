// Identify (06h): controller data, namespace data and the active namespace list.
#include <cstring>

#include "oem_block.h"
#include "records.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr uint8_t kCnsNamespace = 0x00;
constexpr uint8_t kCnsController = 0x01;
constexpr uint8_t kCnsActiveList = 0x02;
constexpr uint8_t kCnsPrimaryController = 0x14;

bool attached(const Namespace &ns) { return (ns.status & 0x04) != 0; }

uint32_t namespaceCount(const Controller &c) {
    uint32_t nn = c.info.max_ns;
    for (const auto &ns : c.namespaces)
        if (ns.nsid > nn) nn = ns.nsid;
    return nn;
}

// The NQN names the serial at its end; an OEM serial takes its place there.
std::string subnqnOf(const Controller &c, const std::optional<NVMEOEMData> &oem) {
    const std::string &nqn = c.identify.subnqn;
    const std::string &serial = c.identify.serial;
    if (!oem || serial.empty() || nqn.size() < serial.size() ||
        nqn.compare(nqn.size() - serial.size(), serial.size(), serial) != 0)
        return nqn;
    std::string oemSerial(reinterpret_cast<const char *>(oem->SN), sizeof oem->SN);
    oemSerial.erase(oemSerial.find_last_not_of(std::string(" \0", 2)) + 1);
    return nqn.substr(0, nqn.size() - serial.size()) + oemSerial;
}

void controllerData(const Controller &c, uint8_t *d) {
    const IdentifyFields &f = c.identify;
    put16(d + 0, c.pci.vid);
    put16(d + 2, c.pci.svid);
    padText(d + 4, 20, f.serial);
    padText(d + 24, 40, f.model);
    // A valid OEM data block names the serial and model from then on.
    const std::optional<NVMEOEMData> oem = validOemBlock(c);
    if (oem) {
        std::memcpy(d + 4, oem->SN, sizeof oem->SN);
        std::memcpy(d + 24, oem->model, sizeof oem->model);
    }
    padText(d + 64, 8, f.firmware);
    d[72] = 6;  // recommended arbitration burst
    d[73] = f.ieee & 0xFF;
    d[74] = (f.ieee >> 8) & 0xFF;
    d[75] = (f.ieee >> 16) & 0xFF;
    d[77] = f.mdts;
    put16(d + 78, f.cntlid);
    put32(d + 80, f.version);
    const bool nsManagement = (c.info.features & QTZ_FEATURE_NS_MANAGEMENT) != 0;
    put16(d + 256, static_cast<uint16_t>(0x0006 | (nsManagement ? 0x0008 : 0)));  // format, firmware, ns
    d[258] = 3;     // abort command limit
    d[259] = 3;     // asynchronous event request limit
    d[260] = 0x06;  // three firmware slots
    d[261] = 0x02;  // command effects log page
    d[262] = 63;    // error log entries
    d[264] = 0x01;  // vendor specific commands in the standard format
    put16(d + 266, 343);  // warning composite temperature, kelvin
    put16(d + 268, 358);  // critical composite temperature
    // Capacity: all of the disks; unallocated what no namespace takes.
    uint64_t total = 0, allocated = 0;
    for (const auto &p : c.pds) total += p.lba * p.sector_size;
    for (const auto &ns : c.namespaces) allocated += ns.lba * ns.sector_size;
    put64(d + 280, total);
    put64(d + 296, allocated < total ? total - allocated : 0);
    d[512] = 0x66;  // submission queue entry size
    d[513] = 0x44;  // completion queue entry size
    put32(d + 516, namespaceCount(c));
    put16(d + 520, 0x0014);  // dataset management, save and select in features
    d[525] = c.info.cache != 0 ? 0x01 : 0x00;  // volatile write cache
    d[530] = 0x01;                             // vendor specific I/O commands in the standard format
    padText(d + 768, 256, subnqnOf(c, oem), '\0');
    if (f.subnqn_byte828) d[828] = *f.subnqn_byte828;
    put16(d + 2048, 2500);  // power state 0: 25 W
}

void namespaceData(const Controller &c, const Namespace &ns, uint8_t *d) {
    put64(d + 0, ns.lba);   // size
    put64(d + 8, ns.lba);   // capacity
    put64(d + 16, ns.lba);  // utilization
    // The offered formats, when the namespace is in one of them; else its
    // own size as the one format.
    uint8_t inUse = kLbaFormatCount;
    for (uint8_t i = 0; i < kLbaFormatCount; ++i)
        if (kLbaFormatSizes[i] == ns.sector_size) inUse = i;
    if (inUse < kLbaFormatCount) {
        d[25] = kLbaFormatCount - 1;  // formats less one
        d[26] = inUse;
        for (uint8_t i = 0; i < kLbaFormatCount; ++i) d[128 + 4 * i + 2] = lbaDataSizeOf(kLbaFormatSizes[i]);
    } else {
        d[128 + 2] = lbaDataSizeOf(ns.sector_size);
    }
    d[30] = ns.nmic;
    d[32] = 0x80;           // format progress indicator supported
    d[33] = 0x01;           // deallocated blocks read as zeros
    const uint64_t eui = namespaceEui64(c, ns);
    for (int i = 0; i < 8; ++i) d[120 + i] = static_cast<uint8_t>(eui >> (56 - 8 * i));  // first byte first
}

}  // namespace

NvmeStatus identify(Ctx &ctx, Request &req) {
    const Controller &c = ctx.ctrl;
    uint8_t data[kBlockSize] = {};
    switch (req.cdw[10] & 0xFF) {
    case kCnsController:
        controllerData(c, data);
        break;
    case kCnsNamespace: {
        if (req.nsid == 0 || (req.nsid > namespaceCount(c) && req.nsid != 0xFFFFFFFF)) return kInvalidNamespace;
        const Namespace *ns = c.findNamespace(req.nsid);
        if (ns != nullptr && attached(*ns)) namespaceData(c, *ns, data);
        break;  // an inactive namespace reads as zeros
    }
    case kCnsActiveList: {
        size_t n = 0;
        for (uint32_t id = req.nsid + 1; id <= 0xFF && n < kBlockSize / 4; ++id) {
            const Namespace *ns = c.findNamespace(id);
            if (ns != nullptr && attached(*ns)) put32(data + 4 * n++, id);
        }
        break;
    }
    case kCnsPrimaryController:
        put16(data, c.identify.primary_cntlid.value_or(c.identify.cntlid));
        break;
    default:
        return kInvalidField;
    }
    req.toHost(data, sizeof data);
    return kSuccess;
}

}  // namespace qtzemu
