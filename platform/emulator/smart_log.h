// The SMART / Health Information log (log 02h, 512 bytes) built from the model.
#pragma once

#include <cstdint>

#include "model.h"

namespace qtzemu {

constexpr size_t kSmartLogSize = 512;
// Composite temperature of a controller or namespace that names none: 45 C.
constexpr uint16_t kDefaultKelvin = 318;

// Writes the log of s into out (512 bytes); a temperature of 0 in s reads as
// fallbackKelvin.
void smartLog(const Smart &s, uint16_t fallbackKelvin, uint8_t *out);

}  // namespace qtzemu
