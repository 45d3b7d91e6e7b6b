// Firmware images the emulated controllers and SSDs take, for every
// component's tests: the header (magic, revision text, version numbers) and
// then a byte pattern. A raw image is made of whole 4096-byte blocks whose
// little-endian words sum to 0, as the host checks before sending one.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qtzemu {
namespace testing {

struct ImageSpec {
    size_t size = 4096;
    std::string revision = "1.0.1045";       // at most 8 characters
    uint16_t version[4] = {1, 0, 3, 1045};   // what the controller information reports
    bool raw = false;
    const char *magic = nullptr;             // another magic than the kind's own
    unsigned step = 7;                       // byte i of the pattern is i * step + 3
};

inline std::vector<uint8_t> firmwareImage(const ImageSpec &spec) {
    std::vector<uint8_t> image(spec.size);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * spec.step + 3);
    std::vector<uint8_t> header(24, ' ');
    std::memcpy(header.data(), spec.magic != nullptr ? spec.magic : spec.raw ? "QTZRAWIM" : "QTZFWIMG", 8);
    std::memcpy(header.data() + 8, spec.revision.data(), spec.revision.size() < 8 ? spec.revision.size() : 8);
    for (int k = 0; k < 4; ++k) {
        header[16 + 2 * k] = static_cast<uint8_t>(spec.version[k]);
        header[17 + 2 * k] = static_cast<uint8_t>(spec.version[k] >> 8);
    }
    std::memcpy(image.data(), header.data(), image.size() < header.size() ? image.size() : header.size());
    if (spec.raw && image.size() >= 28 && image.size() % 4 == 0) {
        uint32_t sum = 0;
        for (size_t i = 0; i + 4 < image.size(); i += 4) {
            uint32_t word;
            std::memcpy(&word, &image[i], 4);
            sum += word;
        }
        const uint32_t last = 0u - sum;
        std::memcpy(&image[image.size() - 4], &last, 4);
    }
    return image;
}

// False when the file could not be written whole.
inline bool writeImage(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

}  // namespace testing
}  // namespace qtzemu
