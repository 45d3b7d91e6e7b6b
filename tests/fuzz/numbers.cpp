// The shared number routines against a model of the forms they accept, and
// noQuoteStrncpy into a destination of exactly the size it is given.
//
// Input: the routine (one byte), the flags (one byte), the limit (eight
// bytes), g_oneBaseMode (one byte), then the text (a NUL ends it).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "common.h"
#include "fuzz_input.h"

namespace {

[[noreturn]] void fail(const char *what, const std::string &text) {
    fprintf(stderr, "number routine breach: %s\n  text: \"%s\"\n", what, text.c_str());
    abort();
}

// The forms every command accepts: decimal digits, or with QTZ_NUM_HEX a
// text holding "0x" that is "0x" and hexadecimal digits only; the empty text
// is 0 unless QTZ_NUM_NONEMPTY; the value must not exceed the limit.
bool model(const std::string &text, unsigned flags, unsigned long long limit, unsigned long long *value) {
    if (text.empty()) {
        if (flags & QTZ_NUM_NONEMPTY) return false;
        *value = 0;
        return true;
    }
    std::string digits = text;
    unsigned base = 10;
    if ((flags & QTZ_NUM_HEX) && text.find("0x") != std::string::npos) {
        if (text.compare(0, 2, "0x") != 0 || text.size() == 2) return false;
        digits = text.substr(2);
        base = 16;
    }
    unsigned __int128 v = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        v = v * base + d;
        if (v > limit) return false;
    }
    *value = static_cast<unsigned long long>(v);
    return true;
}

template <class T, class Limit>
void checkTyped(QTZ_BOOLEAN (*routine)(const char *, unsigned, Limit, T *), const std::string &text, unsigned flags,
                unsigned long long limit, unsigned long long fieldMax) {
    const Limit typedLimit = static_cast<Limit>(limit & fieldMax);
    unsigned long long expected = 0;
    const bool ok = model(text, flags, static_cast<unsigned long long>(typedLimit), &expected);
    T value = static_cast<T>(0x5A);  // must stay as it is on a refusal
    const bool got = routine(text.c_str(), flags, typedLimit, &value) != 0;
    if (got != ok) fail(ok ? "a good value was refused" : "a bad value was taken", text);
    if (ok && static_cast<unsigned long long>(value) != expected) fail("the value differs from the model", text);
    if (!ok && value != static_cast<T>(0x5A)) fail("a refusal stored a value", text);
}

void checkQuoteCopy(qtzfuzz::Input &in, const std::string &value) {
    const size_t size = in.u8() % 80;
    qtzfuzz::Exact dest(std::string(size, '\x7F').data(), size);
    // One pair of enclosing double quotes goes; one quote alone stays.
    std::string copied = value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') copied = value.substr(1, value.size() - 2);
    const bool refused = (!value.empty() && value[0] == '\'') || copied.size() + 1 > size;
    FILE *saved = stdout;
    stdout = qtzfuzz::devNull();  // the single-quote refusal prints there
    const int result = noQuoteStrncpy(dest.text(), value.c_str(), size);
    stdout = saved;
    if (result != (refused ? 1 : 0)) fail("noQuoteStrncpy result differs from the model", value);
    if (refused) {
        for (size_t i = 0; i < size; ++i)
            if (dest.data()[i] != 0x7F) fail("a refused copy changed its destination", value);
    } else if (memcmp(dest.data(), copied.c_str(), copied.size() + 1) != 0) {
        fail("noQuoteStrncpy copied another text", value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const unsigned routine = in.u8() % 8;
    const unsigned flags = in.u8() & (QTZ_NUM_HEX | QTZ_NUM_NONEMPTY);
    const unsigned long long limit = in.u32() | static_cast<unsigned long long>(in.u32()) << 32;
    g_oneBaseMode = in.u8() & 1;
    const std::string text = in.text();

    switch (routine) {
    case 0: {
        unsigned long long expected = 0;
        const bool ok = model(text, flags, limit, &expected);
        _QTZ_U64 value = 0x5A;
        const bool got = readNumber(text.c_str(), flags, limit, &value) != 0;
        if (got != ok) fail(ok ? "a good value was refused" : "a bad value was taken", text);
        if (ok && value != expected) fail("the value differs from the model", text);
        if (!ok && value != 0x5A) fail("a refusal stored a value", text);
        break;
    }
    case 1: checkTyped<QTZ_U8, QTZ_U8>(readNumberU8, text, flags, limit, 0xFF); break;
    case 2: checkTyped<QTZ_U16, QTZ_U16>(readNumberU16, text, flags, limit, 0xFFFF); break;
    case 3: checkTyped<QTZ_U32, QTZ_U32>(readNumberU32, text, flags, limit, 0xFFFFFFFF); break;
    case 4: {
        const int max = static_cast<int>(static_cast<QTZ_U32>(limit));
        unsigned long long expected = 0;
        const bool ok = max >= 0 && model(text, flags, static_cast<unsigned long long>(max), &expected);
        int value = 0x5A;
        const bool got = readNumberInt(text.c_str(), flags, max, &value) != 0;
        if (got != ok) fail(ok ? "a good value was refused" : "a bad value was taken", text);
        if (ok && static_cast<unsigned long long>(value) != expected) fail("the value differs from the model", text);
        if (!ok && value != 0x5A) fail("a refusal stored a value", text);
        break;
    }
    case 5: {
        // An id: read up to the largest id plus the base, then reduced by it.
        const QTZ_U32 maxId = static_cast<QTZ_U32>(limit);
        unsigned long long typed = 0;
        const bool ok = model(text, flags, static_cast<unsigned long long>(maxId) + g_oneBaseMode, &typed) &&
                        typed >= g_oneBaseMode;
        QTZ_U32 id = 0x5A;
        const bool got = readId(text.c_str(), flags, maxId, &id) != 0;
        if (got != ok) fail(ok ? "a good id was refused" : "a bad id was taken", text);
        if (ok && id != typed - g_oneBaseMode) fail("the id differs from the model", text);
        if (!ok && id != 0x5A) fail("a refusal stored an id", text);
        break;
    }
    case 6: {
        bool digits = true;
        for (char c : text) digits = digits && c >= '0' && c <= '9';
        if ((isNumber(text.c_str()) != 0) != digits) fail("isNumber differs from the model", text);
        break;
    }
    default: checkQuoteCopy(in, text); break;
    }
    g_oneBaseMode = 0;
    return 0;
}
