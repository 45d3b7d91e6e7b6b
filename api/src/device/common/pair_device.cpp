#include "device/common/pair_device.h"

#include <stdlib.h>
#include <string.h>

#include "function/log/common/qtz_log.h"

namespace {

/* "ZLKR" and "QTZ", first letter in the low byte. */
const QTZ_U32 kSendKey = 'Z' | 'L' << 8 | 'K' << 16 | (QTZ_U32)'R' << 24;
// Both commands carry this value in CDW15, and the send block repeats the three bytes in its sign
// field.
const QTZ_U32 kSign = QTZ_SIGN_0 | QTZ_SIGN_1 << 8 | QTZ_SIGN_2 << 16;
const QTZ_U32 kBlockDwords = QTZ_PAIR_BLOCK_SIZE / 4;

// Guards both a null cmd and a short one: with cmdLength 1, word 1 reads as 0.
QTZ_U32 word(const QTZ_U32 *cmd, QTZ_U8 cmdLength, QTZ_U8 i)
{
    return cmd != nullptr && i < cmdLength ? cmd[i] : 0;
}

QTZ_U32 PairCMDDevice_sendNVM(PDevice, QTZ_U8, QTZ_U32, QTZ_U32 *, QTZ_U8, void *, QTZ_U32, void *,
                              QTZ_U32)
{
    return 5;
}

QTZ_U32 PairCMDDevice_sendPassthruAdmin(PDevice, p_qtz_admin_command_format, void *, QTZ_U16,
                                        void *, QTZ_U16)
{
    add_log("Send passthrough command fail, please contact with vendor.\n");
    return 1;
}

void PairCMDDevice_closeHandle(PDevice device)
{
    // in_device is the first member, so the base pointer and the pair pointer are the same
    // address.
    PPairCMDDevice pair = (PPairCMDDevice)device;
    if (pair == nullptr)
        return;
    // The wrapped device goes first, because the pointer to it lives in the memory freed below.
    if (pair->m_nvme_device != nullptr)
        pair->m_nvme_device->closeHandle(pair->m_nvme_device);
    free(pair);
}

PDevice PairCMDDevice_getNVMEDevice(PDevice device) { return ((PPairCMDDevice)device)->m_nvme_device; }

}  // namespace

QTZ_U16 PairCMD_buildSend(QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE], QTZ_U32 cdws[QTZ_PAIR_CDWS],
                          const QTZ_U32 *cmd, QTZ_U8 cmdLength, const void *inData,
                          QTZ_U16 inLength)
{
    // A null inData counts as length 0 whatever inLength says. The limit is 4096 - 16 = 4080
    // bytes, so a request of 5000 is cut to 4080.
    QTZ_U16 dataLength = inData != nullptr ? inLength : 0;
    if (dataLength > QTZ_PAIR_MAX_REQUEST)
        dataLength = QTZ_PAIR_MAX_REQUEST;

    cdws[0] = kBlockDwords;
    cdws[1] = kSendKey;
    // The low halves of the first two words share CDW12: 0x0012 and 0x0034 give 0x00340012.
    cdws[2] = (word(cmd, cmdLength, 0) & 0xFFFF) | (word(cmd, cmdLength, 1) & 0xFFFF) << 16;
    // The first request byte goes to bits 16-23 of CDW13, so 0x05 gives 0x00050000.
    cdws[3] = dataLength != 0 ? (QTZ_U32)((const QTZ_U8 *)inData)[0] << 16 : 0;
    cdws[4] = 0;
    cdws[5] = kSign;

    /* The whole block is cleared so that no byte of an earlier request
     * travels with this one. */
    memset(block, 0, QTZ_PAIR_BLOCK_SIZE);
    PNVMESendData send = (PNVMESendData)block;
    send->sign[0] = QTZ_SIGN_0;
    send->sign[1] = QTZ_SIGN_1;
    send->sign[2] = QTZ_SIGN_2;
    // At most four words travel, and a null cmd carries none even when cmdLength is not 0, which
    // keeps the loop below from reading it.
    QTZ_U8 carried = cmd == nullptr ? 0 : cmdLength < QTZ_PAIR_MAX_WORDS ? cmdLength : QTZ_PAIR_MAX_WORDS;
    send->cmd_length = carried;
    send->data_offset = QTZ_PAIR_DATA_OFFSET;
    send->data_length = dataLength;
    for (QTZ_U8 i = 0; i < carried; i++)
        send->vendor_cmd[i] = (QTZ_U16)cmd[i];
    if (dataLength != 0)
        memcpy(send->data, inData, dataLength);
    return dataLength;
}

