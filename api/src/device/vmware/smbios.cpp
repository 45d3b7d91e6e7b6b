/*
 * Finds the number of the slot that holds a given PCI bus by reading SMBIOS data. The entry point
 * is read and verified first, then its table length and structure limits drive a walk over the
 * table for a system slot in use on that bus. The result starts at -1 and is written only on a
 * match, so every failure on the way leaves -1. Buffers from read_SM_file belong to the function
 * that called it.
 */
#include "device/vmware/smbios.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "function/log/common/qtz_log.h"

namespace {

// Enough for both entry points: the 64-bit one has 24 bytes and the 32-bit one 31.
const size_t kEntryPointRead = 32;
const size_t kEntryPoint64 = 24;
const size_t kEntryPoint32 = 31;

const QTZ_U8 kTypeSlot = 9;
const QTZ_U8 kTypeEnd = 127;
const QTZ_U8 kSlotInUse = 4;
// Offsets from the type byte of a slot structure, for its usage, its ID and its bus number.
const size_t kSlotUsage = 7;
const size_t kSlotId = 9;
const size_t kSlotBus = 0x0F;

/* Position just past the double NUL at or after `pos`, or `length` + 1 when
 * the table ends first. */
size_t pastDoubleNul(const QTZ_U8 *table, size_t length, size_t pos)
{
    while (pos + 1 < length && (table[pos] != 0 || table[pos + 1] != 0))
        pos++;
    // A double NUL in the last two bytes gives exactly length, so length + 1 can only mean that
    // none was found.
    return pos + 1 < length ? pos + 2 : length + 1;
}

QTZ_U8 busOf(const char *position)
{
    // Parsing stops at the first character that isn't a hex digit, so "3b:00.0" gives 0x3B. The
    // text must start with the bus, without a PCI domain before it.
    unsigned long bus = strtoul(position, nullptr, 16);
    return (QTZ_U8)bus;
}

}  // namespace

// Returns 1 when the bytes add up to 0 modulo 256, as SMBIOS requires of its entry points.
int checksum(const QTZ_U8 *bytes, size_t length)
{
    QTZ_U8 sum = 0;
    for (size_t i = 0; i < length; i++)
        sum = (QTZ_U8)(sum + bytes[i]);
    return sum == 0;
}

// Reads *length bytes from base into a buffer that the caller frees. For a regular file *length
// may be lowered to what is there, so callers must use the new value. Null means failure; a
// missing file is the one case that prints nothing.
QTZ_U8 *read_SM_file(off_t base, size_t *length, const char *file)
{
    int fd = open(file, O_RDONLY);
    if (fd < 0) {
        if (errno != ENOENT)
            perror(file);
        return nullptr;
    }
    struct stat st;
    /* Only a regular file tells its size; a device is read for the length. */
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (base >= st.st_size) {
            fprintf(stderr, "%s: Can't read data beyond EOF\n", file);
            close(fd);
            return nullptr;
        }
        // With base 0, a request for 4096 bytes from a file of 100 becomes 100.
        if (*length > (size_t)(st.st_size - base))
            *length = (size_t)(st.st_size - base);
    }
    QTZ_U8 *buffer = (QTZ_U8 *)malloc(*length > 0 ? *length : 1);
    if (buffer == nullptr) {
        perror("malloc");
        close(fd);
        return nullptr;
    }
    if (lseek(fd, base, SEEK_SET) == (off_t)-1) {
        fprintf(stderr, "%s: ", file);
        perror("lseek");
        free(buffer);
        close(fd);
        return nullptr;
    }
    size_t done = 0;
    while (done < *length) {
        ssize_t n = read(fd, buffer + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            perror(file);
            free(buffer);
            close(fd);
            return nullptr;
        }
        // An early end discards what was read, so a returned buffer always holds the full *length
        // bytes.
        if (n == 0) {
            fprintf(stderr, "%s: Unexpected end of file\n", file);
            free(buffer);
            close(fd);
            return nullptr;
        }
        done += (size_t)n;
    }
    // All data has been read by now, so a failed close is reported but the buffer is still
    // returned.
    if (close(fd) != 0)
        perror(file);
    return buffer;
}

void dmi_table_decode(const QTZ_U8 *table, size_t length, QTZ_U16 count, QTZ_U32 flags, QTZ_U8 bus,
                      int *slot)
{
    size_t pos = 0;
    QTZ_U32 counted = 0;
    // A count of 0 means no limit; the end marker or the table's length then ends the walk. The
    // second test keeps the four header bytes inside the table.
    while ((count == 0 || counted < count) && pos + 4 <= length) {
        QTZ_U8 type = table[pos];
        QTZ_U8 formatted = table[pos + 1];
        if (formatted < 4) {
            /* Not a structure: go on after the next double NUL. */
            pos = pastDoubleNul(table, length, pos);
            if (pos > length)
                break;
            continue;
        }
        // Only real structures count towards the limit, not the stretches skipped above.
        counted++;
        if (type == kTypeEnd && (flags & DMI_FLAG_STOP_AT_EOT))
            break;
        // The strings follow the formatted part. The search starts behind that part, because zeros
        // among its fields would otherwise be taken for the end.
        size_t next = pos + formatted <= length ? pastDoubleNul(table, length, pos + formatted)
                                                : length + 1;
        // The two length tests come first, so the fields are read only if they lie in both the
        // structure and the table. A later match replaces an earlier one.
        if (type == kTypeSlot && formatted > kSlotBus && pos + kSlotBus < length &&
            table[pos + kSlotUsage] == kSlotInUse && table[pos + kSlotBus] == bus)
            *slot = table[pos + kSlotId];
        // Tested after the match, so a last structure whose strings are cut off can still supply
        // the slot.
        if (next > length)
            break;
        pos = next;
    }
}

