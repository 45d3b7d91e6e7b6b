// The line printed for a status word, and the three text tables behind it.
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "qtz_api.h"

namespace {

// Fixes the wording printed or returned for NVMe and controller status codes. A status word
// carries its type in bits 8 to 10 and its code in the low byte, and the type decides which text
// table is used. The table-driven test goes through _showStatusCode and so covers that choice
// together with the line format. The later tests compare the tables entry by entry, the generic
// one through the printed output and the other two through their lookup functions.
struct StatusRow {
    QTZ_U32 status;
    const char *line;
};

// Without this, a failing row would be shown as raw bytes instead of its status word.
void PrintTo(const StatusRow &row, std::ostream *os) { *os << std::hex << "0x" << row.status; }

class StatusLine : public ::testing::TestWithParam<StatusRow> {};

TEST_P(StatusLine, PrintsOneLineOnStandardOutput)
{
    const StatusRow &row = GetParam();
    // Captures both streams, so a message that moved to standard error would fail here even with
    // the right text.
    apitest::Captured got = apitest::captureStdio([&] { _showStatusCode(row.status); });
    EXPECT_EQ(got.out, row.line);
    EXPECT_EQ(got.err, "");
}

// The rows sit mostly at the edges of the tables, such as 0x16 and 0x17 or 0x84 and 0x85. Type 7
// selects the controller's codes: 0x73B has code 0x3B, which is 59, "HD is assigned". Types 3 and
// 5 share the command-specific texts with type 1, while 2, 4 and 6 give "Unknown Status" even for
// a code such as 0x02 that has a generic title. 0xFFFFFFEA also has type 7, and its code 0xEA has
// no text. The tests are numbered by position, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Words, StatusLine,
    ::testing::Values(
        StatusRow{0x0, ""},
        StatusRow{0x1, "Invalid Command Opcode (Status Code: 0x1)\n"},
        StatusRow{0x2, "Invalid Field in Command (Status Code: 0x2)\n"},
        StatusRow{0x16, "SGL Offset Invalid (Status Code: 0x16)\n"},
        StatusRow{0x17, "Unknown Status (Status Code: 0x17)\n"},
        StatusRow{0x1F, "Command Not Supported for Queue in CMB (Status Code: 0x1f)\n"},
        StatusRow{0x20, "Unknown Status (Status Code: 0x20)\n"},
        StatusRow{0x7F, "Unknown Status (Status Code: 0x7f)\n"},
        StatusRow{0x80, "LBA Out of Range (Status Code: 0x80)\n"},
        StatusRow{0x84, "Format In Progress (Status Code: 0x84)\n"},
        StatusRow{0x85, "Unknown Status (Status Code: 0x85)\n"},
        StatusRow{0x100, "Completion Queue Invalid (Status Code: 0x100)\n"},
        StatusRow{0x104, "Unknown error (Status Code: 0x104)\n"},
        StatusRow{0x10B, "Firmware Activation Requires Conventional Reset (Status Code: 0x10b)\n"},
        StatusRow{0x30B, "Firmware Activation Requires Conventional Reset (Status Code: 0x30b)\n"},
        StatusRow{0x50B, "Firmware Activation Requires Conventional Reset (Status Code: 0x50b)\n"},
        StatusRow{0x117, "Unknown error (Status Code: 0x117)\n"},
        StatusRow{0x122, "Invalid Resource Identifier (Status Code: 0x122)\n"},
        StatusRow{0x123, "Unknown error (Status Code: 0x123)\n"},
        StatusRow{0x202, "Unknown Status (Status Code: 0x202)\n"},
        StatusRow{0x281, "Unknown Status (Status Code: 0x281)\n"},
        StatusRow{0x401, "Unknown Status (Status Code: 0x401)\n"},
        StatusRow{0x602, "Unknown Status (Status Code: 0x602)\n"},
        StatusRow{0x700, "No error (Status Code: 0x700)\n"},
        StatusRow{0x702, "Unknown error (Status Code: 0x702)\n"},
        StatusRow{0x703, "Invalid request (Status Code: 0x703)\n"},
        StatusRow{0x73B, "HD is assigned (Status Code: 0x73b)\n"},
        StatusRow{0x74A, "Invalid Namespace count (Status Code: 0x74a)\n"},
        StatusRow{0xFFFFFFEA, "Unknown error (Status Code: 0xffffffea)\n"}));

