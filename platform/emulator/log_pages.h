// Get Log Page (02h) of a controller or of a backend SSD: the SMART /
// Health Information log and the firmware slot log.
#pragma once

#include "firmware.h"

namespace qtzemu {

// The log that CDW10 and CDW11 of req name, for namespace nsid, into the
// command's data.
NvmeStatus logPage(const FirmwareTarget &target, uint32_t nsid, Request &req);

}  // namespace qtzemu
