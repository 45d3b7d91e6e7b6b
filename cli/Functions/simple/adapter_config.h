// The controller's RAID settings as get reads them and set reads, patches
// and writes them back.
#pragma once

#include "qtz_admin.h"

// VendorOp_GetAdapterConfig: NVME_Adapter_Config at reply byte 8.
qtz_admin_command_format adapterConfigRead();
