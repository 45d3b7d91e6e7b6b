/*
 * Turns typed text into bounded numbers, ids, codes and copied strings, and turns codes and raw
 * bytes back into text. All number reading funnels through readNumber, which parses and checks the
 * limit; readInto narrows its result, and the typed forms and readId add only their own limits.
 * Keyword, RAID and event lookups scan small constant tables or literals and give a fixed fallback
 * when nothing matches. Most results travel by return value, while dumpContent writes to the
 * shared stream and readId depends on g_oneBaseMode.
 */
#include "utility.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "common.h"
#include "qtz_flash.h"

QTZ_BOOLEAN isNumber(const char *text)
{
    if (text == NULL) return 0;
    // Comparing with literal digits keeps the locale and negative char values out of the test.
    for (const char *p = text; *p != '\0'; p++)
        if (*p < '0' || *p > '9') return 0;
    return 1;
}

char *strlwr(char *text)
{
    // Only ASCII letters change, so bytes of multi-byte characters pass through untouched. The
    // text must be writable and not NULL.
    for (char *p = text; *p != '\0'; p++)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return text;
}

// The first error found is the one reported: writeError, then the flush, then the stream's error
// flag, then the close.
int closeOutputFile(FILE *out, const char *name, int writeError)
{
    /* A write error seen earlier leaves only the stream's error flag behind;
     * its errno may be gone, so such a stream reports EIO. */
    int error = writeError;
    // Cleared so that a flush failing without setting errno is reported as EIO and not with a
    // stale reason.
    errno = 0;
    if (fflush(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (ferror(out) && error == 0) error = EIO;
    errno = 0;
    // fclose stands left of the && so that it runs even when an error is already known; swapping
    // the operands would leave the file open.
    if (fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return 0;
    fprintf(stderr, "Cannot write output file '%s': %s\n", name, strerror(error));
    return 1;
}

int noQuoteStrncpy(char *dest, const char *value, size_t destSize)
{
    if (value == NULL) return 1;
    if (value[0] == '\'') {
        printf("Please use double quotation mark to include strings.\n");
        return 1;
    }
    size_t len = strlen(value);
    const char *from = value;
    // The length test keeps a lone double quote from serving as both the opening and the closing
    // one, which would take len below zero.
    if (len >= 2 && value[0] == '"' && value[len - 1] == '"') {
        from = value + 1;
        len -= 2;
    }
    // Equality is refused too because the NUL needs a byte: a 13-byte buffer takes 12 characters.
    // A destSize of 0 refuses even the empty text.
    if (dest == NULL || len >= destSize) return 1;
    memcpy(dest, from, len);
    dest[len] = '\0';
    return 0;
}

namespace {

struct RaidName {
    const char *keyword;
    QTZ_U8 code;
    const char *text;
};

// One table serves both directions, so keywords and codes must each stay unique. No row may use
// 0xFF, which chooseRaidMode returns for an unknown keyword.
const RaidName kRaidNames[] = {
    {"0", 0x00, "RAID0"},  {"1", 0x01, "RAID1"},   {"10", 0x10, "RAID10"}, {"5", 0x05, "RAID5"},
    {"50", 0x50, "RAID50"}, {"6", 0x06, "RAID6"}, {"60", 0x60, "RAID60"}, {"JBOD", 0x0F, "JBOD"},
};

}  // namespace

QTZ_U8 chooseRaidMode(const char *keyword)
{
    for (const RaidName &r : kRaidNames)
        if (strcmp(keyword, r.keyword) == 0) return r.code;
    return 0xFF;
}

const char *RaidModeStr(QTZ_U8 mode)
{
    for (const RaidName &r : kRaidNames)
        if (r.code == mode) return r.text;
    return "unknown";
}

QTZ_U8 chooseBGAAction(const char *keyword)
{
    if (strcmp(keyword, "start") == 0) return 0;
    if (strcmp(keyword, "stop") == 0) return 3;
    return 0xFF;
}

void dumpContent(const void *data, int length)
{
    const QTZ_U8 *bytes = static_cast<const QTZ_U8 *>(data);
    fprintf(stream, "[RAW Data]\n");
    fprintf(stream, "      ");
    for (int i = 0; i < 16; i++) fprintf(stream, "%02d ", i);
    fprintf(stream, "\n");
    for (int i = 0; i < length; i++) {
        // Also true at offset 0, which leaves an empty line between the column numbers and the
        // first row. Byte 16 starts the row headed 0016.
        if (i % 16 == 0) fprintf(stream, "\n%04d  ", i);
        fprintf(stream, "%02x ", bytes[i]);
    }
    fprintf(stream, "\n");
}

namespace {

// The text is a printf template, so its conversions must agree with the arguments the caller
// passes.
struct EventText {
    QTZ_U16 code;
    const char *text;
};

const EventText kControllerEvents[] = {
    {0, "Background activity rate changed to %d%%"},
    {1, "Shutdown command received from host"},
    {8, "Auto-rebuild has been disabled"},
    {9, "Auto-rebuild has been enabled"},
    {10, "No configuration exist"},
};

const EventText kPDEvents[] = {
    {0, "physical disk %d is plugged in"},
    {1, "physical disk %d is plugged out"},
    {2, "physical disk %d is set down"},
    {3, "request to physical disk %d is timed out"},
    {4, "physical disk %d read write error"},
    {5, "physical disk %d DFT added"},
    {6, "physical disk %d DFT is removed and fixed"},
    {7, "physical disk %d DFT is removed but not fixed"},
    {10, "Capacity of physical disk %d is too small to be used for auto-rebuild"},
    {20, "Physical disk %d read error"},
    {21, "Physical disk %d write error"},
};

// The progress rows 15, 25 and 35 take two numbers, the disk and then the percentage; the others
// take the disk alone.
const EventText kVDEvents[] = {
    {0, "virtual disk %d is offline"},
    {1, "virtual disk %d is online"},
    {2, "virtual disk %d is degraded"},
    {4, "virtual disk %d is created"},
    {5, "virtual disk %d is deleted"},
    {7, "Import virtual disk %d completed"},
    {9, "physical disk of virtual disk %d is missing"},
    {10, "init on virtual disk %d started"},
    {13, "init on virtual disk %d aborted"},
    {14, "init on virtual disk %d completed"},
    {15, "init on virtual disk %d is %d%% done"},
    {16, "init on virtual disk %d terminated"},
    {20, "rebuild on virtual disk %d started"},
    {23, "rebuild on virtual disk %d aborted"},
    {24, "rebuild on virtual disk %d completed"},
    {25, "rebuild on virtual disk %d is %d%% done"},
    {26, "rebuild on virtual disk %d terminated"},
    {30, "media Patrol on virtual disk %d started"},
    {33, "media Patrol on virtual disk %d aborted"},
    {34, "media Patrol on virtual disk %d completed"},
    {35, "media Patrol on virtual disk %d is %d%% done"},
    {36, "media Patrol on virtual disk %d terminated"},
};

template <size_t N>
const char *findEvent(const EventText (&table)[N], QTZ_U16 code)
{
    for (const EventText &e : table)
        if (e.code == code) return e.text;
    return "Unknown error";
}

}  // namespace

const char *EventMessage(QTZ_U16 eventClass, QTZ_U16 code)
{
    switch (eventClass) {
    case 1:
        return findEvent(kControllerEvents, code);
    case 2:
        return findEvent(kPDEvents, code);
    case 3:
        return findEvent(kVDEvents, code);
    case 4:
    case 5:
        return "Not define yet.";
    default:
        return "Unknown event";
    }
}

// The flash engine's table and CRC serve the shell too.
const QTZ_U32 (&crc32Table)[256] = crc_tab;

QTZ_U32 calCRC32(const QTZ_U8 *data, QTZ_U16 count)
{
    return crc32(0xFFFFFFFFu, data, count);
}

QTZ_U32 pow_nvme(QTZ_U8 base, QTZ_U8 power)
{
    double v = pow(static_cast<double>(base), static_cast<double>(power));
    // Converting a double beyond 32 bits to an integer is undefined, so the limit is tested first;
    // 2 to the 32nd is already refused. The negated form catches NaN as well as infinity.
    if (!(v < 4294967296.0)) return 0xFFFFFFFFu;
    return static_cast<QTZ_U32>(v);
}

QTZ_BOOLEAN readNumber(const char *text, unsigned int flags, _QTZ_U64 maxValue, _QTZ_U64 *value)
{
    if (text == NULL) return 0;
    if (text[0] == '\0') {
        if (flags & QTZ_NUM_NONEMPTY) return 0;
        *value = 0;
        return 1;
    }

    const char *digits = text;
    unsigned base = 10;
    // The search covers the whole text so that "10x5" is refused as malformed hexadecimal. "0X10"
    // does not match and fails at the X as decimal.
    if ((flags & QTZ_NUM_HEX) && strstr(text, "0x") != NULL) {
        if (strncmp(text, "0x", 2) != 0 || text[2] == '\0') return 0;
        digits = text + 2;
        base = 16;
    }

    _QTZ_U64 v = 0;
    for (const char *p = digits; *p != '\0'; p++) {
        unsigned d;
        if (*p >= '0' && *p <= '9')
            d = static_cast<unsigned>(*p - '0');
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = static_cast<unsigned>(*p - 'a' + 10);
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = static_cast<unsigned>(*p - 'A' + 10);
        else
            return 0;
        // Checks before multiplying, so v can neither wrap nor pass the limit. With maxValue 255,
        // "256" arrives at v = 25, d = 6 and (255 - 6) / 10 = 24, so it is refused; "255" gives 25
        // and passes. Testing d first keeps the subtraction from wrapping.
        if (d > maxValue || v > (maxValue - d) / base) return 0;
        v = v * base + d;
    }
    *value = v;
    return 1;
}

namespace {

// The cast loses nothing as long as maxValue fits T, which the typed callers ensure through their
// parameter types.
template <typename T>
QTZ_BOOLEAN readInto(const char *text, unsigned int flags, _QTZ_U64 maxValue, T *value)
{
    _QTZ_U64 v;
    if (!readNumber(text, flags, maxValue, &v)) return 0;
    *value = static_cast<T>(v);
    return 1;
}

}  // namespace

QTZ_BOOLEAN readNumberU8(const char *text, unsigned int flags, QTZ_U8 maxValue, QTZ_U8 *value)
{
    return readInto(text, flags, maxValue, value);
}

QTZ_BOOLEAN readNumberU16(const char *text, unsigned int flags, QTZ_U16 maxValue, QTZ_U16 *value)
{
    return readInto(text, flags, maxValue, value);
}

QTZ_BOOLEAN readNumberU32(const char *text, unsigned int flags, QTZ_U32 maxValue, QTZ_U32 *value)
{
    return readInto(text, flags, maxValue, value);
}

QTZ_BOOLEAN readNumberInt(const char *text, unsigned int flags, int maxValue, int *value)
{
    // A negative limit would become a huge unsigned one in the cast below.
    if (maxValue < 0) return 0;
    return readInto(text, flags, static_cast<_QTZ_U64>(maxValue), value);
}

QTZ_BOOLEAN readId(const char *text, unsigned int flags, QTZ_U32 maxId, QTZ_U32 *id)
{
    _QTZ_U64 v;
    // The limit is widened to 64 bits before the base is added, so a maxId of 0xFFFFFFFF does not
    // wrap. With a base of 1 and maxId 255, "256" gives id 255.
    if (!readNumber(text, flags, static_cast<_QTZ_U64>(maxId) + g_oneBaseMode, &v)) return 0;
    // Must precede the subtraction, which would wrap: in one-base mode "0", or an accepted empty
    // text, is refused here.
    if (v < g_oneBaseMode) return 0;
    *id = static_cast<QTZ_U32>(v - g_oneBaseMode);
    return 1;
}
