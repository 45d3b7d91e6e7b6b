// The shared file routines on `file` and the raw dumps.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "Functions/passthru/file_routines.h"
#include "print_capture.h"
#include "tempdir.h"
#include "process.h"

namespace {

// The count includes the dot entries and the descriptor that opendir itself holds. Those are the
// same in each call, so compare two results and do not read one as the number of open files. -1
// means the directory could not be opened.
int openDescriptors() {
    int count = 0;
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

// A path of exactly `length` characters inside dir, its directories made.
std::string pathOfLength(const std::string &dir, size_t length) {
    // Linux limits one name to 255 characters, so a long path has to be built from several
    // directories. Each round adds 200 characters, and the last name fills the rest. With a dir of
    // 20 and a length of 500, the path grows to 220 and 420, and the file name gets 500 - 420 - 1
    // = 79. length must exceed the size of dir by at least 2, or no room is left for a name.
    std::string path = dir;
    while (path.size() + 201 < length) {
        path += "/" + std::string(199, 'd');
        mkdir(path.c_str(), 0700);
    }
    return path + "/" + std::string(length - path.size() - 1, 'f');
}

TEST(FileRoutines, OpenLengthReadWriteClose) {
    qtztest::TempDir dir;
    qtztest::writeFile(dir.file("in.bin"), "0123456789");
    ASSERT_EQ(open_file(dir.file("in.bin").c_str(), "r"), 0);
    char buffer[8] = {};
    EXPECT_EQ(read_file(buffer, 4), 4u);
    EXPECT_EQ(std::string(open_file_name()), dir.file("in.bin"));
    // Eight bytes are asked for but six are left of the ten after the first read, so a short count
    // marks the end of the file.
    EXPECT_EQ(read_file(buffer, 8), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    close_file();
    // Closing resets both the shared file pointer and the remembered name, and later reads and
    // writes then return 0 instead of using a closed stream.
    EXPECT_EQ(file, nullptr);
    EXPECT_STREQ(open_file_name(), "");
    EXPECT_EQ(read_file(buffer, 4), 0u);

    // The double quotes are stripped before the open, so the file on disk has the space in its
    // name but no quotes.
    const std::string quoted = "\"" + dir.file("out file.bin") + "\"";
    ASSERT_EQ(open_file(quoted.c_str(), "wb"), 0);
    EXPECT_EQ(write_file("abc", 3), 3u);
    close_file();
    EXPECT_EQ(qtztest::readFile(dir.file("out file.bin")), "abc");
    EXPECT_EQ(write_file("abc", 3), 0u);
}

TEST(FileRoutines, SecondOpenClosesTheFirst) {
    qtztest::TempDir dir;
    qtztest::writeFile(dir.file("a"), "a");
    qtztest::writeFile(dir.file("b"), "bb");
    // Taken while no file is held, so one more descriptor after two opens proves that the first
    // was closed.
    const int before = openDescriptors();
    ASSERT_EQ(open_file(dir.file("a").c_str(), "r"), 0);
    ASSERT_EQ(open_file(dir.file("b").c_str(), "r"), 0);
    EXPECT_EQ(openDescriptors(), before + 1);
    char held[4] = {};
    EXPECT_EQ(read_file(held, sizeof held), 2u);
    EXPECT_EQ(std::string(held, 2), "bb");
    // A failed open also gives up the file held before it: the pointer is null and the descriptor
    // count is back at its start.
    EXPECT_EQ(open_file(dir.file("missing").c_str(), "r"), 1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(openDescriptors(), before);
}

TEST(FileRoutines, RefusedNames) {
    qtztest::TempDir dir;
    const std::string fits = pathOfLength(dir.path(), QTZ_FILE_NAME_MAX);
    qtztest::writeFile(fits, "x");
    ASSERT_EQ(open_file(fits.c_str(), "r"), 0);
    close_file();
    // One character more is a failed open, never the name cut short.
    const std::string longer = fits + "g";
    // Both files exist, so opening the longer name can fail just for its length, and a name cut to
    // the limit would wrongly open the first file.
    qtztest::writeFile(longer, "y");
    EXPECT_EQ(open_file(longer.c_str(), "r"), 1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(open_file("", "r"), 1);
    EXPECT_EQ(open_file("\"\"", "r"), 1);
    testing::internal::CaptureStdout();
    // The opening single quote makes this name one character too long as well, yet the message
    // about quotation marks is the one expected.
    EXPECT_EQ(open_file(("'" + fits).c_str(), "r"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Please use double quotation mark to include strings.\n");
}

TEST(RawDump, SixteenBytesALine) {
    QTZ_U8 bytes[17];
    // Multiples of 17 give 0x00, 0x11 up to 0xff, and the last, 272, wraps to 0x10. The 17th byte
    // shows where the second line begins.
    for (int i = 0; i < 17; ++i) bytes[i] = static_cast<QTZ_U8>(i * 17);
    EXPECT_EQ(captureStream([&] { _showRAWData(bytes, 0); }), "\n");
    EXPECT_EQ(captureStream([&] { _showRAWData(nullptr, 5); }), "\n");
    EXPECT_EQ(captureStream([&] { _showRAWData(bytes, 17); }),
              "\n0x00 0x11 0x22 0x33 0x44 0x55 0x66 0x77 0x88 0x99 0xaa 0xbb 0xcc 0xdd 0xee 0xff "
              "\n0x10 \n");
}

TEST(RawDump, CommandFormat) {
    qtz_admin_command_format cmd = {};
    // Each dword holds its own index, so a swapped one would show. CDW07 and CDW09 print the two
    // other arguments instead, 512 as 0x200, and the last two of the 18 dwords are not printed.
    for (int i = 0; i < 18; ++i) cmd.CDW[i] = 0x100u + i;
    EXPECT_EQ(captureStream([&] { _showCommandFormat(&cmd, 0xDEADBEEF, 512); }),
              "[Command Format]\n"
              "CDW00: 0x100\nCDW01: 0x101\nCDW02: 0x102\nCDW03: 0x103\nCDW04: 0x104\n"
              "CDW05: 0x105\nCDW06: 0x106\nCDW07: 0xdeadbeef\nCDW08: 0x108\nCDW09: 0x200\n"
              "CDW10: 0x10a\nCDW11: 0x10b\nCDW12: 0x10c\nCDW13: 0x10d\nCDW14: 0x10e\nCDW15: 0x10f\n");
}

}  // namespace

namespace {

// readInputData takes what the input holds up to its end, bounded: limit
// bytes kept, one byte more read only to tell that the input holds more.
TEST(FileRoutines, ReadInputDataToItsEndWithinItsLimit) {
    qtztest::TempDir dir;
    qtztest::writeFile(dir.file("ten"), "0123456789");
    struct Row {
        const char *name;
        size_t limit;
        bool askMore;
        std::string kept;
        bool more;
    };
    // ExactlyTheLimit is the edge: ten bytes are kept and the extra read finds the end, so more is
    // false. With a limit of 4 the same input reports more.
    const Row rows[] = {
        {"AllOfIt", 64, true, "0123456789", false},
        {"ExactlyTheLimit", 10, true, "0123456789", false},
        {"MoreThanTheLimit", 4, true, "0123", true},
        {"StopsAtTheLimit", 4, false, "0123", false},
        {"NothingAsked", 0, false, "", false},
    };
    for (const Row &row : rows) {
        FILE *in = fopen(dir.file("ten").c_str(), "r");
        ASSERT_NE(in, nullptr);
        // The old content must be replaced, not added to, and the flag below starts as the
        // opposite of the expected answer so that a routine leaving it alone fails.
        std::vector<QTZ_U8> bytes(3, 'x');
        bool more = !row.more;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readInputData(in, "ten", row.limit, bytes, row.askMore ? &more : nullptr), 0) << row.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << row.name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), row.kept) << row.name;
        if (row.askMore) {
            EXPECT_EQ(more, row.more) << row.name;
        }
        fclose(in);
    }
    // An endless input is read no further than asked.
    FILE *zero = fopen("/dev/zero", "r");
    ASSERT_NE(zero, nullptr);
    std::vector<QTZ_U8> bytes;
    bool more = false;
    EXPECT_EQ(readInputData(zero, "/dev/zero", 100000, bytes, &more), 0);
    EXPECT_EQ(bytes.size(), 100000u);
    EXPECT_TRUE(more);
    fclose(zero);
}

TEST(FileRoutines, ReadInputDataFailures) {
    qtztest::TempDir dir;
    struct Row {
        const char *name;
        std::string path;
        const char *mode;
        const char *shown;  // the name in the message; NULL for standard input
        std::string err;
    };
    const std::string directory = dir.file("d");
    mkdir(directory.c_str(), 0700);
    // Both opens succeed and the reading fails: a directory can be opened with r on Linux, and a
    // stream opened with w cannot be read.
    const Row rows[] = {
        {"Directory", directory, "r", "d", std::string("Cannot read input file 'd': ") + strerror(EISDIR) + "\n"},
        {"WriteOnly", dir.file("w"), "w", nullptr,
         std::string("Cannot read input file '(standard input)': ") + strerror(EBADF) + "\n"},
    };
    for (const Row &row : rows) {
        FILE *in = fopen(row.path.c_str(), row.mode);
        ASSERT_NE(in, nullptr) << row.name;
        std::vector<QTZ_U8> bytes(3, 'x');
        testing::internal::CaptureStderr();
        EXPECT_EQ(readInputData(in, row.shown, 16, bytes), 1) << row.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.err) << row.name;
        // A failure leaves nothing behind, not even the three bytes that were there before the
        // call.
        EXPECT_TRUE(bytes.empty()) << row.name;
        fclose(in);
    }
    testing::internal::CaptureStderr();
    // Each call returns 1, so a caller can pass the result on as its exit status. Zero bytes get a
    // wording of their own, and a null name is shown as standard input.
    EXPECT_EQ(refuseShortInput("f", 3, 16), 1);
    EXPECT_EQ(refuseShortInput("f", 0, 16), 1);
    EXPECT_EQ(refuseShortInput(nullptr, 1, 2), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Input file 'f' holds 3 bytes, fewer than the 16 to send.\nInput file 'f' is empty.\n"
              "Input file '(standard input)' holds 1 bytes, fewer than the 2 to send.\n");
}

}  // namespace
