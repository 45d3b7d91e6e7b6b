// Puts the built-in default host in place of the host file (QTZEMU_HOST, or
// the per-user default host) and says where it is.
#include <cstdio>

#include "store.h"

int main(int argc, char **) {
    if (argc != 1) {
        std::fprintf(stderr, "Usage: qtzemu-reset\n");
        return 1;
    }
    qtzemu::HostStore store(qtzemu::HostStore::configuredPath(), true);
    try {
        store.reset();
    } catch (const qtzemu::HostFileError &e) {
        std::fprintf(stderr, "qtzemu-reset: %s\n", e.what());
        return 1;
    }
    std::printf("Default host written to %s\n", store.path().c_str());
    return 0;
}
