/* Integer names used by every controller record. All records are packed and little-endian. */
#ifndef QTZ_TYPES_H
#define QTZ_TYPES_H

#include <stdint.h>

typedef uint8_t QTZ_U8;
typedef uint16_t QTZ_U16;
typedef uint32_t QTZ_U32;
typedef uint8_t QTZ_BOOLEAN;
typedef uint64_t _QTZ_U64;

/* A 64-bit field read either whole or as two 32-bit halves, low first. */
typedef union QTZ_U64 {
    _QTZ_U64 value;
    struct {
        QTZ_U32 low;
        QTZ_U32 high;
    } parts;
} QTZ_U64;

static_assert(sizeof(QTZ_U64) == 8, "QTZ_U64 is 8 bytes");

/* Little-endian fields read from a byte buffer of any alignment. */
static inline QTZ_U16 QTZ_GetLE16(const void *at)
{
    const QTZ_U8 *p = (const QTZ_U8 *)at;
    return (QTZ_U16)(p[0] | p[1] << 8);
}

static inline QTZ_U32 QTZ_GetLE32(const void *at)
{
    const QTZ_U8 *p = (const QTZ_U8 *)at;
    return (QTZ_U32)p[0] | (QTZ_U32)p[1] << 8 | (QTZ_U32)p[2] << 16 | (QTZ_U32)p[3] << 24;
}

#endif
