// The Identify Controller and Identify Namespace views on fixture data.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

#include "Functions/standard/identify_views.h"
#include "print_capture.h"

namespace {

// Exactly 4096 bytes on the heap, so a read past them is caught by the
// address sanitizer.
struct IdentifyBuffer {
    // The empty parentheses zero the array, so a field that a test does not set reads as 0.
    std::unique_ptr<QTZ_U8[]> bytes{new QTZ_U8[QTZ_IDENTIFY_DATA_SIZE]()};
    QTZ_U8 *data() { return bytes.get(); }
    // Stores the value lowest byte first, as Identify data is laid out: put(0, 0x1F9A, 2) writes
    // 9A and then 1F. The width may be at most 8, or the shift would pass the size of the value.
    void put(size_t offset, unsigned long long value, size_t width) {
        for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<QTZ_U8>(value >> (8 * i));
    }
    // The terminating NUL is not copied, so a text can fill its field to the last byte; what
    // follows it keeps its former content.
    void text(size_t offset, const char *value) { memcpy(&bytes[offset], value, strlen(value)); }
};

IdentifyBuffer fixtureController() {
    IdentifyBuffer id;
    id.put(0, 0x1F9A, 2);
    id.put(2, 0x1D49, 2);
    // The field is 20 bytes long. The view drops the three leading blanks, keeps the two trailing
    // ones and stops at the zero bytes after them.
    id.text(4, "   SN123456  ");
    // The firmware text starts right behind this at byte 64, so a print without a length limit
    // would run on into it.
    id.text(24, "QTZ RAID Controller Model 2820 with long");  // all 40 bytes, no NUL
    id.text(64, "1.0.0.39");
    id.put(72, 6, 1);
    // Gives 0x11, 0x22 and 0x33 in memory, the order of the three IEEE rows.
    id.put(73, 0x332211, 3);
    id.put(77, 5, 1);
    id.put(78, 0x4242, 2);  // CNTLID, not shown
    id.put(256, 0x16, 2);
    // Bytes 258 to 264 are seven one-byte fields in a row, shown as ACL, AERL, FRMW, LPA, ELPE,
    // NPSS and AVSCC.
    const QTZ_U8 bytes258[] = {3, 7, 0x0E, 2, 63, 0, 1};
    memcpy(id.data() + 258, bytes258, sizeof(bytes258));
    // In decimal this is 2000393515008, and divided by 2^30 it gives the 1863 of the GB row.
    id.put(280, 0x1D1C0BEB000ull, 8);
    id.put(296, 0x40000000ull, 8);
    // The upper half appears in its own row. The expected decimal rows follow the lower half:
    // 1073741824 bytes and 1 GB.
    id.put(304, 5, 8);
    id.put(512, 0x66, 1);
    id.put(513, 0x44, 1);
    id.put(516, 0x80, 4);
    id.put(520, 0x1F, 2);
    id.put(524, 4, 1);
    id.put(525, 1, 1);
    id.put(526, 0xFF, 2);
    id.put(530, 1, 1);
    id.put(536, 0xF0001, 4);
    id.text(768, "nqn.2026-01.example:qtz");  // NUL padded to byte 827
    // Byte 828 stays 0 and is the number at the end of the SUBNQN row. The filler after it is not
    // zero, so that a view reading beyond that byte would show it.
    memset(id.data() + 829, 0xEE, QTZ_IDENTIFY_DATA_SIZE - 829);
    return id;
}

// Values start in column 25 behind the padded labels. The SUBNQN text is 23 characters, and its 37
// NULs come out as blanks before the final 0.
const char kControllerView[] =
    "\nNVME identify Information :\n\n"
    "VID:                     0x1f9a\n"
    "SSVID:                   0x1d49\n"
    "SN:                      SN123456  \n"
    "MN:                      QTZ RAID Controller Model 2820 with long\n"
    "FR:                      1.0.0.39\n"
    "RAB:                     0x6\n"
    "IEEE[0]:                 0x11\n"
    "IEEE[1]:                 0x22\n"
    "IEEE[2]:                 0x33\n"
    "MIC:                     0x0\n"
    "MDTS:                    0x5\n"
    "OACS:                    0x16\n"
    "ACL:                     0x3\n"
    "AERL:                    0x7\n"
    "FRMW:                    0xe\n"
    "LPA:                     0x2\n"
    "ELPE:                    0x3f\n"
    "NPSS:                    0x0\n"
    "AVSCC:                   0x1\n"
    "TNVMCAP_LOW:             0x1d1c0beb000\n"
    "TNVMCAP_HIGH:            0x0\n"
    "UNVMCAP_LOW:             0x40000000\n"
    "UNVMCAP_HIGH:            0x5\n"
    "TNVMCAP(Bytes):          2000393515008\n"
    "TNVMCAP(GB):             1863\n"
    "UNVMCAP(Bytes):          1073741824\n"
    "UNVMCAP(GB):             1\n"
    "SQES:                    0x66\n"
    "CQES:                    0x44\n"
    "NN:                      0x80\n"
    "ONCS:                    0x1f\n"
    "FUSES:                   0x0\n"
    "FNA:                     0x4\n"
    "VWC:                     0x1\n"
    "AWUN:                    0xff\n"
    "AWUPF:                   0x0\n"
    "NVSCC:                   0x1\n"
    "ACWU:                    0x0\n"
    "SQLS:                    0xf0001\n"
    "SUBNQN:                  nqn.2026-01.example:qtz                                     0\n"
    "\n";

std::string controllerView(IdentifyBuffer &id) {
    return capturePrint([&](FILE *out) { printIdentifyController(out, id.data()); });
}

std::string namespaceView(IdentifyBuffer &id) {
    return capturePrint([&](FILE *out) { printIdentifyNamespace(out, id.data()); });
}

std::string lineOf(const std::string &text, const std::string &label) {
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos) return std::string();
    // The extra 1 leaves the line end out, so the expected strings in the tests below carry none.
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(IdentifyControllerView, GoldenFixture) {
    IdentifyBuffer id = fixtureController();
    EXPECT_EQ(controllerView(id), kControllerView);
}

TEST(IdentifyControllerView, TextFieldEdges) {
    // The length is given separately because some of the texts contain a NUL, where strlen would
    // stop.
    struct Row {
        size_t offset;
        const char *bytes;
        size_t length;
        const char *label;
        const char *line;
    };
    const Row rows[] = {
        {4, "                    ", 20, "SN:", "SN:                      "},
        {4, "\0SN", 3, "SN:", "SN:                      "},
        {4, "AB\0CD", 5, "SN:", "SN:                      AB"},
        {64, "  FW 2  ", 8, "FR:", "FR:                      FW 2  "},
        {64, "12345678", 8, "FR:", "FR:                      12345678"},
    };
    for (const Row &row : rows) {
        IdentifyBuffer id = fixtureController();
        // Clears the whole field first, 20 bytes for the serial number and 8 for the firmware, so
        // that nothing of the fixture's text is left behind a shorter value.
        memset(id.data() + row.offset, 0, row.offset == 4 ? 20 : 8);
        memcpy(id.data() + row.offset, row.bytes, row.length);
        EXPECT_EQ(lineOf(controllerView(id), row.label), row.line);
    }
}

TEST(IdentifyControllerView, SubnqnBlanksAndTrailingNumber) {
    IdentifyBuffer id = fixtureController();
    // Fills all 60 bytes, leaving no NUL to end the text. Indexes 2, 3 and 4 are then replaced,
    // and each is expected as one blank: 2 + 3 + 55 = 60 characters, with byte 828 in decimal
    // straight after them.
    memset(id.data() + 768, 'q', 60);
    id.put(770, 0x07, 1);  // control character
    id.put(771, 0x7F, 1);  // DEL
    id.put(772, 0xC3, 1);  // not ASCII
    id.put(828, 255, 1);
    EXPECT_EQ(lineOf(controllerView(id), "SUBNQN:"),
              "SUBNQN:                  qq   " + std::string(55, 'q') + "255");
}

TEST(IdentifyNamespaceView, FieldsAndOneFormat) {
    IdentifyBuffer id;
    id.put(0, 0x1D1C5970ull, 8);
    id.put(8, 0x1D1C5970ull, 8);
    id.put(16, 0x123456789Aull, 8);
    // Bytes 24 to 33 are the ten one-byte fields from NSFEAT to dlfeat. The second is nlbaf, and
    // its 0 means one format.
    const QTZ_U8 bytes24[] = {0x1A, 0, 0x10, 3, 0x1F, 1, 1, 0xFF, 0x80, 9};
    memcpy(id.data() + 24, bytes24, sizeof(bytes24));
    id.put(34, 0xFFFF, 2);
    id.put(36, 7, 2);
    id.put(38, 0x100, 2);
    // The lowest byte is stored first, so eui64[0] is 1 and eui64[7] is 8.
    id.put(120, 0x0807060504030201ull, 8);
    // The low 16 bits are MS, the next byte is DS, and RP sits above them.
    id.put(128, 0x02090008, 4);  // ms 8, ds 9, rp 2
    id.put(132, 0x000C0000, 4);  // beyond nlbaf: not shown
    EXPECT_EQ(namespaceView(id),
              "NSZE:                0x1d1c5970\n"
              "NCAP:                0x1d1c5970\n"
              "NUSE:                0x123456789a\n"
              "NSFEAT:              0x1a\n"
              "nlbaf:               0x0\n"
              "flbas:               0x10\n"
              "mc:                  0x3\n"
              "dpc:                 0x1f\n"
              "dps:                 0x1\n"
              "nmic:                0x1\n"
              "rescap:              0xff\n"
              "fpi:                 0x80\n"
              "dlfeat:              0x9\n"
              "nawun:               0xffff\n"
              "nawupf:              0x7\n"
              "nacwu:               0x100\n"
              "eui64[0]:            0x1\n"
              "eui64[1]:            0x2\n"
              "eui64[2]:            0x3\n"
              "eui64[3]:            0x4\n"
              "eui64[4]:            0x5\n"
              "eui64[5]:            0x6\n"
              "eui64[6]:            0x7\n"
              "eui64[7]:            0x8\n"
              "[LBAF]               0\n"
              "  MS:                0x8\n"
              "  DS:                0x9\n"
              "  RP:                0x2\n");
}

// The index is printed in decimal and the three values in hex, so format 10 has 10 in its heading
// and 0xa below it.
std::string formatBlock(unsigned i, unsigned ms, unsigned ds, unsigned rp) {
    char block[256];
    snprintf(block, sizeof(block),
             "[LBAF]               %u\n  MS:                0x%x\n  DS:                0x%x\n"
             "  RP:                0x%x\n",
             i, ms, ds, rp);
    return block;
}

TEST(IdentifyNamespaceView, FormatCountFromNlbaf) {
    // The count is nlbaf plus 1, kept to eight bits: 15 gives 16 formats, 254 gives 255, and 255
    // wraps to 0, so no block is expected.
    for (unsigned nlbaf : {15u, 254u, 255u}) {
        IdentifyBuffer id;
        id.put(25, nlbaf, 1);
        // Each entry carries its own index as MS and DS, so a skipped or repeated entry shows up.
        // The last one, 254, ends at byte 1147, well inside the buffer.
        for (unsigned i = 0; i < 255; ++i) id.put(128 + 4 * i, (i & 0xFF) << 16 | i, 4);
        const std::string text = namespaceView(id);
        const size_t first = text.find("[LBAF]");
        std::string expected;
        for (unsigned i = 0; i < ((nlbaf + 1) & 0xFF); ++i) expected += formatBlock(i, i, i, 0);
        // With no format at all there is nothing to search from, so an empty string is compared;
        // calling substr with npos would throw.
        EXPECT_EQ(first == std::string::npos ? std::string() : text.substr(first), expected) << nlbaf;
    }
}

}  // namespace
