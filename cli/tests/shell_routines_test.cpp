// Shared number, text, keyword and message routines.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "common.h"
#include "shell_capture.h"

namespace {

// An empty text counts as a number and null does not. A caller that needs at least one digit must
// ask for it separately, as readNumber does with QTZ_NUM_NONEMPTY.
TEST(SharedRoutines, IsNumber)
{
    struct {
        const char *text;
        QTZ_BOOLEAN expected;
    } rows[] = {{"", 1}, {"007", 1}, {"1234567890", 1}, {"-1", 0}, {"+1", 0},
                {" 1", 0}, {"1 ", 0}, {"0x10", 0}, {"1a", 0}};
    // All rows share this one line, so the text is added to the failure message to tell which one
    // failed. The quotes make blanks visible.
    for (const auto &r : rows) EXPECT_EQ(isNumber(r.text), r.expected) << '"' << r.text << '"';
    EXPECT_EQ(isNumber(nullptr), 0);
}

TEST(SharedRoutines, StrlwrChangesOnlyUpperCaseLetters)
{
    // A writable array, since the text is changed in place and the same pointer comes back. The
    // byte 0xc4 is a capital letter in Latin-1; it must stay, so the change covers just A to Z.
    char text[] = "HeLLo-World_09 \xc4";
    EXPECT_EQ(strlwr(text), text);
    EXPECT_STREQ(text, "hello-world_09 \xc4");
}

// The codes carry the level's digits in hexadecimal, so "10" gives 0x10, which is 16 and not 10.
// 0xFF means that the keyword was refused. Case and length must match exactly: "jbod" and "01" are
// refused.
TEST(SharedRoutines, RaidAndBgaKeywords)
{
    struct {
        const char *keyword;
        QTZ_U8 code;
    } raid[] = {{"0", 0x00}, {"1", 0x01}, {"10", 0x10}, {"5", 0x05},   {"50", 0x50}, {"6", 0x06},
                {"60", 0x60}, {"JBOD", 0x0F}, {"jbod", 0xFF}, {"01", 0xFF}, {"1 ", 0xFF}, {"", 0xFF}};
    for (const auto &r : raid) EXPECT_EQ(chooseRaidMode(r.keyword), r.code) << r.keyword;

    // The way back from code to text. Codes without a name, the refusal code 0xFF among them, give
    // "unknown" and not null.
    struct {
        QTZ_U8 code;
        const char *text;
    } names[] = {{0x00, "RAID0"}, {0x01, "RAID1"}, {0x10, "RAID10"}, {0x05, "RAID5"}, {0x50, "RAID50"},
                 {0x06, "RAID6"}, {0x60, "RAID60"}, {0x0F, "JBOD"},  {2, "unknown"},   {0xFF, "unknown"}};
    // The code is converted to int because a byte type would print as a character.
    for (const auto &n : names) EXPECT_STREQ(RaidModeStr(n.code), n.text) << int(n.code);

    EXPECT_EQ(chooseBGAAction("start"), 0);
    EXPECT_EQ(chooseBGAAction("stop"), 3);
    EXPECT_EQ(chooseBGAAction("Start"), 0xFF);
    // "stopped" starts with a valid word, so this shows that the whole text is compared and not a
    // prefix.
    EXPECT_EQ(chooseBGAAction("stopped"), 0xFF);
}

TEST(SharedRoutines, ResultAndEventTexts)
{
    EXPECT_STREQ(ErrorMessage(0), "No error");
    EXPECT_STREQ(ErrorMessage(1), "Failed");
    EXPECT_STREQ(ErrorMessage(2), "Unknown error");
    EXPECT_STREQ(ErrorMessage(255), "Unknown error");

    // The results are format strings, not finished messages. The caller supplies the arguments,
    // and their number depends on the event: {3, 25} takes two, {1, 0} takes one and {1, 10} none.
    // An unlisted code within class 1 or 3 gives "Unknown error", while the unlisted classes 0 and
    // 6 give "Unknown event".
    struct {
        QTZ_U16 eventClass, code;
        const char *text;
    } rows[] = {
        {1, 0, "Background activity rate changed to %d%%"},
        {1, 10, "No configuration exist"},
        {1, 2, "Unknown error"},
        {2, 10, "Capacity of physical disk %d is too small to be used for auto-rebuild"},
        {2, 21, "Physical disk %d write error"},
        {3, 9, "physical disk of virtual disk %d is missing"},
        {3, 25, "rebuild on virtual disk %d is %d%% done"},
        {3, 36, "media Patrol on virtual disk %d terminated"},
        {3, 3, "Unknown error"},
        {4, 0, "Not define yet."},
        {5, 77, "Not define yet."},
        {0, 0, "Unknown event"},
        {6, 0, "Unknown event"},
    };
    for (const auto &r : rows) EXPECT_STREQ(EventMessage(r.eventClass, r.code), r.text);
}

TEST(SharedRoutines, Crc32AndPower)
{
    EXPECT_EQ(crc32Table[0], 0u);
    EXPECT_EQ(crc32Table[1], 0x77073096u);
    EXPECT_EQ(crc32Table[255], 0x2D02EF8Du);
    const QTZ_U8 abc[] = {'a', 'b', 'c'};
    // The usual CRC-32 of "abc" is 0x352441C2. This value is its complement, so the routine leaves
    // out the final inversion, and for no bytes it returns the start value 0xFFFFFFFF. Adding the
    // inversion would change all stored or compared sums.
    EXPECT_EQ(calCRC32(abc, 3), 0xCADBBE3Du);
    EXPECT_EQ(calCRC32(abc, 0), 0xFFFFFFFFu);

    EXPECT_EQ(pow_nvme(2, 10), 1024u);
    EXPECT_EQ(pow_nvme(0, 0), 1u);
    // 2 to the power 31 is the last power of two that fits in 32 bits. From 2 to the power 32 on
    // the result stays at 0xFFFFFFFF instead of wrapping to 0.
    EXPECT_EQ(pow_nvme(2, 31), 0x80000000u);
    EXPECT_EQ(pow_nvme(2, 32), 0xFFFFFFFFu);
    EXPECT_EQ(pow_nvme(255, 255), 0xFFFFFFFFu);
}

TEST(SharedRoutines, DumpContent)
{
    // The column heads and the line offsets count in decimal, although the bytes are printed in
    // hexadecimal. The second line therefore starts with 0016.
    const std::string header = "[RAW Data]\n      00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 \n";
    QTZ_U8 bytes[17];
    // Steps of 15 give 17 different bytes up to 240 (0xf0), so a swapped or repeated byte shows.
    // Small ones such as 0f check the leading zero.
    for (int i = 0; i < 17; i++) bytes[i] = static_cast<QTZ_U8>(i * 15);
    // 17 is the shortest length that needs a second line. Zero and negative lengths print the
    // header and an empty line but no bytes.
    struct {
        int length;
        std::string expected;
    } rows[] = {
        {0, header + "\n"},
        {-3, header + "\n"},
        {1, header + "\n0000  00 \n"},
        {17, header + "\n0000  00 0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1 \n0016  f0 \n"},
    };
    for (const auto &r : rows) {
        shelltest::ShellOutput o = shelltest::capture([&]() {
            dumpContent(bytes, r.length);
            return 0;
        });
        EXPECT_EQ(o.stream, r.expected) << r.length;
        // The dump belongs to the shell's output stream; text on standard output would miss a file
        // chosen with -output.
        EXPECT_EQ(o.out, "");
    }
}

TEST(SharedRoutines, NoQuoteStrncpy)
{
    const std::string refusal = "Please use double quotation mark to include strings.\n";
    // destSize includes the closing NUL, and the quotes come off before the length is checked:
    // "abcd" in double quotes is six characters but fits in 5. A pair is removed just when both
    // ends have one, so a lone quote stays. A leading single quote is refused with a message, a
    // text that is too long without one.
    struct Row {
        const char *value;
        size_t destSize;
        int result;
        const char *copied;  // nullptr: the destination stays as it was
        std::string out;
    } rows[] = {
        {"abc", 16, 0, "abc", ""},
        {"\"a b\"", 16, 0, "a b", ""},
        {"\"\"", 16, 0, "", ""},
        {"\"", 16, 0, "\"", ""},
        {"\"abc", 16, 0, "\"abc", ""},
        {"abc\"", 16, 0, "abc\"", ""},
        {"\"a\"b\"", 16, 0, "a\"b", ""},
        {"", 16, 0, "", ""},
        {"'abc'", 16, 1, nullptr, refusal},
        {"'", 16, 1, nullptr, refusal},
        {"abcd", 5, 0, "abcd", ""},
        {"abcde", 5, 1, nullptr, ""},
        {"\"abcd\"", 5, 0, "abcd", ""},
        {"\"abcde\"", 5, 1, nullptr, ""},
        {"a", 1, 1, nullptr, ""},
        {"", 1, 0, "", ""},
        {"", 0, 1, nullptr, ""},
    };
    for (const Row &r : rows) {
        char dest[32];
        // The fill shows which bytes were written. The array is larger than any destSize in the
        // table, so writing too far would land in it and be seen.
        memset(dest, 'Z', sizeof dest);
        shelltest::ShellOutput o = shelltest::capture([&]() { return noQuoteStrncpy(dest, r.value, r.destSize); });
        EXPECT_EQ(o.result, r.result) << r.value << " in " << r.destSize;
        EXPECT_EQ(o.out, r.out) << r.value;
        EXPECT_EQ(o.stream, "");
        if (r.copied != nullptr) {
            EXPECT_STREQ(dest, r.copied) << r.value;
            // nothing is written past the copy's NUL
            EXPECT_EQ(dest[strlen(r.copied) + 1], 'Z') << r.value;
        } else {
            // A refused value leaves even the first byte alone: there is no shortened copy, and
            // the caller's old text stays.
            EXPECT_EQ(dest[0], 'Z') << r.value;
        }
    }
}

TEST(SharedRoutines, ReadNumber)
{
    // All 64 bits set, that is 18446744073709551615, the largest value the type can hold.
    const _QTZ_U64 kMax64 = ~static_cast<_QTZ_U64>(0);
    // Leading zeros do not mean octal: "007" is 7. QTZ_NUM_HEX allows a lower-case 0x prefix but
    // does not require it, and digits without the prefix stay decimal, so "12" is 12 and "ff" is
    // refused. The limit applies to the value and not to the length of the text: many zeros before
    // a 1 pass a limit of 1. One more than the 64-bit maximum is refused instead of wrapping to 0.
    struct Row {
        const char *text;
        unsigned flags;
        _QTZ_U64 maxValue;
        bool accepted;
        _QTZ_U64 value;
    } rows[] = {
        {"0", QTZ_NUM_DEC, 255, true, 0},
        {"007", QTZ_NUM_DEC, 255, true, 7},
        {"255", QTZ_NUM_DEC, 255, true, 255},
        {"256", QTZ_NUM_DEC, 255, false, 0},
        {"65536", QTZ_NUM_DEC, 0xFFFF, false, 0},
        {"4294967295", QTZ_NUM_DEC, 0xFFFFFFFF, true, 0xFFFFFFFF},
        {"4294967296", QTZ_NUM_DEC, 0xFFFFFFFF, false, 0},
        {"18446744073709551615", QTZ_NUM_DEC, kMax64, true, kMax64},
        {"18446744073709551616", QTZ_NUM_DEC, kMax64, false, 0},
        {"99999999999999999999999", QTZ_NUM_DEC, kMax64, false, 0},
        {"5", QTZ_NUM_DEC, 0, false, 0},
        {"0", QTZ_NUM_DEC, 0, true, 0},
        {"", QTZ_NUM_DEC, 255, true, 0},
        {"", QTZ_NUM_NONEMPTY, 255, false, 0},
        {"-1", QTZ_NUM_DEC, 255, false, 0},
        {"+1", QTZ_NUM_DEC, 255, false, 0},
        {" 1", QTZ_NUM_DEC, 255, false, 0},
        {"1 ", QTZ_NUM_DEC, 255, false, 0},
        {"0x10", QTZ_NUM_DEC, 255, false, 0},
        {"0x10", QTZ_NUM_HEX, 255, true, 16},
        {"0xFf", QTZ_NUM_HEX, 255, true, 255},
        {"0x100", QTZ_NUM_HEX, 255, false, 0},
        {"0x", QTZ_NUM_HEX, 255, false, 0},
        {"0x1g", QTZ_NUM_HEX, 255, false, 0},
        {"10x5", QTZ_NUM_HEX, 255, false, 0},
        {"-0x1", QTZ_NUM_HEX, 255, false, 0},
        {"0X10", QTZ_NUM_HEX, 255, false, 0},
        {"0x0x1", QTZ_NUM_HEX, 255, false, 0},
        {"ff", QTZ_NUM_HEX, 255, false, 0},
        {"12", QTZ_NUM_HEX, 255, true, 12},
        {"0xFFFFFFFFFFFFFFFF", QTZ_NUM_HEX, kMax64, true, kMax64},
        {"0x10000000000000000", QTZ_NUM_HEX, kMax64, false, 0},
        {"0x000000000000000000001", QTZ_NUM_HEX, 1, true, 1},
        {"", QTZ_NUM_HEX | QTZ_NUM_NONEMPTY, 255, false, 0},
    };
    for (const Row &r : rows) {
        // No accepted row yields 12345, so finding it afterwards proves that a refusal left the
        // target unwritten.
        _QTZ_U64 value = 12345;
        EXPECT_EQ(readNumber(r.text, r.flags, r.maxValue, &value), r.accepted ? 1 : 0) << '"' << r.text << '"';
        EXPECT_EQ(value, r.accepted ? r.value : 12345) << '"' << r.text << '"';
    }
    _QTZ_U64 untouched = 1;
    EXPECT_EQ(readNumber(nullptr, QTZ_NUM_DEC, 255, &untouched), 0);
}

TEST(SharedRoutines, ReadNumberIntoFields)
{
    QTZ_U8 u8 = 9;
    EXPECT_EQ(readNumberU8("255", QTZ_NUM_DEC, 0xFF, &u8), 1);
    EXPECT_EQ(u8, 255);
    // Cut to a byte, 256 would become 0. The range is checked before the value is narrowed, so u8
    // keeps its 255 through this refusal and the next.
    EXPECT_EQ(readNumberU8("256", QTZ_NUM_DEC, 0xFF, &u8), 0);
    // The limit is separate from the width of the field: 64 fits in a byte but is above 63.
    EXPECT_EQ(readNumberU8("64", QTZ_NUM_DEC, 63, &u8), 0);
    EXPECT_EQ(u8, 255);

    QTZ_U16 u16 = 0;
    EXPECT_EQ(readNumberU16("0xffff", QTZ_NUM_HEX, 0xFFFF, &u16), 1);
    EXPECT_EQ(u16, 0xFFFF);
    EXPECT_EQ(readNumberU16("65536", QTZ_NUM_DEC, 0xFFFF, &u16), 0);

    QTZ_U32 u32 = 0;
    EXPECT_EQ(readNumberU32("4294967295", QTZ_NUM_DEC, 0xFFFFFFFF, &u32), 1);
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_EQ(readNumberU32("4294967296", QTZ_NUM_DEC, 0xFFFFFFFF, &u32), 0);

    int i = 0;
    EXPECT_EQ(readNumberInt("2147483647", QTZ_NUM_DEC, 0x7FFFFFFF, &i), 1);
    EXPECT_EQ(i, 0x7FFFFFFF);
    EXPECT_EQ(readNumberInt("2147483648", QTZ_NUM_DEC, 0x7FFFFFFF, &i), 0);
    // A negative limit refuses the number and is not taken as a huge unsigned one. A caller may
    // thus pass count - 1 even when count is 0.
    EXPECT_EQ(readNumberInt("1", QTZ_NUM_DEC, -1, &i), 0);
}

TEST(SharedRoutines, ReadIdFollowsTheBaseMode)
{
    // In one-based mode the number typed is lowered by one, and the limit applies to the result:
    // 256 gives id 255 and 257 is refused. 0 has no id in that mode, and an empty text, which
    // reads as 0, is refused with it.
    struct Row {
        QTZ_U8 oneBase;
        const char *text;
        unsigned flags;
        QTZ_U32 maxId;
        bool accepted;
        QTZ_U32 id;
    } rows[] = {
        {0, "0", QTZ_NUM_DEC, 255, true, 0},     {0, "255", QTZ_NUM_DEC, 255, true, 255},
        {0, "256", QTZ_NUM_DEC, 255, false, 0},  {1, "0", QTZ_NUM_DEC, 255, false, 0},
        {1, "1", QTZ_NUM_DEC, 255, true, 0},     {1, "256", QTZ_NUM_DEC, 255, true, 255},
        {1, "257", QTZ_NUM_DEC, 255, false, 0},  {1, "", QTZ_NUM_DEC, 255, false, 0},
        {0, "", QTZ_NUM_DEC, 255, true, 0},      {0, "", QTZ_NUM_NONEMPTY, 255, false, 0},
        {0, "0x1f", QTZ_NUM_HEX, 255, true, 31}, {1, "0x1", QTZ_NUM_HEX, 255, true, 0},
    };
    // The base mode is a global that other tests in the process read too, so it is put back after
    // the loop.
    const QTZ_U8 saved = g_oneBaseMode;
    for (const Row &r : rows) {
        g_oneBaseMode = r.oneBase;
        // No accepted row gives 77, so it marks an id that was left unwritten.
        QTZ_U32 id = 77;
        EXPECT_EQ(readId(r.text, r.flags, r.maxId, &id), r.accepted ? 1 : 0) << r.text << " base " << int(r.oneBase);
        EXPECT_EQ(id, r.accepted ? r.id : 77u) << r.text;
    }
    g_oneBaseMode = saved;
}

TEST(SharedRoutines, MessagesAndRecordLines)
{
    char line[160];
    // In each comma expression snprintf fills the shared line, which is then copied into the row's
    // string. Brace initialisers run in order, so each copy is made before the next row overwrites
    // the buffer. The formats take the label's width as an argument and add one space: width 18
    // puts the value after 19 characters. A longer label is not cut, as "longer" with width 2
    // shows. Argument types such as -5L must match the format, because the compiler does not
    // convert them.
    struct {
        std::string got, expected;
    } rows[] = {
        {ErrorDuplicate, "Duplicated option specified.\n"},
        {OptionNotRequired, "%s: option rawfiles is only using for action: update\n"},
        {(snprintf(line, sizeof line, OptionRequired, "vd", 'i'), line), "vd: option -i is required\n"},
        {(snprintf(line, sizeof line, OptionValNotRequired, "smart", 'n'), line), "smart: option -n is not required\n"},
        {(snprintf(line, sizeof line, fmt_Num, 18, "Max PD", -5L), line), "Max PD             -5\n"},
        {(snprintf(line, sizeof line, fmt_Num64, 20, "Capacity", 18446744073709551615UL), line),
         "Capacity             18446744073709551615\n"},
        {(snprintf(line, sizeof line, fmt_Str, 18, "help", ":Get"), line), "help               :Get\n"},
        {(snprintf(line, sizeof line, fmt_Hex, 23, "VID", 0x1f9au), line), "VID                     0x1f9a\n"},
        {(snprintf(line, sizeof line, fmt_Hex64, 24, "WWN", 0x123456789abcdefULL), line),
         "WWN                      0x123456789abcdef\n"},
        {(snprintf(line, sizeof line, fmt_Array, 4, "ab", 1L, 2L), line), "ab   1 2\n"},
        {(snprintf(line, sizeof line, fmt_Str, 2, "longer", "x"), line), "longer x\n"},
    };
    for (const auto &r : rows) EXPECT_EQ(r.got, r.expected);
}

TEST(SharedRoutines, ShowHelpPage)
{
    // The colon after "Description" comes from the short text itself, and the line break after it
    // from the page. A row that lacks either would run the parts together.
    Command_Info row = {"demo", 5, nullptr, "\npage\n", ":short"};
    shelltest::ShellOutput o = shelltest::capture([&]() {
        showHelpPage(&row);
        return 0;
    });
    EXPECT_EQ(o.stream, "Description:short\npage\n");
    EXPECT_EQ(o.out, "");
}

}  // namespace
