#include "records.h"

#include <cstring>

namespace qtzemu {

void padText(uint8_t *field, size_t size, const std::string &text, char pad) {
    std::memset(field, pad, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

namespace {

NVME_Version_Info version(const std::string &text) {
    uint16_t v[4] = {};
    parseVersion(text, v);  // checked when the host was read
    return NVME_Version_Info{v[0], v[1], v[2], v[3]};
}

}  // namespace

NVME_Adapter_Info adapterInfoRecord(const Controller &c) {
    const AdapterInfoFields &f = c.info;
    NVME_Adapter_Info r;
    std::memset(&r, 0, sizeof r);
    r.UEFIVersion = version(f.uefi_version);
    r.FirmwareVersion = version(f.firmware_version);
    r.VID = c.pci.vid;
    r.SVID = c.pci.svid;
    r.DID = c.pci.did;
    r.SDID = c.pci.sdid;
    r.RevisionID = c.pci.revision;
    r.PortCount = f.port_count;
    r.MaxPDPerVD = f.max_pd_per_vd;
    r.MaxVD = f.max_vd;
    r.MaxPD = f.max_pd;
    r.MaxNSPerVD = f.max_ns_per_vd;
    r.MaxNS = f.max_ns;
    r.MaxFlashSize = f.max_flash_size;
    r.MaxBufferSize = f.max_buffer_size;
    r.SupportRAIDMode = f.support_raid_mode;
    r.Cache = f.cache;
    r.SupportBGAFeature = f.support_bga_feature;
    r.StripeSizeSupported = f.stripe_size_supported;
    r.SKUID = f.skuid;
    r.Features = f.features;
    r.OEMFeatures = f.oem_features;
    padText(r.Link, sizeof r.Link, f.link, '\0');
    for (size_t i = 0; i < 16; ++i) {
        if (i < f.pcie.size()) {
            r.PCIeInfo[i] = NVME_PCIe_Info{f.pcie[i].type, f.pcie[i].id, f.pcie[i].speed, f.pcie[i].width};
        } else {
            r.PCIeInfo[i].Type = 255;  // no more links
        }
    }
    padText(r.BuildDate, sizeof r.BuildDate, f.build_date, '\0');
    r.FunctionNumber = c.pci.function;
    r.DeviceNumber = c.pci.device;
    r.BusNumber = c.pci.bus;
    return r;
}

}  // namespace qtzemu