void dmi_table(const char *file, QTZ_U32 length, QTZ_U16 count, QTZ_U32 flags, QTZ_U8 bus,
               int *slot)
{
    // The length comes from the entry point, so it is capped before memory is allocated for it.
    size_t size = length < QTZ_SMBIOS_TABLE_MAX ? length : QTZ_SMBIOS_TABLE_MAX;
    QTZ_U8 *table = read_SM_file(0, &size, file);
    if (table == nullptr) {
        fprintf(stderr, "Failed to read table, sorry.\n");
        return;
    }
    dmi_table_decode(table, size, count, flags, bus, slot);
    free(table);
}

// Strings are numbered from 1 and follow the formatted part. With "AB" and "CD" stored there,
// number 2 gives "CD" and number 3 gives "<BAD INDEX>". The result may point into the table, so it
// must not outlive it.
const char *dmi_string(const QTZ_U8 *dm, const QTZ_U8 *end, QTZ_U8 number)
{
    if (number == 0)
        return "Not Specified";
    if (dm + 2 > end || dm + dm[1] > end)
        return "<BAD INDEX>";
    const char *s = (const char *)dm + dm[1];
    const char *stop = (const char *)end;
    while (number > 1 && s < stop && *s != '\0') {
        const void *nul = memchr(s, 0, (size_t)(stop - s));
        if (nul == nullptr)
            return "<BAD INDEX>";
        s = (const char *)nul + 1;
        number--;
    }
    // The last test makes sure that a NUL comes before the end, so callers can treat the result as
    // an ordinary string.
    if (s >= stop || *s == '\0' || memchr(s, 0, (size_t)(stop - s)) == nullptr)
        return "<BAD INDEX>";
    return s;
}

void get_SMBIOS_slot_ID_from(const char *file, const char *position, int *slot)
{
    *slot = -1;
    QTZ_U8 bus = busOf(position);
    size_t size = kEntryPointRead;
    QTZ_U8 *ep = read_SM_file(0, &size, file);
    if (ep == nullptr)
        return;
    if (size < kEntryPoint64) {
        add_log("format error\n");
    } else if (memcmp(ep, "_SM3_", 5) == 0) {
        // The length is at byte 6 here and at byte 5 in the "_SM_" form. It is compared with the
        // bytes really read before the checksum runs over it.
        unsigned epLength = ep[6];
        if (epLength > kEntryPointRead)
            fprintf(stderr, "Entry point length too large (%u bytes, expected %u).\n", epLength,
                    (unsigned)kEntryPoint64);
        else if (epLength <= size && checksum(ep, epLength))
            dmi_table(file, QTZ_GetLE32(ep + 0x0C), 0, DMI_FLAG_STOP_AT_EOT, bus, slot);
    } else if (size < kEntryPoint32 || memcmp(ep, "_SM_", 4) != 0) {
        add_log("format error\n");
    } else {
        unsigned epLength = ep[5];
        if (epLength > kEntryPointRead) {
            fprintf(stderr, "Entry point length too large (%u bytes, expected %u).\n", epLength,
                    (unsigned)kEntryPoint32);
        } else if (epLength <= size && checksum(ep, epLength) && memcmp(ep + 16, "_DMI_", 5) == 0 &&
                   checksum(ep + 16, 15)) {
            // Byte 6 is the major and byte 7 the minor version, so 2 and 0x1F give 0x021F. The
            // version affects only the messages below, not how the table is decoded.
            QTZ_U16 version = (QTZ_U16)(ep[6] << 8 | ep[7]);
            if (version == 0x021F || version == 0x0221)
                fprintf(stderr, "SMBIOS version fixup (2.%d -> 2.%d).\n", version & 0xFF, 3);
            else if (version == 0x0233)
                fprintf(stderr, "SMBIOS version fixup (2.%d -> 2.%d).\n", 51, 6);
            // This form gives both a table length and a structure count, so the walk is bounded by
            // the count and needs no stop at the end marker.
            dmi_table(file, QTZ_GetLE16(ep + 0x16), QTZ_GetLE16(ep + 0x1C), 0, bus, slot);
        }
    }
    free(ep);
    if (*slot >= 0)
        add_log("bus 0x%x is in slot %d\n", bus, *slot);
    else
        add_log("no slot found for bus 0x%x\n", bus);
}

void get_SMBIOS_slot_ID(const char *position, int *slot)
{
    get_SMBIOS_slot_ID_from(QTZ_SMBIOS_DEVICE, position, slot);
}