void PairCMD_buildReceive(QTZ_U32 cdws[QTZ_PAIR_CDWS])
{
    memset(cdws, 0, sizeof(QTZ_U32) * QTZ_PAIR_CDWS);
    cdws[5] = kSign;
}

QTZ_U32 PairCMD_readReply(const QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE], void *outData,
                          QTZ_U16 outLength)
{
    if (!QTZ_ReplyHasSign(block)) {
        add_log("receive sign get 0x%x 0x%x 0x%x expect 0x%x 0x%x 0x%x\n", block[0], block[1],
                block[2], QTZ_SIGN_0, QTZ_SIGN_1, QTZ_SIGN_2);
        return 1;
    }
    const NVMEReceiveData *reply = (const NVMEReceiveData *)block;
    // A controller status is passed on unchanged and outData is not written.
    if (reply->cmd_status != 0)
        return reply->cmd_status;
    // At most 4096 - 8 = 4088 bytes are copied; anything beyond that in a larger outData keeps its
    // old content.
    if (outData != nullptr && outLength != 0)
        memcpy(outData, reply->data, outLength < QTZ_PAIR_MAX_REPLY ? outLength : QTZ_PAIR_MAX_REPLY);
    return 0;
}

// Takes over nvmeDevice only on success; when this returns null the caller still has to close it.
PDevice CreatePairCMDDeviceInstance(PDevice nvmeDevice)
{
    PPairCMDDevice pair = (PPairCMDDevice)calloc(1, sizeof(PairCMDDevice));
    if (pair == nullptr)
        return nullptr;
    Device_initData(&pair->in_device);
    pair->in_device.m_lock = nullptr;
    pair->m_nvme_device = nvmeDevice;
    Device_bindOperations(&pair->in_device, PairCMDDevice_sendCommand, PairCMDDevice_sendNVM,
                          PairCMDDevice_sendPassthruAdmin, PairCMDDevice_closeHandle,
                          PairCMDDevice_getNVMEDevice);
    return &pair->in_device;
}

// The opcode and namespace arguments are ignored: the two pair opcodes and namespace 0 are used
// for every request.
QTZ_U32 PairCMDDevice_sendCommand(PDevice device, QTZ_U8, QTZ_U32, QTZ_U32 *cmd, QTZ_U8 cmdLength,
                                  void *inData, QTZ_U16 inLength, void *outData, QTZ_U16 outLength)
{
    PPairCMDDevice pair = (PPairCMDDevice)device;
    if (pair == nullptr || pair->m_nvme_device == nullptr)
        return 1;
    PDevice nvme = pair->m_nvme_device;

    QTZ_U32 sendCdws[QTZ_PAIR_CDWS];
    QTZ_U32 receiveCdws[QTZ_PAIR_CDWS];
    PairCMD_buildSend(pair->m_in_buffer, sendCdws, cmd, cmdLength, inData, inLength);
    PairCMD_buildReceive(receiveCdws);
    // Without this, the signed reply of an earlier request could pass for the answer to this one.
    memset(pair->m_out_buffer, 0, sizeof(pair->m_out_buffer));
    add_log("PairCMD 0x%x  0x%x\n", word(cmd, cmdLength, 0), word(cmd, cmdLength, 1));

    // The lock spans both commands, so another sender using it cannot slip its own send between
    // this send and its receive.
    PQTZLock lock = nvme->m_lock;
    if (lock != nullptr)
        lock->lock(lock);

    QTZ_U32 result;
    QTZ_U32 status = nvme->sendCommand(nvme, QTZ_PAIR_SEND_OPCODE, 0, sendCdws, QTZ_PAIR_CDWS,
                                       pair->m_in_buffer, QTZ_PAIR_BLOCK_SIZE, nullptr, 0);
    // A failed send skips the receive, as there is no reply to fetch. The transport status only
    // reaches the log; the caller gets 1.
    if (status != 0) {
        add_log("send failed %d\n", (int)status);
        result = 1;
    } else {
        status = nvme->sendCommand(nvme, QTZ_PAIR_RECEIVE_OPCODE, 0, receiveCdws, QTZ_PAIR_CDWS,
                                   nullptr, 0, pair->m_out_buffer, QTZ_PAIR_BLOCK_SIZE);
        if (status != 0) {
            add_log("receive failed %d\n", (int)status);
            result = 1;
        } else {
            result = PairCMD_readReply(pair->m_out_buffer, outData, outLength);
        }
    }

    // Every outcome of the exchange comes through here, so the lock is released after failures
    // too.
    if (lock != nullptr)
        lock->unlock(lock);
    return result;
}
