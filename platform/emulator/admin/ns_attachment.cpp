// Namespace Attachment (15h): attach (CDW10 select 0) or detach (1) the
// namespace of NSID to the controllers of the 4096-byte Controller List the
// host sends (a 16-bit count, then the 16-bit controller ids). This
// controller's own id changes whether the host sees the namespace (status
// bit 2, which also clears bit 1, "to be attached"); other ids are kept as
// the namespace's other controllers.
#include <algorithm>
#include <vector>

#include "array.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr uint8_t kSelectAttach = 0;
constexpr uint8_t kSelectDetach = 1;
constexpr NvmeStatus kNamespaceAlreadyAttached = 0x118;
constexpr NvmeStatus kNamespaceNotAttached = 0x11A;
constexpr NvmeStatus kControllerListInvalid = 0x11C;

bool attachedTo(const Namespace &ns, uint16_t own, uint16_t id) {
    if (id == own) return (ns.status & QTZ_NS_STATUS_ACTIVE) != 0;
    return std::find(ns.controllers.begin(), ns.controllers.end(), id) != ns.controllers.end();
}

}  // namespace

NvmeStatus nsAttachment(Ctx &ctx, Request &req) {
    Controller &c = ctx.ctrl;
    if ((c.info.features & QTZ_FEATURE_NS_MANAGEMENT) == 0) return kInvalidOpcode;
    const uint8_t select = req.cdw[10] & 0xF;
    if (select != kSelectAttach && select != kSelectDetach) return kInvalidField;
    Namespace *ns = namespaceOf(c, req.nsid);
    if (ns == nullptr || (ns->status & QTZ_NS_STATUS_VALID) == 0) return kInvalidNamespace;

    uint8_t list[kBlockSize] = {};
    const size_t got = req.fromHost(list, sizeof list);
    const size_t count = list[0] | list[1] << 8;
    if (got < 2 || count == 0 || 2 + 2 * count > got) return kControllerListInvalid;
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t id = static_cast<uint16_t>(list[2 + 2 * i] | list[3 + 2 * i] << 8);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) return kControllerListInvalid;
        ids.push_back(id);
    }
    const uint16_t own = c.identify.cntlid;
    for (uint16_t id : ids) {
        const bool attached = attachedTo(*ns, own, id);
        if (select == kSelectAttach && attached) return kNamespaceAlreadyAttached;
        if (select == kSelectDetach && !attached) return kNamespaceNotAttached;
    }
    for (uint16_t id : ids) {
        if (id == own) {
            // An attachment also ends the wait of a namespace left to be
            // attached when its VD was created.
            ns->status = select == kSelectAttach
                             ? static_cast<uint8_t>((ns->status | QTZ_NS_STATUS_ACTIVE) & ~QTZ_NS_STATUS_ATTACH_ON_CREATE)
                             : static_cast<uint8_t>(ns->status & ~QTZ_NS_STATUS_ACTIVE);
        } else if (select == kSelectAttach) {
            ns->controllers.push_back(id);
        } else {
            ns->controllers.erase(std::find(ns->controllers.begin(), ns->controllers.end(), id));
        }
    }
    ctx.changed = true;
    return kSuccess;
}

}  // namespace qtzemu
