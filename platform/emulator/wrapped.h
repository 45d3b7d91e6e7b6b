// Vendor requests carried by standard commands, for firmware paths that
// take vendor requests only through standard opcodes: a read in Get Log Page
// of log FBh, a write in Firmware Image Download. CDW12 to CDW14 are the
// vendor request's own; CDW15 holds "ZL", the vendor opcode and a check byte
// that makes the sixteen bytes of CDW12 to CDW15 add up to 0.
#pragma once

#include "request.h"

namespace qtzemu {

constexpr uint8_t kLogWrapped = 0xFB;

enum class Wrap {
    None,  // no "ZL" tag: the command is what its opcode says
    Bad,   // the tag with a check byte that does not hold, or another opcode
    Good,  // `inner` is the vendor request (E2h or C7h), on the command's data
};

// The vendor request a Get Log Page of log FBh or a Firmware Image Download carries.
Wrap unwrap(const Request &req, Request &inner);

NvmeStatus vendorOp(Ctx &, Request &);
NvmeStatus vendorDataWrite(Ctx &, Request &);

}  // namespace qtzemu
