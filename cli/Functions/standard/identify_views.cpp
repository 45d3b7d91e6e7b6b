// Labelled views of Identify Controller and Identify Namespace data. Every
// field is read by its byte offset and never past the 4096 bytes.
#include "Functions/standard/identify_views.h"

#include "common.h"

#include <string>

namespace {

// Prints Identify data as labelled lines, taking each field from the raw buffer by byte offset.
// IdentifyBytes wraps the buffer and does the reading, with numbers low byte first and texts cut
// at their NUL. The controller view walks tables of offsets in step with a list of labels, while
// the namespace view keeps label and offset together in one table. The _show functions at the end
// only cast their structures to bytes and print to stream.
constexpr int kControllerWidth = 24;
constexpr int kNamespaceWidth = 20;
constexpr size_t kSubnqnTextMax = 255;

// Borrows the buffer without copying or freeing it. The caller must supply QTZ_IDENTIFY_DATA_SIZE
// bytes that outlive the object, since the range checks rely on that size and not on the real one.
class IdentifyBytes {
public:
    explicit IdentifyBytes(const QTZ_U8 *data) : data_(data) {}

    // Joins width bytes, lowest first: 0x34 0x12 reads as 0x1234. The width may be at most 8, the
    // size of the result.
    unsigned long long le(size_t offset, size_t width) const {
        unsigned long long value = 0;
        // A field that would cross the end reads as 0 as a whole, not as a partial number.
        if (offset + width > QTZ_IDENTIFY_DATA_SIZE) return 0;
        // The cast has to come before the shift, because a promoted byte is an int and cannot be
        // shifted by 32 or more.
        for (size_t i = 0; i < width; ++i) value |= static_cast<unsigned long long>(data_[offset + i]) << (8 * i);
        return value;
    }
    unsigned byte(size_t offset) const { return static_cast<unsigned>(le(offset, 1)); }
    unsigned word(size_t offset) const { return static_cast<unsigned>(le(offset, 2)); }
    unsigned dword(size_t offset) const { return static_cast<unsigned>(le(offset, 4)); }

    // A text field of fixed width: up to its first NUL, leading blanks dropped.
    std::string text(size_t offset, size_t width) const {
        std::string value;
        if (offset + width > QTZ_IDENTIFY_DATA_SIZE) return value;
        // Only leading blanks are skipped; padding behind the text stays in the result. A field of
        // nothing but blanks comes back empty, which subnqnText relies on.
        size_t i = 0;
        while (i < width && data_[offset + i] == ' ') ++i;
        for (; i < width && data_[offset + i] != 0; ++i) value += static_cast<char>(data_[offset + i]);
        return value;
    }

    // The subsystem NQN text: blanks for NUL and unprintable bytes, then the
    // byte after the text as a decimal number.
    std::string subnqn() const {
        std::string value;
        // The text keeps its full length, one character for each byte, because a NUL becomes a
        // blank and does not end it.
        for (size_t i = 0; i < QTZ_IDENTIFY_SUBNQN_TEXT_LENGTH; ++i) {
            const unsigned c = byte(QTZ_IDENTIFY_SUBNQN_OFFSET + i);
            value += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
        }
        // The number follows without a separator, so a byte of 0 adds the digit "0" to the end.
        return value + std::to_string(byte(QTZ_IDENTIFY_SUBNQN_OFFSET + QTZ_IDENTIFY_SUBNQN_TEXT_LENGTH));
    }

