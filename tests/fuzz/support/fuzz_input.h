// What every fuzz target shares: the input read from the front, blocks on the
// heap of exactly their size (the address sanitizer reports any read past
// their end), and quiet output.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace qtzfuzz {

// The fuzz input, read from the front. Past its end every number reads 0 and
// every block is short or empty, so a target never runs out of input.
class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    uint8_t u8();
    uint16_t u16();  // little-endian
    uint32_t u32();
    bool flag() { return (u8() & 1) != 0; }
    // Up to n bytes (fewer at the end of the input).
    std::vector<uint8_t> bytes(size_t n);
    // The bytes up to the next NUL (which is skipped) or the end, at most max.
    std::string text(size_t max = SIZE_MAX);
    std::vector<uint8_t> rest() { return bytes(left()); }
    size_t left() const { return size_ - used_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t used_ = 0;
};

// A block on the heap of exactly size() bytes.
class Exact {
public:
    explicit Exact(const std::vector<uint8_t> &bytes) : Exact(bytes.data(), bytes.size()) {}
    Exact(const void *bytes, size_t size);
    ~Exact();
    Exact(const Exact &) = delete;
    Exact &operator=(const Exact &) = delete;
    uint8_t *data() { return data_; }
    size_t size() const { return size_; }
    char *text() { return reinterpret_cast<char *>(data_); }
    template <class T>
    T *as() {
        return reinterpret_cast<T *>(data_);
    }

private:
    uint8_t *data_;
    size_t size_;
};

// A record of `size` bytes from the input, zeros past the input's end.
std::vector<uint8_t> record(Input &in, size_t size);
// A text as a NUL-terminated block with nothing after the NUL.
std::vector<uint8_t> cText(const std::string &text);

// /dev/null, opened once: where the printers under test write
// (stream = qtzfuzz::devNull()).
FILE *devNull();

}  // namespace qtzfuzz
