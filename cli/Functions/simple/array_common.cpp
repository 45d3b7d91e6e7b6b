#include "Functions/simple/array_common.h"

#include <string.h>
#include <strings.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/info.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"

IdRead readTypedId(const char *text, QTZ_U32 maxId, bool oneBase, QTZ_U32 *id) {
    if (text == NULL || text[0] == '\0' || !isNumber(text)) return kIdNotANumber;
    const QTZ_U32 base = oneBase ? g_oneBaseMode : 0;
    _QTZ_U64 v;
    // The bound is raised by the base in 64 bits, so it cannot wrap. With maxId 0xFFFF and a base
    // of 1, "65536" is accepted and stored as 65535, while "0" lies below the base and is refused.
    if (!readNumber(text, QTZ_NUM_NONEMPTY, static_cast<_QTZ_U64>(maxId) + base, &v) || v < base)
        return kIdOutOfRange;
    *id = static_cast<QTZ_U32>(v - base);
    return kIdRead;
}

int keywordIndex(const char *value, std::initializer_list<const char *> words) {
    int index = 0;
    for (const char *word : words) {
        if (strcasecmp(value, word) == 0) return index;
        ++index;
    }
    return -1;
}

int keywordOption(const char *value, std::initializer_list<const char *> words, const char *refusal) {
    const int index = keywordIndex(value, words);
    if (index < 0) fprintf(stream, refusal, value);
    return index;
}

int actionOption(const char *value, std::initializer_list<const char *> words) {
    return keywordOption(value, words, "-a : invalid action '%s'.\n");
}

bool raidModeOption(const char *value, QTZ_U8 *mode) {
    *mode = chooseRaidMode(value);
    // The code 0xFF marks an unknown keyword. It has already been stored in *mode by then, so a
    // caller must not use *mode after false.
    if (*mode != 0xFF) return true;
    fprintf(stream, "-r : invalid raid mode %s\n", value);
    return false;
}

bool stripeOption(const char *value, QTZ_U8 *code) {
    static const char *const kSizes[] = {"128", "256", "512"};
    // The position in kSizes is the code itself, so "256" gives 1 and the order of the table must
    // not change. On a refusal *code keeps the caller's value.
    for (QTZ_U8 i = 0; i < 3; ++i) {
        if (strcmp(value, kSizes[i]) == 0) {
            *code = i;
            return true;
        }
    }
    fprintf(stream, "-b : invalid stripe block size '%s'.\n", value);
    return false;
}

bool readPDRecord(QTZ_U16 pdId, ReplyBlock &reply) {
    readPDInfo(gCurrentAdapter, pdId, reply);
    traceCmdStatus(reply.header());
    if (!reply.hasSign()) traceSign(reply.header());
    return reply.hasSign() && reply.status() == 0;
}

QTZ_U32 sendVendorCommandTo(QTZ_U8 index, qtz_admin_command_format &cmd, std::initializer_list<int> traced) {
    traceCommand(cmd, traced);
    return QTZ_Adapter_PassthruAdmin(index, &cmd, NULL, 0, NULL, 0);
}

QTZ_U32 sendVendorCommand(qtz_admin_command_format &cmd, std::initializer_list<int> traced) {
    return sendVendorCommandTo(gCurrentAdapter, cmd, traced);
}

qtz_admin_command_format createVDCommand(QTZ_U8 raidMode, QTZ_U8 stripeCode, QTZ_U32 members, QTZ_U8 namespaces) {
    NVME_AP_Opcode op;
    memset(&op, 0, sizeof op);
    op.opcode = QTZ_NVME_CLASS_VD;
    op.subOpcode = VendorOp_CreateVD;
    // The mask keeps the stripe code within its four bits. Code 2 with RAID code 5 puts 0x0502 in
    // the upper half of CDW12.
    op.unit.create_vd.sbs = stripeCode & 0xF;
    op.unit.create_vd.raidMode = raidMode;
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12FromOpcode(&op), 0x7001);
    cmd.CDW[13] = members;
    cmd.CDW[14] = namespaces;
    return cmd;
}

int sendCreateVD(qtz_admin_command_format &cmd) { return commandResult(sendVendorCommand(cmd, {12, 13, 14})); }

const char kContainsOSVolume[] = "\nUnable to delete VD %ld. Because it contains a OS volume.\n";

bool osVolumeGuardRefuses(QTZ_U16 vdId, long shownId, const char *holdsText) {
    switch (QTZ_VD_Has_OS(gCurrentAdapter, vdId, adapterInfoOf(gCurrentAdapter)->MaxNS)) {
    case QTZ_VD_OS_NONE:
        return false;
    case QTZ_VD_OS_HOLDS:
        fprintf(stream, holdsText, shownId);
        return true;
    default:
        // A check that cannot tell never lets the boot volume go.
        fprintf(stream, "\nUnable to delete VD %ld. Because its OS volume check failed.\n", shownId);
        return true;
    }
}

int deleteVDUnlessOS(QTZ_U16 vdId, long shownId, QTZ_U16 cdwFlag, std::initializer_list<int> traced) {
    if (osVolumeGuardRefuses(vdId, shownId, kContainsOSVolume)) return 0;
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_VD, VendorOp_DeleteVD, vdId), cdwFlag);
    return commandResult(sendVendorCommand(cmd, traced));
}
