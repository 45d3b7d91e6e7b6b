// The controller's binary records, built from the model. Every road that
// returns a record (vendor command, pair exchange) builds it here.
#pragma once

#include "model.h"
#include "qtz_records.h"

namespace qtzemu {

NVME_Adapter_Info adapterInfoRecord(const Controller &c);

// Copies a text into a blank-padded field without a terminating NUL.
void padText(uint8_t *field, size_t size, const std::string &text, char pad = ' ');

}  // namespace qtzemu
