// I/O queue counts (class E0h, sub-operation 24h): the number of hosts, then
// the queue count of each, at byte 8; the entries that do not fit the
// block are left out, the count stays.
#include "qtz_service_records.h"
#include "records.h"
#include "request.h"

namespace qtzemu {

uint8_t vendorIoQueues(Ctx &ctx, const VendorCall &, Reply &reply) {
    const std::vector<uint8_t> &hosts = ctx.ctrl.io_queues;
    put32(reply.payload(), static_cast<uint32_t>(hosts.size()));
    for (size_t i = 0; i < hosts.size() && i < QTZ_IOQ_HOSTS_IN_REPLY; ++i)
        reply.payload()[4 + i * sizeof(IOQNH)] = hosts[i];
    return kReplyOk;
}

}  // namespace qtzemu
