// The controller record printers, each on a record of exactly its size
// filled with arbitrary bytes (a read past the record is caught), and the
// small keyword printers on every value.
//
// Input: the printer (one byte), then its record; for the controller record
// also the texts its sources give (each ended by a NUL).
#include <memory>
#include <string>

#include "Functions/info/record_printers.h"
#include "common.h"
#include "fuzz_input.h"

namespace {

// What the controller record's sources answer: texts from the input (or
// none), counts from the input.
struct Sources {
    std::unique_ptr<qtzfuzz::Exact> texts[3];
    QTZ_U32 pdCount = 0;
    QTZ_U16 hostId = 0;
} sources;

const char *textOf(int i) { return sources.texts[i] ? sources.texts[i]->text() : nullptr; }
const char *busDeviceFunction(QTZ_U16) { return textOf(0); }
const char *devicePath(QTZ_U16) { return textOf(1); }
const char *subnqn(QTZ_U16) { return textOf(2); }
QTZ_U32 presentPDCount(QTZ_U16) { return sources.pdCount; }
QTZ_U16 hostID(QTZ_U16) { return sources.hostId; }
const AdapterPrintSources kSources = {busDeviceFunction, devicePath, subnqn, presentPDCount, hostID};

template <class T>
std::unique_ptr<qtzfuzz::Exact> recordOf(qtzfuzz::Input &in) {
    return std::make_unique<qtzfuzz::Exact>(qtzfuzz::record(in, sizeof(T)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    stream = qtzfuzz::devNull();
    qtzfuzz::Input in(data, size);
    const unsigned printer = in.u8() % 9;
    g_oneBaseMode = in.u8() & 1;
    switch (printer) {
    case 0: {
        auto info = recordOf<NVME_Adapter_Info>(in);
        const QTZ_U16 index = in.u16();
        for (auto &text : sources.texts)
            text = in.flag() ? std::make_unique<qtzfuzz::Exact>(qtzfuzz::cText(in.text())) : nullptr;
        sources.pdCount = in.u32();
        sources.hostId = in.u16();
        Adapter_PrintRecord(info->as<NVME_Adapter_Info>(), index, kSources);
        break;
    }
    case 1: {
        auto pd = recordOf<NVME_PD_Info>(in);
        HD_PrintInfo(pd->as<NVME_PD_Info>(), in.u8());
        break;
    }
    case 2: HD_PrintBGAStatus(recordOf<NVME_BGA_Status>(in)->as<NVME_BGA_Status>()); break;
    case 3: LD_PrintInfo(recordOf<NVME_VD_Info>(in)->as<NVME_VD_Info>()); break;
    case 4: VD_PrintBGAStatus(recordOf<NVME_BGA_Status>(in)->as<NVME_BGA_Status>()); break;
    case 5: NS_PrintInfo(recordOf<NVME_NS_Info>(in)->as<NVME_NS_Info>()); break;
    case 6: hbaGet_printf(in.u8(), recordOf<NVME_Adapter_Config>(in)->as<NVME_Adapter_Config>()); break;
    case 7: ldGet_printf(recordOf<NVME_VD_Config>(in)->as<NVME_VD_Config>()); break;
    default: {
        const QTZ_U8 value = in.u8();
        fputs(AdapterPCIeWidth(value), stream);
        fputs(AdapterPCIeSpeed(value), stream);
        fputs(VDStatusOfNS(value), stream);
        break;
    }
    }
    g_oneBaseMode = 0;
    return 0;
}
