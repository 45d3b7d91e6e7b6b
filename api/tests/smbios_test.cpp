// The board slot read from SMBIOS images: entry point checks and the walk of
// the structure table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "api_test_support.h"
#include "device/vmware/smbios.h"
#include "tempdir.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes &b, size_t at, unsigned v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void put32(Bytes &b, size_t at, unsigned v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Makes bytes [from, from + n) sum to 0 by adjusting byte `fix`.
void fixSum(Bytes &b, size_t from, size_t n, size_t fix)
{
    b[fix] = 0;
    unsigned sum = 0;
    for (size_t i = from; i < from + n && i < b.size(); i++)
        sum += b[i];
    b[fix] = (unsigned char)(0x100 - (sum & 0xFF));
}

// The table is read from offset 0 as the entry point is, so the entry point
// itself is walked as a first structure (type 0x5F, length 0x53); zeros up
// to byte 85 end it, and the real structures follow.
const size_t kFirstStructure = 85;

struct Image {
    Bytes bytes = Bytes(kFirstStructure, 0);
    unsigned structures = 1;  // the entry point walked as one

    Image &add(const Bytes &structure)
    {
        bytes.insert(bytes.end(), structure.begin(), structure.end());
        if (structure.size() >= 2 && structure[1] >= 4)
            structures++;
        return *this;
    }
};

Bytes slot(unsigned char id, unsigned char usage, unsigned char bus, unsigned char length = 0x11)
{
    Bytes s(length, 0);
    s[0] = 9;
    s[1] = length;
    s[4] = 1;
    if (length > 7) s[7] = usage;
    if (length > 9) s[9] = id;
    if (length > 0x0F) s[0x0F] = bus;
    const char strings[] = "Slot";
    s.insert(s.end(), strings, strings + sizeof(strings));
    s.push_back(0);
    return s;
}

Bytes structure(unsigned char type, unsigned char length)
{
    Bytes s(length, 0);
    s[0] = type;
    s[1] = length;
    s.push_back(0);
    s.push_back(0);
    return s;
}

// A 32-bit entry point over the image; tableLength 0 means the whole image.
Bytes with32(Image image, unsigned version = 0x0208, int count = -1, unsigned tableLength = 0,
             unsigned char epLength = 0x1F)
{
    Bytes &b = image.bytes;
    memcpy(b.data(), "_SM_", 4);
    b[5] = epLength;
    b[6] = version >> 8;
    b[7] = version & 0xFF;
    memcpy(b.data() + 16, "_DMI_", 5);
    put16(b, 0x16, tableLength ? tableLength : (unsigned)b.size());
    put16(b, 0x1C, count < 0 ? image.structures : (unsigned)count);
    fixSum(b, 16, 15, 21);
    fixSum(b, 0, epLength, 4);
    return b;
}

Bytes with64(Image image, unsigned maxSize = 0, unsigned char epLength = 0x18)
{
    Bytes &b = image.bytes;
    memcpy(b.data(), "_SM3_", 5);
    b[6] = epLength;
    b[7] = 3;
    b[8] = 2;
    put32(b, 0x0C, maxSize ? maxSize : (unsigned)b.size());
    fixSum(b, 0, epLength, 5);
    return b;
}

struct SlotRow {
    const char *name;
    Bytes image;
    int slot;
    std::string err;
    const char *position = "3b:00.00";
};

void PrintTo(const SlotRow &row, std::ostream *os) { *os << row.name; }

