// The controller's RAID settings as get reads them and set reads, patches
// and writes them back.
#pragma once

#include "Functions/simple/vendor_command.h"
#include "qtz_admin.h"

// VendorOp_GetAdapterConfig: NVME_Adapter_Config at reply byte 8.
qtz_admin_command_format adapterConfigRead();

// Sends the read to a controller into the cleared reply. 0 when the reply
// may be used: a status word 0, the "QTZ" sign and a zero cmd_status.
// Otherwise never 0: the low 8 bits of a failed status word (1 where they
// are 0), else the reply's cmd_status (1 where it is 0: a wrong sign, or
// no data at all).
int readAdapterConfig(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply);
