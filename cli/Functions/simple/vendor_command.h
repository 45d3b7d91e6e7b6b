// Building blocks of a vendor command (opcode E2h): the cleared command
// record, its debug traces, the reply block and the result text. Every
// handler that builds a vendor command uses these, so each reads as the
// steps of its command.
#pragma once

#include <string.h>

#include <initializer_list>
#include <memory>

#include "qtz_admin.h"
#include "qtz_records.h"

// A cleared command record with CDW0 E2h, CDW12 and the flags of the dwords
// the command fills (bit 0 for CDW0 is added here).
qtz_admin_command_format vendorCommand(QTZ_U32 cdw12, QTZ_U16 cdwFlag);

// Debug traces, printed to stream only while dbg_enable is set.
// "CDW[0] : ..." and then one line for each dword named (10 to 15), in the
// order given.
void traceCommand(const qtz_admin_command_format &cmd, std::initializer_list<int> dwords);
void traceCmdStatus(const NVMEReceiveData &reply);
void traceSign(const NVMEReceiveData &reply);
// The 256-byte dump form: rows of sixteen bytes labelled with their offset,
// each followed by its bytes as text, closed by "End list" (or by the
// closing text given).
void debugDump256(const QTZ_U8 *bytes, const char *closing = "End list");
// The same form of the first `length` bytes, for a block that ends sooner;
// a last row that is not whole is followed by its bytes as text too.
void debugDump(const QTZ_U8 *bytes, size_t length, const char *closing = "End list");

// A 4096-byte reply block, zeroed when made and by clear().
class ReplyBlock {
public:
    ReplyBlock();
    NVMEReceiveData &header() { return *block_; }
    const NVMEReceiveData &header() const { return *block_; }
    QTZ_U8 *bytes() { return reinterpret_cast<QTZ_U8 *>(block_.get()); }
    const QTZ_U8 *bytes() const { return reinterpret_cast<const QTZ_U8 *>(block_.get()); }
    static constexpr QTZ_U16 size() { return QTZ_REPLY_BLOCK_SIZE; }
    void clear();
    bool hasSign() const { return QTZ_ReplyHasSign(block_.get()) != 0; }
    QTZ_U8 status() const { return block_->cmd_status; }

    // A copy of the record that starts `offset` bytes into the payload
    // (the payload starts at byte 8); the record must lie within the block.
    template <class Record>
    Record record(size_t offset = 0) const {
        static_assert(sizeof(Record) <= sizeof(NVMEReceiveData) - QTZ_REPLY_RECORD_OFFSET, "record fits the block");
        Record r;
        memcpy(&r, bytes() + QTZ_REPLY_RECORD_OFFSET + offset, sizeof r);
        return r;
    }

private:
    std::unique_ptr<NVMEReceiveData> block_;
};

// Sends a read to a controller with QTZ_Adapter_PassthruAdmin (which prints
// a non-zero status word), into the cleared block. Returns the status word.
QTZ_U32 vendorRead(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply);
// The same without the status line.
QTZ_U32 vendorReadQuiet(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply);

// The handler result of a status word: the word itself, but 1 for a failure
// whose low 8 bits are 0 so that it never exits as success.
int resultOfStatus(QTZ_U32 status);
// The result of a command that keeps only the low 8 bits of a failed status
// word: those bits, but 1 where they are 0 (0x100 is a failure too).
int lowByteResult(QTZ_U32 status);
// "cmd success\n" or "cmd failed.\n" by the whole status word; returns
// resultOfStatus.
int commandResult(QTZ_U32 status);
