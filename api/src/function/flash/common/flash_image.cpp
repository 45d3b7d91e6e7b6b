// Image check and CRC of the firmware flash engine.
#include <array>

#include "qtz_flash.h"

namespace {

constexpr QTZ_U32 kPolynomial = 0xEDB88320u;

constexpr std::array<QTZ_U32, 256> makeCrcTable() {
    std::array<QTZ_U32, 256> table{};
    for (QTZ_U32 i = 0; i < 256; ++i) {
        QTZ_U32 c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<QTZ_U32, 256> crc_tab = makeCrcTable();
static_assert(crc_tab[1] == 0x77073096u, "reflected CRC-32 table");

QTZ_U32 byteSwap(QTZ_U32 v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

}  // namespace

QTZ_U32 crc32(QTZ_U32 crc, const QTZ_U8 *data, QTZ_U32 len) {
    for (QTZ_U32 i = 0; i < len; ++i) crc = (crc >> 8) ^ crc_tab[(crc ^ data[i]) & 0xFFu];
    return crc;
}

QTZ_U32 checksumResult(const QTZ_U8 *image, QTZ_U32 size) {
    if (size % QTZ_FLASH_SEGMENT_SIZE != 0) return 1;
    QTZ_U32 sum = 0;
    for (QTZ_U32 i = 0; i < size; i += 4) {
        sum += static_cast<QTZ_U32>(image[i]) | static_cast<QTZ_U32>(image[i + 1]) << 8 |
               static_cast<QTZ_U32>(image[i + 2]) << 16 | static_cast<QTZ_U32>(image[i + 3]) << 24;
    }
    return sum;
}

QTZ_U32 crcMake(const QTZ_U8 *image, int size) {
    QTZ_U32 crc = 0xFFFFFFFFu;
    if (size > 0) {
        const QTZ_U32 length = static_cast<QTZ_U32>(size);
        crc = crc32(crc, image, length);
        // The controller checks whole blocks: the bytes that round the image
        // up to one are zeros, fed from here rather than read past the image.
        static const QTZ_U8 zeros[QTZ_FLASH_SEGMENT_SIZE] = {};
        const QTZ_U32 tail = length % QTZ_FLASH_SEGMENT_SIZE;
        if (tail != 0) crc = crc32(crc, zeros, QTZ_FLASH_SEGMENT_SIZE - tail);
    }
    return byteSwap(crc);
}
