/* Controller data records, as the controller lays them out in its replies.
 * Every record is packed little-endian; a record read from a vendor reply
 * block starts at byte 8 of the block. */
#ifndef QTZ_RECORDS_H
#define QTZ_RECORDS_H

#include <stddef.h>

#include "qtz_types.h"

#pragma pack(push, 1)

typedef struct NVME_Version_Info {
    QTZ_U16 MajorVersion;
    QTZ_U16 MinorVersion;
    QTZ_U16 OEMNumber;
    QTZ_U16 BuildNumber;
} NVME_Version_Info, *PNVME_Version_Info;

/* One PCIe link of the controller. Type: 0 end point, 1 root complex,
 * 255 no more entries, other values skipped. */
typedef struct NVME_PCIe_Info {
    QTZ_U8 Type;
    QTZ_U8 Id;
    QTZ_U8 Speed;     /* 1 2.5Gb/s, 2 5Gb/s, 3 8Gb/s */
    QTZ_U8 LinkWidth; /* lanes: 1, 2, 4, 8 */
} NVME_PCIe_Info, *PNVME_PCIe_Info;

#define QTZ_PCIE_TYPE_END_POINT 0
#define QTZ_PCIE_TYPE_ROOT_COMPLEX 1
#define QTZ_PCIE_TYPE_END_OF_LIST 255
#define QTZ_PCIE_INFO_COUNT 16

/* The controller information (class 0xE0, sub-operation 0x00). */
typedef struct NVME_Adapter_Info {
    NVME_Version_Info UEFIVersion;
    NVME_Version_Info FirmwareVersion;
    QTZ_U16 VID;
    QTZ_U16 SVID;
    QTZ_U16 DID;
    QTZ_U16 SDID;
    QTZ_U8 RevisionID; /* bit 4 letter A, else bit 5 letter B; bits 0-3 the number */
    QTZ_U8 PortCount;
    QTZ_U8 MaxPDPerVD;
    QTZ_U8 MaxVD;
    QTZ_U8 MaxPD;
    QTZ_U8 MaxNSPerVD; /* per VD in RAID mode, per PD in JBOF mode */
    QTZ_U8 MaxNS;
    QTZ_U8 Reserved1;
    QTZ_U8 Reserved2[4];
    QTZ_U32 MaxFlashSize;
    QTZ_U16 MaxBufferSize;
    QTZ_U16 SupportRAIDMode;
    QTZ_U8 Cache;
    QTZ_U8 SupportBGAFeature;
    QTZ_U8 StripeSizeSupported;
    QTZ_U8 SKUID;
    QTZ_U32 Features;
    QTZ_U32 OEMFeatures;
    QTZ_U8 Link[20];
    QTZ_U8 Reserved4[4];
    NVME_PCIe_Info PCIeInfo[QTZ_PCIE_INFO_COUNT];
    QTZ_U8 BuildDate[12];
    QTZ_U8 FunctionNumber;
    QTZ_U8 DeviceNumber;
    QTZ_U8 BusNumber;
    QTZ_U8 Reserved5;
} NVME_Adapter_Info, *PNVME_Adapter_Info;

/* The controller's RAID settings (class 0xE0, sub-operations 0x01 and 0x02). */
typedef struct NVME_Adapter_Config {
    QTZ_U8 AutoRebuildOn; /* 1 on, other off */
    QTZ_U8 BGARate;       /* 0 high, 2 medium, 0x20 low */
    QTZ_U8 Reserved[14];
} NVME_Adapter_Config, *PNVME_Adapter_Config;

/* One PD (class 0xE1, sub-operation 0x00, PD id in CDW14). */
typedef struct NVME_PD_Info {
    QTZ_U16 ID;
    QTZ_U8 Status; /* see QTZ_PD_STATUS_* */
    QTZ_U8 reserved1[9];
    QTZ_U8 Model[40];    /* blank padded, no NUL when full */
    QTZ_U8 SerialNo[20]; /* blank padded, no NUL when full */
    QTZ_U32 SectorSize;
    QTZ_U8 FWVersion[8]; /* blank padded, no NUL when full */
    QTZ_U8 reserved2[4];
    QTZ_U64 LBA;
    QTZ_U16 SSDAdapterID; /* backend RC/Slot id */
    QTZ_U16 SSDNSID;
    QTZ_U16 Temperature;
    QTZ_U8 reserved3[2];
} NVME_PD_Info, *PNVME_PD_Info;

