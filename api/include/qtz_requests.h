/* Structured requests: typed calls for controller, PD, VD, background
 * activity, namespace, event and dump data, carried by the pair exchange.
 * Every record is packed little-endian; a list request is a RequestHeader
 * followed by the records it asks for, and the same buffer comes back
 * filled. Callers hand whole records: a header always has room for the
 * records its numRequested names. */
#ifndef QTZ_REQUESTS_H
#define QTZ_REQUESTS_H

#include <stddef.h>

#include "qtz_api.h"
#include "qtz_records.h"
#include "qtz_types.h"

#pragma pack(push, 1)

typedef struct RequestHeader {
    QTZ_U16 size;         /* left 0 */
    QTZ_U8 requestType;   /* QTZ_REQUEST_TYPE */
    QTZ_U8 reserved1;
    QTZ_U16 start;        /* first id asked for */
    QTZ_U8 numRequested;  /* records asked for */
    QTZ_U8 numReturned;   /* records the controller returned */
    QTZ_U16 nextStart;    /* id to start the next request from */
    QTZ_U8 reserved2[6];
} RequestHeader, *PRequestHeader;

#define QTZ_REQUEST_TYPE 2

/* The list requests, sized for one record; a caller asking for more
 * allocates the header and that many records. */
typedef struct NVME_BGA_REQUEST {
    RequestHeader header;
    NVME_BGA_Status data[1];
} NVME_BGA_REQUEST, *PNVME_BGA_REQUEST;

typedef struct NVME_PD_Info_Request {
    RequestHeader header;
    NVME_PD_Info pd_info[1];
} NVME_PD_Info_Request, *PNVME_PD_Info_Request;

typedef struct NVME_VD_Info_Request {
    RequestHeader header;
    NVME_VD_Info vd_info[1];
} NVME_VD_Info_Request, *PNVME_VD_Info_Request;

typedef struct NVME_VD_Config_Request {
    RequestHeader header;
    NVME_VD_Config vd_config[1];
} NVME_VD_Config_Request, *PNVME_VD_Config_Request;

#define QTZ_CREATE_VD_MAX_NS 64

typedef struct NVME_Create_VD {
    QTZ_U8 RAIDMode;
    QTZ_U8 MemberCount;
    QTZ_U8 RoundingScheme;
    QTZ_U8 SubLDCount;
    QTZ_U16 StripeBlockSize;
    QTZ_U8 NumParityDisk;
    QTZ_U8 reserved1[1];
    QTZ_U8 InitializationOption;
    QTZ_U8 Reserved2[3];
    QTZ_U16 PDIDs[QTZ_VD_MAX_MEMBERS];
    QTZ_U8 Name[QTZ_VD_NAME_LENGTH]; /* no NUL when full */
    QTZ_U8 reserved3[4];
    QTZ_U64 reserved4;
    QTZ_U8 QueryLDSize; /* 1: only report the size the VD would have */
    QTZ_BOOLEAN Auto_create;
    QTZ_U16 NSCount;
    QTZ_U8 reserved5[4];
    QTZ_U64 NSSize[QTZ_CREATE_VD_MAX_NS]; /* sectors; 0 for the rest */
} NVME_Create_VD, *PNVME_Create_VD;

/* The size answer of a create that only asks for it. */
typedef struct NVME_PreCreate_VD {
    QTZ_U32 reserved;
    QTZ_U32 SectorSize;
    QTZ_U64 LBA;
} NVME_PreCreate_VD, *PNVME_PreCreate_VD;

typedef struct NVME_VD_Delete {
    QTZ_U16 ID;
    QTZ_U8 ClearMBR;
    QTZ_U8 Reserved[5];
} NVME_VD_Delete, *PNVME_VD_Delete;

typedef struct NVME_VD_Init {
    QTZ_U16 ID;
    QTZ_U8 Init_Type; /* QTZ_BGA_TYPE: quick or background initialization */
    QTZ_U8 Reserved[5];
} NVME_VD_Init, *PNVME_VD_Init;

