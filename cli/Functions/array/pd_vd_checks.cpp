/*
 * Answers questions about the current controller in two ways: the counts send one information
 * request per possible id, while mode and namespace support are read from bits of the stored
 * controller record.
 */
#include "Functions/array/pd_vd_checks.h"

#include "Functions/array/legacy_requests.h"

namespace {

constexpr QTZ_U32 kFeatureRaidMode = 1u << 2;
constexpr QTZ_U32 kFeatureNamespaces = 1u << 3;

QTZ_U32 vdAnswers(QTZ_U16 vdId) {
    NVME_VD_Info_Request request = oneRecordRequest<NVME_VD_Info_Request>(vdId);
    return QTZ_VD_GetInfo(gCurrentAdapter, &request);
}

// Ids need not be contiguous, so the whole range is asked: if only 0 and 3 answer under a limit of
// 4, the count is 2. A limit of 0 gives 0, and an 8-bit limit keeps the count within 8 bits.
template <class Check>
QTZ_U8 countAnswering(QTZ_U8 limit, Check check) {
    QTZ_U8 count = 0;
    for (unsigned id = 0; id < limit; ++id)
        if (check(static_cast<QTZ_U16>(id)) == 0) ++count;
    return count;
}

}  // namespace

QTZ_U32 checkHDID(QTZ_U16 pdId) {
    NVME_PD_Info_Request request = oneRecordRequest<NVME_PD_Info_Request>(pdId);
    return QTZ_PD_GetInfo(gCurrentAdapter, &request);
}

QTZ_U8 getVDCount(void) { return countAnswering(g_pAdInfos[gCurrentAdapter].MaxVD, vdAnswers); }

QTZ_U8 getPDCount(void) { return countAnswering(g_pAdInfos[gCurrentAdapter].MaxPD, checkHDID); }

QTZ_U8 getSupportNSStatus(void) { return (g_pAdInfos[gCurrentAdapter].Features & kFeatureNamespaces) != 0; }

QTZ_U8 getRAIDModeStatus(void) { return (g_pAdInfos[gCurrentAdapter].Features & kFeatureRaidMode) == 0; }
