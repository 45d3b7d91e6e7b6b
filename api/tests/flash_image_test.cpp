// The flash engine's image check and CRC on known images.
#include <gtest/gtest.h>

#include <vector>

#include "qtz_flash.h"

namespace {

// Builds small images and compares crc32, crcMake and checksumResult with fixed values. The
// pattern bytes are i * step cut to 8 bits, so step 7 gives 3 at index 37, while putWord plants
// single words in images of zeros. The crcMake cases lie below, at and above one 4096-byte block.
std::vector<QTZ_U8> pattern(size_t size, unsigned step) {
    std::vector<QTZ_U8> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<QTZ_U8>(i * step);
    return bytes;
}

// The word is stored low byte first; index counts 32-bit words, so 2047 is the last one of 8192
// bytes.
void putWord(std::vector<QTZ_U8> &image, size_t index, QTZ_U32 value) {
    for (int b = 0; b < 4; ++b) image[index * 4 + b] = static_cast<QTZ_U8>(value >> (8 * b));
}

TEST(FlashImageCrc, Crc32HasNoFinalInversion) {
    const QTZ_U8 abc[] = {'a', 'b', 'c'};
    // The usual CRC-32 of "abc" is 0x352441C2; this is its bitwise complement.
    EXPECT_EQ(crc32(0xFFFFFFFFu, abc, 3), 0xCADBBE3Du);
    EXPECT_EQ(crc32(0x12345678u, abc, 0), 0x12345678u);
}

struct CrcCase {
    const char *name;
    std::vector<QTZ_U8> image;
    QTZ_U32 expected;
};

class FlashImageCrcMake : public ::testing::TestWithParam<CrcCase> {};

TEST_P(FlashImageCrcMake, KnownImages) {
    const CrcCase &c = GetParam();
    // The image sits at the very end of its own allocation, so the padding
    // can only be right if nothing past the image is read.
    std::vector<QTZ_U8> exact(c.image);
    EXPECT_EQ(crcMake(exact.data(), static_cast<int>(exact.size())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Images, FlashImageCrcMake,
    ::testing::Values(CrcCase{"ZeroBlock", std::vector<QTZ_U8>(4096, 0), 0xEEFFE338u},
                      CrcCase{"CountingBlock", pattern(4096, 1), 0x7DDF6E5Du},
                      CrcCase{"OneByte", std::vector<QTZ_U8>{'a'}, 0x525C1438u},
                      CrcCase{"SixThousandBytes", pattern(6000, 7), 0x04E5BC2Eu}),
    [](const ::testing::TestParamInfo<CrcCase> &info) { return std::string(info.param.name); });

TEST(FlashImageCrc, ShortImageEqualsItsZeroPaddedBlocks) {
    std::vector<QTZ_U8> image = pattern(5000, 3);
    std::vector<QTZ_U8> padded(image);
    padded.resize(8192, 0);
    EXPECT_EQ(crcMake(image.data(), 5000), crcMake(padded.data(), 8192));
}

TEST(FlashImageCheck, SizesAndSums) {
    EXPECT_EQ(checksumResult(nullptr, 0), 0u);
    // 4097 and 4095 each miss a 4096-byte block by one, which gives 1 although the bytes are all
    // zero.
    std::vector<QTZ_U8> odd(4097, 0);
    EXPECT_EQ(checksumResult(odd.data(), 4097), 1u);
    EXPECT_EQ(checksumResult(odd.data(), 4095), 1u);

    // Words 0 and 100 lie in the first block and word 2047 in the second, so the sum has to run
    // across both.
    std::vector<QTZ_U8> good(8192, 0);
    putWord(good, 0, 0x80000001u);
    putWord(good, 100, 0x12345678u);
    putWord(good, 2047, 0x7FFFFFFFu - 0x12345678u);  // the three words wrap to 0
    EXPECT_EQ(checksumResult(good.data(), 8192), 0u);

    std::vector<QTZ_U8> bad(4096, 0);
    // A sum other than 0 is itself the result.
    putWord(bad, 3, 5);
    EXPECT_EQ(checksumResult(bad.data(), 4096), 5u);
}

}  // namespace