std::vector<SlotRow> slotRows()
{
    std::vector<SlotRow> rows;
    Image twoOnBus;
    twoOnBus.add(structure(0, 0x18)).add(slot(2, 4, 0x3b)).add(slot(7, 4, 0x5e)).add(slot(5, 4, 0x3b));
    rows.push_back({"LastMatchWins", with32(twoOnBus), 5, ""});
    rows.push_back({"SixtyFourBitForm", with64(twoOnBus), 5, ""});
    rows.push_back({"OtherBus", with32(twoOnBus), 7, "", "5e:00.00"});
    rows.push_back({"EmptyPositionMeansBusZero", with32(twoOnBus), -1, "", ""});

    Image available;
    available.add(slot(3, 3, 0x3b));
    rows.push_back({"SlotNotInUse", with32(available), -1, ""});

    Image one;
    one.add(slot(4, 4, 0x3b));
    rows.push_back({"Version233", with32(one, 0x0221), 4, "SMBIOS version fixup (2.33 -> 2.3).\n"});
    rows.push_back({"Version231", with32(one, 0x021F), 4, "SMBIOS version fixup (2.31 -> 2.3).\n"});
    rows.push_back({"Version251", with32(one, 0x0233), 4, "SMBIOS version fixup (2.51 -> 2.6).\n"});

    // A structure of formatted length 2 is skipped up to the next double
    // NUL and not counted, so the count still reaches the slot after it.
    Image shortOne;
    shortOne.add({0x01, 0x02, 0xAA, 0xBB, 0x00, 0x00}).add(slot(6, 4, 0x3b));
    rows.push_back({"ShortStructureNotCounted", with32(shortOne), 6, ""});
    rows.push_back({"CountEndsWalk", with32(shortOne, 0x0208, 1), -1, ""});

    Image endFirst;
    endFirst.add(structure(127, 4)).add(slot(8, 4, 0x3b));
    rows.push_back({"EndOfTableStops64", with64(endFirst), -1, ""});
    rows.push_back({"EndOfTableIgnored32", with32(endFirst), 8, ""});

    rows.push_back({"EntryPointTooLong64", with64(one, 0, 33), -1,
                    "Entry point length too large (33 bytes, expected 24).\n"});
    rows.push_back({"EntryPointTooLong32", with32(one, 0x0208, -1, 0, 40), -1,
                    "Entry point length too large (40 bytes, expected 31).\n"});

    Bytes badSum = with32(one);
    badSum[4] ^= 1;
    rows.push_back({"BadEntryPointSum", badSum, -1, ""});
    Bytes badDmi = with32(one);
    badDmi[21] ^= 1;
    rows.push_back({"BadIntermediateSum", badDmi, -1, ""});
    Bytes noDmi = with32(one);
    noDmi[16] = 'X';
    rows.push_back({"NoIntermediateAnchor", noDmi, -1, ""});
    Bytes unknown = with32(one);
    unknown[0] = 'X';
    rows.push_back({"NoAnchor", unknown, -1, ""});
    rows.push_back({"TooShort", Bytes(23, 0), -1, ""});

    // The entry point claims more bytes than the file holds.
    Bytes shortFile = with64(one, 0, 30);
    shortFile.resize(26);
    rows.push_back({"EntryPointBeyondData", shortFile, -1, ""});

    // A type 9 record whose formatted area ends before byte 0x0F: the byte
    // at 0x0F belongs to its strings and is never read as a bus.
    Bytes shortSlot = slot(9, 4, 0, 0x0F);
    shortSlot[0x0F] = 0x3b;
    Image shortSlotImage;
    shortSlotImage.add(shortSlot);
    rows.push_back({"SlotRecordTooShort", with32(shortSlotImage), -1, ""});

    // The declared table ends inside the slot record.
    Bytes cut = with32(one, 0x0208, -1, kFirstStructure + 0x0F);
    rows.push_back({"TableEndsInsideRecord", cut, -1, ""});
    // A table longer than the file is read as far as the file goes.
    rows.push_back({"TableLongerThanFile", with32(one, 0x0208, 5, 0xFFFF), 4, ""});
    rows.push_back({"HugeTable64", with64(one, 0xFFFFFFFF), 4, ""});
    return rows;
}

class SlotFromImage : public ::testing::TestWithParam<SlotRow> {};

TEST_P(SlotFromImage, FindsSlotOfBus)
{
    const SlotRow &row = GetParam();
    qtztest::TempDir dir;
    std::string file = dir.file("smbios");
    apitest::writeBytes(file, row.image);
    int found = 99;
    apitest::Captured got =
        apitest::captureStdio([&] { get_SMBIOS_slot_ID_from(file.c_str(), row.position, &found); });
    EXPECT_EQ(found, row.slot);
    EXPECT_EQ(got.err, row.err);
    EXPECT_EQ(got.out, "");
}

