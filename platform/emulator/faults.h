// Injected faults: matched before a command is dispatched, in one place.
#pragma once

#include "model.h"
#include "request.h"

namespace qtzemu {

// Whether a rule that keeps a skip or count would take part in this
// command (the command then runs under the file lock to count it).
bool faultCounts(const Controller &c, const Request &req, const AdapterRuntime &rt);
bool openFaultCounts(const Controller &c);

// The rule that answers this command, or none. Skips and counts of the
// rules met are taken down; `changed` tells that one was.
const FaultRule *takeFault(Controller &c, const Request &req, const AdapterRuntime &rt, bool &changed);

// Whether a per-adapter open is refused.
bool takeOpenFault(Controller &c, bool &changed);

}  // namespace qtzemu
