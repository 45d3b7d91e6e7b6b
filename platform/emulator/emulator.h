// The emulated driver behind the management library: the adapter list, the
// per-adapter opens and the admin command ioctl, all against one host model.
#pragma once

#include <cstdint>
#include <string>

#include "wire.h"

namespace qtzemu {

// Each returns 0 on success, else a non-zero result of the driver.
int globalOpen();
int listAdapters(uint32_t *count, AdapterEntry *entries);
int adapterOpen(const std::string &signature);
int adminCommand(const std::string &signature, UsrIo &io);

// Driver results.
constexpr int kResultFailure = 1;
constexpr int kResultNoDevice = 19;  // the adapter is gone
constexpr uint32_t kDriverStatusError = 1;  // usr_io status of a failed command

}  // namespace qtzemu
