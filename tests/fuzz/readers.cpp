// The small readers that fetch one thing from the controller, on arbitrary
// answers (see fuzz_controller.h), each into a destination of exactly the
// size its callers give it: the host controller id, the PD checks and count,
// an EUI-64, a backend SSD's serial and model, the controller and VD records,
// the NMIC line and the namespace records of the OS-volume check.
//
// Input: the reader (one byte), the controller's NVME_Adapter_Info record,
// the ids the reader takes (two bytes each), then the answers.
#include <stdlib.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/info.h"
#include "Functions/simple/vendor_command.h"
#include "common.h"
#include "fuzz_controller.h"
#include "qtz_api.h"

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qtzfuzz::useEmulatedHost(kHost);
    QTZ_Init();
    gNumAdaptersFound = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());
    if (gNumAdaptersFound != 1) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const unsigned reader = in.u8() % 11;
    qtzfuzz::Exact info(qtzfuzz::record(in, sizeof(NVME_Adapter_Info)));
    g_pAdInfos = info.as<NVME_Adapter_Info>();
    gCurrentAdapter = 0;
    const QTZ_U16 id = in.u16();

    stream = qtzfuzz::devNull();
    FILE *saved = stdout;
    stdout = qtzfuzz::devNull();  // status lines
    qtzfuzz::answerFrom(&in);
    switch (reader) {
    case 0: get_hostID(0); break;
    case 1: checkHDExist(id, 0); break;
    case 2: {
        const NVME_Adapter_Info *limits = adapterInfoOf(0);
        const unsigned ids = adapterIsRaid(limits) ? limits->MaxPD : limits->MaxNSPerVD;
        if (getTotoalPDCnt(0) > ids) abort();
        break;
    }
    case 3: {
        qtzfuzz::Exact eui(std::vector<uint8_t>(8, 0));
        get_EUI64(id, eui.data());
        break;
    }
    case 4: {
        qtzfuzz::Exact serial(std::vector<uint8_t>(20, 0));
        get_SN_from_backend_PD(id, serial.text());
        break;
    }
    case 5: {
        qtzfuzz::Exact model(std::vector<uint8_t>(40, 0));
        get_MN_from_backend_PD(id, model.text());
        break;
    }
    case 6: {
        qtzfuzz::Exact record(std::vector<uint8_t>(sizeof(NVME_Adapter_Info), 0));
        QTZ_Adapter_GetSimpleInfo(0, record.as<NVME_Adapter_Info>());
        break;
    }
    case 7: {
        qtzfuzz::Exact record(std::vector<uint8_t>(sizeof(NVME_VD_Info), 0));
        QTZ_Adapter_GetSimpleVDInfo(0, id, record.as<NVME_VD_Info>());
        break;
    }
    case 8: {
        ReplyBlock reply;
        readPDInfo(0, id, reply);
        break;
    }
    case 9: getNMIC(0, static_cast<QTZ_U8>(id)); break;
    default: {
        // Never more records than asked for, whatever the reply holds.
        const QTZ_U32 count = id % 80;
        qtzfuzz::Exact records(std::vector<uint8_t>(count * sizeof(NVME_NS_Info) + (count == 0), 0));
        QTZ_NS_GetInfo(0, records.as<NVME_NS_Info>(), count);
        break;
    }
    }
    qtzfuzz::answerFrom(nullptr);
    stdout = saved;
    g_pAdInfos = nullptr;
    return 0;
}
