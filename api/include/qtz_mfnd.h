/* Records of the child-controller feature set: the capabilities and child
 * list that the identify command (D2h) returns, the 128-byte child
 * controller properties entry that management (D1h) sends, the namespace
 * properties of feature D2h, the operation dwords of feature D1h and the
 * child controller event log (log page D0h). All little-endian; the emulated
 * controller builds its replies from the same layouts. */
#ifndef QTZ_MFND_H
#define QTZ_MFND_H

#include <stddef.h>

#include "qtz_types.h"

/* Every block of these commands is 4096 bytes. */
#define QTZ_MFND_BLOCK_SIZE 4096
/* A child controller id that names every child controller. */
#define QTZ_MFND_ALL_CHILDREN 0xFFFF

/* CDW10 bits 0-7 of the vendor commands. */
#define QTZ_MFND_IDENTIFY_CAPABILITIES 1
#define QTZ_MFND_IDENTIFY_CHILD_LIST 2
#define QTZ_MFND_MANAGE_CODE 3
#define QTZ_MFND_CHILD_CTRL_CODE 4

/* Management select types (CDW10 bits 24-31). */
#define QTZ_MFND_SEL_CREATE 0
#define QTZ_MFND_SEL_UPDATE 1
#define QTZ_MFND_SEL_DELETE 2
#define QTZ_MFND_SEL_RESET 3
/* Child control select types. */
#define QTZ_MFND_CTRL_SECURE_ERASE 0
#define QTZ_MFND_CTRL_PAUSE 1
#define QTZ_MFND_CTRL_RESUME 2
#define QTZ_MFND_CTRL_SHUTDOWN 3

/* Entry flags: which groups of the entry hold values. */
#define QTZ_MFND_FLAG_RESOURCES 0x1
#define QTZ_MFND_FLAG_QOS 0x2

/* Vendor feature identifiers of Set and Get Features. */
#define QTZ_MFND_FEATURE_OPERATION 0xD1
#define QTZ_MFND_FEATURE_PROPERTIES 0xD2
/* Vendor log page of the child controller events. */
#define QTZ_MFND_EVENT_LOG_PAGE 0xD0

/* Event entry flags. */
#define QTZ_MFND_EVENT_LOG_PAGE_VALID 0x1
#define QTZ_MFND_EVENT_FATAL_STATUS 0x2

#define QTZ_MFND_SN_SIZE 36
/* Entries a 4096-byte child list holds after its 8-byte head. */
#define QTZ_MFND_CHILD_LIST_MAX 31
/* Entries the 4096-byte event log holds after its 16-byte head. */
#define QTZ_MFND_EVENT_MAX 255

#pragma pack(push, 1)

/* MFND capabilities (identify, CDW10 1). */
typedef struct QTZ_IDENTIFY_MFND {
    QTZ_U8 sign[4];
    QTZ_U8 major_ver;
    QTZ_U8 sub_ver;
    QTZ_U8 reserved0[2];
    QTZ_U16 max_physical_fun_cnt;
    QTZ_U16 avail_physical_fun_cnt;
    QTZ_U16 max_queue_pair_cnt;
    QTZ_U16 avail_queue_pair_cnt;
    QTZ_U16 max_MSI_X_msg_cnt;
    QTZ_U16 avail_MSI_X_msg_cnt;
    QTZ_U16 max_ns_cnt;
    QTZ_U16 avail_ns_cnt;
    QTZ_U32 total_NVM_storage_size;
    QTZ_U32 avail_NVM_storage_size;
    QTZ_U32 storage_provision_granularity;
    QTZ_U32 total_read_bandwidth;
    QTZ_U32 avail_read_bandwidth;
    QTZ_U32 total_write_bandwidth;
    QTZ_U32 avail_write_bandwidth;
    QTZ_U32 total_read_iops;
    QTZ_U32 avail_read_iops;
    QTZ_U32 total_write_iops;
    QTZ_U32 avail_write_iops;
    QTZ_U32 features;
    QTZ_U8 max_support_child_controller_ns_cnt;
    QTZ_U8 reserved1[55];
} QTZ_IDENTIFY_MFND, *PQTZ_IDENTIFY_MFND;

/* The QoS limits of a child controller. */
typedef struct QTZ_MFND_QOS {
    QTZ_U8 qos_policy; /* 0 reserve, 1 limit, 2 mix */
    QTZ_U8 reserved2[3];
    QTZ_U32 reserved_read_bandwidth_in_MB;
    QTZ_U32 reserved_write_bandwidth_in_MB;
    QTZ_U32 limit_read_bandwidth_in_MB;
    QTZ_U32 limit_write_bandwidth_in_MB;
    QTZ_U32 reserve_radnom_read_iops;
    QTZ_U32 reserve_random_write_iops;
    QTZ_U32 limit_random_read_iops;
    QTZ_U32 limit_random_write_iops;
} QTZ_MFND_QOS;

