// esxcfg-scsidevs of the emulated host: -f lists the VFAT partitions, which
// live on the boot disk (its two boot banks).
#include <cstdio>
#include <cstring>
#include <string>

#include "host_tools.h"

namespace {

// The other boot bank's identifier: the boot one with its last group turned.
std::string altBankUuid(std::string uuid) {
    if (!uuid.empty()) {
        char &last = uuid.back();
        last = last == 'f' ? '0' : last == '9' ? 'a' : static_cast<char>(last + 1);
    }
    return uuid;
}

int vfatPartitions(const qtzemu::Host &h, void *) {
    const std::string disk = qtzemu::bootDisk(h);
    if (disk.empty()) return 0;
    const std::string uuid = h.boot->uuid;
    const struct {
        int partition;
        std::string uuid;
    } banks[] = {{5, uuid}, {6, altBankUuid(uuid)}};
    for (const auto &b : banks) {
        const std::string device = disk + ":" + std::to_string(b.partition);
        std::printf("%s  /vmfs/devices/disks/%s  %s  vfat\n", device.c_str(), device.c_str(), b.uuid.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 || (std::strcmp(argv[1], "-f") != 0 && std::strcmp(argv[1], "--vfat") != 0)) {
        std::fprintf(stderr, "Usage: esxcfg-scsidevs -f\n  -f, --vfat   list the VFAT partitions of the host\n");
        return 1;
    }
    return qtzemu::runHostTool("esxcfg-scsidevs", "", qtzemu::ToolScope::BootAdapter, vfatPartitions, nullptr);
}
