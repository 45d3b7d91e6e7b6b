/*
 * Turns the model's adapter, PD, VD, namespace and background activity entries into the
 * controller's binary records. Each builder zeroes a record, copies fields into it and returns it
 * by value; none changes the model or keeps state, so they can be called in any order. Where an
 * entry refers to others only by id, such as a VD's namespaces or a namespace's VD, the builder
 * searches the controller's lists for them.
 */
#include "records.h"

#include <cstring>

namespace qtzemu {

// Padding the whole field before the copy leaves no stale bytes behind a short text; a text longer
// than the field is cut. One that fills the field has no terminator even with a NUL pad, so
// readers must stop at the field size.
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
    // Records leave as raw bytes, so padding and fields not set below must be zero.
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
        // With 3 links in the model, slots 0 to 2 are filled and 3 to 15 get type 255; links past
        // the sixteenth are dropped.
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

namespace qtzemu {

NVME_PD_Info pdInfoRecord(const Pd &p) {
    NVME_PD_Info r;
    std::memset(&r, 0, sizeof r);
    r.ID = p.id;
    r.Status = p.status;
    padText(r.Model, sizeof r.Model, p.model);
    padText(r.SerialNo, sizeof r.SerialNo, p.serial);
    r.SectorSize = p.sector_size;
    padText(r.FWVersion, sizeof r.FWVersion, p.firmware);
    r.LBA.value = p.lba;
    r.SSDAdapterID = p.ssd_adapter_id;
    r.SSDNSID = p.ssd_nsid;
    r.Temperature = p.temperature;
    return r;
}

NVME_VD_Info vdInfoRecord(const Controller &c, const Vd &d) {
    NVME_VD_Info r;
    std::memset(&r, 0, sizeof r);
    r.ID = d.id;
    r.Status = d.status;
    r.Importable = d.importable;
    r.RaidMode = d.raid_mode;
    r.MemberCount = static_cast<QTZ_U8>(d.members.size());
    r.BGAIndex = d.bga_index;
    r.LBA.value = d.lba;
    for (size_t i = 0; i < d.members.size() && i < QTZ_VD_MAX_MEMBERS; ++i) r.PDIDs[i] = d.members[i];
    r.NumParityDisk = d.parity;
    r.StripBlockSize = d.stripe_blocks;
    r.SectorSize = d.sector_size;
    padText(r.Name, sizeof r.Name, d.name, '\0');
    size_t n = 0;
    // Ids are packed from slot 0 in the order of the model's list; unused slots stay 0.
    for (const auto &ns : c.namespaces)
        if (ns.device_type == 1 && ns.parent == d.id && n < sizeof r.NSIDs) r.NSIDs[n++] = ns.nsid;
    return r;
}

NVME_NS_Info nsInfoRecord(const Controller &c, const Namespace &ns) {
    NVME_NS_Info r;
    std::memset(&r, 0, sizeof r);
    r.NSID = ns.nsid;
    r.device_type = ns.device_type;
    r.ID = ns.parent;
    r.Status = ns.status;
    // The parent is a VD id only for device type 1; for other types VDStatus stays 0.
    if (ns.device_type == 1) {
        const Vd *vd = c.findVd(ns.parent);
        r.VDStatus = vd != nullptr ? vd->status : static_cast<QTZ_U8>(QTZ_VD_STATUS_MISSING);
    }
    r.LBADataSize = ns.lba_data_size;
    r.SectorSize = ns.sector_size;
    r.LBA.value = ns.lba;
    return r;
}

NVME_BGA_Status vdBgaRecord(const Controller &c, uint16_t vd) {
    NVME_BGA_Status r;
    std::memset(&r, 0, sizeof r);
    r.ID = static_cast<QTZ_U8>(vd);
    for (const auto &b : c.bgas) {
        // VD and PD activities share one list and their ids can coincide, so the type decides: a
        // media patrol with id 3 belongs to PD 3, not VD 3. The first match wins.
        if (b.id != vd || b.type == QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL) continue;
        r.BgaType = b.type;
        r.Percentage = b.percentage;
        r.BgaStatus = b.status;
        break;
    }
    return r;
}

NVME_BGA_Status pdBgaRecord(const Controller &c, uint16_t pd) {
    NVME_BGA_Status r;
    std::memset(&r, 0, sizeof r);
    r.ID = static_cast<QTZ_U8>(pd);
    for (const auto &b : c.bgas) {
        // The reverse filter of vdBgaRecord: only media patrols count. Without a match, just the
        // id is set.
        if (b.id != pd || b.type != QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL) continue;
        r.BgaType = b.type;
        r.Percentage = b.percentage;
        r.BgaStatus = b.status;
        break;
    }
    return r;
}

}  // namespace qtzemu
