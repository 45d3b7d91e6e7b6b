// Both SMART printers on fixture logs.
#include <gtest/gtest.h>

#include <string.h>

#include "Functions/smart/smart_print.h"
#include "print_capture.h"

namespace {

// Builds one SMART log with known values and compares the text that printSmartLog writes for it
// with exact expected text. setCounter lays out a 16-byte counter lowest byte first, fixtureLog
// fills the log, and print runs the printer on a captured FILE. The expected text is put together
// from kHeader, kShortLines, two data unit lines and kCounterLines, so a changed value in
// fixtureLog must be matched in those constants. The last test overwrites single fields of a fresh
// fixture to reach the edges.
void setCounter(QTZ_U8 (&field)[16], unsigned long long low, unsigned long long high = 0) {
    for (int i = 0; i < 8; ++i) {
        field[i] = static_cast<QTZ_U8>(low >> (8 * i));
        field[8 + i] = static_cast<QTZ_U8>(high >> (8 * i));
    }
}

qtz_smart_log fixtureLog() {
    qtz_smart_log log;
    memset(&log, 0, sizeof(log));
    log.critical_warning = 0x04;
    // 300 is 0x012C, stored as 0x2C and then 0x01. The printer joins the two bytes and subtracts
    // 273, which gives the 27 Celsius in kShortLines.
    log.temperature[0] = 300 & 0xFF;
    log.temperature[1] = 300 >> 8;
    log.avail_spare = 100;
    log.spare_thresh = 10;
    log.percent_used = 3;
    setCounter(log.data_units_read, 1000);
    // A data unit is 1000 blocks of 512 bytes, so 1953125 units are exactly 10^12 bytes, or 1000
    // GB. The 1000 units read are 0.512 GB and print as 1 GB, so the figure is rounded, not cut
    // off.
    setCounter(log.data_units_written, 1953125);
    setCounter(log.host_reads, 0, 1);  // 2^64
    setCounter(log.host_writes, 1);
    // 2^64 - 1, the largest value the low eight bytes hold. Together with host_reads it covers
    // both sides of the carry into the high half.
    setCounter(log.ctrl_busy_time, ~0ull);
    setCounter(log.power_cycles, 42);
    setCounter(log.power_on_hours, 0x1234);
    setCounter(log.unsafe_shutdowns, 7);
    setCounter(log.num_err_log_entries, 2);
    // With all 32 bits set the expected line shows -1, because the value is printed as a signed
    // number.
    log.warning_temp_time = 0xFFFFFFFFu;
    log.critical_comp_time = 3;
    log.tmt1tc = 4;
    log.tmt2tc = 5;
    log.ttftmt1 = 6;
    log.ttftmt2 = 7;
    for (auto &sensor : log.temp_sensor) sensor = 0xFFFF;  // never printed
    // Non-zero filler: the full-form tests compare the whole output, so anything printed from the
    // reserved bytes would show up as a mismatch.
    memset(log.rsvd216, 0xAB, sizeof(log.rsvd216));
    return log;
}

const char kHeader[] =
    "\nNVME SMART Information :\n"
    "Notice: Please refer to NVMe Specific v1.3, Get Log Page - SMART / Health Information Log definition\n\n";

const char kShortLines[] =
    "Critical Warning                                      : 0x04\n"
    "Composite Temperature                                 : 27 Celsius\n"
    "Available Spare                                       : 100%\n"
    "Available Spare Threshold                             : 10%\n"
    "Percentage Used                                       : 3%\n";

const char kCounterLines[] =
    "Host Read Commands                                    : 18446744073709551616\n"
    "Host Write Commands                                   : 1\n"
    "Controller Busy Time                                  : 18446744073709551615\n"
    "Power Cycles                                          : 42\n"
    "Power On Hours                                        : 4660\n"
    "Unsafe Shutdowns                                      : 7\n"
    "Media and Data Integrity Errors                       : 0\n"
    "Num Err Log Entries                                   : 2\n"
    "Warning Composite Temperature Time                    : -1\n"
    "Critical Composite Temperature Time                   : 3\n"
    "Thermal Management Temperature 1 Transition Count     : 4\n"
    "Thermal Management Temperature 2 Transition Count     : 5\n"
    "Total Time For Thermal Management Temperature 1       : 6\n"
    "Total Time For Thermal Management Temperature 2       : 7\n";

std::string print(const qtz_smart_log &log, QTZ_U8 hbaMode, bool withCalculator) {
    return capturePrint([&](FILE *out) { printSmartLog(out, &log, hbaMode, withCalculator); });
}

TEST(SmartPrinter, FullFormWithGigabytes) {
    EXPECT_EQ(print(fixtureLog(), 0, true),
              std::string(kHeader) + kShortLines +
                  "Data Units Read                                       : 1000 (1 GB)\n"
                  "Data Units Written                                    : 1953125 (1000 GB)\n" +
                  kCounterLines + "\n");
}

TEST(SmartPrinter, FullFormWithoutGigabytes) {
    EXPECT_EQ(print(fixtureLog(), 0, false),
              std::string(kHeader) + kShortLines +
                  "Data Units Read                                       : 1000\n"
                  "Data Units Written                                    : 1953125\n" +
                  kCounterLines + "\n");
}

// The short form ends after Percentage Used, before the data unit lines, so the calculator flag
// has no GB figure to add and both calls expect the same text.
TEST(SmartPrinter, ShortFormForAnyNonZeroMode) {
    for (QTZ_U8 mode : {1, 2, 255}) {
        EXPECT_EQ(print(fixtureLog(), mode, true), std::string(kHeader) + kShortLines + "\n");
        EXPECT_EQ(print(fixtureLog(), mode, false), std::string(kHeader) + kShortLines + "\n");
    }
}

struct TemperatureCase {
    QTZ_U8 low, high;
    bool withCalculator;
    const char *line;
};

// A raw value of 0 is the special case: -273 Celsius with the calculator, a bare 0 without it.
// Other values lose 273 either way: bytes 0 and 1 make 256, hence -17, and 0xFFFF is 65535, hence
// 65262.
TEST(SmartPrinter, TemperatureAndDataUnitEdges) {
    const TemperatureCase cases[] = {
        {0, 0, true, "Composite Temperature                                 : -273 Celsius\n"},
        {0, 0, false, "Composite Temperature                                 : 0\n"},
        {0, 1, false, "Composite Temperature                                 : -17 Celsius\n"},
        {0xFF, 0xFF, true, "Composite Temperature                                 : 65262 Celsius\n"},
    };
    for (const TemperatureCase &c : cases) {
        qtz_smart_log log = fixtureLog();
        log.temperature[0] = c.low;
        log.temperature[1] = c.high;
        EXPECT_NE(print(log, 1, c.withCalculator).find(c.line), std::string::npos) << c.line;
    }
    qtz_smart_log log = fixtureLog();
    // One unit is 512000 bytes, about 0.0005 GB, and must give 0 GB. Since 1000 units give 1 GB,
    // the rounding goes to the nearest number, not upwards.
    setCounter(log.data_units_read, 1);
    setCounter(log.data_units_written, 0);
    const std::string text = print(log, 0, true);
    EXPECT_NE(text.find("Data Units Read                                       : 1 (0 GB)\n"), std::string::npos);
    EXPECT_NE(text.find("Data Units Written                                    : 0 (0 GB)\n"), std::string::npos);
}

}  // namespace
