// The SMART / Health Information printers, both forms, with and without the
// capacity figures, on a log of exactly its size filled with arbitrary bytes.
//
// Input: the form (one byte), the calculator switch (one byte), the log.
#include "Functions/smart/smart_print.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const QTZ_U8 hbaMode = in.u8();
    const bool withCalculator = in.flag();
    qtzfuzz::Exact log(qtzfuzz::record(in, sizeof(qtz_smart_log)));
    printSmartLog(qtzfuzz::devNull(), log.as<qtz_smart_log>(), hbaMode, withCalculator);
    return 0;
}
