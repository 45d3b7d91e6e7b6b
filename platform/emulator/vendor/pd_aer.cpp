// A backend PD's AER registers (class E1h, sub-operation 0Ch): the PD id in
// CDW14, the 60-byte record at byte 8.
#include <algorithm>

#include "qtz_service_records.h"
#include "request.h"

namespace qtzemu {

uint8_t vendorPdAer(Ctx &ctx, const VendorCall &call, Reply &reply) {
    const uint32_t id = call.req.cdw[14];
    const Pd *pd = id <= 0xFFFF ? ctx.ctrl.findPd(static_cast<uint16_t>(id)) : nullptr;
    if (pd == nullptr) return kReplyInvalidPd;
    const AerRegisters &a = pd->aer;
    AER_Data r = {};
    r.AERID = a.capability;
    r.AERUCES = a.uncorrectable_status;
    r.AERUCEM = a.uncorrectable_mask;
    r.AERUCESEV = a.uncorrectable_severity;
    r.AERCS = a.correctable_status;
    r.AERCEM = a.correctable_mask;
    r.AERCC = a.control;
    const std::vector<uint8_t> header = areaOf(a.header_log, sizeof r.AERHL, 0);
    const std::vector<uint8_t> prefix = areaOf(a.tlp_prefix_log, sizeof r.AERTLP, 0);
    std::copy(header.begin(), header.end(), r.AERHL);
    std::copy(prefix.begin(), prefix.end(), r.AERTLP);
    return reply.record(r);
}

}  // namespace qtzemu
