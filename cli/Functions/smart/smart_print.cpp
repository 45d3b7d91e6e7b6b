// Printers of the SMART / Health Information log.
#include "Functions/smart/smart_print.h"

#include "common.h"

namespace {

// Turns a raw SMART log into labelled text lines. printSmartLog does the work, and the line
// helpers above it each print the padded label first and then one kind of value. The two
// showLogSmartInfo functions only fix the output to stream and choose whether the calculated
// figures appear. Nothing here checks whether the log was read, so the caller prints only after a
// successful command.
constexpr int kLabelWidth = 54;

// A 128-bit little-endian counter as an extended-precision number: exact
// below 2^64, rounded by the type above.
long double counter(const QTZ_U8 (&bytes)[16]) {
    long double value = 0;
    // Runs from the most significant byte down: bytes[1] = 1 and bytes[0] = 0x10 give 1 * 256 + 16
    // = 272.
    for (int i = 15; i >= 0; --i) value = value * 256 + bytes[i];
    return value;
}

void label(FILE *out, const char *text) { fprintf(out, "%-*s: ", kLabelWidth, text); }

void counterLine(FILE *out, const char *text, const QTZ_U8 (&bytes)[16]) {
    label(out, text);
    fprintf(out, "%.0Lf\n", counter(bytes));
}

// A data unit is 1000 blocks of 512 bytes, so units * 512 / 1000 / 1000 gives decimal GB: 2000000
// units make 1024 GB. The figure is rounded to a whole number, so 1000 units (0.512 GB) show as 1
// GB.
void dataUnitsLine(FILE *out, const char *text, const QTZ_U8 (&bytes)[16], bool withCalculator) {
    const long double units = counter(bytes);
    label(out, text);
    if (withCalculator)
        fprintf(out, "%.0Lf (%.0Lf GB)\n", units, units * 512 / 1000 / 1000);
    else
        fprintf(out, "%.0Lf\n", units);
}

// The dword is shown as a signed int, so 0xFFFFFFFF reads -1.
void signedLine(FILE *out, const char *text, QTZ_U32 value) {
    label(out, text);
    fprintf(out, "%d\n", static_cast<int>(value));
}

// The byte is printed as it comes, without a cap at 100; Percentage Used may go beyond that on a
// worn drive.
void percentLine(FILE *out, const char *text, QTZ_U8 value) {
    label(out, text);
    fprintf(out, "%u%%\n", value);
}

}  // namespace

void printSmartLog(FILE *out, const qtz_smart_log *log, QTZ_U8 hbaMode, bool withCalculator) {
    fprintf(out, "\nNVME SMART Information :\n");
    fprintf(out,
            "Notice: Please refer to NVMe Specific v1.3, Get Log Page - SMART / Health Information "
            "Log definition\n\n");
    label(out, "Critical Warning");
    fprintf(out, "0x%02x\n", log->critical_warning);

    // The temperature is stored low byte first and in kelvin: bytes 0x37 0x01 give 311, printed as
    // 38 Celsius.
    const int kelvin = log->temperature[0] | log->temperature[1] << 8;
    label(out, "Composite Temperature");
    if (!withCalculator && kelvin == 0)
        fprintf(out, "0\n");
    else
        fprintf(out, "%d Celsius\n", kelvin - 273);

    percentLine(out, "Available Spare", log->avail_spare);
    percentLine(out, "Available Spare Threshold", log->spare_thresh);
    percentLine(out, "Percentage Used", log->percent_used);

    // The counters belong to the full form only; any other mode goes straight to the closing blank
    // line.
    if (hbaMode == 0) {
        dataUnitsLine(out, "Data Units Read", log->data_units_read, withCalculator);
        dataUnitsLine(out, "Data Units Written", log->data_units_written, withCalculator);
        counterLine(out, "Host Read Commands", log->host_reads);
        counterLine(out, "Host Write Commands", log->host_writes);
        counterLine(out, "Controller Busy Time", log->ctrl_busy_time);
        counterLine(out, "Power Cycles", log->power_cycles);
        counterLine(out, "Power On Hours", log->power_on_hours);
        counterLine(out, "Unsafe Shutdowns", log->unsafe_shutdowns);
        counterLine(out, "Media and Data Integrity Errors", log->media_errors);
        counterLine(out, "Num Err Log Entries", log->num_err_log_entries);
        signedLine(out, "Warning Composite Temperature Time", log->warning_temp_time);
        signedLine(out, "Critical Composite Temperature Time", log->critical_comp_time);
        signedLine(out, "Thermal Management Temperature 1 Transition Count", log->tmt1tc);
        signedLine(out, "Thermal Management Temperature 2 Transition Count", log->tmt2tc);
        signedLine(out, "Total Time For Thermal Management Temperature 1", log->ttftmt1);
        signedLine(out, "Total Time For Thermal Management Temperature 2", log->ttftmt2);
    }
    fprintf(out, "\n");
}

void showLogSmartInfo(p_qtz_smart_log log, QTZ_U8 hbaMode) { printSmartLog(stream, log, hbaMode, true); }

void showLogSmartInfo_no_calculator(p_qtz_smart_log log, QTZ_U8 hbaMode) {
    printSmartLog(stream, log, hbaMode, false);
}