typedef struct NVME_VD_MP {
    QTZ_U16 VDID;
    QTZ_U8 Reserved[6];
} NVME_VD_MP, *PNVME_VD_MP;

typedef struct NVME_PD_MP {
    QTZ_U16 PDID;
    QTZ_U8 Reserved[6];
} NVME_PD_MP, *PNVME_PD_MP;

typedef struct NVME_VD_Sync {
    QTZ_U16 ID;
    QTZ_U8 Reserved[6];
} NVME_VD_Sync, *PNVME_VD_Sync;

typedef struct NVME_Rebuild {
    QTZ_U16 VDID;
    QTZ_U16 PDID; /* the PD rebuilt onto */
    QTZ_U8 reserved[4];
} NVME_Rebuild, *PNVME_Rebuild;

typedef struct NVME_Migrate {
    QTZ_U16 ID;
    QTZ_U8 RaidMode;
    QTZ_U8 MemberCount;
    QTZ_U8 SubLDCount;
    QTZ_U8 NumParityDisk;
    QTZ_U8 reserved[2];
    QTZ_U8 PDIDs[32];
} NVME_Migrate, *PNVME_Migrate;

typedef struct NVME_Event_Status {
    QTZ_U8 maxPage;
    QTZ_U8 slotPerPage;
    QTZ_U8 posEmptyPage;
    QTZ_U8 posEmptySlotInPage;
    QTZ_U8 sizeOfEventItem;
    QTZ_U8 reserved[3];
} NVME_Event_Status, *PNVME_Event_Status;

typedef struct NVME_Event_Item {
    QTZ_U16 Class;
    QTZ_U16 Code;
    QTZ_U32 TimeStamp;
    QTZ_U32 SequenceNo;
    QTZ_U16 DeviceID;
    QTZ_U8 Severity;
    QTZ_U8 Accurate;
    QTZ_U32 Params[4];
    QTZ_U8 Oem_Class;
    QTZ_U8 Oem_Severity;
    QTZ_U16 Oem_Code;
    QTZ_U8 ParamCount;
    QTZ_U8 Reserved[27];
} NVME_Event_Item, *PNVME_Event_Item;

#define QTZ_REQUEST_BUFFER_SIZE 4096
#define QTZ_PAGE_EVENT_COUNT ((QTZ_REQUEST_BUFFER_SIZE - 4) / sizeof(NVME_Event_Item))

/* One page of the controller's event records, in a 4096-byte buffer. */
typedef struct NVME_Page_EventRequest {
    QTZ_U8 Page;
    QTZ_U8 Reserved[3];
    NVME_Event_Item Events[QTZ_PAGE_EVENT_COUNT];
    QTZ_U8 pad[QTZ_REQUEST_BUFFER_SIZE - 4 - QTZ_PAGE_EVENT_COUNT * sizeof(NVME_Event_Item)];
} NVME_Page_EventRequest, *PNVME_Page_EventRequest;

/* The controller's debug console text, in a 4096-byte buffer. */
typedef struct NVME_Debug_Dump_Request {
    QTZ_U32 length;
    QTZ_U8 Reserved[4];
    QTZ_U8 data[QTZ_REQUEST_BUFFER_SIZE - 8];
} NVME_Debug_Dump_Request, *PNVME_Debug_Dump_Request;

typedef struct NVME_Debug_Dump_Status {
    QTZ_U32 debugDumpBuffSize;
    QTZ_U8 reserved[4];
} NVME_Debug_Dump_Status, *PNVME_Debug_Dump_Status;

typedef struct NVME_Debug_Dump_Config {
    QTZ_U8 dumpOn;
    QTZ_U8 reserved[7];
} NVME_Debug_Dump_Config, *PNVME_Debug_Dump_Config;

typedef struct NVME_LED {
    QTZ_U16 id;
    QTZ_U8 type;
    QTZ_U8 seconds : 7;
    QTZ_U8 action : 1;
    QTZ_U8 reserved[4];
} NVME_LED, *PNVME_LED;

