/*
 * Reads PD records one by one, notes the unassigned PDs in a table by id, and turns the first of
 * them into a bit mask of members.
 */
#include "Functions/simple/free_pd.h"

#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/vendor_command.h"
#include "common.h"

QTZ_U8 _getPDInfo(QTZ_U16 pdId) {
    ReplyBlock reply;
    // A record that cannot be read ends as 0, like an assigned PD, so it is not counted as free.
    if (readPDRecord(pdId, reply)) return (reply.record<NVME_PD_Info>().Status & QTZ_PD_STATUS_ASSIGNED) == 0 ? 1 : 0;
    if (dbg_enable) fprintf(stream, "Get PD info from ID: %d fail\n", pdId);
    return 0;
}

QTZ_U32 getFreePDs(QTZ_U8 table[QTZ_FREE_PD_SLOTS]) {
    const NVME_Adapter_Info *info = adapterInfoOf(gCurrentAdapter);
    const unsigned ids = static_cast<unsigned>(info->PortCount) * info->MaxPD;
    QTZ_U32 free = 0;
    for (unsigned id = 0; id < ids && id < QTZ_FREE_PD_SLOTS; ++id) {
        if (_getPDInfo(static_cast<QTZ_U16>(id)) != 1) continue;
        table[id] = id == 0 ? QTZ_FREE_PD_ZERO : static_cast<QTZ_U8>(id);
        ++free;
    }
    return free;
}

QTZ_U32 firstFreeMembers(const QTZ_U8 table[QTZ_FREE_PD_SLOTS], int wanted) {
    QTZ_U32 members = 0;
    for (unsigned id = 0; id < QTZ_FREE_PD_SLOTS && wanted > 0; ++id) {
        if (table[id] == 0) continue;
        // With slots 0, 2 and 5 filled and two wanted, the mask is 0x5.
        members |= 1u << id;
        --wanted;
    }
    return members;
}