#define QTZ_PD_STATUS_ASSIGNED (1u << 0)
#define QTZ_PD_STATUS_MEDIA_PATROL (1u << 1)
#define QTZ_PD_STATUS_IMPORTABLE (1u << 3)
#define QTZ_PD_STATUS_FAILED (1u << 4)
#define QTZ_PD_STATUS_SMART_WARNING (1u << 5)

#define QTZ_VD_MAX_MEMBERS 32
#define QTZ_VD_MEMBER_MISSING 0xFFFF
#define QTZ_VD_NAME_LENGTH 16

/* One VD (class 0xE2, sub-operation 0x00, VD id in CDW14). */
typedef struct NVME_VD_Info {
    QTZ_U16 ID;
    QTZ_U8 Status; /* see QTZ_VD_STATUS_* */
    QTZ_U8 Importable;
    QTZ_U8 RaidMode;
    QTZ_U8 MemberCount; /* may exceed what PDIDs holds: readers bound it */
    QTZ_U8 BGAIndex;
    QTZ_U8 reserved2;
    QTZ_U64 LBA;
    QTZ_U16 PDIDs[QTZ_VD_MAX_MEMBERS]; /* 0xFFFF = a missing member */
    QTZ_U8 reserved4;
    QTZ_U8 NumParityDisk;
    QTZ_U16 StripBlockSize; /* 512-byte blocks: 256, 512, 1024 */
    QTZ_U32 SectorSize;
    QTZ_U8 Name[QTZ_VD_NAME_LENGTH]; /* no NUL when full */
    QTZ_U8 NSIDs[64];                /* opaque */
    QTZ_U8 reserved3[8];             /* pads the record to its 176 bytes */
} NVME_VD_Info, *PNVME_VD_Info;

enum {
    QTZ_VD_STATUS_FUNCTIONAL = 0,
    QTZ_VD_STATUS_DEGRADE = 1,
    QTZ_VD_STATUS_DELETED = 2,
    QTZ_VD_STATUS_MISSING = 3,
    QTZ_VD_STATUS_OFFLINE = 4,
    QTZ_VD_STATUS_PARTIALLY_OPTIMAL = 5,
    QTZ_VD_STATUS_FOREIGN = 6,
    QTZ_VD_STATUS_IMPORTABLE = 7,
    QTZ_VD_STATUS_NOT_IMPORTABLE = 8,
    QTZ_VD_STATUS_INITIALIZATION = 9,
    QTZ_VD_STATUS_REBUILDING = 10,
    QTZ_VD_STATUS_ERROR_HANDLING = 11,
};

/* One background activity (class 0xE3, sub-operation 0x02). */
typedef struct NVME_BGA_Status {
    QTZ_U8 Reserved1;
    QTZ_U8 BgaType; /* QTZ_BGA_TYPE */
    QTZ_U8 ID;
    QTZ_U8 Percentage;
    QTZ_U8 BgaStatus; /* QTZ_BGA_STATUS */
    QTZ_U8 Reserved2[3];
} NVME_BGA_Status, *PNVME_BGA_Status;

/* One namespace slot (class 0xE5, sub-operations 0x00 and 0x01). Status 0
 * is an empty slot whatever the other fields hold. */
typedef struct NVME_NS_Info {
    QTZ_U8 NSID;
    QTZ_U8 device_type; /* 0 PD, 1 VD */
    QTZ_U16 ID;         /* parent VD (RAID mode) or PD (JBOF mode) */
    QTZ_U8 Status;      /* see QTZ_NS_STATUS_* */
    QTZ_U8 VDStatus;    /* the parent VD's QTZ_VD_STATUS_* */
    QTZ_U8 reserved1;
    QTZ_U8 LBADataSize;
    QTZ_U32 SectorSize;
    QTZ_U8 reserved2[4];
    QTZ_U64 LBA;
    QTZ_U8 reserved3[72];
} NVME_NS_Info, *PNVME_NS_Info;

#define QTZ_NS_STATUS_VALID (1u << 0)
#define QTZ_NS_STATUS_ATTACH_ON_CREATE (1u << 1)
#define QTZ_NS_STATUS_ACTIVE (1u << 2)

/* The name of a VD, exchanged through the structured requests. */
typedef struct NVME_VD_Config {
    QTZ_U16 ID;
    QTZ_U8 Reserved[6];
    QTZ_U8 Name[QTZ_VD_NAME_LENGTH]; /* no NUL when full */
} NVME_VD_Config, *PNVME_VD_Config;

