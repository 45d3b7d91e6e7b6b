/* Records of the service requests: QoS limits, a backend PD's AER
 * registers, the allowed-command list, the OEM data block, the I/O queue
 * counts and the I/O monitor tables. Packed little-endian, as the controller
 * lays them out. */
#ifndef QTZ_SERVICE_RECORDS_H
#define QTZ_SERVICE_RECORDS_H

#include <stddef.h>

#include "qtz_types.h"

#pragma pack(push, 1)

/* QoS limits of one host, at byte 0 of the raw reply (no reply head). A
 * limit of 0 is disabled. */
typedef struct QoSTable {
    QTZ_U16 IOPS_read;  /* thousands of I/O per second */
    QTZ_U16 IOPS_write;
    QTZ_U16 bandwidth_read; /* MiB/s */
    QTZ_U16 bandwidth_write;
    QTZ_U8 control;
    QTZ_U8 reserved[3];
} QoSTable;

/* Hosts 0 and 1 are the physical functions, 2 to 33 virtual functions 0 to 31. */
#define QTZ_QOS_MAX_HOST 33

/* PCIe Advanced Error Reporting registers of a backend PD, at byte 8. */
typedef struct AER_Data {
    QTZ_U32 AERID;
    QTZ_U32 AERUCES;
    QTZ_U32 AERUCEM;
    QTZ_U32 AERUCESEV;
    QTZ_U32 AERCS;
    QTZ_U32 AERCEM;
    QTZ_U32 AERCC;
    QTZ_U8 AERHL[16];
    QTZ_U8 AERTLP[16];
} AER_Data;

/* The opcodes an allowed-command list names (the first 2048 bytes of the
 * 4096-byte block of the vendor data write). */
#define QTZ_CMD_SUPPORT_MAX 1023
typedef struct NVME_SetCmd_Support {
    QTZ_U16 total_cnt;
    QTZ_U16 opcode[QTZ_CMD_SUPPORT_MAX];
} NVME_SetCmd_Support;

/* CDW14 of the allowed-command list: bit 0 VF (clear PF), bit 8 on (clear off). */
#define QTZ_CMD_SUPPORT_VF 0x001u
#define QTZ_CMD_SUPPORT_ON 0x100u

/* The OEM data block: the first 256 bytes of the 4096-byte OEM data area. */
#define QTZ_OEM_SN_LEN 20
#define QTZ_OEM_MODEL_LEN 40
#define QTZ_OEM_AREA_SIZE 4096
typedef struct NVMEOEMData {
    QTZ_U8 sign[4]; /* "QTZ " */
    QTZ_U16 data_length; /* bytes the zero checksum covers */
    QTZ_U8 data_offset;
    QTZ_U8 reserved1;
    QTZ_U32 zerochksum;
    QTZ_U16 subsystemVID;
    QTZ_U16 subDevID;
    QTZ_U8 reserved2[60];
    QTZ_U8 SN[QTZ_OEM_SN_LEN];          /* blank-padded, no NUL */
    QTZ_U8 model[QTZ_OEM_MODEL_LEN];    /* blank-padded, no NUL */
    QTZ_U8 reserved3[120];
} NVMEOEMData;

/* The words of the first `length` bytes of a block (length / 4 of them)
 * added with wrap-around; with check 0 the two's complement of that sum, the
 * value that makes them all add up to 0. Shared by the writer and the
 * controller, which checks the block. */
static inline QTZ_U32 QTZ_OEMChecksum(const void *block, QTZ_U32 length, QTZ_U8 check)
{
    QTZ_U32 sum = 0;
    for (QTZ_U32 i = 0; i < length / 4; i++)
        sum += QTZ_GetLE32((const QTZ_U8 *)block + 4 * i);
    return check != 0 ? sum : (QTZ_U32)(0u - sum);
}

/* I/O queue counts, at byte 8 of the reply; only the first
 * QTZ_IOQ_HOSTS_IN_REPLY entries lie inside the 4096-byte block. */
typedef struct IOQNH {
    QTZ_U8 NIOQ;
    QTZ_U8 reserved[3];
} IOQNH;
#define QTZ_IOQ_HOSTS_IN_REPLY ((4096 - 8 - 4) / sizeof(IOQNH))

/* I/O monitor counters (at byte 0 of the raw reply), per namespace slot 0 to 31. */
#define QTZ_IOMON_SLOTS 32
#define QTZ_IOMON_WINDOWS 10
typedef struct NVME_IOmon_NS_Raw_Data {
    _QTZ_U64 io_count;
    _QTZ_U64 sector_count;
} NVME_IOmon_NS_Raw_Data;

