/*
 * Turns raw reply bytes into labelled lines on stream. Each view copies records out of the reply
 * through recordOf, which checks the bounds, and prints the copy with num and the shared format
 * macros. The single-record views go on with a zeroed record when the reply is too short, while
 * the two list views stop at the first entry that does not fit. No state is kept between calls,
 * and the reply is never changed.
 */
#include "Functions/varn/mfnd_views.h"

#include <string.h>

#include <string>

#include "common.h"
#include "qtz_mfnd.h"

namespace {

// These are minimum widths for the label column: _showID_MFND and the child list use 36, the two
// showChildCtrl views 20. A longer label is not cut; it pushes its value to the right.
constexpr int kIdentifyWidth = 36;
constexpr int kWidth = 20;

// Copies one record out of the reply and reports whether it fitted. The record is cleared first,
// so callers that ignore the result print zeros, not uninitialised memory.
template <class Record> bool recordOf(const QTZ_U8 *reply, size_t length, size_t offset, Record *r) {
    memset(r, 0, sizeof *r);
    // The offset is compared before the subtraction because size_t cannot go negative: with length
    // 16 and offset 20, length - offset would wrap to a huge number and pass the size test.
    if (reply == NULL || offset > length || length - offset < sizeof *r) return false;
    // memcpy is used instead of a pointer cast because an entry may start at an address not
    // aligned for its type.
    memcpy(r, reply + offset, sizeof *r);
    return true;
}

// A text field up to its first zero byte, never beyond the field.
std::string fieldText(const QTZ_U8 *field, size_t size) {
    // strnlen bounds the search, so a field filled to its last byte, with no terminator, is still
    // read correctly.
    return std::string(reinterpret_cast<const char *>(field), strnlen(reinterpret_cast<const char *>(field), size));
}

// Takes a long because fmt_Num prints with %ld; narrower fields are widened by the call.
void num(int width, const char *label, long value) { fprintf(stream, fmt_Num, width, label, value); }

}  // namespace

// The result of recordOf is not used: a missing or short reply prints an empty signature and
// zeros, and the function still returns 0.
int _showID_MFND(const QTZ_U8 *reply, size_t length) {
    QTZ_IDENTIFY_MFND m;
    recordOf(reply, length, 0, &m);
    const int w = kIdentifyWidth;
    fprintf(stream, fmt_Str, w, "Signature:", fieldText(m.sign, sizeof m.sign).c_str());
    num(w, "MFND Major Version:", m.major_ver);
    num(w, "MFND Sub Version:", m.sub_ver);
    num(w, "Maximum Physical Function Count:", m.max_physical_fun_cnt);
    num(w, "Available Physical Function Count:", m.avail_physical_fun_cnt);
    num(w, "Maximum Queue Pair Count:", m.max_queue_pair_cnt);
    num(w, "Available Queue Pair Count:", m.avail_queue_pair_cnt);
    num(w, "Maximum MSI-X Message Count:", m.max_MSI_X_msg_cnt);
    num(w, "Available MSI-X Message Count:", m.avail_MSI_X_msg_cnt);
    num(w, "Maximum Namespace Count:", m.max_ns_cnt);
    num(w, "Available Namespace Count:", m.avail_ns_cnt);
    num(w, "Total NVM Storage Size:", m.total_NVM_storage_size);
    num(w, "Available NVM Storage Size:", m.avail_NVM_storage_size);
    num(w, "Storage Provision Granularity:", m.storage_provision_granularity);
    num(w, "Total Read Bandwidth:", m.total_read_bandwidth);
    num(w, "Available Read Bandwidth:", m.avail_read_bandwidth);
    num(w, "Total Write Bandwidth:", m.total_write_bandwidth);
    num(w, "Available Write Bandwidth:", m.avail_write_bandwidth);
    num(w, "Total Read IOPS:", m.total_read_iops);
    num(w, "Available Read IOPS:", m.avail_read_iops);
    num(w, "Total Write IOPS:", m.total_write_iops);
    num(w, "Available Write IOPS:", m.avail_write_iops);
    num(w, "Features:", m.features);
    num(w, "Maximum Supported Child Controller Namespace Count:", m.max_support_child_controller_ns_cnt);
    return 0;
}

