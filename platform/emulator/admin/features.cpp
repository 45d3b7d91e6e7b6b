// Set Features (09h) and Get Features (0Ah): the controller keeps the
// features of its MFND feature set only; another identifier is Invalid Field.
#include "mfnd.h"

namespace qtzemu {

namespace {

bool mfndFeature(const Request &req) {
    const uint8_t fid = req.cdw[10] & 0xFF;
    return fid == QTZ_MFND_FEATURE_OPERATION || fid == QTZ_MFND_FEATURE_PROPERTIES;
}

}  // namespace

NvmeStatus setFeatures(Ctx &ctx, Request &req) { return mfndFeature(req) ? mfndSetFeature(ctx, req) : kInvalidField; }

NvmeStatus getFeatures(Ctx &ctx, Request &req) { return mfndFeature(req) ? mfndGetFeature(ctx, req) : kInvalidField; }

}  // namespace qtzemu
