// The OEM data block at the start of a controller's OEM data area: what a
// valid one says replaces the serial and model the controller reports.
#pragma once

#include <optional>

#include "model.h"
#include "qtz_service_records.h"

namespace qtzemu {

// The area's block when its sign, length and zero checksum hold.
std::optional<NVMEOEMData> validOemBlock(const Controller &c);

}  // namespace qtzemu
