/* Controller data records, as the controller lays them out in its replies. */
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

typedef struct NVME_PCIe_Info {
    QTZ_U8 Type;
    QTZ_U8 Id;
    QTZ_U8 Speed;
    QTZ_U8 LinkWidth;
} NVME_PCIe_Info, *PNVME_PCIe_Info;

typedef struct NVME_Adapter_Info {
    NVME_Version_Info UEFIVersion;
    NVME_Version_Info FirmwareVersion;
    QTZ_U16 VID;
    QTZ_U16 SVID;
    QTZ_U16 DID;
    QTZ_U16 SDID;
    QTZ_U8 RevisionID;
    QTZ_U8 PortCount;
    QTZ_U8 MaxPDPerVD;
    QTZ_U8 MaxVD;
    QTZ_U8 MaxPD;
    QTZ_U8 MaxNSPerVD;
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
    NVME_PCIe_Info PCIeInfo[16];
    QTZ_U8 BuildDate[12];
    QTZ_U8 FunctionNumber;
    QTZ_U8 DeviceNumber;
    QTZ_U8 BusNumber;
    QTZ_U8 Reserved5;
} NVME_Adapter_Info, *PNVME_Adapter_Info;

#pragma pack(pop)

static_assert(sizeof(NVME_Version_Info) == 8, "NVME_Version_Info size");
static_assert(sizeof(NVME_PCIe_Info) == 4, "NVME_PCIe_Info size");
static_assert(sizeof(NVME_Adapter_Info) == 160, "NVME_Adapter_Info size");
static_assert(offsetof(NVME_Adapter_Info, DID) == 20, "DID offset");
static_assert(offsetof(NVME_Adapter_Info, MaxFlashSize) == 36, "MaxFlashSize offset");
static_assert(offsetof(NVME_Adapter_Info, Features) == 48, "Features offset");
static_assert(offsetof(NVME_Adapter_Info, PCIeInfo) == 80, "PCIeInfo offset");
static_assert(offsetof(NVME_Adapter_Info, FunctionNumber) == 156, "FunctionNumber offset");

/* Feature bits of NVME_Adapter_Info.Features. */
#define QTZ_FEATURE_IMPORT (1u << 1)
#define QTZ_FEATURE_RAID_MODE (1u << 2)
#define QTZ_FEATURE_NS_MANAGEMENT (1u << 3)

#endif
