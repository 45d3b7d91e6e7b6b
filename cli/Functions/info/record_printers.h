// Printers of the controller records and the small readers that fetch what
// they need from a controller. Printers write to stream and only format the
// record they are given; readers fetch and check a reply.
#pragma once

#include "qtz_records.h"
#include "qtz_types.h"

// The g_pAdInfos record of a controller, or an all-zero record (JBOF mode,
// no PDs, VDs or namespaces) when there is none for that index.
const NVME_Adapter_Info *adapterInfoOf(unsigned index);
inline bool adapterIsRaid(const NVME_Adapter_Info *info) {
    return (info->Features & QTZ_FEATURE_RAID_MODE) != 0;
}

// An id as the user sees it: plus one in one-base mode.
long shownId(long id);

// What Adapter_PrintInfo asks about a controller besides its record; each
// is asked at the line that shows it, so texts the readers print keep their
// place in the output.
struct AdapterPrintSources {
    const char *(*busDeviceFunction)(QTZ_U16 index);
    const char *(*devicePath)(QTZ_U16 index);
    const char *(*subnqn)(QTZ_U16 index);
    QTZ_U32 (*presentPDCount)(QTZ_U16 index);
    QTZ_U16 (*hostID)(QTZ_U16 index);
};
// The sources of a real run: the registry and the controller itself.
const AdapterPrintSources &controllerPrintSources();
void Adapter_PrintRecord(const NVME_Adapter_Info *info, QTZ_U16 index, const AdapterPrintSources &sources);

void Adapter_PrintInfo(PNVME_Adapter_Info info, QTZ_U16 index);
void HD_PrintInfo(PNVME_PD_Info info, QTZ_U8 jbof);
void HD_PrintBGAStatus(PNVME_BGA_Status status);
void LD_PrintInfo(PNVME_VD_Info info);
void VD_PrintBGAStatus(PNVME_BGA_Status status);
void NS_PrintInfo(PNVME_NS_Info info);
void hbaGet_printf(QTZ_U8 index, PNVME_Adapter_Config config);
void ldGet_printf(PNVME_VD_Config config);

const char *AdapterPCIeWidth(QTZ_U8 lanes);
const char *AdapterPCIeSpeed(QTZ_U8 speed);
const char *VDStatusOfNS(QTZ_U8 status);

// Readers.
class ReplyBlock;
// An Identify of the CNS and namespace into the cleared block through
// QTZ_Adapter_Admin; returns its status.
QTZ_U32 identifyInto(QTZ_U8 index, QTZ_U32 nsid, QTZ_U32 cns, ReplyBlock &reply);
QTZ_U16 get_hostID(QTZ_U16 index);
QTZ_U32 checkHDExist(QTZ_U16 pdId, QTZ_U16 index);
QTZ_U32 getTotoalPDCnt(QTZ_U16 index);
void get_EUI64(QTZ_U16 nsid, QTZ_U8 *eui64);
void get_SN_from_backend_PD(QTZ_U16 backendId, char *serial);
void get_MN_from_backend_PD(QTZ_U16 backendId, char *model);
