/* The registry's device for one controller: a structured request travels as
 * a send block (CBh) and a receive block (CEh) through the controller's NVMe
 * device, under the controller's lock. */
#ifndef PAIR_DEVICE_H
#define PAIR_DEVICE_H

#include "device/common/qtz_device.h"

#define QTZ_PAIR_BLOCK_SIZE 4096
#define QTZ_PAIR_DATA_OFFSET 16
#define QTZ_PAIR_MAX_REQUEST (QTZ_PAIR_BLOCK_SIZE - QTZ_PAIR_DATA_OFFSET)
#define QTZ_PAIR_MAX_REPLY (QTZ_PAIR_BLOCK_SIZE - 8)
#define QTZ_PAIR_MAX_WORDS 4
#define QTZ_PAIR_CDWS 6

typedef struct PairCMDDevice {
    Device in_device;
    PDevice m_nvme_device; /* owned */
    QTZ_U8 m_in_buffer[QTZ_PAIR_BLOCK_SIZE];
    QTZ_U8 m_out_buffer[QTZ_PAIR_BLOCK_SIZE];
} PairCMDDevice, *PPairCMDDevice;

PDevice CreatePairCMDDeviceInstance(PDevice nvmeDevice);

QTZ_U32 PairCMDDevice_sendCommand(PDevice device, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cmd,
                                  QTZ_U8 cmdLength, void *inData, QTZ_U16 inLength, void *outData,
                                  QTZ_U16 outLength);

/* Fills a send block and the dwords CDW10 to CDW15 of its command from the
 * request; returns the number of request bytes carried. Command words that
 * are not given count as 0. */
QTZ_U16 PairCMD_buildSend(QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE], QTZ_U32 cdws[QTZ_PAIR_CDWS],
                          const QTZ_U32 *cmd, QTZ_U8 cmdLength, const void *inData,
                          QTZ_U16 inLength);
/* The dwords CDW10 to CDW15 of the receive command. */
void PairCMD_buildReceive(QTZ_U32 cdws[QTZ_PAIR_CDWS]);
/* The result of a receive block; on success copies up to outLength bytes of
 * its reply data (at most QTZ_PAIR_MAX_REPLY) to outData. */
QTZ_U32 PairCMD_readReply(const QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE], void *outData,
                          QTZ_U16 outLength);

#endif
