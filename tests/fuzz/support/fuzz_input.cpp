/*
 * Reads the fuzz input through a single cursor, used_, which only moves forward: u16 and u32 are
 * built on u8 and so inherit its zero past the end, while bytes and text stop there. The helpers
 * below turn such data into blocks of an exact size.
 */
#include "fuzz_input.h"

#include <stdlib.h>
#include <string.h>

namespace qtzfuzz {

uint8_t Input::u8() { return used_ < size_ ? data_[used_++] : 0; }

uint16_t Input::u16() {
    const uint16_t low = u8();
    // The bytes 0x34 0x12 give 0x1234; reading the low byte in its own statement fixes the order
    // of the two reads.
    return static_cast<uint16_t>(low | u8() << 8);
}

uint32_t Input::u32() {
    const uint32_t low = u16();
    return low | static_cast<uint32_t>(u16()) << 16;
}

std::vector<uint8_t> Input::bytes(size_t n) {
    if (n > left()) n = left();
    std::vector<uint8_t> out(data_ + used_, data_ + used_ + n);
    used_ += n;
    return out;
}

std::string Input::text(size_t max) {
    std::string out;
    while (used_ < size_ && out.size() < max) {
        const char c = static_cast<char>(data_[used_++]);
        if (c == '\0') break;
        out += c;
    }
    return out;
}

Exact::Exact(const void *bytes, size_t size) : data_(static_cast<uint8_t *>(malloc(size))), size_(size) {
    // malloc(0) may return null, so null is a failure only when bytes were asked for.
    if (data_ == nullptr && size > 0) abort();
    if (size > 0) memcpy(data_, bytes, size);
}

Exact::~Exact() { free(data_); }

std::vector<uint8_t> record(Input &in, size_t size) {
    std::vector<uint8_t> out = in.bytes(size);
    out.resize(size, 0);
    return out;
}

std::vector<uint8_t> cText(const std::string &text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

FILE *devNull() {
    static FILE *null = fopen("/dev/null", "w");
    if (null == nullptr) abort();
    return null;
}

}  // namespace qtzfuzz