typedef struct NVME_Adapter_Time {
    QTZ_U16 hi;
    QTZ_U16 mid;
    QTZ_U16 lw;
    QTZ_U8 reserved1[2];
} NVME_Adapter_Time, *PNVME_Adapter_Time;

/* A vendor data item of a PD: a 16-byte head and cbSize bytes of data. */
typedef struct QTZItem_OEM_Data {
    QTZ_U16 cbSize;
    QTZ_U8 reserved[2];
    QTZ_U8 vendor[4];
    QTZ_U16 ID;
    QTZ_U8 cdb[6];
    QTZ_U8 data[1]; /* cbSize bytes; the caller allocates them */
} QTZItem_OEM_Data, *PQTZItem_OEM_Data;

#pragma pack(pop)

#define QTZ_OEM_DATA_HEAD_SIZE offsetof(QTZItem_OEM_Data, data)

static_assert(sizeof(RequestHeader) == 16, "RequestHeader size");
static_assert(offsetof(RequestHeader, requestType) == 2, "requestType offset");
static_assert(offsetof(RequestHeader, reserved1) == 3, "reserved1 offset");
static_assert(offsetof(RequestHeader, start) == 4, "start offset");
static_assert(offsetof(RequestHeader, numRequested) == 6, "numRequested offset");
static_assert(offsetof(RequestHeader, numReturned) == 7, "numReturned offset");
static_assert(offsetof(RequestHeader, nextStart) == 8, "nextStart offset");
static_assert(offsetof(RequestHeader, reserved2) == 10, "reserved2 offset");

static_assert(sizeof(NVME_BGA_REQUEST) == 24, "NVME_BGA_REQUEST size");
static_assert(offsetof(NVME_BGA_REQUEST, data) == 16, "BGA request data offset");
static_assert(sizeof(NVME_PD_Info_Request) == 120, "NVME_PD_Info_Request size");
static_assert(offsetof(NVME_PD_Info_Request, pd_info) == 16, "pd_info offset");
static_assert(sizeof(NVME_VD_Info_Request) == 192, "NVME_VD_Info_Request size");
static_assert(offsetof(NVME_VD_Info_Request, vd_info) == 16, "vd_info offset");
static_assert(sizeof(NVME_VD_Config_Request) == 40, "NVME_VD_Config_Request size");
static_assert(offsetof(NVME_VD_Config_Request, vd_config) == 16, "vd_config offset");

static_assert(sizeof(NVME_Create_VD) == 624, "NVME_Create_VD size");
static_assert(offsetof(NVME_Create_VD, MemberCount) == 1, "MemberCount offset");
static_assert(offsetof(NVME_Create_VD, RoundingScheme) == 2, "RoundingScheme offset");
static_assert(offsetof(NVME_Create_VD, SubLDCount) == 3, "SubLDCount offset");
static_assert(offsetof(NVME_Create_VD, StripeBlockSize) == 4, "StripeBlockSize offset");
static_assert(offsetof(NVME_Create_VD, NumParityDisk) == 6, "NumParityDisk offset");
static_assert(offsetof(NVME_Create_VD, InitializationOption) == 8, "InitializationOption offset");
static_assert(offsetof(NVME_Create_VD, Reserved2) == 9, "Create Reserved2 offset");
static_assert(offsetof(NVME_Create_VD, PDIDs) == 12, "Create PDIDs offset");
static_assert(offsetof(NVME_Create_VD, Name) == 76, "Create Name offset");
static_assert(offsetof(NVME_Create_VD, reserved3) == 92, "Create reserved3 offset");
static_assert(offsetof(NVME_Create_VD, reserved4) == 96, "Create reserved4 offset");
static_assert(offsetof(NVME_Create_VD, QueryLDSize) == 104, "QueryLDSize offset");
static_assert(offsetof(NVME_Create_VD, Auto_create) == 105, "Auto_create offset");
static_assert(offsetof(NVME_Create_VD, NSCount) == 106, "NSCount offset");
static_assert(offsetof(NVME_Create_VD, reserved5) == 108, "Create reserved5 offset");
static_assert(offsetof(NVME_Create_VD, NSSize) == 112, "NSSize offset");

