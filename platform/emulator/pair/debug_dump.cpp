// The debug dump over the pair exchange, the SPI log read another way: its
// console pages (FEh/00h), the console buffer it asks for (FEh/01h) and its
// switch (FEh/02h read, FEh/03h write).
#include <algorithm>
#include <cstring>

#include "debug_log.h"
#include "qtz_requests.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr size_t kDumpText = offsetof(NVME_Debug_Dump_Request, data);

}  // namespace

uint8_t pairDumpConsole(Ctx &ctx, const PairCall &, Reply &reply) {
    uint32_t length = 0;
    std::string text;
    nextLogPage(ctx.ctrl, ctx.rt, LogKind::Spi, length, text);
    const size_t n = std::min({text.size(), kLogPageText, Reply::kPayloadSize - kDumpText});
    std::memcpy(reply.payload() + kDumpText, text.data(), n);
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
    NVME_Debug_Dump_Config config;
    std::memset(&config, 0, sizeof config);
    config.dumpOn = readLogSwitch(ctx.ctrl, ctx.rt, LogKind::Spi) ? 1 : 0;
    return reply.record(config);
}

uint8_t pairSetDumpConfig(Ctx &ctx, const PairCall &call, Reply &) {
    if (call.dataLength < sizeof(NVME_Debug_Dump_Config)) return kReplyInvalidParameter;
    ctx.ctrl.spi_log.on = call.data[offsetof(NVME_Debug_Dump_Config, dumpOn)] != 0;
    ctx.changed = true;
    return kReplyOk;
}

}  // namespace qtzemu