/* A namespace's multi-path mode (class 0xE5, sub-operation 0x05). */
typedef struct NMIC_Data {
    QTZ_U8 mode; /* 0 private to the controller ctrlID */
    QTZ_U8 ctrlID;
    QTZ_U8 reserved[6];
} NMIC_Data, *PNMIC_Data;

/* A page of a controller text log (class 0xFE: the SPI log's 0x00, the VDM
 * log's 0x06), at reply byte 8. Only the low 16 bits of length count. */
#define QTZ_LOG_PAGE_TEXT (4096 - 16)
typedef struct NVME_AP_Debug_Dump_Request {
    QTZ_U32 length;
    QTZ_U8 reserved[4];
    QTZ_U8 data[QTZ_LOG_PAGE_TEXT];
} NVME_AP_Debug_Dump_Request;

/* The switch of a text log, in CDW14 (class 0xFE: 0x03 SPI, 0x07 VDM). */
typedef struct NVME_AP_Debug_Dump_Config {
    QTZ_U8 on; /* 1 on, 0 off */
    QTZ_U8 reserved[3];
} NVME_AP_Debug_Dump_Config;

#pragma pack(pop)

typedef enum QTZ_BGA_TYPE {
    QTZ_NVME_BGA_TYPE_NONE = 0,
    QTZ_NVME_BGA_TYPE_VD_INIT_QUICK = 1,
    QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND = 2,
    QTZ_NVME_BGA_TYPE_VD_REBUILD = 3,
    QTZ_NVME_BGA_TYPE_VD_SYNC = 4,
    QTZ_NVME_BGA_TYPE_VD_MIGRATE = 5,
    QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL = 6,
    QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL = 7,
} QTZ_BGA_TYPE;

typedef enum QTZ_BGA_STATUS {
    QTZ_NVME_BGA_STATUS_NONE = 0,
    QTZ_NVME_BGA_STATUS_RUNNING = 1,
    QTZ_NVME_BGA_STATUS_PAUSE = 2,
} QTZ_BGA_STATUS;

/* The operation a BGA-control request carries; no record holds it. */
typedef enum QTZ_BGA_OPERATION {
    QTZ_NVME_BGA_OPERATION_START = 0,
    QTZ_NVME_BGA_OPERATION_PAUSE = 1,
    QTZ_NVME_BGA_OPERATION_RESUME = 2,
    QTZ_NVME_BGA_OPERATION_ABORT = 3,
} QTZ_BGA_OPERATION;

/* Feature bits of NVME_Adapter_Info.Features. */
#define QTZ_FEATURE_IMPORT (1u << 1)
#define QTZ_FEATURE_RAID_MODE (1u << 2)
#define QTZ_FEATURE_NS_MANAGEMENT (1u << 3)
#define QTZ_FEATURE_DUMP (1u << 4)
#define QTZ_FEATURE_NMIC (1u << 5)

/* Replacements applied when the controller information is read for g_pAdInfos. */
#define QTZ_DEFAULT_MAX_FLASH_SIZE 0x800000u

/* Where the record starts in a 4096-byte vendor reply block, and how many
 * namespace records fit behind the block's 8-byte head. */
#define QTZ_REPLY_RECORD_OFFSET 8
#define QTZ_REPLY_BLOCK_SIZE 4096
#define QTZ_NS_INFO_PER_REPLY ((QTZ_REPLY_BLOCK_SIZE - QTZ_REPLY_RECORD_OFFSET) / sizeof(NVME_NS_Info))

static_assert(sizeof(NVME_Version_Info) == 8, "NVME_Version_Info size");
static_assert(offsetof(NVME_Version_Info, BuildNumber) == 6, "BuildNumber offset");

static_assert(sizeof(NVME_PCIe_Info) == 4, "NVME_PCIe_Info size");
static_assert(offsetof(NVME_PCIe_Info, LinkWidth) == 3, "LinkWidth offset");