int _showID_MFND_NS_child(const QTZ_U8 *reply, size_t length) {
    QTZ_U16 count = 0;
    // A reply too short for the count leaves it 0, so the header line shows 0 and the loop does
    // not run.
    if (reply != NULL && length >= sizeof count) memcpy(&count, reply, sizeof count);
    const int w = kIdentifyWidth;
    num(w, "Number of returned Child Controller Properties Entry:", count);
    // Entries start where the list structure places them, not right behind the count, so entry i
    // is read at first + i * sizeof e.
    const size_t first = offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST, entries);
    for (size_t i = 0; i < count; ++i) {
        QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY e;
        // The reply holds at most 31 entries: a larger count shows those.
        if (!recordOf(reply, length, first + i * sizeof e, &e)) break;
        num(w, "Child Controller ID:", e.ccid);
        fprintf(stream, fmt_Str, w, "Serial number:", fieldText(e.sn, sizeof e.sn).c_str());
        fprintf(stream, fmt_Hex, w, "Flags:", e.flags);
        // Tested as a bit, so the counts also appear when other flags are set beside it. Without
        // the bit the four lines are left out instead of being shown as zeros.
        if (e.flags & QTZ_MFND_FLAG_RESOURCES) {
            num(w, "I/O queue pair count:", e.IO_queue_pair_cnt);
            num(w, "MSI-X message count:", e.MSI_X_msg_cnt);
            num(w, "Namespace count:", e.ns_cnt);
            num(w, "Storage Provision Unit Count:", static_cast<long>(e.storage_provision_unit_cnt));
        }
    }
    return 0;
}

// As in _showID_MFND, a reply that is too short prints zeros.
void showChildCtrlProperties(const QTZ_U8 *reply, size_t length) {
    VARN_CHILD_CTRL_PROPERTIES p;
    recordOf(reply, length, 0, &p);
    fputs("Namespace properties:\n", stream);
    num(kWidth, "Metadata Size:", p.ms);
    num(kWidth, "LBA Data Size:", p.lbads);
    num(kWidth, "Data Protection Type Settings:", p.dps);
    num(kWidth, "Namespace Sharing Capabilities:", p.nmic);
}

void showChildCtrlEventLog(const QTZ_U8 *reply, size_t length) {
    // The count is the first byte. A null or empty reply counts as 0 and takes the path for an
    // empty log.
    QTZ_U8 count = reply != NULL && length > 0 ? reply[0] : 0;
    if (count == 0) {
        fputs("No entries exist\n", stream);
        return;
    }
    const size_t first = offsetof(VARN_CHILD_CTRL_EVENT, entries);
    for (size_t i = 0; i < count; ++i) {
        VARN_CHILD_CTRL_EVENT_ENTRY e;
        // A count larger than the reply can hold ends the list quietly here; entries already
        // printed stay.
        if (!recordOf(reply, length, first + i * sizeof e, &e)) break;
        num(kWidth, "Child Controller ID:", e.childCtrlID);
        num(kWidth, "Child Log page Identifier:", e.childLogPageIdentifier);
        num(kWidth, "Events:", static_cast<long>(e.flags));
        const bool valid = (e.flags & QTZ_MFND_EVENT_LOG_PAGE_VALID) != 0;
        const bool fatal = (e.flags & QTZ_MFND_EVENT_FATAL_STATUS) != 0;
        if (valid) fprintf(stream, fmt_Str, kWidth, "Log Page Identifier Valid:", "Yes");
        if (fatal) fprintf(stream, fmt_Str, kWidth, "Controller Fatal Status:", "Yes");
        // The raw events value is printed above in any case; this line marks an entry with neither
        // of the two known bits set.
        if (!valid && !fatal) fprintf(stream, fmt_Str, kWidth, "Unknown", "");
        fputs("\n", stream);
    }
}
