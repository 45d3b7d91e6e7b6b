/* The Identify data structures of the NVMe 1.3 standard: Identify Controller
 * (CNS 01h) and Identify Namespace (CNS 00h), 4096 bytes each, little-endian.
 * Bit-field registers are kept as whole values; the views print them so. */
#ifndef QTZ_IDENTIFY_H
#define QTZ_IDENTIFY_H

#include <stddef.h>

#include "qtz_types.h"

/* Size of the buffer an Identify command fills; both structures below are asserted to match it
   exactly. */
#define QTZ_IDENTIFY_DATA_SIZE 4096
#define QTZ_IDENTIFY_OPCODE 0x06
/* The CNS value goes into CDW10 and selects which structure comes back. The reply carries no tag
   of its own, so the caller must read it through the type that belongs to the CNS it sent. */
#define QTZ_IDENTIFY_CNS_NAMESPACE 0x00
#define QTZ_IDENTIFY_CNS_CONTROLLER 0x01

/* Where the subsystem NQN text lies inside the reserved area of Identify
 * Controller: 60 bytes of text, then one byte the views print as a number. */
#define QTZ_IDENTIFY_SUBNQN_OFFSET 768
/* The text covers bytes 768 to 827 and the number is byte 828. Reserved6 starts at 704, so inside
   that array they are indexes 64 to 123 and 124. */
#define QTZ_IDENTIFY_SUBNQN_TEXT_LENGTH 60

#pragma pack(push, 1)

/* Fields the struct does not name are folded into the Reserved arrays, so those bytes are not
   necessarily zero. To name one, split the array around it and keep the sum: Reserved0 spans 96 to
   239, Reserved1 316 to 511. */
typedef struct QTZ_IDENTIFY_CONTROLLER_DATA {
    QTZ_U16 VID;
    QTZ_U16 SSVID;
    /* SN, MN and FR are ASCII padded with blanks and have no NUL, so they need a bounded copy and
       a trim before use as strings. */
    QTZ_U8 SN[20];
    QTZ_U8 MN[40];
    QTZ_U8 FR[8];
    QTZ_U8 RAB;
    /* Least significant byte first: the identifier ACDE48h is stored as 48h, DEh, ACh, so print
       from index 2 down to 0. */
    QTZ_U8 IEEE[3];
    QTZ_U8 CMIC;
    /* A power of two in units of the controller's minimum page size, where 0 means no limit. With
       4096-byte pages, 5 gives 4096 << 5 = 128 KiB. */
    QTZ_U8 MDTS;
    QTZ_U16 CNTLID;
    QTZ_U32 VER;
    QTZ_U32 RTD3R;
    QTZ_U32 RTD3E;
    QTZ_U32 OAES;
    QTZ_U8 Reserved0[144];
    QTZ_U8 ReservedForManagement[16];
    QTZ_U16 OACS;
    QTZ_U8 ACL;
    QTZ_U8 AERL;
    /* For example 0x07 has bit 0 set and 3 in bits 1-3: three slots, the first read only. */
    QTZ_U8 FRMW; /* bit 0 slot 1 read only, bits 1-3 number of slots */
    QTZ_U8 LPA;
    QTZ_U8 ELPE;
    QTZ_U8 NPSS;
    QTZ_U8 AVSCC;
    QTZ_U8 APSTA;
    QTZ_U16 WCTEMP;
    QTZ_U16 CCTEMP;
    QTZ_U16 MTFA;
    QTZ_U32 HMPRE;
    QTZ_U32 HMMIN;
    /* A 128-bit byte count, low byte first, kept as an array for want of a standard 128-bit
       integer; reading just the first 8 bytes drops the upper half. */
    QTZ_U8 TNVMCAP[16];
    QTZ_U8 UNVMCAP[16];
    QTZ_U32 RPMBS;
    QTZ_U8 Reserved1[196];
    /* Two powers of two in one byte, the required size in bits 0-3 and the largest in bits 4-7:
       0x66 means 64-byte entries for both. */
    QTZ_U8 SQES;
    QTZ_U8 CQES;
    QTZ_U8 Reserved2[2];
    QTZ_U32 NN;
    QTZ_U16 ONCS;
    QTZ_U16 FUSES;
    QTZ_U8 FNA;
    QTZ_U8 VWC;
    QTZ_U16 AWUN;
    QTZ_U16 AWUPF;
    QTZ_U8 NVSCC;
    QTZ_U8 Reserved3;
    QTZ_U16 ACWU;
    QTZ_U8 Reserved4[2];
    QTZ_U32 SGLS;
    QTZ_U8 Reserved5[164];
    QTZ_U8 Reserved6[3392]; /* the subsystem NQN text starts at byte 768 */
} QTZ_IDENTIFY_CONTROLLER_DATA, *PQTZ_IDENTIFY_CONTROLLER_DATA;

/* One LBA format of Identify Namespace. */
typedef struct nvme_lbaf {
    QTZ_U16 ms; /* metadata bytes per block */
    /* 9 means 1 << 9 = 512 bytes and 12 means 4096. */
    QTZ_U8 ds;  /* data size as a power of two */
    QTZ_U8 rp;  /* relative performance */
} nvme_lbaf;