    // The subsystem NQN as text: at most 255 characters up to the first NUL,
    // leading blanks dropped; "Unknown" when nothing is left.
    std::string subnqnText() const {
        // Unlike subnqn, this keeps unprintable bytes ahead of the first NUL as they are.
        const std::string value = text(QTZ_IDENTIFY_SUBNQN_OFFSET, kSubnqnTextMax);
        return value.empty() ? "Unknown" : value;
    }

private:
    const QTZ_U8 *data_;
};

void hexLine(FILE *out, int width, const char *label, unsigned value) {
    fprintf(out, fmt_Hex, width, label, value);
}

// The width should be at most 4 bytes, since hexRows narrows the value to unsigned before
// printing.
struct ByteRow {
    const char *label;
    size_t offset;
    size_t width;
};

void hexRows(FILE *out, int width, const IdentifyBytes &id, const ByteRow *rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
        hexLine(out, width, rows[i].label, static_cast<unsigned>(id.le(rows[i].offset, rows[i].width)));
}

// A field by its offset and width in bytes.
struct Span {
    size_t offset;
    size_t width;
};

// Takes the row count from the array type, so a table can grow without a number to update. The
// call inside passes a count and therefore reaches the overload above, not this one.
template <size_t N>
void hexRows(FILE *out, int width, const IdentifyBytes &id, const ByteRow (&rows)[N]) {
    hexRows(out, width, id, rows, N);
}

// The fields of the detailed controller view in their order, each with the
// label the identify command gives it.
const ControllerViewLabels kIdentifyLabels = {{
    "VID:",           "SSVID:",          "SN:",             "MN:",           "FR:",
    "RAB:",           "IEEE[0]:",        "IEEE[1]:",        "IEEE[2]:",      "MIC:",
    "MDTS:",          "OACS:",           "ACL:",            "AERL:",         "FRMW:",
    "LPA:",           "ELPE:",           "NPSS:",           "AVSCC:",        "TNVMCAP_LOW:",
    "TNVMCAP_HIGH:",  "UNVMCAP_LOW:",    "UNVMCAP_HIGH:",   "TNVMCAP(Bytes):", "TNVMCAP(GB):",
    "UNVMCAP(Bytes):", "UNVMCAP(GB):",   "SQES:",           "CQES:",         "NN:",
    "ONCS:",          "FUSES:",          "FNA:",            "VWC:",          "AWUN:",
    "AWUPF:",         "NVSCC:",          "ACWU:",           "SQLS:",         "SUBNQN:",
}};

}  // namespace

// Labels are matched by position alone: each line printed takes the next one. The 2 ids, 3 texts,
// 14 head fields, 8 capacity lines, 12 tail fields and the NQN use 40 labels, so adding, removing
// or moving a line needs the same change in every label list passed in.
void printIdentifyControllerView(FILE *out, const QTZ_U8 *data, const ControllerViewLabels &labels,
                                 SubnqnForm subnqn) {
    const IdentifyBytes id(data);
    const int w = kControllerWidth;
    const char *const *label = labels.data();
    fprintf(out, "\nNVME identify Information :\n\n");
    static const Span ids[] = {{0, 2}, {2, 2}};
    for (const Span &row : ids) hexLine(out, w, *label++, static_cast<unsigned>(id.le(row.offset, row.width)));
    fprintf(out, fmt_Str, w, *label++, id.text(4, 20).c_str());
    fprintf(out, fmt_Str, w, *label++, id.text(24, 40).c_str());
    fprintf(out, fmt_Str, w, *label++, id.text(64, 8).c_str());
    // Each entry is an offset and a width. The list jumps from byte 77 to 256, so the fields
    // between them are not shown.
    static const Span head[] = {
        {72, 1},  {73, 1},  {74, 1},  {75, 1},  {76, 1},  {77, 1},  {256, 2},
        {258, 1}, {259, 1}, {260, 1}, {261, 1}, {262, 1}, {263, 1}, {264, 1},
    };
    for (const Span &row : head) hexLine(out, w, *label++, static_cast<unsigned>(id.le(row.offset, row.width)));

    // Both capacities are 16-byte numbers, read as two halves of 8 bytes. These low halves are
    // kept because the decimal lines below use them again; the high halves appear in hex only.
    const unsigned long long tnvmcap = id.le(280, 8), unvmcap = id.le(296, 8);
    fprintf(out, fmt_Hex64, w, *label++, tnvmcap);
    fprintf(out, fmt_Hex64, w, *label++, id.le(288, 8));
    fprintf(out, fmt_Hex64, w, *label++, unvmcap);
    fprintf(out, fmt_Hex64, w, *label++, id.le(304, 8));
    fprintf(out, fmt_Num64, w, *label++, static_cast<unsigned long>(tnvmcap));
    // Shifting by 30 divides by 2^30 and drops the remainder: 1000204886016 bytes show as 931.
    fprintf(out, fmt_Num, w, *label++, static_cast<long>(tnvmcap >> 30));
    fprintf(out, fmt_Num64, w, *label++, static_cast<unsigned long>(unvmcap));
    fprintf(out, fmt_Num, w, *label++, static_cast<long>(unvmcap >> 30));

    // Gaps between the offsets, such as 514 to 515 and 534 to 535, are bytes this view leaves out.
    static const Span tail[] = {
        {512, 1}, {513, 1}, {516, 4}, {520, 2}, {522, 2}, {524, 1},
        {525, 1}, {526, 2}, {528, 2}, {530, 1}, {532, 2}, {536, 4},
    };
    for (const Span &row : tail) hexLine(out, w, *label++, static_cast<unsigned>(id.le(row.offset, row.width)));
    // Takes the last label, so the pointer is not moved on. The caller's SubnqnForm picks the
    // fixed-length text with its trailing number or the trimmed one with "Unknown".
    fprintf(out, fmt_Str, w, *label, (subnqn == SubnqnForm::Printable ? id.subnqn() : id.subnqnText()).c_str());
    fprintf(out, "\n");
}

