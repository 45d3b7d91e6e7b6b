// Small readers behind the record printers: host controller id, PD
// presence, a namespace's EUI64 and a backend SSD's serial and model.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/info.h"
#include "Functions/simple/vendor_command.h"
#include "common.h"
#include "qtz_api.h"
#include "qtz_identify.h"

// Fetches single facts for the record printers, each from a fresh reply block out of which the
// wanted bytes are copied at the field's offset. Identify to the controller goes through
// identifyInto, while the serial and model readers wrap theirs with backendIdentify.
// getTotoalPDCnt counts by calling checkHDExist for one id after another. A status of 0 means the
// reply is usable.
QTZ_U32 identifyInto(QTZ_U8 index, QTZ_U32 nsid, QTZ_U32 cns, ReplyBlock &reply) {
    QTZ_U32 cdw10 = cns;
    reply.clear();
    return QTZ_Adapter_Admin(index, nvme_admin_identify, nsid, &cdw10, 1, NULL, 0, reply.bytes(), ReplyBlock::size());
}

namespace {

// Identify Controller of a backend SSD through the backend pass-through.
QTZ_U32 backendIdentify(QTZ_U16 backendId, ReplyBlock &reply) {
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.CDW[0] = nvme_admin_backend_passthru_read;
    cmd.CDW[1] = backendId;
    cmd.CDW[10] = QTZ_IDENTIFY_CNS_CONTROLLER;
    cmd.CDW[14] = nvme_admin_identify;
    // Bits 14, 10, 1 and 0 of 0x4403 match the four dwords set above.
    cmd.cdw_flag = 0x4403;
    reply.clear();
    return QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, reply.bytes(), ReplyBlock::size());
}

}  // namespace

QTZ_U16 get_hostID(QTZ_U16 index) {
    ReplyBlock reply;
    if (identifyInto(static_cast<QTZ_U8>(index), 0, QTZ_IDENTIFY_CNS_CONTROLLER, reply) != 0) {
        fputs("\nFailed to get controller.\n", stream);
        return 0;
    }
    const QTZ_U8 *data = reply.bytes() + offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, CNTLID);
    // Joined low byte first, so bytes 0x34 0x12 give 0x1234 on a host of either byte order.
    return static_cast<QTZ_U16>(data[0] | (data[1] << 8));
}

QTZ_U32 checkHDExist(QTZ_U16 pdId, QTZ_U16 index) {
    ReplyBlock reply;
    readPDInfo(static_cast<QTZ_U8>(index), pdId, reply);
    // Without the sign the status is not used, and the result 1 counts the PD as absent.
    if (reply.hasSign()) return reply.status();
    traceSign(reply.header());
    return 1;
}

QTZ_U32 getTotoalPDCnt(QTZ_U16 index) {
    // The probe uses the limits and mode of the controller it asks.
    const NVME_Adapter_Info *info = adapterInfoOf(index);
    const unsigned ids = adapterIsRaid(info) ? info->MaxPD : info->MaxNSPerVD;
    QTZ_U32 present = 0;
    for (unsigned id = 0; id < ids; ++id)
        if (checkHDExist(static_cast<QTZ_U16>(id), index) == 0) ++present;
    return present;
}

void get_EUI64(QTZ_U16 nsid, QTZ_U8 *eui64) {
    ReplyBlock reply;
    if (identifyInto(gCurrentAdapter, nsid & 0xFF, QTZ_IDENTIFY_CNS_NAMESPACE, reply) != 0) {
        fputs("\nFailed to get primary controller.\n", stream);
        return;
    }
    // On a failed Identify this copy is skipped and eui64 keeps what the caller had in it.
    memcpy(eui64, reply.bytes() + offsetof(_nvme_id_ns, eui64), 8);
}

void get_SN_from_backend_PD(QTZ_U16 backendId, char *serial) {
    ReplyBlock reply;
    // Copies exactly 20 bytes and no NUL, so the caller supplies the terminator and a preset value
    // for failure.
    if (backendIdentify(backendId, reply) == 0) memcpy(serial, reply.bytes() + offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, SN), 20);
}

void get_MN_from_backend_PD(QTZ_U16 backendId, char *model) {
    ReplyBlock reply;
    if (backendIdentify(backendId, reply) == 0) memcpy(model, reply.bytes() + offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, MN), 40);
}
