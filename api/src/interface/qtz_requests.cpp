/* The structured requests: each names a request class and a sub-operation
 * and hands its record to the registry entry's own sendCommand, the pair
 * exchange. */
#include "qtz_requests.h"

#include <stdio.h>
#include <string.h>

#include "device/common/device_management.h"
#include "function/sysnotify/common/qtz_sysnotify.h"

namespace {

/* One request: the words, the request data and the reply buffer. */
QTZ_U32 pairRequest(QTZ_U16 adapter, QTZ_U32 requestClass, QTZ_U32 subOpcode, const QTZ_U32 *parameter,
                    void *inData, size_t inLength, void *outData, size_t outLength)
{
    PDeviceManagement dm = GetDeviceManagementInstance();
    PDevice entry = dm->getDevice(dm, adapter);
    // The optional parameter is the third word. Without one the count is 2 and the 0 placed here
    // is not sent, so a parameter of 0 differs from no parameter.
    QTZ_U32 words[3] = {requestClass, subOpcode, parameter != nullptr ? *parameter : 0};
    QTZ_U8 count = parameter != nullptr ? 3 : 2;
    /* A record longer than a length field holds travels as far as the
     * field reaches; the exchange cuts it further to what a block holds. */
    QTZ_U16 in = inData != nullptr ? (QTZ_U16)(inLength < 0xFFFF ? inLength : 0xFFFF) : 0;
    // A missing buffer forces its length to 0, whatever length was passed with it.
    QTZ_U16 out = outData != nullptr ? (QTZ_U16)(outLength < 0xFFFF ? outLength : 0xFFFF) : 0;
    // Goes to the entry itself, not to the NVMe device behind it, with namespace 0.
    return entry->sendCommand(entry, QTZ_PAIR_REQUEST_OPCODE, 0, words, count, inData, in, outData, out);
}

/* A request whose record goes out and comes back in the same buffer. */
QTZ_U32 listRequest(QTZ_U8 adapter, QTZ_U32 requestClass, QTZ_U32 subOpcode, void *request, size_t recordSize)
{
    // The caller sets numRequested and provides room for that many records: 3 gives the header
    // plus three records. The length is worked out before the exchange, since the reply overwrites
    // the same buffer, header included.
    size_t length = sizeof(RequestHeader) + recordSize * ((PRequestHeader)request)->numRequested;
    return pairRequest(adapter, requestClass, subOpcode, nullptr, request, length, request, length);
}

QTZ_U32 sendOnly(QTZ_U16 adapter, QTZ_U32 requestClass, QTZ_U32 subOpcode, void *record, size_t length)
{
    return pairRequest(adapter, requestClass, subOpcode, nullptr, record, length, nullptr, 0);
}

QTZ_U32 readOnly(QTZ_U16 adapter, QTZ_U32 requestClass, QTZ_U32 subOpcode, void *record, size_t length)
{
    return pairRequest(adapter, requestClass, subOpcode, nullptr, nullptr, 0, record, length);
}

/* A request that names one PD or VD by an 8-byte record of its id. */
QTZ_U32 idRequest(QTZ_U8 adapter, QTZ_U32 subOpcode, QTZ_U16 id, QTZ_U8 secondByte)
{
    QTZ_U8 record[8];
    memset(record, 0, sizeof(record));
    // The id is stored low byte first on any host: 0x0102 becomes 02 01. The bytes after the third
    // stay 0.
    record[0] = (QTZ_U8)id;
    record[1] = (QTZ_U8)(id >> 8);
    record[2] = secondByte;
    return sendOnly(adapter, QTZ_NVME_CLASS_BGA, subOpcode, record, sizeof(record));
}

// The target id travels in the header's start field and the actions as the third request word, so
// actions of 0 are still sent.
QTZ_U32 bgaControl(QTZ_U8 adapter, QTZ_U32 subOpcode, QTZ_U16 id, QTZ_U8 actions)
{
    RequestHeader header;
    memset(&header, 0, sizeof(header));
    header.requestType = QTZ_REQUEST_TYPE;
    header.start = id;
    header.numRequested = 1;
    QTZ_U32 parameter = actions;
    return pairRequest(adapter, QTZ_NVME_CLASS_BGA, subOpcode, &parameter, &header, sizeof(header), nullptr, 0);
}

}  // namespace