static_assert(sizeof(NVME_PreCreate_VD) == 16, "NVME_PreCreate_VD size");
static_assert(offsetof(NVME_PreCreate_VD, SectorSize) == 4, "PreCreate SectorSize offset");
static_assert(offsetof(NVME_PreCreate_VD, LBA) == 8, "PreCreate LBA offset");

static_assert(sizeof(NVME_VD_Delete) == 8, "NVME_VD_Delete size");
static_assert(offsetof(NVME_VD_Delete, ClearMBR) == 2, "ClearMBR offset");
static_assert(offsetof(NVME_VD_Delete, Reserved) == 3, "Delete Reserved offset");
static_assert(sizeof(NVME_VD_Init) == 8, "NVME_VD_Init size");
static_assert(offsetof(NVME_VD_Init, Init_Type) == 2, "Init_Type offset");
static_assert(sizeof(NVME_VD_MP) == 8, "NVME_VD_MP size");
static_assert(offsetof(NVME_VD_MP, Reserved) == 2, "VD_MP Reserved offset");
static_assert(sizeof(NVME_PD_MP) == 8, "NVME_PD_MP size");
static_assert(offsetof(NVME_PD_MP, Reserved) == 2, "PD_MP Reserved offset");
static_assert(sizeof(NVME_VD_Sync) == 8, "NVME_VD_Sync size");
static_assert(offsetof(NVME_VD_Sync, Reserved) == 2, "VD_Sync Reserved offset");
static_assert(sizeof(NVME_Rebuild) == 8, "NVME_Rebuild size");
static_assert(offsetof(NVME_Rebuild, PDID) == 2, "Rebuild PDID offset");
static_assert(offsetof(NVME_Rebuild, reserved) == 4, "Rebuild reserved offset");

static_assert(sizeof(NVME_Migrate) == 40, "NVME_Migrate size");
static_assert(offsetof(NVME_Migrate, RaidMode) == 2, "Migrate RaidMode offset");
static_assert(offsetof(NVME_Migrate, MemberCount) == 3, "Migrate MemberCount offset");
static_assert(offsetof(NVME_Migrate, SubLDCount) == 4, "Migrate SubLDCount offset");
static_assert(offsetof(NVME_Migrate, NumParityDisk) == 5, "Migrate NumParityDisk offset");
static_assert(offsetof(NVME_Migrate, PDIDs) == 8, "Migrate PDIDs offset");

static_assert(sizeof(NVME_Event_Status) == 8, "NVME_Event_Status size");
static_assert(offsetof(NVME_Event_Status, slotPerPage) == 1, "slotPerPage offset");
static_assert(offsetof(NVME_Event_Status, posEmptyPage) == 2, "posEmptyPage offset");
static_assert(offsetof(NVME_Event_Status, posEmptySlotInPage) == 3, "posEmptySlotInPage offset");
static_assert(offsetof(NVME_Event_Status, sizeOfEventItem) == 4, "sizeOfEventItem offset");

static_assert(sizeof(NVME_Event_Item) == 64, "NVME_Event_Item size");
static_assert(offsetof(NVME_Event_Item, Code) == 2, "Event Code offset");
static_assert(offsetof(NVME_Event_Item, TimeStamp) == 4, "TimeStamp offset");
static_assert(offsetof(NVME_Event_Item, SequenceNo) == 8, "SequenceNo offset");
static_assert(offsetof(NVME_Event_Item, DeviceID) == 12, "DeviceID offset");
static_assert(offsetof(NVME_Event_Item, Severity) == 14, "Severity offset");
static_assert(offsetof(NVME_Event_Item, Accurate) == 15, "Accurate offset");
static_assert(offsetof(NVME_Event_Item, Params) == 16, "Params offset");
static_assert(offsetof(NVME_Event_Item, Oem_Class) == 32, "Oem_Class offset");
static_assert(offsetof(NVME_Event_Item, Oem_Severity) == 33, "Oem_Severity offset");
static_assert(offsetof(NVME_Event_Item, Oem_Code) == 34, "Oem_Code offset");
static_assert(offsetof(NVME_Event_Item, ParamCount) == 36, "ParamCount offset");
static_assert(offsetof(NVME_Event_Item, Reserved) == 37, "Event Reserved offset");