static_assert(sizeof(NVME_Adapter_Info) == 160, "NVME_Adapter_Info size");
static_assert(offsetof(NVME_Adapter_Info, FirmwareVersion) == 8, "FirmwareVersion offset");
static_assert(offsetof(NVME_Adapter_Info, VID) == 16, "VID offset");
static_assert(offsetof(NVME_Adapter_Info, SVID) == 18, "SVID offset");
static_assert(offsetof(NVME_Adapter_Info, DID) == 20, "DID offset");
static_assert(offsetof(NVME_Adapter_Info, SDID) == 22, "SDID offset");
static_assert(offsetof(NVME_Adapter_Info, RevisionID) == 24, "RevisionID offset");
static_assert(offsetof(NVME_Adapter_Info, PortCount) == 25, "PortCount offset");
static_assert(offsetof(NVME_Adapter_Info, MaxPDPerVD) == 26, "MaxPDPerVD offset");
static_assert(offsetof(NVME_Adapter_Info, MaxVD) == 27, "MaxVD offset");
static_assert(offsetof(NVME_Adapter_Info, MaxPD) == 28, "MaxPD offset");
static_assert(offsetof(NVME_Adapter_Info, MaxNSPerVD) == 29, "MaxNSPerVD offset");
static_assert(offsetof(NVME_Adapter_Info, MaxNS) == 30, "MaxNS offset");
static_assert(offsetof(NVME_Adapter_Info, Reserved2) == 32, "Reserved2 offset");
static_assert(offsetof(NVME_Adapter_Info, MaxFlashSize) == 36, "MaxFlashSize offset");
static_assert(offsetof(NVME_Adapter_Info, MaxBufferSize) == 40, "MaxBufferSize offset");
static_assert(offsetof(NVME_Adapter_Info, SupportRAIDMode) == 42, "SupportRAIDMode offset");
static_assert(offsetof(NVME_Adapter_Info, Cache) == 44, "Cache offset");
static_assert(offsetof(NVME_Adapter_Info, SupportBGAFeature) == 45, "SupportBGAFeature offset");
static_assert(offsetof(NVME_Adapter_Info, StripeSizeSupported) == 46, "StripeSizeSupported offset");
static_assert(offsetof(NVME_Adapter_Info, SKUID) == 47, "SKUID offset");
static_assert(offsetof(NVME_Adapter_Info, Features) == 48, "Features offset");
static_assert(offsetof(NVME_Adapter_Info, OEMFeatures) == 52, "OEMFeatures offset");
static_assert(offsetof(NVME_Adapter_Info, Link) == 56, "Link offset");
static_assert(offsetof(NVME_Adapter_Info, Reserved4) == 76, "Reserved4 offset");
static_assert(offsetof(NVME_Adapter_Info, PCIeInfo) == 80, "PCIeInfo offset");
static_assert(offsetof(NVME_Adapter_Info, BuildDate) == 144, "BuildDate offset");
static_assert(offsetof(NVME_Adapter_Info, FunctionNumber) == 156, "FunctionNumber offset");
static_assert(offsetof(NVME_Adapter_Info, DeviceNumber) == 157, "DeviceNumber offset");
static_assert(offsetof(NVME_Adapter_Info, BusNumber) == 158, "BusNumber offset");
static_assert(offsetof(NVME_Adapter_Info, Reserved5) == 159, "Reserved5 offset");

static_assert(sizeof(NVME_Adapter_Config) == 16, "NVME_Adapter_Config size");
static_assert(offsetof(NVME_Adapter_Config, BGARate) == 1, "BGARate offset");
static_assert(offsetof(NVME_Adapter_Config, Reserved) == 2, "Adapter_Config Reserved offset");

static_assert(sizeof(NVME_PD_Info) == 104, "NVME_PD_Info size");
static_assert(offsetof(NVME_PD_Info, Status) == 2, "PD Status offset");
static_assert(offsetof(NVME_PD_Info, reserved1) == 3, "PD reserved1 offset");
static_assert(offsetof(NVME_PD_Info, Model) == 12, "PD Model offset");
static_assert(offsetof(NVME_PD_Info, SerialNo) == 52, "PD SerialNo offset");
static_assert(offsetof(NVME_PD_Info, SectorSize) == 72, "PD SectorSize offset");
static_assert(offsetof(NVME_PD_Info, FWVersion) == 76, "PD FWVersion offset");
static_assert(offsetof(NVME_PD_Info, reserved2) == 84, "PD reserved2 offset");
static_assert(offsetof(NVME_PD_Info, LBA) == 88, "PD LBA offset");
static_assert(offsetof(NVME_PD_Info, SSDAdapterID) == 96, "PD SSDAdapterID offset");
static_assert(offsetof(NVME_PD_Info, SSDNSID) == 98, "PD SSDNSID offset");
static_assert(offsetof(NVME_PD_Info, Temperature) == 100, "PD Temperature offset");
static_assert(offsetof(NVME_PD_Info, reserved3) == 102, "PD reserved3 offset");

