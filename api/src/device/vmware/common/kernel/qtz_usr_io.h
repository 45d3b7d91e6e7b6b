/* The NVMe driver's ioctl record: one submission entry, its completion and
 * how the data travels. The driver fixes this layout. */
#ifndef QTZ_USR_IO_H
#define QTZ_USR_IO_H

#include <stddef.h>
#include <stdint.h>

#include "qtz_types.h"

#pragma pack(push, 1)

/* NVMe submission queue entry, dword by dword. */
typedef struct nvme_sq_entry {
    QTZ_U32 dw[16]; /* 0 opcode/fused/id, 1 nsid, 2-3, 4-5 metadata, 6-9 data, 10-15 CDW10-CDW15 */
} nvme_sq_entry;

/* NVMe completion queue entry. */
typedef struct nvme_cq_entry {
    QTZ_U32 dw0;     /* command specific */
    QTZ_U32 dw1;     /* reserved */
    QTZ_U16 sqHead;
    QTZ_U16 sqId;
    QTZ_U16 cmdId;
    QTZ_U16 status;  /* phase bit 0, SC bits 1-8, SCT bits 9-11, more 14, do-not-retry 15 */
} nvme_cq_entry;

typedef struct usr_io {
    nvme_sq_entry cmd;
    nvme_cq_entry comp;
    QTZ_U8 namespaceID;
    QTZ_U8 direction; /* USR_IO_TO_HOST or USR_IO_TO_CONTROLLER */
    QTZ_U16 reserved;
    QTZ_U32 status;   /* the driver's own result, 0 when done */
    QTZ_U32 length;
    QTZ_U32 meta_length;
    uint64_t timeoutUs;
    uint64_t addr;
    uint64_t meta_addr;
} usr_io;

#pragma pack(pop)

enum {
    USR_IO_TO_CONTROLLER = 0,
    USR_IO_TO_HOST = 1,
};

/* Driver ioctl codes. */
enum {
    NVME_IOCTL_ADMIN_CMD = 1,
    NVME_IOCTL_IO_CMD = 2,
};

static_assert(sizeof(nvme_sq_entry) == 64, "submission entry size");
static_assert(sizeof(nvme_cq_entry) == 16, "completion entry size");
static_assert(sizeof(usr_io) == 120, "usr_io size");
static_assert(offsetof(usr_io, comp) == 64, "comp offset");
static_assert(offsetof(usr_io, comp) + offsetof(nvme_cq_entry, status) == 78, "status word offset");
static_assert(offsetof(usr_io, namespaceID) == 80, "namespaceID offset");
static_assert(offsetof(usr_io, direction) == 81, "direction offset");
static_assert(offsetof(usr_io, status) == 84, "status offset");
static_assert(offsetof(usr_io, length) == 88, "length offset");
static_assert(offsetof(usr_io, meta_length) == 92, "meta_length offset");
static_assert(offsetof(usr_io, timeoutUs) == 96, "timeoutUs offset");
static_assert(offsetof(usr_io, addr) == 104, "addr offset");
static_assert(offsetof(usr_io, meta_addr) == 112, "meta_addr offset");

/* Status code and status code type of a completion. */
static inline QTZ_U32 usr_io_sc(const usr_io *io) { return (io->comp.status >> 1) & 0xFFu; }
static inline QTZ_U32 usr_io_sct(const usr_io *io) { return (io->comp.status >> 9) & 0x7u; }

#endif