QTZ_U32 QTZ_Adapter_GetInfo(QTZ_U16 adapter, PNVME_Adapter_Info info)
{
    QTZ_U32 result = readOnly(adapter, QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterInfo, info, sizeof(*info));
    // These defaults are applied whatever the result, so a caller should clear the record
    // beforehand; after a failed read they would otherwise rest on leftover contents. A reported
    // MaxPD of 0 with a PortCount of 8 gives 8.
    if (info->MaxPD == 0)
        info->MaxPD = info->PortCount;
    if (info->MaxFlashSize == 0)
        info->MaxFlashSize = QTZ_DEFAULT_MAX_FLASH_SIZE;
    return result;
}

QTZ_U32 QTZ_Adapter_GetConfig(QTZ_U16 adapter, PNVME_Adapter_Config config)
{
    return readOnly(adapter, QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterConfig, config, sizeof(*config));
}

// Sends the complete record, so a caller changing one setting should start from what
// QTZ_Adapter_GetConfig returned.
QTZ_U32 QTZ_Adapter_SetConfig(QTZ_U16 adapter, PNVME_Adapter_Config config)
{
    return sendOnly(adapter, QTZ_NVME_CLASS_ADAPTER, VendorOp_SetAdapterConfig, config, sizeof(*config));
}

QTZ_U32 QTZ_Adapter_LED(QTZ_U8 adapter, PNVME_LED led)
{
    return sendOnly(adapter, QTZ_NVME_CLASS_ADAPTER, VendorOp_SetLED, led, sizeof(*led));
}

QTZ_U32 QTZ_Adapter_OEM(QTZ_U16, PQTZItem_OEM_Data)
{
    printf("not support now\n");
    return 0;
}

// Bypasses the pair exchange: the time fits into the command words, so a passthrough command
// without data goes to the NVMe device behind the entry.
QTZ_U32 QTZ_Adapter_SetTime(QTZ_U16 adapter, PNVME_Adapter_Time time)
{
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof(cmd));
    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_SetTime, 0);
    // The middle part fills the upper half and the high part the lower: mid 0x1234 and hi 0x0001
    // give 0x12340001. The cast comes before the shift to keep it unsigned.
    cmd.CDW[13] = (QTZ_U32)time->mid << 16 | time->hi;
    cmd.CDW[14] = time->lw;
    // Bits 0, 12, 13 and 14 are set, the same numbers as the CDW entries filled above. Filling
    // another entry means extending this mask.
    cmd.cdw_flag = 0x7001;
    PDeviceManagement dm = GetDeviceManagementInstance();
    PDevice entry = dm->getDevice(dm, adapter);
    PDevice nvme = entry->getNVMEDevice(entry);
    return nvme->sendPassthruAdmin(nvme, &cmd, nullptr, 0, nullptr, 0);
}

QTZ_U32 QTZ_PD_GetInfo(QTZ_U8 adapter, PNVME_PD_Info_Request request)
{
    return listRequest(adapter, QTZ_NVME_CLASS_PD, VendorOp_GetPDInfo, request, sizeof(NVME_PD_Info));
}

QTZ_U32 QTZ_PD_OEM(QTZ_U8 adapter, PQTZItem_OEM_Data data)
{
    // Only the head and the cbSize bytes behind it travel. The reply comes back into the same
    // buffer with the same limit, so cbSize must cover the longer of the two.
    size_t length = QTZ_OEM_DATA_HEAD_SIZE + data->cbSize;
    return pairRequest(adapter, QTZ_NVME_CLASS_PD, VendorOp_PDOEM, nullptr, data, length, data, length);
}

QTZ_U32 QTZ_PD_Import(QTZ_U8 adapter, PRequestHeader header)
{
    return sendOnly(adapter, QTZ_NVME_CLASS_PD, VendorOp_ImportPDNSTable, header, sizeof(*header));
}

QTZ_U32 QTZ_VD_GetInfo(QTZ_U8 adapter, PNVME_VD_Info_Request request)
{
    return listRequest(adapter, QTZ_NVME_CLASS_VD, VendorOp_GetVDInfo, request, sizeof(NVME_VD_Info));
}

