// The child controllers of the MFND feature set, for the commands that
// reach them through a standard opcode (Set and Get Features, Get Log Page).
#pragma once

#include "qtz_mfnd.h"
#include "request.h"

namespace qtzemu {

// Set and Get Features of the MFND feature identifiers (D1h, D2h).
NvmeStatus mfndSetFeature(Ctx &ctx, Request &req);
NvmeStatus mfndGetFeature(Ctx &ctx, Request &req);

// The child controller event log (4096 bytes) into page.
void mfndEventLog(const Controller &c, uint8_t *page);

}  // namespace qtzemu
