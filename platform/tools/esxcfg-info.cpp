// esxcfg-info of the emulated host: -b prints the boot device's identifier.
#include <cstdio>
#include <cstring>

#include "host_tools.h"

namespace {

int bootIdentifier(const qtzemu::Host &h, void *) {
    std::printf("%s\n", h.boot ? h.boot->uuid.c_str() : "");
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 || std::strcmp(argv[1], "-b") != 0) {
        std::fprintf(stderr, "Usage: esxcfg-info -b\n  -b, --boot   print the boot device identifier\n");
        return 1;
    }
    return qtzemu::runHostTool("esxcfg-info", "", qtzemu::ToolScope::None, bootIdentifier, nullptr);
}