QTZ_U32 QTZ_VD_GetConfig(QTZ_U8 adapter, PNVME_VD_Config_Request request)
{
    return listRequest(adapter, QTZ_NVME_CLASS_VD, VendorOp_GetVDConfig, request, sizeof(NVME_VD_Config));
}

QTZ_U32 QTZ_VD_SetConfig(QTZ_U8 adapter, PNVME_VD_Config_Request request)
{
    // Sized as in listRequest, but nothing is read back, so the caller's records stay as they
    // were.
    size_t length = sizeof(RequestHeader) + sizeof(NVME_VD_Config) * request->header.numRequested;
    return sendOnly(adapter, QTZ_NVME_CLASS_VD, VendorOp_SetVDConfig, request, length);
}

QTZ_U32 QTZ_VD_Create(QTZ_U8 adapter, PNVME_Create_VD create)
{
    before_create_vd(adapter);
    // QTZ_VD_QuerySize sends the same sub-operation with this flag at 1. Clearing it here lets a
    // caller reuse the record from a size query and still get a real create.
    create->QueryLDSize = 0;
    QTZ_U32 result = sendOnly(adapter, QTZ_NVME_CLASS_VD, VendorOp_CreateVD, create, sizeof(*create));
    // A non-zero result does not prove that the VD is missing: it may have been created and only
    // the attachment of its namespaces failed.
    return result == 0 ? after_create_vd(adapter) : result;
}

QTZ_U32 QTZ_VD_QuerySize(QTZ_U8 adapter, PNVME_Create_VD create, PNVME_PreCreate_VD size)
{
    // Asks for the size answer only. The flag stays at 1 in the caller's record afterwards.
    create->QueryLDSize = 1;
    return pairRequest(adapter, QTZ_NVME_CLASS_VD, VendorOp_CreateVD, nullptr, create, sizeof(*create), size,
                       sizeof(*size));
}

QTZ_U32 QTZ_VD_Delete(QTZ_U8 adapter, QTZ_U16 vd)
{
    NVME_VD_Delete record;
    memset(&record, 0, sizeof(record));
    record.ID = vd;
    // Has to run before the request, while the VD's namespaces can still be read and detached.
    before_delete_vd(adapter, vd);
    QTZ_U32 result = sendOnly(adapter, QTZ_NVME_CLASS_VD, VendorOp_DeleteVD, &record, sizeof(record));
    return result == 0 ? after_delete_vd(adapter) : result;
}

QTZ_U32 QTZ_VD_Import(QTZ_U8 adapter, PRequestHeader header)
{
    // Only the header is sent, with no records behind it, and the hook runs only after a
    // successful import.
    QTZ_U32 result = sendOnly(adapter, QTZ_NVME_CLASS_VD, VendorOp_ImportVD, header, sizeof(*header));
    return result == 0 ? after_import_vd(adapter) : result;
}

QTZ_U32 QTZ_PD_GetBGAStatus(QTZ_U8 adapter, PNVME_BGA_REQUEST request)
{
    return listRequest(adapter, QTZ_NVME_CLASS_BGA, VendorOp_GetPDBGAStatus, request, sizeof(NVME_BGA_Status));
}

// Shares its request class and record type with the PD query; only the sub-operation tells whether
// the ids mean PDs or VDs.
QTZ_U32 QTZ_VD_GetBGAStatus(QTZ_U8 adapter, PNVME_BGA_REQUEST request)
{
    return listRequest(adapter, QTZ_NVME_CLASS_BGA, VendorOp_GetBGAStatus, request, sizeof(NVME_BGA_Status));
}

QTZ_U32 QTZ_PD_BGAControl(QTZ_U8 adapter, QTZ_U16 pd, QTZ_U8 actions)
{
    return bgaControl(adapter, VendorOp_ControlPDBGA, pd, actions);
}

QTZ_U32 QTZ_VD_BGAControl(QTZ_U8 adapter, QTZ_U16 vd, QTZ_U8 actions)
{
    return bgaControl(adapter, VendorOp_ControlBGA, vd, actions);
}