// Every generic title of NVMe revision 1.3, as the generic lookup gives it.
TEST(StatusTitles, GenericTitlesWordForWord)
{
    // The position is the status code, so the null entry only holds place 0 and is not printed.
    // "Unknown Status" at 0x17 fills a gap in the same way; dropping it would shift every later
    // title down by one.
    const char *const titles[] = {
        nullptr,
        "Invalid Command Opcode",
        "Invalid Field in Command",
        "Command ID Conflict",
        "Data Transfer Error",
        "Commands Aborted due to Power Loss Notification",
        "Internal Error",
        "Command Abort Requested",
        "Command Aborted due to SQ Deletion",
        "Command Aborted due to Failed Fused Command",
        "Command Aborted due to Missing Fused Command",
        "Invalid Namespace or Format",
        "Command Sequence Error",
        "Invalid SGL Segment Descriptor",
        "Invalid Number of SGL Descriptors",
        "Data SGL Length Invalid",
        "Metadata SGL Length Invalid",
        "SGL Descriptor Type Invalid",
        "Invalid Use of Controller Memory Buffer",
        "PRP Offset Invalid",
        "Atomic Write Unit Exceeded",
        "Operation Denied",
        "SGL Offset Invalid",
        "Unknown Status",
        "Host Identifier Inconsistent Format",
        "Keep Alive Timeout Expired",
        "Keep Alive Timeout Invalid",
        "Command Aborted due to Preempt and Abort",
        "Sanitize Failed",
        "Sanitize In Progress",
        "SGL Data Block Granularity Invalid",
        "Command Not Supported for Queue in CMB",
    };
    // These codes start at 0x80 rather than following 0x1F, so they are kept apart and numbered as
    // 0x80 + i: "Format In Progress" is 0x80 + 4 = 0x84.
    const char *const nvm[] = {"LBA Out of Range", "Capacity Exceeded", "Namespace Not Ready",
                               "Reservation Conflict", "Format In Progress"};
    std::string expected;
    // Has to hold the longest title plus its suffix; snprintf would cut a longer line and the
    // comparison would then fail.
    char line[128];
    for (QTZ_U32 i = 1; i < 0x20; i++) {
        snprintf(line, sizeof(line), "%s (Status Code: 0x%x)\n", titles[i], i);
        expected += line;
    }
    for (QTZ_U32 i = 0; i < 5; i++) {
        snprintf(line, sizeof(line), "%s (Status Code: 0x%x)\n", nvm[i], 0x80 + i);
        expected += line;
    }
    // All lines are captured in one go and compared as one text, so their order counts too. Both
    // loops must cover the same codes, in the same order, as the two that built the expected text.
    apitest::Captured got = apitest::captureStdio([] {
        for (QTZ_U32 i = 1; i < 0x20; i++)
            _showStatusCode(i);
        for (QTZ_U32 i = 0x80; i <= 0x84; i++)
            _showStatusCode(i);
    });
    EXPECT_EQ(got.out, expected);
}

