// The view of the controller information image on an arbitrary block of
// exactly its length, shorter or longer than the image.
//
// Input: the block.
#include "Functions/simple/dumphba.h"
#include "common.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    stream = qtzfuzz::devNull();
    qtzfuzz::Exact block(data, size);
    _showSpecificData(block.data(), block.size());
    return 0;
}