// A short view with labels of its own, so changes to the label lists do not affect it.
void printIdentifyControllerSummary(FILE *out, const QTZ_U8 *data) {
    const IdentifyBytes id(data);
    fprintf(out, "\nNVME identify Information :\n\n");
    fprintf(out, "PCI Vendor ID                       : 0x%x\n", id.word(0));
    fprintf(out, "Serial Number                       : %s\n", id.text(4, 20).c_str());
    fprintf(out, "Model Number                        : %s\n", id.text(24, 40).c_str());
    fprintf(out, "Firmware Revision                   : %s\n", id.text(64, 8).c_str());
    // This is the raw exponent, not a size: 5 stands for 2^5 = 32 pages of the controller's
    // minimum page size.
    fprintf(out, "Maximum Data Transfer Size          : 0x%x\n", id.byte(77));
    fprintf(out, "Number of Namespaces                : %u\n", id.dword(516));
    fprintf(out, "\n");
}

void printIdentifyController(FILE *out, const QTZ_U8 *data) {
    printIdentifyControllerView(out, data, kIdentifyLabels, SubnqnForm::Printable);
}

// Prints sizes first, then the single fields, then one block for each LBA format the namespace
// reports.
void printIdentifyNamespace(FILE *out, const QTZ_U8 *data) {
    const IdentifyBytes id(data);
    const int w = kNamespaceWidth;
    // The three sizes count logical blocks, not bytes; the block size follows from the DS value of
    // the format in use.
    fprintf(out, fmt_Hex64, w, "NSZE:", id.le(0, 8));
    fprintf(out, fmt_Hex64, w, "NCAP:", id.le(8, 8));
    fprintf(out, fmt_Hex64, w, "NUSE:", id.le(16, 8));
    // Rows are printed in table order. The offsets jump from 38 to 120, where the EUI-64 begins,
    // shown one byte per line.
    static const ByteRow fields[] = {
        {"NSFEAT:", 24, 1}, {"nlbaf:", 25, 1},    {"flbas:", 26, 1},    {"mc:", 27, 1},
        {"dpc:", 28, 1},    {"dps:", 29, 1},      {"nmic:", 30, 1},     {"rescap:", 31, 1},
        {"fpi:", 32, 1},    {"dlfeat:", 33, 1},   {"nawun:", 34, 2},    {"nawupf:", 36, 2},
        {"nacwu:", 38, 2},  {"eui64[0]:", 120, 1}, {"eui64[1]:", 121, 1}, {"eui64[2]:", 122, 1},
        {"eui64[3]:", 123, 1}, {"eui64[4]:", 124, 1}, {"eui64[5]:", 125, 1}, {"eui64[6]:", 126, 1},
        {"eui64[7]:", 127, 1},
    };
    hexRows(out, w, id, fields);

    // nlbaf is 0's based and 8 bits wide, so 255 wraps to no formats at all.
    const unsigned formats = (id.byte(25) + 1) & 0xFFu;
    for (unsigned i = 0; i < formats; ++i) {
        // Each format takes 4 bytes from offset 128, so format 2 starts at 136. The highest index,
        // 254, ends at byte 1147, well inside the data.
        const size_t entry = 128 + 4 * static_cast<size_t>(i);
        fprintf(out, fmt_Num, w, "[LBAF]", static_cast<long>(i));
        hexLine(out, w, "  MS:", id.word(entry));
        // DS is a power of two: 9 means blocks of 512 bytes and 12 means 4096.
        hexLine(out, w, "  DS:", id.byte(entry + 2));
        hexLine(out, w, "  RP:", id.byte(entry + 3));
    }
}

// The structure is read as plain bytes, so the offsets above decide what is shown, not its member
// names.
void _showIDDetail(PQTZ_IDENTIFY_CONTROLLER_DATA data) {
    printIdentifyController(stream, reinterpret_cast<const QTZ_U8 *>(data));
}

void _showNSDetail(pid_ns data) { printIdentifyNamespace(stream, reinterpret_cast<const QTZ_U8 *>(data)); }
