// Image check and CRC of the firmware flash engine.
#include "qtz_flash.h"

namespace {

constexpr QTZ_U32 kPolynomial = 0xEDB88320u;

struct CrcTable {
    QTZ_U32 entries[256];
    constexpr CrcTable() : entries() {
        for (QTZ_U32 i = 0; i < 256; ++i) {
            QTZ_U32 c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
            entries[i] = c;
        }
    }
};

constexpr CrcTable kCrcTable;
static_assert(kCrcTable.entries[1] == 0x77073096u, "reflected CRC-32 table");

}  // namespace

// A plain array, filled at compile time, so that other tables may refer to it
// from their own static initialisation.
#define CRC_ROW(i) kCrcTable.entries[i]
#define CRC_ROW8(i) CRC_ROW(i), CRC_ROW(i + 1), CRC_ROW(i + 2), CRC_ROW(i + 3), \
    CRC_ROW(i + 4), CRC_ROW(i + 5), CRC_ROW(i + 6), CRC_ROW(i + 7)
#define CRC_ROW64(i) CRC_ROW8(i), CRC_ROW8(i + 8), CRC_ROW8(i + 16), CRC_ROW8(i + 24), \
    CRC_ROW8(i + 32), CRC_ROW8(i + 40), CRC_ROW8(i + 48), CRC_ROW8(i + 56)
const QTZ_U32 crc_tab[256] = {CRC_ROW64(0), CRC_ROW64(64), CRC_ROW64(128), CRC_ROW64(192)};
#undef CRC_ROW64
#undef CRC_ROW8
#undef CRC_ROW

namespace {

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
