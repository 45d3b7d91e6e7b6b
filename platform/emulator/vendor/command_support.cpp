// The allowed-command lists (vendor data write, class E0h, sub-operation
// 16h): the block's opcodes are allowed (CDW14 bit 8) or disallowed for the
// virtual functions (CDW14 bit 0) or the physical ones. Each list is kept.
#include <algorithm>

#include "qtz_service_records.h"
#include "request.h"

namespace qtzemu {

NvmeStatus vendorCommandSupport(Ctx &ctx, const VendorData &call) {
    NVME_SetCmd_Support list = {};
    if (call.length < sizeof list) return kInvalidField;
    std::memcpy(&list, call.data, sizeof list);
    if (list.total_cnt > QTZ_CMD_SUPPORT_MAX) return kInvalidField;
    const uint32_t cdw14 = call.req.cdw[14];
    std::vector<uint16_t> &kept =
        (cdw14 & QTZ_CMD_SUPPORT_VF) != 0 ? ctx.ctrl.command_support.vf : ctx.ctrl.command_support.pf;
    const bool on = (cdw14 & QTZ_CMD_SUPPORT_ON) != 0;
    for (uint16_t i = 0; i < list.total_cnt; ++i) {
        const uint16_t opc = list.opcode[i];
        const auto at = std::find(kept.begin(), kept.end(), opc);
        if (on && at == kept.end()) kept.push_back(opc);
        if (!on && at != kept.end()) kept.erase(at);
    }
    std::sort(kept.begin(), kept.end());
    ctx.changed = true;
    return kSuccess;
}

}  // namespace qtzemu