/* One child controller's properties: what management sends and the child
 * list returns. */
typedef struct QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY {
    QTZ_U16 ccid;
    QTZ_U8 sn[QTZ_MFND_SN_SIZE]; /* zero padded; no NUL when full */
    QTZ_U16 reserved0;
    QTZ_U16 flags;
    QTZ_U16 IO_queue_pair_cnt;
    QTZ_U16 MSI_X_msg_cnt;
    QTZ_U16 ns_cnt;
    QTZ_U32 storage_provision_unit_cnt;
    QTZ_U8 reserved1[12];
    QTZ_MFND_QOS QOS;
    QTZ_U8 reserved3[12];
    QTZ_U8 reserved4[16];
} QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, *PQTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY;

/* The child list (identify, CDW10 2). */
typedef struct QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST {
    QTZ_U16 mumber_of_child_controller;
    QTZ_U8 reserved0[6];
    QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY entries[QTZ_MFND_CHILD_LIST_MAX];
} QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST, *PQTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST;

/* Namespace properties of the child controllers (feature D2h), at the start
 * of a 4096-byte block. */
typedef struct VARN_CHILD_CTRL_PROPERTIES {
    QTZ_U16 ms;
    QTZ_U8 lbads;
    QTZ_U8 dps;
    QTZ_U8 nmic;
    QTZ_U8 reserved[507];
} VARN_CHILD_CTRL_PROPERTIES, *PVARN_CHILD_CTRL_PROPERTIES;

typedef struct _VARN_CHILD_CTRL_EVENT_ENTRY {
    QTZ_U8 childCtrlID;
    QTZ_U8 childLogPageIdentifier;
    QTZ_U16 reserved;
    QTZ_U32 flags;
    QTZ_U8 reserved1[8];
} VARN_CHILD_CTRL_EVENT_ENTRY, *PVARN_CHILD_CTRL_EVENT_ENTRY;

/* The child controller event log (log page D0h). */
typedef struct _VARN_CHILD_CTRL_EVENT {
    QTZ_U8 numOfEntries;
    QTZ_U8 reserved[15];
    VARN_CHILD_CTRL_EVENT_ENTRY entries[QTZ_MFND_EVENT_MAX];
} VARN_CHILD_CTRL_EVENT, *PVARN_CHILD_CTRL_EVENT;

#pragma pack(pop)

/* Set Features D1h, CDW11: `select` 1 privilege (`flag` 0 user, 1 admin),
 * 0 mode (`flag` 0 single, 1 multiple). */
#define VARN_OP_SELECT_MODE 0u
#define VARN_OP_SELECT_PRIVILEGE 1u
typedef struct VARN_OP_FEATURE_DW11 {
    QTZ_U32 select : 4;
    QTZ_U32 flag : 1;
    QTZ_U32 reserved : 27;
} VARN_OP_FEATURE_DW11;

/* Get Features D1h answers in completion dword 0. */
typedef struct _VARN_OP_FEATURE_CQ_DW0 {
    QTZ_U32 privilege : 1; /* 0 user, 1 admin */
    QTZ_U32 mode : 1;      /* 0 single, 1 multiple */
    QTZ_U32 reserved : 30;
} VARN_OP_FEATURE_CQ_DW0, *PVARN_OP_FEATURE_CQ_DW0;

/* The dwords as they travel, bit 0 first, and back. */
static inline QTZ_U32 VARN_OP_FEATURE_DW11_value(VARN_OP_FEATURE_DW11 dw11)
{
    return (QTZ_U32)dw11.select | (QTZ_U32)dw11.flag << 4 | (QTZ_U32)dw11.reserved << 5;
}
static inline VARN_OP_FEATURE_DW11 VARN_OP_FEATURE_DW11_of(QTZ_U32 dw11)
{
    VARN_OP_FEATURE_DW11 r;
    r.select = dw11 & 0xFu;
    r.flag = (dw11 >> 4) & 1u;
    r.reserved = dw11 >> 5;
    return r;
}
static inline QTZ_U32 VARN_OP_FEATURE_CQ_DW0_value(VARN_OP_FEATURE_CQ_DW0 dw0)
{
    return (QTZ_U32)dw0.privilege | (QTZ_U32)dw0.mode << 1 | (QTZ_U32)dw0.reserved << 2;
}
static inline VARN_OP_FEATURE_CQ_DW0 VARN_OP_FEATURE_CQ_DW0_of(QTZ_U32 dw0)
{
    VARN_OP_FEATURE_CQ_DW0 r;
    r.privilege = dw0 & 1u;
    r.mode = (dw0 >> 1) & 1u;
    r.reserved = dw0 >> 2;
    return r;
}