QTZ_U32 QTZ_PD_MP(QTZ_U8 adapter, QTZ_U16 pd) { return idRequest(adapter, VendorOp_StartPDMediaPatrol, pd, 0); }

QTZ_U32 QTZ_VD_Init(QTZ_U8 adapter, QTZ_U16 vd, QTZ_U8 init_type)
{
    // The type of initialisation takes the third byte of the id record, which the other users of
    // idRequest leave at 0.
    return idRequest(adapter, VendorOp_StartVDInit, vd, init_type);
}

QTZ_U32 QTZ_VD_Rebuild(QTZ_U8 adapter, PNVME_Rebuild rebuild)
{
    return sendOnly(adapter, QTZ_NVME_CLASS_BGA, VendorOp_StartRebuild, rebuild, sizeof(*rebuild));
}

QTZ_U32 QTZ_VD_Sync(QTZ_U8 adapter, QTZ_U16 vd) { return idRequest(adapter, VendorOp_StartVDSync, vd, 0); }

QTZ_U32 QTZ_VD_Migrate(QTZ_U8 adapter, PNVME_Migrate migrate)
{
    return sendOnly(adapter, QTZ_NVME_CLASS_BGA, VendorOp_StartVDMigrate, migrate, sizeof(*migrate));
}

QTZ_U32 QTZ_VD_MP(QTZ_U8 adapter, QTZ_U16 vd) { return idRequest(adapter, VendorOp_StartVDMediaPatrol, vd, 0); }

QTZ_U32 QTZ_Event_Status(QTZ_U8 adapter, PNVME_Event_Status status)
{
    return readOnly(adapter, QTZ_NVME_CLASS_EVENT, VendorOp_GetEventStatus, status, sizeof(*status));
}

// One buffer serves both directions, so the reply replaces the request; a caller that pages
// through events must set its fields again before the next call.
QTZ_U32 QTZ_Page_Event(QTZ_U8 adapter, PNVME_Page_EventRequest request)
{
    return pairRequest(adapter, QTZ_NVME_CLASS_DEBUG, VendorOp_GetEventText, nullptr, request, sizeof(*request),
                       request, sizeof(*request));
}

QTZ_U32 QTZ_NS_GetInfo_VD(QTZ_U8 adapter, PNVME_NS_Info_Request ns_info, QTZ_U16 vd, QTZ_U32 numOfNS)
{
    // The VD is named by the parameter word, so no request data goes out and ns_info serves purely
    // as the reply buffer.
    QTZ_U32 parameter = vd;
    // Counts bare records without a header. The widening to size_t comes before the multiplication
    // so that a large numOfNS does not wrap in 32 bits.
    size_t length = (size_t)numOfNS * sizeof(NVME_NS_Info);
    return pairRequest(adapter, QTZ_NVME_CLASS_NS, VendorOp_GetNSInfoOfVD, &parameter, nullptr, 0, ns_info,
                       length);
}

QTZ_U32 QTZ_Dump_Console(QTZ_U8 adapter, PNVME_Debug_Dump_Request request)
{
    return readOnly(adapter, QTZ_NVME_CLASS_DEBUG, VendorOp_GetSPILogPage, request, sizeof(*request));
}

QTZ_U32 QTZ_Dump_Status(QTZ_U8 adapter, PNVME_Debug_Dump_Status status)
{
    return readOnly(adapter, QTZ_NVME_CLASS_DEBUG, VendorOp_GetDumpStatus, status, sizeof(*status));
}

QTZ_U32 QTZ_Get_Dump_Cfg(QTZ_U8 adapter, PNVME_Debug_Dump_Config config)
{
    return readOnly(adapter, QTZ_NVME_CLASS_DEBUG, VendorOp_GetSPILogSwitch, config, sizeof(*config));
}

// Writes the whole record, so fields that should keep their value have to be read with
// QTZ_Get_Dump_Cfg first.
QTZ_U32 QTZ_Set_Dump_Cfg(QTZ_U8 adapter, PNVME_Debug_Dump_Config config)
{
    return sendOnly(adapter, QTZ_NVME_CLASS_DEBUG, VendorOp_SetSPILogSwitch, config, sizeof(*config));
}