INSTANTIATE_TEST_SUITE_P(Images, SlotFromImage, ::testing::ValuesIn(slotRows()),
                         [](const ::testing::TestParamInfo<SlotRow> &info) { return info.param.name; });

TEST(SmbiosFile, MissingFileIsSilent)
{
    int found = 99;
    apitest::Captured got = apitest::captureStdio(
        [&] { get_SMBIOS_slot_ID_from("/nonexistent/smbios", "3b:00.00", &found); });
    EXPECT_EQ(found, -1);
    EXPECT_EQ(got.err, "");
}

TEST(SmbiosFile, ReadsAreBoundedByTheFile)
{
    qtztest::TempDir dir;
    std::string file = dir.file("data");
    apitest::writeBytes(file, Bytes(10, 7));
    std::string path = file;
    apitest::Captured got = apitest::captureStdio([&] {
        size_t length = 32;
        unsigned char *data = read_SM_file(4, &length, path.c_str());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(length, 6u);
        free(data);
        length = 4;
        EXPECT_EQ(read_SM_file(10, &length, path.c_str()), nullptr);
    });
    EXPECT_EQ(got.err, file + ": Can't read data beyond EOF\n");
}

// Opens the pipe for writing, so that the reader's open returns, and closes
// it again without writing (the reader may be gone by then).
void *openAndClose(void *path)
{
    int fd = open((const char *)path, O_WRONLY);
    if (fd >= 0)
        close(fd);
    return nullptr;
}

// Only a regular file tells its size: a device or a pipe is read for the
// length asked, and one that ends first gives nothing.
TEST(SmbiosFile, SizeIsKnownOnlyForARegularFile)
{
    qtztest::TempDir dir;
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        const char *name;
        std::string path;
        bool pipeWriter;
        size_t length;
        bool data;
        std::string err;
    } rows[] = {
        {"device", "/dev/zero", false, 4096, true, ""},
        {"empty_device", "/dev/null", false, 32, false, "/dev/null: Unexpected end of file\n"},
        {"pipe_cannot_seek", fifo, true, 32, false, fifo + ": lseek: Illegal seek\n"},
    };
    for (const Row &row : rows) {
        pthread_t writer;
        if (row.pipeWriter) {
            ASSERT_EQ(pthread_create(&writer, nullptr, openAndClose, (void *)row.path.c_str()), 0);
        }
        size_t length = row.length;
        unsigned char *data = nullptr;
        apitest::Captured got = apitest::captureStdio([&] { data = read_SM_file(0, &length, row.path.c_str()); });
        if (row.pipeWriter)
            pthread_join(writer, nullptr);
        EXPECT_EQ(data != nullptr, row.data) << row.name;
        EXPECT_EQ(length, row.length) << row.name;
        EXPECT_EQ(got.err, row.err) << row.name;
        free(data);
    }
    // A device of zeros holds no entry point: no slot, nothing said.
    int found = 99;
    apitest::Captured got = apitest::captureStdio([&] { get_SMBIOS_slot_ID_from("/dev/zero", "00:00.00", &found); });
    EXPECT_EQ(found, -1);
    EXPECT_EQ(got.err, "");
}

TEST(SmbiosFile, ChecksumAndStrings)
{
    const unsigned char zero[] = {0x10, 0xF0};
    EXPECT_EQ(checksum(zero, 2), 1);
    EXPECT_EQ(checksum(zero, 1), 0);
    EXPECT_EQ(checksum(zero, 0), 1);

    Bytes s = slot(1, 4, 0x3b);
    s.pop_back();
    s.pop_back();
    const char more[] = "Second";
    s.push_back(0);
    s.insert(s.end(), more, more + sizeof(more));
    s.push_back(0);
    const unsigned char *end = s.data() + s.size();
    EXPECT_STREQ(dmi_string(s.data(), end, 0), "Not Specified");
    EXPECT_STREQ(dmi_string(s.data(), end, 1), "Slot");
    EXPECT_STREQ(dmi_string(s.data(), end, 2), "Second");
    EXPECT_STREQ(dmi_string(s.data(), end, 3), "<BAD INDEX>");
    // A string set cut by the end of the data read.
    EXPECT_STREQ(dmi_string(s.data(), s.data() + 0x11 + 2, 1), "<BAD INDEX>");
}

}  // namespace
