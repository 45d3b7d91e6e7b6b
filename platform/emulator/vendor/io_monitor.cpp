// I/O monitor tables, both raw from byte 0: the counters of each namespace
// slot (class E0h, sub-operation 1Fh) and the idle time of its last ten
// one-second windows with the cursor and tag (sub-operation 20h).
#include "qtz_service_records.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr uint32_t kWindowUs = 1000000;

}  // namespace

uint8_t vendorIoMonitorRaw(Ctx &ctx, const VendorCall &, Reply &reply) {
    NVME_IOmon_NS_Stat_Table t = {};
    for (const IoMonitorSlot &s : ctx.ctrl.io_monitor.slots) {
        if (s.slot >= QTZ_IOMON_SLOTS) continue;
        const unsigned i = s.slot;
        t.read[i] = {s.read_io_count, s.read_sector_count};
        t.write[i] = {s.write_io_count, s.write_sector_count};
        t.fail_count_read[i] = s.fail_count_read;
        t.fail_count_write[i] = s.fail_count_write;
        t.success_count_read[i] = s.success_count_read;
        t.success_count_write[i] = s.success_count_write;
        t.io_tick_r[i] = s.io_tick_read;
        t.io_tick_w[i] = s.io_tick_write;
        t.inflight[i] = s.inflight;
        t.time_in_queue[i] = s.time_in_queue;
    }
    std::memset(reply.block, 0, sizeof reply.block);
    std::memcpy(reply.block, &t, sizeof t);
    reply.raw = true;
    return kReplyOk;
}

uint8_t vendorIoMonitorStatistics(Ctx &ctx, const VendorCall &, Reply &reply) {
    NVME_IOmon_Statistics_Table t = {};
    // A slot the file leaves out was idle in every window.
    for (auto &slot : t.statistic_data)
        for (auto &w : slot.idle_time_slide_window) w = kWindowUs;
    for (const IoMonitorSlot &s : ctx.ctrl.io_monitor.slots) {
        if (s.slot >= QTZ_IOMON_SLOTS) continue;
        for (size_t k = 0; k < s.idle_us.size() && k < QTZ_IOMON_WINDOWS; ++k)
            t.statistic_data[s.slot].idle_time_slide_window[k] = s.idle_us[k];
    }
    t.cursor = ctx.ctrl.io_monitor.cursor;
    t.tag = ctx.ctrl.io_monitor.tag;
    std::memset(reply.block, 0, sizeof reply.block);
    std::memcpy(reply.block, &t, sizeof t);
    reply.raw = true;
    return kReplyOk;
}

}  // namespace qtzemu
