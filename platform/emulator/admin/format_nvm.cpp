// Format NVM (80h): formats the namespace of the command's namespace id with
// the LBA format of CDW10 bits 0-3, one of those Identify Namespace offers.
// The namespace keeps its capacity in bytes; its block count follows the new
// sector size.
#include "array.h"
#include "records.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr NvmeStatus kInvalidFormat = 0x10A;

}  // namespace

NvmeStatus formatNvm(Ctx &ctx, Request &req) {
    Namespace *ns = namespaceOf(ctx.ctrl, req.nsid);
    if (ns == nullptr || (ns->status & QTZ_NS_STATUS_VALID) == 0) return kInvalidNamespace;
    const uint32_t cdw10 = req.cdw[10];
    const uint8_t lbaf = cdw10 & 0xF;
    const uint8_t pi = (cdw10 >> 5) & 0x7;
    const uint8_t ses = (cdw10 >> 9) & 0x7;
    // The formats carry no metadata, so they offer no protection information.
    if (lbaf >= kLbaFormatCount || pi != 0) return kInvalidFormat;
    if (ses > 2) return kInvalidField;
    const uint32_t sectorSize = kLbaFormatSizes[lbaf];
    const uint64_t bytes = ns->lba * ns->sector_size;
    ns->sector_size = sectorSize;
    ns->lba_data_size = lbaDataSizeOf(sectorSize);
    ns->lba = bytes / sectorSize;
    ctx.changed = true;
    return kSuccess;
}

}  // namespace qtzemu
