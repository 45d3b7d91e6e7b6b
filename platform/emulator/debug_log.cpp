/*
 * Serves the pages of both debug logs through one cursor per log kind, kept in the adapter's
 * runtime: reading the switch rewinds the cursor and each page read moves it on by one.
 */
#include "debug_log.h"

namespace qtzemu {

DebugLog &debugLog(Controller &c, LogKind kind) { return kind == LogKind::Spi ? c.spi_log : c.vdm_log; }

bool readLogSwitch(Controller &c, AdapterRuntime &rt, LogKind kind) {
    // The cursor goes back to 0 even when the log is switched off.
    rt.logCursor[static_cast<int>(kind)] = 0;
    return debugLog(c, kind).on;
}

void nextLogPage(Controller &c, AdapterRuntime &rt, LogKind kind, uint32_t &length, std::string &text) {
    const DebugLog &log = debugLog(c, kind);
    size_t &cursor = rt.logCursor[static_cast<int>(kind)];
    // Stepping back to the last page keeps an endless log from reaching the end marker below;
    // without any pages it still ends at once.
    if (cursor >= log.pages.size() && log.endless && !log.pages.empty()) cursor = log.pages.size() - 1;
    if (cursor >= log.pages.size()) {
        cursor = 0;
        length = 0;
        text.clear();
        return;
    }
    // A length given by the page wins over the size of its text, so the length word and the text
    // can disagree.
    const LogPage &page = log.pages[cursor++];
    text = page.text;
    length = page.length.value_or(static_cast<uint32_t>(page.text.size()));
}

}  // namespace qtzemu
