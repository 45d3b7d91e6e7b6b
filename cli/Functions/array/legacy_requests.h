// The requests the legacy modules share: list requests for one record, and
// the reads of one VD and of its background activity.
#pragma once

#include <string.h>

#include "qtz_requests.h"

// A zeroed list request for the one record of id `start`.
template <class Request>
Request oneRecordRequest(QTZ_U16 start) {
    Request r;
    memset(&r, 0, sizeof r);
    r.header.requestType = QTZ_REQUEST_TYPE;
    r.header.start = start;
    r.header.numRequested = 1;
    return r;
}

// The VD record and the activity record of a VD; each returns the request's result.
inline QTZ_U32 readVD(QTZ_U8 adapter, QTZ_U16 vdId, NVME_VD_Info *info) {
    NVME_VD_Info_Request request = oneRecordRequest<NVME_VD_Info_Request>(vdId);
    const QTZ_U32 result = QTZ_VD_GetInfo(adapter, &request);
    *info = request.vd_info[0];
    return result;
}

inline QTZ_U32 readVDActivity(QTZ_U8 adapter, QTZ_U16 vdId, NVME_BGA_Status *status) {
    NVME_BGA_REQUEST request = oneRecordRequest<NVME_BGA_REQUEST>(vdId);
    const QTZ_U32 result = QTZ_VD_GetBGAStatus(adapter, &request);
    *status = request.data[0];
    return result;
}