TEST(StatusTitles, CommandSpecificTitlesWordForWord)
{
    // The position is the low byte of the status. "Unknown error" at 4 and 0x17 keeps the later
    // titles in place, so that "Invalid Resource Identifier" lands on 0x22, the code of status
    // 0x122.
    const char *const titles[] = {
        "Completion Queue Invalid",
        "Invalid Queue Identifier",
        "Invalid Queue Size",
        "Abort Command Limit Exceeded",
        "Unknown error",
        "Asynchronous Event Request Limit Exceeded",
        "Invalid Firmware Slot",
        "Invalid Firmware Image",
        "Invalid Interrupt Vector",
        "Invalid Log Page",
        "Invalid Format",
        "Firmware Activation Requires Conventional Reset",
        "Invalid Queue Deletion",
        "Feature Identifier Not Saveable",
        "Feature Not Changeable",
        "Feature Not Namespace Specific",
        "Firmware Activation Requires NVM Subsystem Reset",
        "Firmware Activation Requires Reset",
        "Firmware Activation Requires Maximum Time Violation",
        "Firmware Activation Prohibited",
        "Overlapping Range",
        "Namespace Insufficient Capacity",
        "Namespace Identifier Unavailable",
        "Unknown error",
        "Namespace Already Attached",
        "Namespace Is Private",
        "Namespace Not Attached",
        "Thin Provisioning Not Supported",
        "Controller List Invalid",
        "Device Self-test In Progress",
        "Boot Partition Write Prohibited",
        "Invalid Controller Identifier",
        "Invalid Secondary Controller State",
        "Invalid Number of Controller Resources",
        "Invalid Resource Identifier",
    };
    // The bound follows the array, so an added title is checked without another edit. The codes
    // are passed without their type bits, as the lookup does not need them.
    for (QTZ_U32 code = 0; code < sizeof(titles) / sizeof(titles[0]); code++)
        EXPECT_STREQ(_cssErrorMessage(code), titles[code]) << code;
    // A code past the end of the table gets a fixed text rather than a null pointer.
    EXPECT_STREQ(_cssErrorMessage(0xFF), "Unknown error");
    // Only the low byte counts.
    EXPECT_STREQ(_cssErrorMessage(0x30B), titles[0x0B]);
}

TEST(StatusTitles, ControllerCodes)
{
    struct Row {
        // Written in decimal below, unlike the status words above: 59 here is the 0x3B of 0x73B.
        QTZ_U32 code;
        const char *text;
    };
    // The codes are not contiguous: nothing is defined between 10 and 50, so both ends of that gap
    // are listed, as are 75 and 255 past the last text. Code 2 is a gap of its own. The final row
    // passes a whole status word: 0x733 has the low byte 0x33, which is 51, so it must give the
    // same text as 51.
    const Row rows[] = {
        {0, "No error"}, {1, "Failed"}, {2, "Unknown error"}, {3, "Invalid request"},
        {4, "Invalid parameter"}, {5, "Not supported"}, {6, "Invalid HD ID"},
        {7, "Invalid LD ID"}, {8, "No resource"}, {9, "Operation in progress"},
        {10, "Unknown error"}, {50, "Unknown error"}, {51, "LD is not redundant"},
        {52, "LD is not fully inited"}, {53, "LD is not functional"}, {54, "LD is functional"},
        {55, "PD size is too small"}, {56, "Import no table"}, {57, "Import already in table"},
        {58, "Import foreign"}, {59, "HD is assigned"}, {60, "Invalid RAID mode"},
        {61, "Invalid HD count"}, {62, "Invalid SBS"}, {63, "No available ID"},
        {64, "HD sector size mismatch"}, {65, "Create namespace cap out of range"},
        {66, "LD has BGA"}, {67, "No BGA activity"}, {68, "Invalid BGA action"},
        {69, "BGA is running"}, {70, "BGA is not running"}, {71, "Rebuild source fail."},
        {72, "Rebuild target is too small"}, {73, "Media patrol is running"},
        {74, "Invalid Namespace count"}, {75, "Unknown error"}, {255, "Unknown error"},
        {0x733, "LD is not redundant"},
    };
    // The code is added to the message because every row fails on the same source line, and the
    // loop carries on after a mismatch.
    for (const Row &row : rows)
        EXPECT_STREQ(_vcErrorMessage(row.code), row.text) << row.code;
}

}  // namespace
