// The emulated host of the NVMe-MI command tests: one controller whose VPD
// holds byte i at offset i, with SSDs on backend RC/Slots 0 and 3.
#pragma once

#include <stdio.h>

#include <string>

namespace mitest {

// Byte i at offset i of the 256-byte VPD, as hexadecimal text.
inline std::string vpdText() {
    std::string text;
    char hex[3];
    for (unsigned i = 0; i < 256; ++i) {
        snprintf(hex, sizeof hex, "%02x", i);
        text += hex;
    }
    return text;
}

// `faults` is the controller's list of fault rules.
inline std::string host(const std::string &faults = "[]") {
    return R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "identify": {"serial": "QTZSN0001", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042"},
  "info": {"max_ns": 8, "features": "0x0E"},
  "pds": [{"id": 0, "status": 1, "model": "DC NVMe SSD", "serial": "SSD0SERIAL", "firmware": "EDA7302Q",
           "lba": 4194304, "ssd_adapter_id": 0},
          {"id": 1, "status": 1, "model": "DC NVMe SSD 2", "serial": "SSD3SERIAL", "firmware": "EDA7302Q",
           "lba": 4194304, "ssd_adapter_id": 3}],
  "vpd": ")" + vpdText() + R"(",
  "faults": )" + faults + R"(}]})";
}

}  // namespace mitest
