// The stepwise file reader: names in quotes, steps, short reads, limits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "api_test_support.h"
#include "function/file/common/qtz_file_buffer.h"
#include "tempdir.h"

namespace {

// Drives the stepwise reader through its function pointers, each call passing the object itself.
// Most tests write a file in a temporary directory, open it with a step size and then call read,
// which delivers one step at a time while the offset counts the bytes of whole steps. Names are
// passed as writable, NUL-terminated copies because opening can cut the caller's text. Reader
// creates the object and closes it when the scope ends, also when a failed ASSERT leaves the test
// early.
struct Reader {
    PQTZFileBuffer r = CreateQTZFileBufferInstance();
    ~Reader() { r->close(r); }
};

// The bytes run 1, 8, 15 and so on, and repeat every 256 bytes because 7 is odd.
std::vector<unsigned char> counting(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; i++)
        bytes[i] = (unsigned char)(i * 7 + 1);
    return bytes;
}

struct NameRow {
    const char *typed;
    QTZ_U8 result;
    const char *left;  // the caller's text afterwards, from its first character
};

void PrintTo(const NameRow &row, std::ostream *os) { *os << '"' << row.typed << '"'; }

class QuotedName : public ::testing::TestWithParam<NameRow> {};

TEST_P(QuotedName, OpensWhatIsLeft)
{
    qtztest::TempDir dir;
    // The rows use bare file names, so they have to resolve in the temporary directory.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    apitest::writeBytes("image.bin", counting(10));
    std::string typed = GetParam().typed;
    std::vector<char> text(typed.begin(), typed.end());
    text.push_back('\0');
    Reader reader;
    EXPECT_EQ(reader.r->open_for_read(reader.r, text.data(), 4), GetParam().result);
    EXPECT_EQ(reader.r->m_file >= 0, GetParam().result == 0);
    EXPECT_STREQ(text.data(), GetParam().left);
    // Leaves the temporary directory so that later tests do not run inside it.
    ASSERT_EQ(chdir("/"), 0);
}

// Leading quotes are skipped but stay in the caller's text, while a closing quote is overwritten
// with a NUL: 'image.bin' in quotes keeps only its first one. For a name of two quotes, both count
// as leading, so nothing is left to cut or to open.
INSTANTIATE_TEST_SUITE_P(Names, QuotedName,
                         ::testing::Values(NameRow{"image.bin", 0, "image.bin"},
                                           NameRow{"'image.bin'", 0, "'image.bin"},
                                           NameRow{"''image.bin'", 0, "''image.bin"},
                                           NameRow{"'image.bin", 0, "'image.bin"},
                                           NameRow{"image.bin'", 0, "image.bin"},
                                           NameRow{"", 1, ""},
                                           NameRow{"''", 1, "''"},
                                           NameRow{"missing.bin", 1, "missing.bin"}));

TEST(FileReader, StepsThroughTheFileAndZeroFillsTheTail)
{
    qtztest::TempDir dir;
    std::string path = dir.file("fw.bin");
    std::vector<unsigned char> content = counting(10000);
    apitest::writeBytes(path, content);
    Reader reader;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    ASSERT_EQ(reader.r->open_for_read(reader.r, name.data(), 4096), 0);
    EXPECT_EQ(reader.r->get_file_length(reader.r), 10000u);

    // The offset grows by whole steps, even past the length of 10000. The third read holds 1808
    // bytes of the file and 2288 zeros, and the fourth is all zeros but still not null, so a
    // caller must stop by the length and not wait for a null.
    const QTZ_U32 offsets[] = {4096, 8192, 12288, 16384};
    for (int step = 0; step < 4; step++) {
        QTZ_U8 *data = reader.r->read(reader.r);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reader.r->get_offset(reader.r), offsets[step]);
        std::vector<unsigned char> expected(4096, 0);
        size_t from = (size_t)step * 4096;
        for (size_t i = 0; i < 4096 && from + i < content.size(); i++)
            expected[i] = content[from + i];
        EXPECT_EQ(std::vector<unsigned char>(data, data + 4096), expected) << "step " << step;
        // Asking for the length does not move the read position.
        EXPECT_EQ(reader.r->get_file_length(reader.r), 10000u);
    }

    // A second open replaces the file, the step and the count.
    ASSERT_EQ(reader.r->open_for_read(reader.r, name.data(), 16), 0);
    EXPECT_EQ(reader.r->get_offset(reader.r), 0u);
    QTZ_U8 *data = reader.r->read(reader.r);
    EXPECT_EQ(std::vector<unsigned char>(data, data + 16),
              std::vector<unsigned char>(content.begin(), content.begin() + 16));
    // A failed open closes the reader and leaves the count.
    char missing[] = "/nonexistent/fw.bin";
    // The reader is still open from the previous step of 16, whose one read left the count at 16.
    EXPECT_EQ(reader.r->open_for_read(reader.r, missing, 16), 1);
    EXPECT_EQ(reader.r->m_file, -1);
    EXPECT_EQ(reader.r->get_offset(reader.r), 16u);
    EXPECT_EQ(reader.r->get_file_length(reader.r), 0u);
    // With no file open, read returns the existing buffer and does not advance, unlike a failing
    // read on an open file, which returns null.
    EXPECT_EQ(reader.r->read(reader.r), reader.r->m_data);
    EXPECT_EQ(reader.r->get_offset(reader.r), 16u);
}