static_assert(sizeof(VARN_OP_FEATURE_DW11) == 4, "CDW11 size");
static_assert(sizeof(VARN_OP_FEATURE_CQ_DW0) == 4, "completion dword 0 size");

static_assert(sizeof(QTZ_IDENTIFY_MFND) == 128, "capabilities size");
static_assert(offsetof(QTZ_IDENTIFY_MFND, major_ver) == 4, "major_ver");
static_assert(offsetof(QTZ_IDENTIFY_MFND, max_physical_fun_cnt) == 8, "max_physical_fun_cnt");
static_assert(offsetof(QTZ_IDENTIFY_MFND, avail_ns_cnt) == 22, "avail_ns_cnt");
static_assert(offsetof(QTZ_IDENTIFY_MFND, total_NVM_storage_size) == 24, "total_NVM_storage_size");
static_assert(offsetof(QTZ_IDENTIFY_MFND, storage_provision_granularity) == 32, "granularity");
static_assert(offsetof(QTZ_IDENTIFY_MFND, total_read_bandwidth) == 36, "total_read_bandwidth");
static_assert(offsetof(QTZ_IDENTIFY_MFND, avail_write_iops) == 64, "avail_write_iops");
static_assert(offsetof(QTZ_IDENTIFY_MFND, features) == 68, "features");
static_assert(offsetof(QTZ_IDENTIFY_MFND, max_support_child_controller_ns_cnt) == 72, "child ns count");
static_assert(offsetof(QTZ_IDENTIFY_MFND, reserved1) == 73, "reserved1");

static_assert(sizeof(QTZ_MFND_QOS) == 36, "QoS size");
static_assert(sizeof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY) == 128, "entry size");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, sn) == 2, "sn");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, reserved0) == 38, "reserved0");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, flags) == 40, "flags");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, IO_queue_pair_cnt) == 42, "IOQPC");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, MSI_X_msg_cnt) == 44, "MMCC");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, ns_cnt) == 46, "NC");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, storage_provision_unit_cnt) == 48, "SPUC");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, reserved1) == 52, "reserved1");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, QOS) == 64, "QOS");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, QOS) +
                      offsetof(QTZ_MFND_QOS, reserved_read_bandwidth_in_MB) == 68, "PRBIM");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, QOS) +
                      offsetof(QTZ_MFND_QOS, limit_random_write_iops) == 96, "LRWI");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, reserved3) == 100, "reserved3");
static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY, reserved4) == 112, "reserved4");

static_assert(offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST, entries) == 8, "list entries");
static_assert(sizeof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST) <= QTZ_MFND_BLOCK_SIZE, "list fits");
static_assert(8 + 128 * (QTZ_MFND_CHILD_LIST_MAX + 1) > QTZ_MFND_BLOCK_SIZE, "31 entries at most");

static_assert(sizeof(VARN_CHILD_CTRL_PROPERTIES) == 512, "properties size");
static_assert(offsetof(VARN_CHILD_CTRL_PROPERTIES, lbads) == 2, "lbads");
static_assert(offsetof(VARN_CHILD_CTRL_PROPERTIES, dps) == 3, "dps");
static_assert(offsetof(VARN_CHILD_CTRL_PROPERTIES, nmic) == 4, "nmic");
static_assert(offsetof(VARN_CHILD_CTRL_PROPERTIES, reserved) == 5, "reserved");

static_assert(sizeof(VARN_CHILD_CTRL_EVENT_ENTRY) == 16, "event entry size");
static_assert(offsetof(VARN_CHILD_CTRL_EVENT_ENTRY, childLogPageIdentifier) == 1, "log page id");
static_assert(offsetof(VARN_CHILD_CTRL_EVENT_ENTRY, flags) == 4, "event flags");
static_assert(offsetof(VARN_CHILD_CTRL_EVENT_ENTRY, reserved1) == 8, "event reserved1");
static_assert(offsetof(VARN_CHILD_CTRL_EVENT, entries) == 16, "event entries");
static_assert(sizeof(VARN_CHILD_CTRL_EVENT) == QTZ_MFND_BLOCK_SIZE, "255 entries fill the page");

#endif