/* Sizes are counted in logical blocks, so bytes depend on the format in use: bits 0-3 of flbas
   index lbaf, and that entry's ds is the shift. With flbas 0 and lbaf[0].ds 9, an nsze of 2048 is
   2048 << 9 = 1 MiB. */
typedef struct _nvme_id_ns {
    QTZ_U64 nsze;
    QTZ_U64 ncap;
    QTZ_U64 nuse;
    QTZ_U8 nsfeat;
    /* A value of 1 means two formats, lbaf[0] and lbaf[1]; loop up to and including nlbaf, and no
       further than the 16 entries. */
    QTZ_U8 nlbaf; /* number of LBA formats, 0's based */
    QTZ_U8 flbas;
    QTZ_U8 mc;
    QTZ_U8 dpc;
    QTZ_U8 dps;
    QTZ_U8 nmic;
    QTZ_U8 rescap;
    QTZ_U8 fpi;
    QTZ_U8 dlfeat;
    QTZ_U16 nawun;
    QTZ_U16 nawupf;
    QTZ_U16 nacwu;
    QTZ_U8 rsvd40[80];
    /* Stored most significant byte first, unlike the integers around it, so print it from index 0
       upwards. */
    QTZ_U8 eui64[8];
    nvme_lbaf lbaf[16];
    QTZ_U8 rsvd192[192];
    QTZ_U8 vs[3712];
} _nvme_id_ns, *pid_ns;

#pragma pack(pop)

/* The offsets catch errors that cancel out in the total, such as one array a byte too long and the
   next a byte too short. */
static_assert(sizeof(QTZ_IDENTIFY_CONTROLLER_DATA) == QTZ_IDENTIFY_DATA_SIZE, "Identify Controller size");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, SSVID) == 2, "SSVID offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, SN) == 4, "SN offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, MN) == 24, "MN offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, FR) == 64, "FR offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, RAB) == 72, "RAB offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, IEEE) == 73, "IEEE offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, CMIC) == 76, "CMIC offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, MDTS) == 77, "MDTS offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, CNTLID) == 78, "CNTLID offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, VER) == 80, "VER offset");
/* VER at 80 and OAES at 92 leave exactly the 8 bytes of RTD3R and RTD3E between them. */
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, OAES) == 92, "OAES offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, ReservedForManagement) == 240, "management area offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, OACS) == 256, "OACS offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, ACL) == 258, "ACL offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, FRMW) == 260, "FRMW offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, AVSCC) == 264, "AVSCC offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, WCTEMP) == 266, "WCTEMP offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, MTFA) == 270, "MTFA offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, HMPRE) == 272, "HMPRE offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, TNVMCAP) == 280, "TNVMCAP offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, UNVMCAP) == 296, "UNVMCAP offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, RPMBS) == 312, "RPMBS offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, SQES) == 512, "SQES offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, NN) == 516, "NN offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, ONCS) == 520, "ONCS offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, FUSES) == 522, "FUSES offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, FNA) == 524, "FNA offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, AWUN) == 526, "AWUN offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, AWUPF) == 528, "AWUPF offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, NVSCC) == 530, "NVSCC offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, ACWU) == 532, "ACWU offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, SGLS) == 536, "SGLS offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, Reserved5) == 540, "Reserved5 offset");
static_assert(offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, Reserved6) == 704, "Reserved6 offset");

static_assert(sizeof(nvme_lbaf) == 4, "nvme_lbaf size");
static_assert(offsetof(nvme_lbaf, ds) == 2, "lbaf ds offset");
static_assert(offsetof(nvme_lbaf, rp) == 3, "lbaf rp offset");
static_assert(sizeof(_nvme_id_ns) == QTZ_IDENTIFY_DATA_SIZE, "Identify Namespace size");
static_assert(offsetof(_nvme_id_ns, ncap) == 8, "ncap offset");
static_assert(offsetof(_nvme_id_ns, nuse) == 16, "nuse offset");
static_assert(offsetof(_nvme_id_ns, nsfeat) == 24, "nsfeat offset");
static_assert(offsetof(_nvme_id_ns, nlbaf) == 25, "nlbaf offset");
static_assert(offsetof(_nvme_id_ns, dlfeat) == 33, "dlfeat offset");
static_assert(offsetof(_nvme_id_ns, nawun) == 34, "nawun offset");
static_assert(offsetof(_nvme_id_ns, nacwu) == 38, "nacwu offset");
static_assert(offsetof(_nvme_id_ns, rsvd40) == 40, "rsvd40 offset");
static_assert(offsetof(_nvme_id_ns, eui64) == 120, "eui64 offset");
/* Sixteen 4-byte formats from 128 end at 192, where rsvd192 begins. */
static_assert(offsetof(_nvme_id_ns, lbaf) == 128, "lbaf offset");
static_assert(offsetof(_nvme_id_ns, rsvd192) == 192, "rsvd192 offset");
static_assert(offsetof(_nvme_id_ns, vs) == 384, "vs offset");

#endif
