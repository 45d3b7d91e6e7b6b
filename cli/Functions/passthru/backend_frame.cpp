// The backend pass-through frame.
#include "Functions/passthru/backend_frame.h"

// Starts from an all-zero record, so dwords the caller never fills stay 0. Nothing is sent here.
qtz_admin_command_format backendCommand(QTZ_U8 opcode, QTZ_U32 backendId, QTZ_U32 innerCdw0,
                                        QTZ_U16 cdwFlag) {
    qtz_admin_command_format cmd = {};
    cmd.CDW[0] = opcode;
    cmd.CDW[1] = backendId;
    cmd.CDW[14] = innerCdw0;
    cmd.cdw_flag = cdwFlag;
    return cmd;
}