TEST(FileReader, StepZeroReadsNothing)
{
    qtztest::TempDir dir;
    std::string path = dir.file("fw.bin");
    apitest::writeBytes(path, counting(300));
    Reader reader;
    EXPECT_EQ(reader.r->get_file_length(reader.r), 0u);
    EXPECT_EQ(reader.r->read(reader.r), nullptr);
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // A step of 0 is accepted and the file really is open, as its length shows, but there is no
    // buffer and each read returns null.
    ASSERT_EQ(reader.r->open_for_read(reader.r, name.data(), 0), 0);
    EXPECT_EQ(reader.r->m_data, nullptr);
    EXPECT_EQ(reader.r->read(reader.r), nullptr);
    EXPECT_EQ(reader.r->get_offset(reader.r), 0u);
    EXPECT_EQ(reader.r->get_file_length(reader.r), 300u);
}

TEST(FileReader, RefusesFilesOfFourGiBOrMore)
{
    qtztest::TempDir dir;
    struct Row {
        off_t size;
        QTZ_U8 result;
    };
    // The length is kept in 32 bits, so 2^32 - 1 is the largest that fits; 2^32 + 5 would be taken
    // for 5 if it were cut down.
    for (Row row : {Row{((off_t)1 << 32) - 1, 0}, Row{(off_t)1 << 32, 1}, Row{((off_t)1 << 32) + 5, 1}}) {
        std::string path = dir.file("big.bin");
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Sets the size without writing data, so the huge file costs hardly any time or disk
        // space.
        ASSERT_EQ(ftruncate(fd, row.size), 0);
        close(fd);
        Reader reader;
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        EXPECT_EQ(reader.r->open_for_read(reader.r, name.data(), 4096), row.result) << row.size;
        if (row.result == 0) {
            EXPECT_EQ(reader.r->get_file_length(reader.r), 0xFFFFFFFFu);
        }
    }
}

// A read that fails hands back no buffer and counts nothing.
TEST(FileReader, ReadErrorGivesNoBuffer)
{
    qtztest::TempDir dir;
    Reader reader;
    std::vector<char> name(dir.path().begin(), dir.path().end());
    name.push_back('\0');
    // A directory opens for reading, but reading it fails.
    ASSERT_EQ(reader.r->open_for_read(reader.r, name.data(), 64), 0);
    // Null sets an error apart from the end of the file, where read gives a buffer of zeros.
    EXPECT_EQ(reader.r->read(reader.r), nullptr);
    EXPECT_EQ(reader.r->get_offset(reader.r), 0u);
}

// Does nothing, but has to be installed: the default action of SIGUSR1 would end the process.
void onSignal(int) {}

struct FifoWriter {
    std::string path;
    pthread_t reader;
};

void *writeInPieces(void *arg)
{
    FifoWriter *w = (FifoWriter *)arg;
    // Opening a FIFO for writing blocks until the other side opens it for reading, so no data is
    // written before the reader is there.
    int fd = open(w->path.c_str(), O_WRONLY);
    std::vector<unsigned char> bytes = counting(200);
    if (write(fd, bytes.data(), 100) != 100)
        return nullptr;
    // Gives the reader time to take the first 100 bytes and block waiting for the other 100.
    usleep(100000);
    // Interrupts the reader while it waits for the rest.
    pthread_kill(w->reader, SIGUSR1);
    // Keeps the rest back for a while, so that the signal meets a waiting read and not one that
    // already has its data.
    usleep(100000);
    if (write(fd, bytes.data() + 100, 100) != 100)
        return nullptr;
    close(fd);
    return nullptr;
}

TEST(FileReader, ReadFillsTheStepAcrossShortAndInterruptedReads)
{
    qtztest::TempDir dir;
    FifoWriter writer{dir.file("pipe"), pthread_self()};
    ASSERT_EQ(mkfifo(writer.path.c_str(), 0600), 0);
    struct sigaction action = {}, saved = {};
    action.sa_handler = onSignal;  // no SA_RESTART: the read returns EINTR
    sigaction(SIGUSR1, &action, &saved);
    pthread_t thread;
    // The writer has to run before the open below, which would otherwise block for want of a
    // writer.
    ASSERT_EQ(pthread_create(&thread, nullptr, writeInPieces, &writer), 0);
    Reader reader;
    std::vector<char> name(writer.path.begin(), writer.path.end());
    name.push_back('\0');
    ASSERT_EQ(reader.r->open_for_read(reader.r, name.data(), 200), 0);
    QTZ_U8 *data = reader.r->read(reader.r);
    // Joined before any check can leave the test, because the thread uses writer on this stack.
    // The old signal action is restored only afterwards, when no more signals can come.
    pthread_join(thread, nullptr);
    sigaction(SIGUSR1, &saved, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(data, data + 200), counting(200));
    EXPECT_EQ(reader.r->get_offset(reader.r), 200u);
}

}  // namespace
