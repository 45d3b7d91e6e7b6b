/* The admin command record that commands fill, and the vendor command frame. */
#ifndef QTZ_ADMIN_H
#define QTZ_ADMIN_H

#include <stddef.h>

#include "qtz_types.h"

#pragma pack(push, 1)

/* One admin command as the commands fill it. Only the low byte of CDW[0],
 * CDW[1], CDW[2] and CDW[10] to CDW[15] reach the controller. */
typedef struct qtz_admin_command_format {
    QTZ_U32 CDW[18];
    QTZ_U16 cdw_flag;   /* bit n set when CDW[n] was filled; never sent */
    QTZ_U16 control_id; /* never sent */
    QTZ_U16 rsvd0[2];
} qtz_admin_command_format, *p_qtz_admin_command_format;

/* Head of a vendor reply block. */
typedef struct NVMEReceiveData {
    QTZ_U8 sign[4]; /* "QTZ" in bytes 0-2; byte 3 is not checked */
    QTZ_U8 cmd_status;
    QTZ_U8 reserved[3];
    QTZ_U8 data[4088];
} NVMEReceiveData, *PNVMEReceiveData;

#pragma pack(pop)

static_assert(sizeof(qtz_admin_command_format) == 80, "qtz_admin_command_format size");
static_assert(offsetof(qtz_admin_command_format, cdw_flag) == 72, "cdw_flag offset");
static_assert(offsetof(qtz_admin_command_format, control_id) == 74, "control_id offset");
static_assert(sizeof(NVMEReceiveData) == 4096, "NVMEReceiveData size");
static_assert(offsetof(NVMEReceiveData, cmd_status) == 4, "cmd_status offset");
static_assert(offsetof(NVMEReceiveData, data) == 8, "data offset");

/* Request classes: the low byte of CDW12 of a vendor command. */
enum {
    QTZ_NVME_CLASS_ADAPTER = 0xE0,
    QTZ_NVME_CLASS_PD = 0xE1,
    QTZ_NVME_CLASS_VD = 0xE2,
    QTZ_NVME_CLASS_BGA = 0xE3,
    QTZ_NVME_CLASS_EVENT = 0xE4,
    QTZ_NVME_CLASS_NS = 0xE5,
    QTZ_NVME_CLASS_DEBUG = 0xFE,
};

#endif
