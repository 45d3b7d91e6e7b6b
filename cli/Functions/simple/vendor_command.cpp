#include "Functions/simple/vendor_command.h"

#include <stdio.h>

#include <string>

#include "common.h"
#include "qtz_api.h"

// Only bit 0 is added to the flags, so the caller must include bit 12 for CDW12 as well: 0x7000
// becomes 0x7001, for dwords 0, 12, 13 and 14.
qtz_admin_command_format vendorCommand(QTZ_U32 cdw12, QTZ_U16 cdwFlag) {
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[12] = cdw12;
    cmd.cdw_flag = static_cast<QTZ_U16>(cdwFlag | 0x1);
    return cmd;
}

void traceCommand(const qtz_admin_command_format &cmd, std::initializer_list<int> dwords) {
    if (!dbg_enable) return;
    fprintf(stream, "CDW[0] : 0x%08x\n", cmd.CDW[0]);
    // A number outside 10 to 15 is skipped silently: {9, 12} prints CDW[12] alone.
    for (int dword : dwords)
        if (dword >= 10 && dword <= 15) fprintf(stream, "CDW[%d]: 0x%08x\n", dword, cmd.CDW[dword]);
}

void traceCmdStatus(const NVMEReceiveData &reply) {
    if (dbg_enable) fprintf(stream, "cmd_status: 0x%x\n", reply.cmd_status);
}

// Compares nothing; ReplyBlock::hasSign gives the verdict.
void traceSign(const NVMEReceiveData &reply) {
    if (dbg_enable)
        fprintf(stream, "receive sign get 0x%x 0x%x 0x%x expect 0x%x 0x%x 0x%x\n", reply.sign[0], reply.sign[1],
                reply.sign[2], QTZ_SIGN_0, QTZ_SIGN_1, QTZ_SIGN_2);
}

void debugDump(const QTZ_U8 *bytes, size_t length, const char *closing) {
    if (!dbg_enable) return;
    fprintf(stream, "\n%04x:", 0);
    std::string line;
    for (size_t j = 0; j < length; ++j) {
        fprintf(stream, "%02x ", bytes[j]);
        line += static_cast<char>(bytes[j]);
        if ((j & 0xF) == 0xF) {
            // The row's text runs to its first zero byte.
            fprintf(stream, "          %s", line.c_str());
            fprintf(stream, "\n%04x:", static_cast<unsigned>(j + 1));
            line.clear();
        }
    }
    // Only a partial row leaves text here: 20 bytes leave 4, while 256 leave none and the closing
    // text follows the label 0100.
    if (!line.empty()) fprintf(stream, "          %s", line.c_str());
    fprintf(stream, "%s\n", closing);
}

void debugDump256(const QTZ_U8 *bytes, const char *closing) { debugDump(bytes, 256, closing); }

// Plain new may leave the block's bytes indeterminate, hence the clear.
ReplyBlock::ReplyBlock() : block_(new NVMEReceiveData) { clear(); }

void ReplyBlock::clear() { memset(block_.get(), 0, sizeof *block_); }

QTZ_U32 vendorRead(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply) {
    // Clearing first keeps an earlier reply from being read as this one when the command fails.
    reply.clear();
    return QTZ_Adapter_PassthruAdmin(index, &cmd, NULL, 0, reply.bytes(), ReplyBlock::size());
}

QTZ_U32 vendorReadQuiet(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply) {
    reply.clear();
    return QTZ_Adapter_PassthruAdmin_no_status_code(index, &cmd, NULL, 0, reply.bytes(), ReplyBlock::size());
}

int resultOfStatus(QTZ_U32 status) {
    // A process exit code keeps just the low 8 bits on POSIX: 0x100 would exit as 0, so it becomes
    // 1, while 0x102 is returned unchanged.
    if (status != 0 && (status & 0xFF) == 0) return 1;
    return static_cast<int>(status);
}

int lowByteResult(QTZ_U32 status) { return (status & 0xFF) != 0 ? static_cast<int>(status & 0xFF) : 1; }

int commandResult(QTZ_U32 status) {
    fputs(status == 0 ? "cmd success\n" : "cmd failed.\n", stream);
    return resultOfStatus(status);
}
