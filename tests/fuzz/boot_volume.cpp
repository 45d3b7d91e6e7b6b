// The OS-volume check over arbitrary namespace records and controller
// information: QTZ_VD_Has_OS reads both from the controller (answered from
// the input) and compares them with the boot records of the scan.
//
// Input: the boot records (a count byte, then per record its namespace id
// and controller), the VD id (two bytes), maxNS (one byte), the controller
// asked about (one byte: bit 0 the controller, bit 1 the scan undecided,
// bit 2 that controller undecided), then its answers (see fuzz_controller.h).
#include <stdlib.h>

#include "function/systemdisk/common/qtz_system_disk.h"
#include "fuzz_controller.h"
#include "qtz_api.h"

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"},
                                      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3"}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qtzfuzz::useEmulatedHost(kHost);
    QTZ_Init();
    if (QTZ_Adapter_GetCount() != 2) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    PNVMEDiskManagement manager = GetNVMEDiskManagementInstance();
    manager->Final(manager);
    const unsigned records = in.u8() % 5;
    for (unsigned i = 0; i < records; ++i) {
        PQTZSystemDisk disk = CreateQTZSystemDiskInstance(nullptr, "");
        if (disk == nullptr) abort();
        disk->m_nsid = in.u8();
        disk->m_adapter = in.u8() & 1;
        manager->m_os_devs[manager->m_os_count++] = disk;
    }
    const QTZ_U16 vdId = in.u16();
    const QTZ_U8 maxNS = in.u8();

    FILE *saved = stdout;
    stdout = qtzfuzz::devNull();  // status lines of failed reads
    const QTZ_U8 asked = in.u8();
    const QTZ_U8 adapter = asked & 1;
    if (asked & 2) NVMEDiskManagement_setScanUndecided(manager);
    if (asked & 4) NVMEDiskManagement_setUndecided(manager, adapter);
    qtzfuzz::answerFrom(&in);
    const QTZ_U32 result = QTZ_VD_Has_OS(adapter, vdId, maxNS);
    qtzfuzz::answerFrom(nullptr);
    stdout = saved;
    if (result != QTZ_VD_OS_NONE && result != QTZ_VD_OS_UNDECIDED && result != QTZ_VD_OS_HOLDS) abort();
    // A controller the scan could not decide for is never reported free of the boot volume.
    if ((asked & 6) != 0 && result == QTZ_VD_OS_NONE) abort();
    manager->Final(manager);
    return 0;
}
