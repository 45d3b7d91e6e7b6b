// The event log as records over the pair exchange: its status (E4h/01h)
// and its pages (FEh/04h, the page in the request's first byte). The log's
// slots are laid out page after page; a page holds `event_slots_per_page`
// 64-byte records from byte 4, and slots without an event are 0xFF bytes.
#include <algorithm>
#include <cstring>

#include "qtz_requests.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr size_t kPageHead = offsetof(NVME_Page_EventRequest, Events);

unsigned pagesOf(const Controller &c) {
    return (c.event_slots + c.event_slots_per_page - 1u) / c.event_slots_per_page;
}

// The slot after the newest event (the highest sequence number), where the
// next one goes: 0 with no event.
size_t nextSlot(const Controller &c) {
    if (c.events.empty()) return 0;
    size_t newest = 0;
    for (size_t i = 1; i < c.events.size(); ++i)
        if (c.events[i].seq > c.events[newest].seq) newest = i;
    return newest + 1;
}

NVME_Event_Item itemOf(const Event &e) {
    NVME_Event_Item item;
    std::memset(&item, 0, sizeof item);
    item.Class = e.cls;
    item.Code = e.code;
    item.TimeStamp = e.time;
    item.SequenceNo = e.seq;
    item.DeviceID = e.device;
    item.Severity = e.severity;
    std::copy(e.params.begin(), e.params.begin() + static_cast<long>(std::min<size_t>(e.params.size(), 4)),
              item.Params);
    item.ParamCount = static_cast<uint8_t>(std::min<size_t>(e.params.size(), 4));
    return item;
}

}  // namespace

uint8_t pairEventStatus(Ctx &ctx, const PairCall &, Reply &reply) {
    const Controller &c = ctx.ctrl;
    const unsigned perPage = c.event_slots_per_page;
    const size_t next = nextSlot(c);
    NVME_Event_Status status;
    std::memset(&status, 0, sizeof status);
    status.maxPage = static_cast<uint8_t>(pagesOf(c));
    status.slotPerPage = c.event_slots_per_page;
    status.sizeOfEventItem = sizeof(NVME_Event_Item);
    if (next == static_cast<size_t>(pagesOf(c)) * perPage) {
        // The newest event ends the ring: its last page is full and the next
        // event goes to page 0.
        status.posEmptyPage = static_cast<uint8_t>(pagesOf(c) - 1);
        status.posEmptySlotInPage = 0xFF;
    } else {
        status.posEmptyPage = static_cast<uint8_t>(next / perPage);
        status.posEmptySlotInPage = static_cast<uint8_t>(next % perPage);
    }
    return reply.record(status);
}

uint8_t pairEventPage(Ctx &ctx, const PairCall &call, Reply &reply) {
    const Controller &c = ctx.ctrl;
    if (call.dataLength < 1 || call.data[0] >= pagesOf(c)) return kReplyInvalidParameter;
    const uint8_t page = call.data[0];
    // The reply replaces the whole of the host's buffer that it carries.
    uint8_t *out = reply.payload();
    std::memset(out, 0xFF, Reply::kPayloadSize);
    std::memset(out, 0, kPageHead);
    out[0] = page;
    const size_t first = static_cast<size_t>(page) * c.event_slots_per_page;
    for (size_t slot = 0; slot < c.event_slots_per_page && first + slot < c.events.size(); ++slot) {
        const size_t at = kPageHead + slot * sizeof(NVME_Event_Item);
        if (at >= Reply::kPayloadSize) break;  // beyond what one reply carries
        const NVME_Event_Item item = itemOf(c.events[first + slot]);
        std::memcpy(out + at, &item, std::min(sizeof item, Reply::kPayloadSize - at));
    }
    return kReplyOk;
}

}  // namespace qtzemu
