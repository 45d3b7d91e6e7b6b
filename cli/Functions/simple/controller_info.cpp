// Reads of one controller by its index: the controller information that
// start-up keeps in g_pAdInfos, a PD or VD record, and a namespace's
// multi-path mode.
#include <string.h>

#include "Functions/simple/info.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"

// On failure *info is left untouched and the status is returned; the message appears only with
// dbg_enable set.
QTZ_U32 QTZ_Adapter_GetSimpleInfo(QTZ_U8 index, PNVME_Adapter_Info info) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo, 0), 0x1001);
    ReplyBlock reply;
    const QTZ_U32 status = vendorReadQuiet(index, cmd, reply);
    if (status != 0) {
        if (dbg_enable) fprintf(stream, "\nUnable to get info of NVMe Controller %s", "\n");
        return status;
    }
    *info = reply.record<NVME_Adapter_Info>();
    // A controller may report 0 for either limit. The port count and the default flash size then
    // stand in, so callers do not get the reported 0 as a limit.
    if (info->MaxPD == 0) info->MaxPD = info->PortCount;
    if (info->MaxFlashSize == 0) info->MaxFlashSize = QTZ_DEFAULT_MAX_FLASH_SIZE;
    return 0;
}

// Returns no status: the outcome stays in the reply, where the caller must check the sign and
// status as readPDRecord does.
void readPDInfo(QTZ_U8 index, QTZ_U16 pdId, ReplyBlock &reply) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_PD, VendorOp_GetPDInfo, 0), 0x5001);
    cmd.CDW[14] = pdId;
    traceCommand(cmd, {12, 14});
    vendorRead(index, cmd, reply);
}

// Returns the command next to the reply, so that a caller still has its dwords after the read.
qtz_admin_command_format readVDInfo(QTZ_U8 index, QTZ_U16 vdId, ReplyBlock &reply) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_VD, VendorOp_GetVDInfo, 0), 0x5001);
    cmd.CDW[14] = vdId;
    traceCommand(cmd, {12, 14});
    vendorRead(index, cmd, reply);
    return cmd;
}

QTZ_U32 QTZ_Adapter_GetSimpleVDInfo(QTZ_U8 index, QTZ_U16 vdId, PNVME_VD_Info info) {
    ReplyBlock reply;
    readVDInfo(index, vdId, reply);
    // A reply without the sign gives 1, whatever its status field holds. *info is filled only when
    // the result is 0.
    if (!reply.hasSign()) return 1;
    const QTZ_U32 result = reply.status();
    if (result == 0) *info = reply.record<NVME_VD_Info>();
    return result;
}

void getNMIC(QTZ_U8 index, QTZ_U8 nsId) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNMIC, nsId), 0x1001);
    traceCommand(cmd, {12});
    ReplyBlock reply;
    if (vendorRead(index, cmd, reply) != 0) {
        fputs("Unable to get NMIC\n\n", stream);
        return;
    }
    const NMIC_Data nmic = reply.record<NMIC_Data>();
    // Only mode 0 names an owning controller; for other modes nothing is printed.
    if (nmic.mode != 0) return;
    fprintf(stream, fmt_Num, 20, "Private for controller ID:", static_cast<long>(nmic.ctrlID));
    fputs("\n\n", stream);
}