static_assert(sizeof(NVME_Page_EventRequest) == 4096, "NVME_Page_EventRequest size");
static_assert(offsetof(NVME_Page_EventRequest, Events) == 4, "Events offset");
static_assert(QTZ_PAGE_EVENT_COUNT == 63, "event records per page");
static_assert(sizeof(NVME_Debug_Dump_Request) == 4096, "NVME_Debug_Dump_Request size");
static_assert(offsetof(NVME_Debug_Dump_Request, data) == 8, "dump data offset");
static_assert(sizeof(NVME_Debug_Dump_Status) == 8, "NVME_Debug_Dump_Status size");
static_assert(sizeof(NVME_Debug_Dump_Config) == 8, "NVME_Debug_Dump_Config size");
static_assert(offsetof(NVME_Debug_Dump_Config, reserved) == 1, "dump config reserved offset");

static_assert(sizeof(NVME_LED) == 8, "NVME_LED size");
static_assert(offsetof(NVME_LED, type) == 2, "LED type offset");
static_assert(offsetof(NVME_LED, reserved) == 4, "LED reserved offset");
static_assert(sizeof(NVME_Adapter_Time) == 8, "NVME_Adapter_Time size");
static_assert(offsetof(NVME_Adapter_Time, mid) == 2, "Time mid offset");
static_assert(offsetof(NVME_Adapter_Time, lw) == 4, "Time lw offset");
static_assert(offsetof(NVME_Adapter_Time, reserved1) == 6, "Time reserved1 offset");

static_assert(QTZ_OEM_DATA_HEAD_SIZE == 16, "QTZItem_OEM_Data head size");
static_assert(offsetof(QTZItem_OEM_Data, vendor) == 4, "OEM vendor offset");
static_assert(offsetof(QTZItem_OEM_Data, ID) == 8, "OEM ID offset");
static_assert(offsetof(QTZItem_OEM_Data, cdb) == 10, "OEM cdb offset");

/* Every call returns 0 on success, the controller's non-zero status byte
 * when it refuses, or 1 when the request did not travel (no controller at
 * the index, a failed transfer, a reply without its sign). Nothing is
 * printed, and a reply buffer is written only on success. */

/* Controller. GetInfo sets a zero MaxPD to PortCount and a zero
 * MaxFlashSize to 8 MiB in the record, whatever the read's result. */
QTZ_U32 QTZ_Adapter_GetInfo(QTZ_U16 adapter, PNVME_Adapter_Info info);
QTZ_U32 QTZ_Adapter_GetConfig(QTZ_U16 adapter, PNVME_Adapter_Config config);
QTZ_U32 QTZ_Adapter_SetConfig(QTZ_U16 adapter, PNVME_Adapter_Config config);
QTZ_U32 QTZ_Adapter_LED(QTZ_U8 adapter, PNVME_LED led);
/* Sends nothing: says "not support now" on standard output and returns 0. */
QTZ_U32 QTZ_Adapter_OEM(QTZ_U16 adapter, PQTZItem_OEM_Data data);
/* The controller clock, through a vendor command of its own; its status
 * word is returned without being printed. */
QTZ_U32 QTZ_Adapter_SetTime(QTZ_U16 adapter, PNVME_Adapter_Time time);

