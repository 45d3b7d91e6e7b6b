// The controller's two text logs, the SPI debug message store and the VDM
// log, as every road to them reads them: the switch, and the pages one after
// the other from a cursor of this process.
#pragma once

#include <cstdint>
#include <string>

#include "request.h"

namespace qtzemu {

enum class LogKind { Spi = 0, Vdm = 1 };

DebugLog &debugLog(Controller &c, LogKind kind);

// Reading the switch starts the log again from its first page.
bool readLogSwitch(Controller &c, AdapterRuntime &rt, LogKind kind);

// The next page's length word and text; after the last page a page of
// length 0, and the cursor starts again (an endless log repeats its last page).
void nextLogPage(Controller &c, AdapterRuntime &rt, LogKind kind, uint32_t &length, std::string &text);

}  // namespace qtzemu
