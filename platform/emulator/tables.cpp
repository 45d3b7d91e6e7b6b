// The dispatch tables. A new command is a handler file and one row here.
#include "request.h"
#include "wrapped.h"

namespace qtzemu {

// Standard and vendor admin opcodes.
NvmeStatus identify(Ctx &, Request &);
// These declarations must match the handlers' definitions in namespace and parameter types; a
// mismatch declares another overload and ends in a link error.
NvmeStatus vendorOp(Ctx &, Request &);
// The two halves of the pair exchange: CBh carries a request block with its class and
// sub-operation, while CEh has none of its own and takes those of the pending exchange, see
// requestClass.
NvmeStatus pairSend(Ctx &, Request &);
NvmeStatus pairReceive(Ctx &, Request &);
NvmeStatus getLogPage(Ctx &, Request &);
NvmeStatus firmwareCommit(Ctx &, Request &);
NvmeStatus firmwareDownload(Ctx &, Request &);
// Registered twice, as C2h with Read and as C3h with Change, so the opcode alone decides the
// access.
NvmeStatus backendPassthru(Ctx &, Request &);
NvmeStatus nsAttachment(Ctx &, Request &);
NvmeStatus formatNvm(Ctx &, Request &);
NvmeStatus setFeatures(Ctx &, Request &);
NvmeStatus getFeatures(Ctx &, Request &);
NvmeStatus mfndChildControl(Ctx &, Request &);
NvmeStatus mfndManage(Ctx &, Request &);
NvmeStatus mfndIdentify(Ctx &, Request &);
NvmeStatus vendorDataWrite(Ctx &, Request &);
// The two directions differ in access: miSend (1Dh) counts as a change, miReceive (1Eh) as a read.
NvmeStatus miSend(Ctx &, Request &);
NvmeStatus miReceive(Ctx &, Request &);

// Vendor command E2h, by request class and sub-operation (CDW12 bits 0-15).
uint8_t vendorAdapterInfo(Ctx &, const VendorCall &, Reply &);
// The byte these handlers return is a reply code, kReplyOk or the code of a refusal, and not an
// NvmeStatus as for the admin handlers. Their arguments come from the command words in call.req.
uint8_t vendorPdInfo(Ctx &, const VendorCall &, Reply &);
uint8_t vendorVdInfo(Ctx &, const VendorCall &, Reply &);
uint8_t vendorBgaStatus(Ctx &, const VendorCall &, Reply &);
uint8_t vendorNsInfo(Ctx &, const VendorCall &, Reply &);
uint8_t vendorNsInfoOfVd(Ctx &, const VendorCall &, Reply &);
uint8_t vendorNmic(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSpCommit(Ctx &, const VendorCall &, Reply &);
uint8_t vendorNsSmart(Ctx &, const VendorCall &, Reply &);
uint8_t vendorCreateVd(Ctx &, const VendorCall &, Reply &);
uint8_t vendorDeleteVd(Ctx &, const VendorCall &, Reply &);
uint8_t vendorImportVd(Ctx &, const VendorCall &, Reply &);
uint8_t vendorImportPdNsTable(Ctx &, const VendorCall &, Reply &);
// This handler and the next three deal with background activities. Each has a twin in the pair
// table under the same class and sub-operation, so a change of access in one row belongs in the
// other too.
uint8_t vendorStartVdInit(Ctx &, const VendorCall &, Reply &);
uint8_t vendorStartRebuild(Ctx &, const VendorCall &, Reply &);
uint8_t vendorStartVdMediaPatrol(Ctx &, const VendorCall &, Reply &);
uint8_t vendorControlBga(Ctx &, const VendorCall &, Reply &);
uint8_t vendorInitNs(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetNsSharing(Ctx &, const VendorCall &, Reply &);
uint8_t vendorCreateNs(Ctx &, const VendorCall &, Reply &);
uint8_t vendorOemAreaRead(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetQos(Ctx &, const VendorCall &, Reply &);
uint8_t vendorGetQos(Ctx &, const VendorCall &, Reply &);
uint8_t vendorIoMonitorRaw(Ctx &, const VendorCall &, Reply &);
uint8_t vendorIoMonitorStatistics(Ctx &, const VendorCall &, Reply &);
uint8_t vendorIoQueues(Ctx &, const VendorCall &, Reply &);
uint8_t vendorPdAer(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetFlashTool(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetSriov(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetVpdTarget(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetGpio(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetDebugLevel(Ctx &, const VendorCall &, Reply &);
uint8_t vendorTestI2c(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetProtection(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetGpioInverse(Ctx &, const VendorCall &, Reply &);
uint8_t vendorGetGpioInverse(Ctx &, const VendorCall &, Reply &);
uint8_t vendorCheckAlive(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSwitchFeature(Ctx &, const VendorCall &, Reply &);
uint8_t vendorOfflinePd(Ctx &, const VendorCall &, Reply &);
uint8_t vendorResetDevice(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetEndPointLed(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetRootComplexLed(Ctx &, const VendorCall &, Reply &);
// A read here is Access::Read and vendorWriteRegister is Access::Change by its row, but accessOf
// tests for a window write before it looks at the row.
uint8_t vendorReadRegister(Ctx &, const VendorCall &, Reply &);
uint8_t vendorWriteRegister(Ctx &, const VendorCall &, Reply &);
uint8_t vendorEventText(Ctx &, const VendorCall &, Reply &);
uint8_t vendorGetAdapterConfig(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetAdapterConfig(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSpiLogPage(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSpiLogSwitch(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetSpiLogSwitch(Ctx &, const VendorCall &, Reply &);
uint8_t vendorVdmLogPage(Ctx &, const VendorCall &, Reply &);
uint8_t vendorSetVdmLogSwitch(Ctx &, const VendorCall &, Reply &);
uint8_t vendorVdmLogSwitch(Ctx &, const VendorCall &, Reply &);
uint8_t vendorHbaInfo(Ctx &, const VendorCall &, Reply &);

// Vendor data write C7h, by class and sub-operation (CDW12 bits 0-15).
NvmeStatus vendorSpiAreaWrite(Ctx &, const VendorData &);
// Reached with CDW12 bits 0-15 all zero, so a C7h command that leaves them unset is a VPD write.
NvmeStatus vendorVpdWrite(Ctx &, const VendorData &);
NvmeStatus vendorOemAreaWrite(Ctx &, const VendorData &);
NvmeStatus vendorCommandSupport(Ctx &, const VendorData &);

// Structured requests of the pair exchange, by class and sub-operation.
uint8_t pairAdapterInfo(Ctx &, const PairCall &, Reply &);
// The class and sub-operation of these handlers come from the first two words of the parsed block,
// not from CDW12.
uint8_t pairPdList(Ctx &, const PairCall &, Reply &);
uint8_t pairVdList(Ctx &, const PairCall &, Reply &);
uint8_t pairVdBgaList(Ctx &, const PairCall &, Reply &);
uint8_t pairNsOfVd(Ctx &, const PairCall &, Reply &);
uint8_t pairAdapterConfig(Ctx &, const PairCall &, Reply &);
uint8_t pairSetAdapterConfig(Ctx &, const PairCall &, Reply &);
uint8_t pairVdNameList(Ctx &, const PairCall &, Reply &);
uint8_t pairSetVdNames(Ctx &, const PairCall &, Reply &);
uint8_t pairCreateVd(Ctx &, const PairCall &, Reply &);
uint8_t pairDeleteVd(Ctx &, const PairCall &, Reply &);
uint8_t pairImportVd(Ctx &, const PairCall &, Reply &);
uint8_t pairImportPd(Ctx &, const PairCall &, Reply &);
uint8_t pairPdBgaList(Ctx &, const PairCall &, Reply &);
uint8_t pairControlBga(Ctx &, const PairCall &, Reply &);
uint8_t pairStartVdInit(Ctx &, const PairCall &, Reply &);
uint8_t pairStartRebuild(Ctx &, const PairCall &, Reply &);
uint8_t pairStartVdMediaPatrol(Ctx &, const PairCall &, Reply &);
uint8_t pairEventStatus(Ctx &, const PairCall &, Reply &);
uint8_t pairEventPage(Ctx &, const PairCall &, Reply &);
uint8_t pairDumpConsole(Ctx &, const PairCall &, Reply &);
uint8_t pairDumpStatus(Ctx &, const PairCall &, Reply &);
uint8_t pairGetDumpConfig(Ctx &, const PairCall &, Reply &);
uint8_t pairSetDumpConfig(Ctx &, const PairCall &, Reply &);

namespace {

// Row order does not matter here, as each opcode appears once; a repeated one would never be
// reached, since findAdmin returns the first match. The access in the rows for C7h, CBh and E2h is
// not used by accessOf, which settles those three from their own tables.
const AdminRow kAdmin[] = {
    {0x02, getLogPage, Access::Read},
    {0x06, identify, Access::Read},
    {0x10, firmwareCommit, Access::Change},
    {0x11, firmwareDownload, Access::Read},  // the image is staged in this process only
    {0x15, nsAttachment, Access::Change},
    {0x1D, miSend, Access::Change},  // a VPD write changes the model
    {0x1E, miReceive, Access::Read},
    {0xC2, backendPassthru, Access::Read},
    {0xC3, backendPassthru, Access::Change},  // a firmware commit changes the SSD
    {0xC7, vendorDataWrite, Access::Read},    // a change is decided by its class and sub-operation
    {0xCB, pairSend, Access::Read},  // a change is decided by the request the block carries
    {0xCE, pairReceive, Access::Read},
    {0xE2, vendorOp, Access::Read},  // likewise by its class and sub-operation
    {0x80, formatNvm, Access::Change},
    {0x09, setFeatures, Access::Change},
    {0x0A, getFeatures, Access::Read},
    {0xD0, mfndChildControl, Access::Change},
    {0xD1, mfndManage, Access::Change},
    {0xD2, mfndIdentify, Access::Read},
};

// The key is the class together with the sub-operation and must be unique: findVendor stops at the
// first match. A handler that alters the model needs Access::Change here, because accessOf reports
// the row's value and does not look at what the handler does. A row left at Read by mistake would
// let a change pass as a read.
const VendorRow kVendor[] = {
    {QTZ_NVME_CLASS_ADAPTER, 0x00, vendorAdapterInfo, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x0B, vendorSpCommit, Access::Read},  // checks the image staged in this process
    {QTZ_NVME_CLASS_ADAPTER, 0x04, vendorOemAreaRead, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x17, vendorSetQos, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x18, vendorGetQos, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x1F, vendorIoMonitorRaw, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x20, vendorIoMonitorStatistics, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x24, vendorIoQueues, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x07, vendorSetEndPointLed, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x09, vendorReadRegister, Access::Read},  // a PIO window read is this process's own
    {QTZ_NVME_CLASS_ADAPTER, 0x0A, vendorWriteRegister, Access::Change},  // but a window write: see accessOf
    {QTZ_NVME_CLASS_ADAPTER, 0x0D, vendorSetFlashTool, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x0E, vendorSetSriov, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x10, vendorSetVpdTarget, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x11, vendorSetGpio, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x12, vendorSetDebugLevel, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x14, vendorTestI2c, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x15, vendorSetProtection, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x19, vendorSetGpioInverse, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x1A, vendorGetGpioInverse, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x1E, vendorCheckAlive, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x21, vendorSwitchFeature, Access::Change},
    {QTZ_NVME_CLASS_PD, 0x07, vendorSetRootComplexLed, Access::Change},
    {QTZ_NVME_CLASS_PD, 0x08, vendorResetDevice, Access::Change},
    {QTZ_NVME_CLASS_PD, 0x0B, vendorOfflinePd, Access::Change},
    {QTZ_NVME_CLASS_PD, 0x00, vendorPdInfo, Access::Read},
    {QTZ_NVME_CLASS_PD, 0x09, vendorImportPdNsTable, Access::Change},
    {QTZ_NVME_CLASS_PD, 0x0C, vendorPdAer, Access::Read},
    {QTZ_NVME_CLASS_VD, 0x00, vendorVdInfo, Access::Read},
    {QTZ_NVME_CLASS_VD, 0x03, vendorCreateVd, Access::Change},
    {QTZ_NVME_CLASS_VD, 0x04, vendorDeleteVd, Access::Change},
    {QTZ_NVME_CLASS_VD, 0x06, vendorImportVd, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x02, vendorBgaStatus, Access::Read},
    {QTZ_NVME_CLASS_BGA, 0x04, vendorControlBga, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x06, vendorStartVdInit, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x07, vendorStartRebuild, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x0A, vendorStartVdMediaPatrol, Access::Change},
    {QTZ_NVME_CLASS_NS, 0x00, vendorNsInfo, Access::Read},
    {QTZ_NVME_CLASS_NS, 0x01, vendorNsInfoOfVd, Access::Read},
    {QTZ_NVME_CLASS_NS, 0x02, vendorInitNs, Access::Change},
    {QTZ_NVME_CLASS_NS, 0x03, vendorSetNsSharing, Access::Change},
    {QTZ_NVME_CLASS_NS, 0x04, vendorCreateNs, Access::Change},
    {QTZ_NVME_CLASS_NS, 0x05, vendorNmic, Access::Read},
    {QTZ_NVME_CLASS_NS, 0x08, vendorNsSmart, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x04, vendorEventText, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x01, vendorGetAdapterConfig, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x02, vendorSetAdapterConfig, Access::Change},
    {QTZ_NVME_CLASS_DEBUG, 0x00, vendorSpiLogPage, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x02, vendorSpiLogSwitch, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x03, vendorSetSpiLogSwitch, Access::Change},
    {QTZ_NVME_CLASS_DEBUG, 0x06, vendorVdmLogPage, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x07, vendorSetVdmLogSwitch, Access::Change},
    {QTZ_NVME_CLASS_DEBUG, 0x08, vendorVdmLogSwitch, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x0F, vendorHbaInfo, Access::Read},
};

// C7h has its own key space, separate from that of E2h: 08h, 13h and 16h of class ADAPTER exist
// only here, and 04h of that class only in kVendor. Each row is a change, so a C7h command counts
// as Read only when it has no row.
const VendorDataRow kVendorData[] = {
    {QTZ_NVME_CLASS_ADAPTER, 0x08, vendorSpiAreaWrite, Access::Change},
    {0x00, 0x00, vendorVpdWrite, Access::Change},  // CDW12 0: the VPD, the area's first 256 bytes
    {QTZ_NVME_CLASS_ADAPTER, 0x13, vendorOemAreaWrite, Access::Change},
    {QTZ_NVME_CLASS_ADAPTER, 0x16, vendorCommandSupport, Access::Change},
};

// The same key can mean different things here and in kVendor: class DEBUG with 02h is
// pairGetDumpConfig in this table and vendorSpiLogSwitch in that one. Class EVENT appears only
// here.
const PairRow kPair[] = {
    {QTZ_NVME_CLASS_ADAPTER, 0x00, pairAdapterInfo, Access::Read},
    {QTZ_NVME_CLASS_PD, 0x00, pairPdList, Access::Read},
    {QTZ_NVME_CLASS_VD, 0x00, pairVdList, Access::Read},
    {QTZ_NVME_CLASS_BGA, 0x02, pairVdBgaList, Access::Read},
    {QTZ_NVME_CLASS_NS, 0x01, pairNsOfVd, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x01, pairAdapterConfig, Access::Read},
    {QTZ_NVME_CLASS_ADAPTER, 0x02, pairSetAdapterConfig, Access::Change},
    {QTZ_NVME_CLASS_VD, 0x01, pairVdNameList, Access::Read},
    {QTZ_NVME_CLASS_VD, 0x02, pairSetVdNames, Access::Change},
    {QTZ_NVME_CLASS_VD, 0x03, pairCreateVd, Access::Change},  // a size query changes nothing
    {QTZ_NVME_CLASS_VD, 0x04, pairDeleteVd, Access::Change},
    {QTZ_NVME_CLASS_VD, 0x06, pairImportVd, Access::Change},
    {QTZ_NVME_CLASS_PD, 0x09, pairImportPd, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x01, pairPdBgaList, Access::Read},
    {QTZ_NVME_CLASS_BGA, 0x04, pairControlBga, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x06, pairStartVdInit, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x07, pairStartRebuild, Access::Change},
    {QTZ_NVME_CLASS_BGA, 0x0A, pairStartVdMediaPatrol, Access::Change},
    {QTZ_NVME_CLASS_EVENT, 0x01, pairEventStatus, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x00, pairDumpConsole, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x01, pairDumpStatus, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x02, pairGetDumpConfig, Access::Read},
    {QTZ_NVME_CLASS_DEBUG, 0x03, pairSetDumpConfig, Access::Change},
    {QTZ_NVME_CLASS_DEBUG, 0x04, pairEventPage, Access::Read},
};

}  // namespace

// Returns a pointer into the static table, valid for the life of the program, or nullptr for an
// opcode without a row. The scan is linear, which is enough for a table this short.
const AdminRow *findAdmin(uint8_t opc) {
    for (const auto &row : kAdmin)
        if (row.opc == opc) return &row;
    return nullptr;
}

// Both key parts must match. Callers cut class and sub-operation out of CDW12 first: 0x17E0 gives
// class E0h and sub-operation 17h, the row of vendorSetQos.
const VendorRow *findVendor(uint8_t cls, uint8_t sub) {
    for (const auto &row : kVendor)
        if (row.cls == cls && row.sub == sub) return &row;
    return nullptr;
}

const VendorDataRow *findVendorData(uint8_t cls, uint8_t sub) {
    for (const auto &row : kVendorData)
        if (row.cls == cls && row.sub == sub) return &row;
    return nullptr;
}

// Takes 16-bit keys, unlike the two lookups above, so the block's words are compared whole: a
// class of 0x01E0 does not match E0h.
const PairRow *findPair(uint16_t cls, uint16_t sub) {
    for (const auto &row : kPair)
        if (row.cls == cls && row.sub == sub) return &row;
    return nullptr;
}

// Tells whether a request may change the model, without running its handler. The checks go from
// the specific to the general: a wrapped request first, then the three opcodes whose class and
// sub-operation decide, then the opcode's own row. A request that no table knows counts as Read,
// as no handler is registered that could change anything.
Access accessOf(const Request &req) {
    // A wrapped request has the access of the one it wraps.
    Request inner;
    // The recursion also settles wraps within wraps and ends when unwrap gives anything but
    // Wrap::Good; then the outer opcode decides.
    if (unwrap(req, inner) == Wrap::Good) return accessOf(inner);
    if (req.opc == 0xE2) {
        // A PIO window keeps its state in this process: writing it changes no model.
        if (isPioWindowWrite(req)) return Access::Read;
        // CDW12 bits 0-7 are the class and bits 8-15 the sub-operation; bits 16-31 are ignored.
        // 0x0AE0 finds the register write and returns Change, unless the window test above has
        // already answered Read.
        const VendorRow *row = findVendor(req.cdw[12] & 0xFF, (req.cdw[12] >> 8) & 0xFF);
        return row != nullptr ? row->access : Access::Read;
    }
    if (req.opc == 0xC7) {
        // A CDW12 of 0 is a valid key here: it finds the VPD row and gives Change.
        const VendorDataRow *row = findVendorData(req.cdw[12] & 0xFF, (req.cdw[12] >> 8) & 0xFF);
        return row != nullptr ? row->access : Access::Read;
    }
    if (req.opc == 0xCB) {
        PairCall call;
        uint8_t block[kBlockSize];
        // A block that does not parse has no class to look up, so it counts as Read. Otherwise
        // call.words[0] is the class and call.words[1] the sub-operation.
        if (!parseSendBlock(req, call, block)) return Access::Read;
        const PairRow *row = findPair(call.words[0], call.words[1]);
        return row != nullptr ? row->access : Access::Read;
    }
    // The remaining opcodes have one access each: 10h gives Change, 06h gives Read, and CEh gives
    // Read whatever exchange is pending.
    const AdminRow *row = findAdmin(req.opc);
    return row != nullptr ? row->access : Access::Read;
}

// Gives the class and sub-operation of a request for the four opcodes that have them. On false,
// cls and sub are left unwritten, so the caller must not use them. Unlike accessOf it does not
// unwrap: a wrapped request is judged by its outer opcode.
bool requestClass(const Request &req, const AdapterRuntime &rt, uint16_t &cls, uint16_t &sub) {
    switch (req.opc) {
    case 0xE2:
    case 0xC7:
        cls = req.cdw[12] & 0xFF;
        sub = (req.cdw[12] >> 8) & 0xFF;
        return true;
    case 0xCB: {
        PairCall call;
        uint8_t block[kBlockSize];
        if (!parseSendBlock(req, call, block)) return false;
        cls = call.words[0];
        sub = call.words[1];
        return true;
    }
    case 0xCE:
        // A receive has a class only while rt.pending is set; without a pending exchange there is
        // nothing to report.
        if (!rt.pending) return false;
        cls = rt.pending->cls;
        sub = rt.pending->sub;
        return true;
    default:
        return false;
    }
}

}  // namespace qtzemu
