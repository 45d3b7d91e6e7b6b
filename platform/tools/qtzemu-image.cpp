// Writes a firmware image that the emulated controllers and SSDs take, for
// trying the flash command by hand:
//
//   qtzemu-image [--raw] [--size BYTES] [--revision TEXT] [--version A.B.C.D] FILE
//
// Defaults: 1 MiB, revision 1.0.1045, version 1.0.3.1045. A raw image is
// rounded up to whole 4096-byte blocks whose words sum to 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../testing/firmware_image.h"
#include "model.h"

namespace {

int usage() {
    std::fprintf(stderr, "Usage: qtzemu-image [--raw] [--size BYTES] [--revision TEXT] [--version A.B.C.D] FILE\n");
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    qtzemu::testing::ImageSpec spec;
    spec.size = 1u << 20;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--raw") {
            spec.raw = true;
        } else if (word == "--size" && hasValue) {
            char *end = nullptr;
            const unsigned long long size = std::strtoull(argv[++i], &end, 0);
            if (*argv[i] == '\0' || *end != '\0' || size < 24 || size > (256ull << 20)) return usage();
            spec.size = static_cast<size_t>(size);
        } else if (word == "--revision" && hasValue) {
            spec.revision = argv[++i];
            if (spec.revision.empty() || spec.revision.size() > 8) return usage();
        } else if (word == "--version" && hasValue) {
            if (!qtzemu::parseVersion(argv[++i], spec.version)) return usage();
        } else if (file == nullptr && word.compare(0, 2, "--") != 0) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (file == nullptr) return usage();
    if (spec.raw) spec.size = (spec.size + 4095) / 4096 * 4096;
    if (!qtzemu::testing::writeImage(file, qtzemu::testing::firmwareImage(spec))) {
        std::fprintf(stderr, "qtzemu-image: cannot write %s\n", file);
        return 1;
    }
    std::printf("%s: %zu bytes, revision %s\n", file, spec.size, spec.revision.c_str());
    return 0;
}
