// The PIO window of a backend device's PCIe core: the registers through
// which the host reads the device's configuration space, one transaction at
// a time. Its state lives in the process that drives it, as a real
// window's would between two register commands; it never changes the model.
#pragma once

#include <cstdint>
#include <map>

namespace qtzemu {

struct Controller;
struct Request;
struct BackendDevice;

// Window registers, at these addresses of cores 2 and up.
constexpr uint32_t kPioControl = 0xE2C00000;    // (device + 0x90) << 24 | 4 selects the device
constexpr uint32_t kPioStatus = 0xE2C00004;     // bit 31 time-out, bits 28-30 completion status
constexpr uint32_t kPioTarget = 0xE2C00008;     // configuration offset (mask 0xFFC) | 0x1000000 read
constexpr uint32_t kPioTargetHigh = 0xE2C0000C;
constexpr uint32_t kPioData = 0xE2C00018;
constexpr uint32_t kPioStart = 0xE2C0001C;      // 1 starts the transaction
constexpr uint32_t kPioInterrupt = 0xE2C00020;  // reads 1 once complete; writing 1 clears it
constexpr uint8_t kFirstBackendCore = 2;

struct PioWindow {
    uint32_t control = 0;
    uint32_t target = 0;
    uint32_t targetHigh = 0;
    uint32_t status = 0;
    uint32_t data = 0;
    uint32_t interrupt = 0;
    bool pending = false;  // a transaction runs
    bool never = false;    // ...and never completes
    unsigned pollsLeft = 0;
};

// The windows of one controller's cores, in this process.
using PioWindows = std::map<uint8_t, PioWindow>;

// True when the address is a window register of that core.
bool isPioRegister(uint8_t core, uint32_t address);
// True when the command is a register write into a window: it changes only
// the process's window, so it needs no write of the host file.
bool isPioWindowWrite(const Request &req);

uint32_t pioRead(PioWindows &windows, uint8_t core, uint32_t address);
void pioWrite(PioWindows &windows, const Controller &c, uint8_t core, uint32_t address, uint32_t value);

// A dword of a backend device's configuration space.
uint32_t configDword(const BackendDevice &d, uint32_t offset);

}  // namespace qtzemu
