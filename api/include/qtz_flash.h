/* Firmware update: the flash engine's calls, its image check and CRC, and
 * the standard firmware records the flash command reads. */
#ifndef QTZ_FLASH_H
#define QTZ_FLASH_H

#include <stddef.h>

#include "qtz_types.h"

/* Log 03h, firmware slot information, 128 dwords. */
#define QTZ_FIRMWARE_SLOT_LOG_ID 0x03
#define QTZ_FIRMWARE_SLOT_LOG_CDW10 0x007F0003u
#define QTZ_FIRMWARE_SLOT_LOG_SIZE 512

/* Images travel in segments of this size. */
#define QTZ_FLASH_SEGMENT_SIZE 4096

/* Firmware Commit statuses (SCT 1) that report success pending a reset. */
#define QTZ_FW_STATUS_NEEDS_CONVENTIONAL_RESET 0x10Bu
#define QTZ_FW_STATUS_NEEDS_RESET 0x111u
#define QTZ_FW_STATUS_PROHIBITED 0x113u

/* Commit actions that do not download an image. */
#define QTZ_FW_CA_ACTIVATE_NEXT_RESET 2
#define QTZ_FW_CA_ACTIVATE_NOW 3

#pragma pack(push, 1)

/* Log 03h: AFI byte 0 holds the active slot in bits 0-2 and the slot of the
 * next reset in bits 4-6; then one 8-byte revision per slot 1 to 7. */
typedef struct QTZ_FIRMWARE_SLOT_INFO_LOG {
    QTZ_U8 AFI;
    QTZ_U8 Reserved0[7];
    QTZ_U8 FRS[7][8];
    QTZ_U8 Reserved1[448];
} QTZ_FIRMWARE_SLOT_INFO_LOG, *PQTZ_FIRMWARE_SLOT_INFO_LOG;

#pragma pack(pop)

static_assert(sizeof(QTZ_FIRMWARE_SLOT_INFO_LOG) == QTZ_FIRMWARE_SLOT_LOG_SIZE, "slot log size");
static_assert(offsetof(QTZ_FIRMWARE_SLOT_INFO_LOG, FRS) == 8, "FRS offset");
static_assert(offsetof(QTZ_FIRMWARE_SLOT_INFO_LOG, Reserved1) == 64, "slot log Reserved1 offset");

/* The caller's copy of a flash job's progress. */
typedef struct NVME_Flash_Result {
    QTZ_U32 status; /* 1 while the worker runs, 0 when it has finished */
    QTZ_U32 result; /* 0 success, a status word, or 1 for a refusal on the host */
    QTZ_U8 percentage;
} NVME_Flash_Result, *PNVME_Flash_Result;

/* Starts a flash job on the controller and returns at once: 0 when the
 * worker runs, 1 when it could not be started (or another job still runs). */
QTZ_U32 QTZ_Adapter_Flash(QTZ_U8 adapter_id, QTZ_U8 *path, QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type);
/* The same with the image's bytes, already read, in place of its name: the
 * job keeps its own copy of the length bytes of image. */
QTZ_U32 QTZ_Adapter_Flash_Image(QTZ_U8 adapter_id, const QTZ_U8 *image, QTZ_U32 length, QTZ_U8 fs, QTZ_U8 ca,
                                QTZ_U8 type);
/* Copies the job's progress; 1 without a progress object or p_result. */
QTZ_U32 QTZ_Adapter_Flash_Result(QTZ_U8 adapter_id, PNVME_Flash_Result p_result);

/* The table of the reflected CRC-32 (polynomial 0xEDB88320): entry i is the
 * register after the byte i. */
extern const QTZ_U32 crc_tab[256];
/* Reflected CRC-32 (polynomial 0xEDB88320) over len bytes, starting from crc,
 * without a final inversion. */
QTZ_U32 crc32(QTZ_U32 crc, const QTZ_U8 *data, QTZ_U32 len);
/* 0 when the image is whole 4096-byte blocks whose little-endian words sum
 * to 0 (a good raw image), else non-zero. */
QTZ_U32 checksumResult(const QTZ_U8 *image, QTZ_U32 size);
/* The CRC the SP commit carries: crc32 from 0xFFFFFFFF over the image padded
 * with zeros to whole 4096-byte blocks, its bytes reversed. */
QTZ_U32 crcMake(const QTZ_U8 *image, int size);

#endif
