// The event line parser and the event printers on arbitrary lines: an item
// is filled within its fields (text always ended by a NUL inside them) or
// the line is refused, and the time text stays within its room.
//
// Input: the seconds for the time text (four bytes), then the line.
#include <stdlib.h>
#include <string.h>

#include "Functions/simple/event.h"
#include "common.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    stream = qtzfuzz::devNull();
    qtzfuzz::Input in(data, size);
    const QTZ_U32 seconds = in.u32();
    qtzfuzz::Exact line(qtzfuzz::cText(in.text()));

    FILE *saved = stdout;
    stdout = qtzfuzz::devNull();  // the refusal of a line
    qtzfuzz::Exact item(std::vector<uint8_t>(sizeof(NVME_SA_Evt_Item), 0xA5));
    int32_t sequence = 0;
    const int filled = eventParserWithSequence(line.text(), item.as<NVME_SA_Evt_Item>(), &sequence);
    qtzfuzz::Exact again(std::vector<uint8_t>(sizeof(NVME_SA_Evt_Item), 0xA5));
    if (_eventParser(line.text(), again.as<NVME_SA_Evt_Item>()) != filled) abort();
    stdout = saved;
    if (filled) {
        const NVME_SA_Evt_Item *e = item.as<NVME_SA_Evt_Item>();
        if (memchr(e->seq, 0, sizeof e->seq) == nullptr || memchr(e->msg, 0, sizeof e->msg) == nullptr) abort();
        _showEvt(e);
    }
    qtzfuzz::Exact text(std::vector<uint8_t>(QTZ_EVENT_TIME_TEXT, 0));
    _showTime(seconds, text.text());
    if (memchr(text.data(), 0, text.size()) == nullptr) abort();
    return 0;
}
