// What the board command tests share: a RAID controller with four PDs,
// registers of its cores and backend devices behind their PIO windows,
// with fault rules added per case, and the register commands on the wire.
#pragma once

#include <string>
#include <vector>

#include "array_cli.h"

namespace boardtest {

using arraytest::line;

// `faults` is the controller's fault list; `backend` its backend devices.
inline std::string boardHost(const std::string &faults = "[]",
                             const std::string &backend = R"({"id": 0}, {"id": 1, "link_speed": 2, "link_width": 8,
                                                              "uncorrectable": "0x4000", "correctable": "0x41"})") {
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 4, "max_pd": 1, "max_vd": 4, "max_pd_per_vd": 4, "max_ns_per_vd": 4, "max_ns": 8,
               "support_raid_mode": "0x1F", "features": "0x0E"},
      "pds": [{"id": 0}, {"id": 1}, {"id": 2}, {"id": 3}],
      "board": {"registers": [{"core": 0, "address": "0xE3200000", "value": "0x0086BC1E"},
                              {"core": 1, "address": 16, "value": 7}],
                "backend": [)" + backend + R"(]},
      "faults": )" + faults + R"(
  }]})";
}

// A fault rule answering the vendor commands of one class and sub-operation
// with the controller's "Invalid parameter" (704h), or with `answer`.
inline std::string failing(unsigned cls, unsigned sub, const std::string &answer = R"("sct": 7, "sc": 4)") {
    return R"([{"opc": "0xE2", "class": )" + std::to_string(cls) + R"(, "sub": )" + std::to_string(sub) + ", " +
           answer + "}]";
}

// The register commands of a PCIe core: a read into 4 bytes, a write.
inline std::string regRead(unsigned core, unsigned address) {
    return line("vmhba2", 0xE2, 0, {0, 0, 0x09E0u | core << 16, address, 0, 0}, 1, 4);
}
inline std::string regWrite(unsigned core, unsigned address, unsigned data) {
    return line("vmhba2", 0xE2, 0, {0, 0, 0x0AE0u | core << 16, address, data, 0}, 1, 0);
}

}  // namespace boardtest
