// The debug dump over the pair exchange, the SPI log read another way: its
// console pages (FEh/00h), the console buffer it asks for (FEh/01h) and its
// switch (FEh/02h read, FEh/03h write).
#include <algorithm>
#include <cstring>

#include "qtz_requests.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr size_t kDumpText = offsetof(NVME_Debug_Dump_Request, data);
constexpr size_t kSpiLog = 0;  // the SPI log's page cursor

}  // namespace

uint8_t pairDumpConsole(Ctx &ctx, const PairCall &, Reply &reply) {
    const DebugLog &log = ctx.ctrl.spi_log;
    size_t &next = ctx.rt.logCursor[kSpiLog];
    if (next >= log.pages.size() && log.endless && !log.pages.empty()) next = log.pages.size() - 1;
    uint32_t length = 0;
    if (next < log.pages.size()) {
        const LogPage &page = log.pages[next];
        const size_t n = std::min({page.text.size(), kLogPageText, Reply::kPayloadSize - kDumpText});
        std::memcpy(reply.payload() + kDumpText, page.text.data(), n);
        length = page.length.value_or(static_cast<uint32_t>(n));
        ++next;
    } else {
        next = 0;  // the length-0 page: the next read starts again
    }
    std::memcpy(reply.payload(), &length, sizeof length);
    return kReplyOk;
}

uint8_t pairDumpStatus(Ctx &ctx, const PairCall &, Reply &reply) {
    NVME_Debug_Dump_Status status;
    std::memset(&status, 0, sizeof status);
    status.debugDumpBuffSize = ctx.ctrl.spi_log.buffer_size;
    return reply.record(status);
}

uint8_t pairGetDumpConfig(Ctx &ctx, const PairCall &, Reply &reply) {
    ctx.rt.logCursor[kSpiLog] = 0;
    NVME_Debug_Dump_Config config;
    std::memset(&config, 0, sizeof config);
    config.dumpOn = ctx.ctrl.spi_log.on ? 1 : 0;
    return reply.record(config);
}

uint8_t pairSetDumpConfig(Ctx &ctx, const PairCall &call, Reply &) {
    if (call.dataLength < sizeof(NVME_Debug_Dump_Config)) return kReplyInvalidParameter;
    ctx.ctrl.spi_log.on = call.data[offsetof(NVME_Debug_Dump_Config, dumpOn)] != 0;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
