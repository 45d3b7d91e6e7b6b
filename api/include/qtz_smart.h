/* The SMART / Health Information log page (log identifier 02h) as a
 * controller, a backend SSD or a namespace returns it: 512 bytes,
 * little-endian. The 128-bit counters are kept as bytes; readers take them
 * apart themselves. */
#ifndef QTZ_SMART_H
#define QTZ_SMART_H

#include <stddef.h>

#include "qtz_types.h"

#define QTZ_SMART_LOG_ID 0x02
#define QTZ_SMART_LOG_SIZE 512
/* CDW10 of Get Log Page for the whole SMART log: 128 dwords (0's based
 * NUMDL 0x7F) of log 02h. */
#define QTZ_SMART_LOG_CDW10 0x007F0002u

#pragma pack(push, 1)

typedef struct qtz_smart_log {
    QTZ_U8 critical_warning;
    QTZ_U8 temperature[2]; /* composite temperature in kelvin, low byte first */
    QTZ_U8 avail_spare;    /* percent */
    QTZ_U8 spare_thresh;   /* percent */
    QTZ_U8 percent_used;
    QTZ_U8 rsvd6[26];
    QTZ_U8 data_units_read[16]; /* units of 1000 blocks of 512 bytes */
    QTZ_U8 data_units_written[16];
    QTZ_U8 host_reads[16];
    QTZ_U8 host_writes[16];
    QTZ_U8 ctrl_busy_time[16];
    QTZ_U8 power_cycles[16];
    QTZ_U8 power_on_hours[16];
    QTZ_U8 unsafe_shutdowns[16];
    QTZ_U8 media_errors[16];
    QTZ_U8 num_err_log_entries[16];
    QTZ_U32 warning_temp_time;
    QTZ_U32 critical_comp_time;
    QTZ_U16 temp_sensor[8];
    QTZ_U32 tmt1tc;
    QTZ_U32 tmt2tc;
    QTZ_U32 ttftmt1;
    QTZ_U32 ttftmt2;
    QTZ_U8 rsvd216[280];
} qtz_smart_log, *p_qtz_smart_log;

#pragma pack(pop)

static_assert(sizeof(qtz_smart_log) == QTZ_SMART_LOG_SIZE, "qtz_smart_log size");
static_assert(offsetof(qtz_smart_log, temperature) == 1, "temperature offset");
static_assert(offsetof(qtz_smart_log, avail_spare) == 3, "avail_spare offset");
static_assert(offsetof(qtz_smart_log, spare_thresh) == 4, "spare_thresh offset");
static_assert(offsetof(qtz_smart_log, percent_used) == 5, "percent_used offset");
static_assert(offsetof(qtz_smart_log, data_units_read) == 32, "data_units_read offset");
static_assert(offsetof(qtz_smart_log, data_units_written) == 48, "data_units_written offset");
static_assert(offsetof(qtz_smart_log, host_reads) == 64, "host_reads offset");
static_assert(offsetof(qtz_smart_log, host_writes) == 80, "host_writes offset");
static_assert(offsetof(qtz_smart_log, ctrl_busy_time) == 96, "ctrl_busy_time offset");
static_assert(offsetof(qtz_smart_log, power_cycles) == 112, "power_cycles offset");
static_assert(offsetof(qtz_smart_log, power_on_hours) == 128, "power_on_hours offset");
static_assert(offsetof(qtz_smart_log, unsafe_shutdowns) == 144, "unsafe_shutdowns offset");
static_assert(offsetof(qtz_smart_log, media_errors) == 160, "media_errors offset");
static_assert(offsetof(qtz_smart_log, num_err_log_entries) == 176, "num_err_log_entries offset");
static_assert(offsetof(qtz_smart_log, warning_temp_time) == 192, "warning_temp_time offset");
static_assert(offsetof(qtz_smart_log, critical_comp_time) == 196, "critical_comp_time offset");
static_assert(offsetof(qtz_smart_log, temp_sensor) == 200, "temp_sensor offset");
static_assert(offsetof(qtz_smart_log, tmt1tc) == 216, "tmt1tc offset");
static_assert(offsetof(qtz_smart_log, tmt2tc) == 220, "tmt2tc offset");
static_assert(offsetof(qtz_smart_log, ttftmt1) == 224, "ttftmt1 offset");
static_assert(offsetof(qtz_smart_log, ttftmt2) == 228, "ttftmt2 offset");
static_assert(offsetof(qtz_smart_log, rsvd216) == 232, "rsvd216 offset");

#endif
