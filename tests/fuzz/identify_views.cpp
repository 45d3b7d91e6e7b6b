// The Identify Controller and Identify Namespace views on 4096 arbitrary
// bytes of exactly that size.
//
// Input: the view (one byte), then the data.
#include "Functions/standard/identify_views.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const bool controller = in.flag();
    qtzfuzz::Exact identify(qtzfuzz::record(in, QTZ_IDENTIFY_DATA_SIZE));
    if (controller)
        printIdentifyController(qtzfuzz::devNull(), identify.data());
    else
        printIdentifyNamespace(qtzfuzz::devNull(), identify.data());
    return 0;
}
