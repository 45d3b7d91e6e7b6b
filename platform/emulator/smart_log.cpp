/*
 * Fills the fixed 512-byte log structure from the model's Smart values and copies it whole to the
 * caller's buffer, zeroing it first so that bytes without a source read as zero.
 */
#include "smart_log.h"

#include <cstring>

#include "qtz_smart.h"

namespace qtzemu {

namespace {

// Stores a 64-bit value in a 16-byte counter: the value takes the first eight bytes in host byte
// order and the upper eight stay zero.
void counter(uint8_t (&field)[16], uint64_t value) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, &value, sizeof value);
}

}  // namespace

void smartLog(const Smart &s, uint16_t fallbackKelvin, uint8_t *out) {
    qtz_smart_log log;
    std::memset(&log, 0, sizeof log);
    const uint16_t kelvin = s.temperature != 0 ? s.temperature : fallbackKelvin;
    log.critical_warning = s.critical_warning;
    // The temperature is split by hand, low byte first: 318 is 0x013E, so the bytes are 3E 01.
    log.temperature[0] = kelvin & 0xFF;
    log.temperature[1] = kelvin >> 8;
    log.avail_spare = s.avail_spare;
    log.spare_thresh = s.spare_thresh;
    log.percent_used = s.percent_used;
    counter(log.data_units_read, s.data_units_read);
    counter(log.data_units_written, s.data_units_written);
    counter(log.host_reads, s.host_reads);
    counter(log.host_writes, s.host_writes);
    counter(log.ctrl_busy_time, s.ctrl_busy_time);
    counter(log.power_cycles, s.power_cycles);
    counter(log.power_on_hours, s.power_on_hours);
    counter(log.unsafe_shutdowns, s.unsafe_shutdowns);
    counter(log.media_errors, s.media_errors);
    counter(log.num_err_log_entries, s.num_err_log_entries);
    log.warning_temp_time = s.warning_temp_time;
    log.critical_comp_time = s.critical_comp_time;
    log.temp_sensor[0] = kelvin;  // one sensor; the others are not implemented
    static_assert(sizeof log == kSmartLogSize, "log size");
    std::memcpy(out, &log, sizeof log);
}

}  // namespace qtzemu