typedef struct NVME_IOmon_NS_Stat_Table {
    NVME_IOmon_NS_Raw_Data read[QTZ_IOMON_SLOTS];
    NVME_IOmon_NS_Raw_Data write[QTZ_IOMON_SLOTS];
    QTZ_U16 fail_count_read[QTZ_IOMON_SLOTS];
    QTZ_U16 fail_count_write[QTZ_IOMON_SLOTS];
    _QTZ_U64 success_count_read[QTZ_IOMON_SLOTS];
    _QTZ_U64 success_count_write[QTZ_IOMON_SLOTS];
    _QTZ_U64 io_tick_r[QTZ_IOMON_SLOTS]; /* microseconds */
    _QTZ_U64 io_tick_w[QTZ_IOMON_SLOTS];
    QTZ_U16 inflight[QTZ_IOMON_SLOTS];
    _QTZ_U64 time_in_queue[QTZ_IOMON_SLOTS]; /* microseconds */
} NVME_IOmon_NS_Stat_Table;

/* Idle microseconds of the last ten one-second windows of one slot. */
typedef struct NVME_IOmon_Statistic_Idle_Time_Data {
    QTZ_U32 idle_time_slide_window[QTZ_IOMON_WINDOWS];
} NVME_IOmon_Statistic_Idle_Time_Data;

typedef struct NVME_IOmon_Statistics_Table {
    NVME_IOmon_Statistic_Idle_Time_Data statistic_data[QTZ_IOMON_SLOTS];
    QTZ_U8 cursor;
    QTZ_U8 tag;
    QTZ_U8 reserved[2];
} NVME_IOmon_Statistics_Table;

#pragma pack(pop)

static_assert(sizeof(QoSTable) == 12, "QoSTable size");
static_assert(offsetof(QoSTable, IOPS_write) == 2, "QoSTable IOPS_write offset");
static_assert(offsetof(QoSTable, bandwidth_read) == 4, "QoSTable bandwidth_read offset");
static_assert(offsetof(QoSTable, bandwidth_write) == 6, "QoSTable bandwidth_write offset");
static_assert(offsetof(QoSTable, control) == 8, "QoSTable control offset");
static_assert(sizeof(AER_Data) == 60, "AER_Data size");
static_assert(offsetof(AER_Data, AERCC) == 24, "AERCC offset");
static_assert(offsetof(AER_Data, AERHL) == 28, "AERHL offset");
static_assert(offsetof(AER_Data, AERTLP) == 44, "AERTLP offset");
static_assert(sizeof(NVME_SetCmd_Support) == 2048, "NVME_SetCmd_Support size");
static_assert(sizeof(NVMEOEMData) == 256, "NVMEOEMData size");
static_assert(offsetof(NVMEOEMData, data_length) == 4, "data_length offset");
static_assert(offsetof(NVMEOEMData, data_offset) == 6, "data_offset offset");
static_assert(offsetof(NVMEOEMData, zerochksum) == 8, "zerochksum offset");
static_assert(offsetof(NVMEOEMData, subsystemVID) == 12, "subsystemVID offset");
static_assert(offsetof(NVMEOEMData, subDevID) == 14, "subDevID offset");
static_assert(offsetof(NVMEOEMData, SN) == 76, "SN offset");
static_assert(offsetof(NVMEOEMData, model) == 96, "model offset");
static_assert(offsetof(NVMEOEMData, reserved3) == 136, "reserved3 offset");
static_assert(sizeof(IOQNH) == 4, "IOQNH size");
static_assert(QTZ_IOQ_HOSTS_IN_REPLY == 1021, "host entries in a reply");
static_assert(sizeof(NVME_IOmon_NS_Raw_Data) == 16, "NVME_IOmon_NS_Raw_Data size");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, write) == 512, "write offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, fail_count_read) == 1024, "fail_count_read offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, fail_count_write) == 1088, "fail_count_write offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, success_count_read) == 1152, "success_count_read offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, success_count_write) == 1408, "success_count_write offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, io_tick_r) == 1664, "io_tick_r offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, io_tick_w) == 1920, "io_tick_w offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, inflight) == 2176, "inflight offset");
static_assert(offsetof(NVME_IOmon_NS_Stat_Table, time_in_queue) == 2240, "time_in_queue offset");
static_assert(sizeof(NVME_IOmon_NS_Stat_Table) == 2496, "NVME_IOmon_NS_Stat_Table size");
static_assert(sizeof(NVME_IOmon_Statistic_Idle_Time_Data) == 40, "idle time data size");
static_assert(offsetof(NVME_IOmon_Statistics_Table, cursor) == 1280, "cursor offset");
static_assert(offsetof(NVME_IOmon_Statistics_Table, tag) == 1281, "tag offset");
static_assert(sizeof(NVME_IOmon_Statistics_Table) == 1284, "NVME_IOmon_Statistics_Table size");

#endif
