// Records the NVMe driver exchanges with user space through the management
// library: the adapter list and the ioctl record that carries one command.
// Their layouts are the driver's and must not change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qtzemu {

#pragma pack(push, 1)

struct AdapterEntry {          // one adapter of the driver's list
    char name[32];             // adapter name, such as vmhba2
    char signature[32];        // name of the adapter's management signature
    uint64_t status;
    uint64_t cookie;
};

constexpr size_t kMaxAdapters = 64;

struct UsrIo {                 // the driver's ioctl record
    uint32_t cmd[16];          // submission queue entry
    uint32_t comp[4];          // completion queue entry
    uint8_t namespaceID;
    uint8_t direction;         // 1 controller to host, 0 host to controller
    uint16_t reserved;
    uint32_t status;           // the driver's own status; 0 = done
    uint32_t length;
    uint32_t meta_length;
    uint64_t timeoutUs;
    uint64_t addr;
    uint64_t meta_addr;
};

#pragma pack(pop)

static_assert(sizeof(AdapterEntry) == 80, "adapter entry size");
static_assert(offsetof(AdapterEntry, signature) == 32, "signature offset");
static_assert(offsetof(AdapterEntry, status) == 64, "status offset");
static_assert(kMaxAdapters * sizeof(AdapterEntry) == 5120, "adapter list size");
static_assert(sizeof(UsrIo) == 120, "usr_io size");
static_assert(offsetof(UsrIo, comp) == 64, "comp offset");
static_assert(offsetof(UsrIo, namespaceID) == 80, "namespaceID offset");
static_assert(offsetof(UsrIo, direction) == 81, "direction offset");
static_assert(offsetof(UsrIo, status) == 84, "status offset");
static_assert(offsetof(UsrIo, length) == 88, "length offset");
static_assert(offsetof(UsrIo, timeoutUs) == 96, "timeoutUs offset");
static_assert(offsetof(UsrIo, addr) == 104, "addr offset");
static_assert(offsetof(UsrIo, meta_addr) == 112, "meta_addr offset");

// Callback ids and ioctl codes of the driver.
constexpr uint64_t kGlobalListAdapters = 16;
constexpr uint64_t kGlobalSetLogLevel = 17;
constexpr uint64_t kAdapterSmart = 16;
constexpr uint64_t kAdapterIoctl = 17;
constexpr int32_t kIoctlAdminCmd = 1;

constexpr uint32_t kSignatureVersion = 0x01000000;
constexpr const char *kGlobalSignatureName = "nvmeMgmt";
constexpr const char *kSignatureVendor = "VMware";

}  // namespace qtzemu