/* PD. */
QTZ_U32 QTZ_PD_GetInfo(QTZ_U8 adapter, PNVME_PD_Info_Request request);
/* Sends the 16-byte head and the cbSize bytes of data the record holds. */
QTZ_U32 QTZ_PD_OEM(QTZ_U8 adapter, PQTZItem_OEM_Data data);
QTZ_U32 QTZ_PD_Import(QTZ_U8 adapter, PRequestHeader header);

/* VD. Create, Delete and Import tell the host about the namespaces that
 * come and go (see qtz_sysnotify.h in the library). */
QTZ_U32 QTZ_VD_GetInfo(QTZ_U8 adapter, PNVME_VD_Info_Request request);
QTZ_U32 QTZ_VD_GetConfig(QTZ_U8 adapter, PNVME_VD_Config_Request request);
QTZ_U32 QTZ_VD_SetConfig(QTZ_U8 adapter, PNVME_VD_Config_Request request);
/* Sets QueryLDSize to 0 in the caller's record before sending. */
QTZ_U32 QTZ_VD_Create(QTZ_U8 adapter, PNVME_Create_VD create);
/* Sets QueryLDSize to 1 in the caller's record and asks for the size only. */
QTZ_U32 QTZ_VD_QuerySize(QTZ_U8 adapter, PNVME_Create_VD create, PNVME_PreCreate_VD size);
QTZ_U32 QTZ_VD_Delete(QTZ_U8 adapter, QTZ_U16 vd);
QTZ_U32 QTZ_VD_Import(QTZ_U8 adapter, PRequestHeader header);

/* Background activities. */
QTZ_U32 QTZ_PD_GetBGAStatus(QTZ_U8 adapter, PNVME_BGA_REQUEST request);
QTZ_U32 QTZ_VD_GetBGAStatus(QTZ_U8 adapter, PNVME_BGA_REQUEST request);
QTZ_U32 QTZ_PD_BGAControl(QTZ_U8 adapter, QTZ_U16 pd, QTZ_U8 actions);
QTZ_U32 QTZ_VD_BGAControl(QTZ_U8 adapter, QTZ_U16 vd, QTZ_U8 actions);
QTZ_U32 QTZ_PD_MP(QTZ_U8 adapter, QTZ_U16 pd);
QTZ_U32 QTZ_VD_Init(QTZ_U8 adapter, QTZ_U16 vd, QTZ_U8 init_type);
QTZ_U32 QTZ_VD_Rebuild(QTZ_U8 adapter, PNVME_Rebuild rebuild);
QTZ_U32 QTZ_VD_Sync(QTZ_U8 adapter, QTZ_U16 vd);
QTZ_U32 QTZ_VD_Migrate(QTZ_U8 adapter, PNVME_Migrate migrate);
QTZ_U32 QTZ_VD_MP(QTZ_U8 adapter, QTZ_U16 vd);

/* Events. */
QTZ_U32 QTZ_Event_Status(QTZ_U8 adapter, PNVME_Event_Status status);
/* The page named by request->Page; the reply fills the same buffer. */
QTZ_U32 QTZ_Page_Event(QTZ_U8 adapter, PNVME_Page_EventRequest request);

/* Namespaces of one VD: numOfNS records (as many as one reply carries). */
QTZ_U32 QTZ_NS_GetInfo_VD(QTZ_U8 adapter, PNVME_NS_Info_Request ns_info, QTZ_U16 vd, QTZ_U32 numOfNS);

/* Debug dump. */
QTZ_U32 QTZ_Dump_Console(QTZ_U8 adapter, PNVME_Debug_Dump_Request request);
QTZ_U32 QTZ_Dump_Status(QTZ_U8 adapter, PNVME_Debug_Dump_Status status);
QTZ_U32 QTZ_Get_Dump_Cfg(QTZ_U8 adapter, PNVME_Debug_Dump_Config config);
QTZ_U32 QTZ_Set_Dump_Cfg(QTZ_U8 adapter, PNVME_Debug_Dump_Config config);

#endif