static_assert(sizeof(NVME_VD_Info) == 176, "NVME_VD_Info size");
static_assert(offsetof(NVME_VD_Info, Status) == 2, "VD Status offset");
static_assert(offsetof(NVME_VD_Info, Importable) == 3, "VD Importable offset");
static_assert(offsetof(NVME_VD_Info, RaidMode) == 4, "VD RaidMode offset");
static_assert(offsetof(NVME_VD_Info, MemberCount) == 5, "VD MemberCount offset");
static_assert(offsetof(NVME_VD_Info, BGAIndex) == 6, "VD BGAIndex offset");
static_assert(offsetof(NVME_VD_Info, LBA) == 8, "VD LBA offset");
static_assert(offsetof(NVME_VD_Info, PDIDs) == 16, "VD PDIDs offset");
static_assert(offsetof(NVME_VD_Info, reserved4) == 80, "VD reserved4 offset");
static_assert(offsetof(NVME_VD_Info, NumParityDisk) == 81, "VD NumParityDisk offset");
static_assert(offsetof(NVME_VD_Info, StripBlockSize) == 82, "VD StripBlockSize offset");
static_assert(offsetof(NVME_VD_Info, SectorSize) == 84, "VD SectorSize offset");
static_assert(offsetof(NVME_VD_Info, Name) == 88, "VD Name offset");
static_assert(offsetof(NVME_VD_Info, NSIDs) == 104, "VD NSIDs offset");
static_assert(offsetof(NVME_VD_Info, reserved3) == 168, "VD reserved3 offset");

static_assert(sizeof(NVME_BGA_Status) == 8, "NVME_BGA_Status size");
static_assert(offsetof(NVME_BGA_Status, BgaType) == 1, "BgaType offset");
static_assert(offsetof(NVME_BGA_Status, ID) == 2, "BGA ID offset");
static_assert(offsetof(NVME_BGA_Status, Percentage) == 3, "Percentage offset");
static_assert(offsetof(NVME_BGA_Status, BgaStatus) == 4, "BgaStatus offset");
static_assert(offsetof(NVME_BGA_Status, Reserved2) == 5, "BGA Reserved2 offset");

static_assert(sizeof(NVME_NS_Info) == 96, "NVME_NS_Info size");
static_assert(offsetof(NVME_NS_Info, device_type) == 1, "NS device_type offset");
static_assert(offsetof(NVME_NS_Info, ID) == 2, "NS ID offset");
static_assert(offsetof(NVME_NS_Info, Status) == 4, "NS Status offset");
static_assert(offsetof(NVME_NS_Info, VDStatus) == 5, "NS VDStatus offset");
static_assert(offsetof(NVME_NS_Info, LBADataSize) == 7, "NS LBADataSize offset");
static_assert(offsetof(NVME_NS_Info, SectorSize) == 8, "NS SectorSize offset");
static_assert(offsetof(NVME_NS_Info, reserved2) == 12, "NS reserved2 offset");
static_assert(offsetof(NVME_NS_Info, LBA) == 16, "NS LBA offset");
static_assert(offsetof(NVME_NS_Info, reserved3) == 24, "NS reserved3 offset");
static_assert(QTZ_NS_INFO_PER_REPLY == 42, "namespace records per reply");

static_assert(sizeof(NVME_VD_Config) == 24, "NVME_VD_Config size");
static_assert(offsetof(NVME_VD_Config, Reserved) == 2, "VD_Config Reserved offset");
static_assert(offsetof(NVME_VD_Config, Name) == 8, "VD_Config Name offset");

static_assert(sizeof(NMIC_Data) == 8, "NMIC_Data size");
static_assert(offsetof(NMIC_Data, ctrlID) == 1, "NMIC ctrlID offset");

static_assert(sizeof(NVME_AP_Debug_Dump_Request) == 4088, "NVME_AP_Debug_Dump_Request size");
static_assert(offsetof(NVME_AP_Debug_Dump_Request, reserved) == 4, "Debug_Dump_Request reserved offset");
static_assert(offsetof(NVME_AP_Debug_Dump_Request, data) == 8, "Debug_Dump_Request data offset");
static_assert(QTZ_LOG_PAGE_TEXT == 4080, "log page text");
static_assert(sizeof(NVME_AP_Debug_Dump_Config) == 4, "NVME_AP_Debug_Dump_Config size");

#endif
