// The host a person gets without QTZEMU_HOST: two controllers, the first in
// RAID mode holding the boot disk on a mirrored VD, the second in JBOF mode.
// The PCI ids are left to the model's defaults, the maker's own.
#include "store.h"

namespace qtzemu {

// The text is a string literal with static storage, so the pointer stays valid for the whole run
// and must not be freed. Entries refer to each other by number and must be changed together: VD 0
// lists PDs 0 and 1 as members, namespace 1 of vmhba2 has that VD as its parent and the same lba
// of 3750748160, and "boot" names vmhba2 with nsid 1. That lba is 14651360 stripes of 256 blocks
// exactly, and lies below the 3750748848 of each member. Signatures must differ, because the
// lookup by signature takes the first match.
const char *defaultHostText() {
    // Each vpd value leaves the raw literal and goes on in ordinary quoted pieces, which the
    // compiler joins into one JSON string; broken across lines inside the raw literal it would
    // hold line ends, which JSON forbids in a string. The \n in the log pages is not an escape to
    // C++ here, but two characters left for the JSON reader to turn into a line end. Event records
    // stand in seq order, so the newest is in the last slot and the next one recorded on vmhba2
    // gets seq 9, on vmhba3 seq 3.
    return R"({
  "adapters": [
    {
      "name": "vmhba2",
      "signature": "nvmeMgmt-vmhba2",
      "pci": {"sdid": "0x0101", "revision": "0x12", "bus": "0x3b", "device": 0, "function": 0},
      "identify": {
        "serial": "QTZ3B07C0B4D1127", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042",
        "cntlid": 1, "subnqn": "nqn.2021-06.com.qtz:nvme-raid:QTZ3B07C0B4D1127", "subnqn_byte828": 0,
        "ieee": "0x00A0F1"
      },
      "info": {
        "uefi_version": "1.0.0.1031", "firmware_version": "1.0.2.1042",
        "port_count": 4, "max_pd_per_vd": 4, "max_vd": 4, "max_pd": 4, "max_ns_per_vd": 8, "max_ns": 32,
        "max_flash_size": "0x800000", "max_buffer_size": 4096, "support_raid_mode": "0x1F",
        "cache": 1, "support_bga_feature": "0x13", "stripe_size_supported": "0x07", "skuid": 3,
        "features": "0x0E", "link": "PCIe Gen3 x8",
        "pcie": [
          {"type": 0, "id": 0, "speed": 3, "width": 8},
          {"type": 1, "id": 0, "speed": 3, "width": 4},
          {"type": 1, "id": 1, "speed": 3, "width": 4},
          {"type": 1, "id": 2, "speed": 3, "width": 4},
          {"type": 1, "id": 3, "speed": 3, "width": 4}
        ],
        "build_date": "2023-11-07"
      },
      "pds": [
        {"id": 0, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 0, "temperature": 311},
        {"id": 1, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100437", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 1, "temperature": 313},
        {"id": 2, "status": 0, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100455", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 2, "temperature": 310},
        {"id": 3, "status": 0, "model": "DC NVMe SSD 3840GB", "serial": "S5KNB0R200118", "firmware": "EDA7302Q",
         "lba": 7501476528, "ssd_adapter_id": 3, "temperature": 312}
      ],
      "vds": [
        {"id": 0, "status": 0, "raid_mode": 1, "members": [0, 1], "lba": 3750748160, "stripe_blocks": 256,
         "name": "OS_Mirror"}
      ],
      "vpd": ")"
      "01000000010900f5010800c351545acd51545a204e564d652052414944c751545a2d524338c3"
      "413031d051545a33423037433042344431313237c0c0c100000000000000000000aa0b023be6"
      "d201190000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000c820bef780100010708000000000000"
      R"(",
      "namespaces": [
        {"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 3750748160, "eui64": "00A0F10000C0B401"}
      ],
      "bgas": [],
      "bga_duration_ms": {"quick_init": 1000},
      "qos": [{"host": 2, "iops_read": 50, "iops_write": 20, "bandwidth_read": 800, "bandwidth_write": 400}],
      "io_queues": [64, 64, 8, 8, 8, 8],
      "io_monitor": {"cursor": 3, "tag": 1, "slots": [
        {"slot": 0, "read_io_count": 1843221, "read_sector_count": 58983072, "write_io_count": 912377,
         "write_sector_count": 29196064, "success_count_read": 1843219, "success_count_write": 912377,
         "fail_count_read": 2, "io_tick_read": 92161050, "io_tick_write": 54742620, "inflight": 3,
         "time_in_queue": 146903670,
         "idle_us": [812000, 790500, 845250, 1000000, 655000, 701200, 930000, 880400, 760100, 815300]}
      ]},
      "board": {
        "registers": [{"core": 0, "address": "0xE3200000", "value": "0x0086BC1E"}],
        "backend": [
          {"id": 0, "link_speed": 3, "link_width": 4}, {"id": 1, "link_speed": 3, "link_width": 4},
          {"id": 2, "link_speed": 3, "link_width": 4}, {"id": 3, "link_speed": 3, "link_width": 4, "correctable": "0x40"}
        ]
      },
      "events": [
        {"class": 2, "code": 0, "time": 1699351204, "seq": 1, "device": 0},
        {"class": 2, "code": 0, "time": 1699351204, "seq": 2, "device": 1},
        {"class": 2, "code": 0, "time": 1699351205, "seq": 3, "device": 2},
        {"class": 2, "code": 0, "time": 1699351205, "seq": 4, "device": 3},
        {"class": 3, "code": 4, "time": 1699351562, "seq": 5, "device": 0},
        {"class": 3, "code": 10, "time": 1699351562, "seq": 6, "device": 0},
        {"class": 3, "code": 14, "time": 1699353371, "seq": 7, "device": 0},
        {"class": 1, "code": 9, "time": 1699353420, "seq": 8, "device": 0}
      ],
      "spi_log": {"on": true, "pages": [
        {"text": "[00000.012] boot: firmware 1.0.2.1042 (2023-11-07)\n[00000.118] pcie: EP link up, gen3 x8\n[00000.402] rc0: link up, gen3 x4\n[00000.405] rc1: link up, gen3 x4\n[00000.409] rc2: link up, gen3 x4\n[00000.411] rc3: link up, gen3 x4\n"},
        {"text": "[00001.730] pd: 4 disks found\n[00001.902] vd0: RAID1 functional, 2 members\n[00001.950] ns1: attached to host\n"}
      ]},
      "vdm_log": {"on": true, "pages": [
        {"text": "[00000.220] vdm: endpoint 0x1d ready\n[00000.231] vdm: MCTP version 1.3.1\n"}
      ]}
    },
    {
      "name": "vmhba3",
      "signature": "nvmeMgmt-vmhba3",
      "pci": {"sdid": "0x0102", "revision": "0x12", "bus": "0x5e", "device": 0, "function": 0},
      "identify": {
        "serial": "QTZ3B07C0B4D2380", "model": "QTZ NVMe JBOF Controller", "firmware": "1.0.1042",
        "cntlid": 1, "subnqn": "nqn.2021-06.com.qtz:nvme-jbof:QTZ3B07C0B4D2380", "subnqn_byte828": 0,
        "ieee": "0x00A0F1"
      },
      "info": {
        "uefi_version": "1.0.0.1031", "firmware_version": "1.0.2.1042",
        "port_count": 2, "max_pd_per_vd": 1, "max_vd": 0, "max_pd": 2, "max_ns_per_vd": 4, "max_ns": 8,
        "max_flash_size": "0x800000", "max_buffer_size": 4096, "support_raid_mode": 0,
        "cache": 0, "support_bga_feature": "0x10", "stripe_size_supported": 0, "skuid": 0,
        "features": "0x08", "link": "PCIe Gen3 x8",
        "pcie": [
          {"type": 0, "id": 0, "speed": 3, "width": 8},
          {"type": 1, "id": 0, "speed": 3, "width": 4},
          {"type": 1, "id": 1, "speed": 3, "width": 4}
        ],
        "build_date": "2023-11-07"
      },
      "pds": [
        {"id": 0, "status": 1, "model": "DC NVMe SSD 960GB", "serial": "S5KMA0R300912", "firmware": "EDA7302Q",
         "lba": 1875385008, "ssd_adapter_id": 0, "temperature": 309},
        {"id": 1, "status": 1, "model": "DC NVMe SSD 960GB", "serial": "S5KMA0R300926", "firmware": "EDA7302Q",
         "lba": 1875385008, "ssd_adapter_id": 1, "temperature": 310}
      ],
      "namespaces": [
        {"nsid": 1, "device_type": 0, "parent": 0, "status": 5, "lba": 1875385008, "eui64": "00A0F10000C0B501"},
        {"nsid": 2, "device_type": 0, "parent": 1, "status": 5, "lba": 1875385008, "eui64": "00A0F10000C0B502"}
      ],
      "mfnd": {
        "children": [
          {"ccid": 1, "sn": "QTZ3B07C0B4D2380-C1", "flags": 3, "io_queue_pairs": 16, "msix_messages": 17,
           "namespaces": 2, "storage_units": 1788, "qos_policy": 1, "limit_read_mb": 3200, "limit_write_mb": 1800,
           "limit_read_iops": 700000, "limit_write_iops": 250000}
        ],
        "events": [{"child": 1, "log_page": 2, "flags": 1}]
      },
      "vpd": ")"
      "01000000010900f5010800c351545acd51545a204e564d65204a424f46c751545a2d4a4338c3"
      "413031d051545a33423037433042344432333830c0c0c100000000000000000000af0b023be6"
      "d201190000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000000000000000c820bef780100010708000000000000"
      R"(",
      "board": {
        "registers": [{"core": 0, "address": "0xE3200000", "value": "0x0086BC1E"}],
        "backend": [{"id": 0, "link_speed": 3, "link_width": 4}, {"id": 1, "link_speed": 3, "link_width": 4}]
      },
      "events": [
        {"class": 2, "code": 0, "time": 1699351207, "seq": 1, "device": 0},
        {"class": 2, "code": 0, "time": 1699351207, "seq": 2, "device": 1}
      ]
    }
  ],
  "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}
}
)";
}

}  // namespace qtzemu
