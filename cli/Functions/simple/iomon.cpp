// The I/O monitor command, in no command table: per-namespace I/O counters
// and the busy share of the last ten one-second windows, for all 32
// namespace slots or one, with a text copy of one namespace's report.
#include <stdarg.h>
#include <strings.h>

#include "Functions/passthru/file_routines.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"
#include "qtz_service_records.h"

// Reads two monitor tables from the current controller and prints them, first the raw I/O counters
// and then the busy share per time window. doSIOmon parses the options and opens a requested
// output file on the way, then calls readTable twice with the same ReplyBlock, copying each table
// out before it is used. Report carries the lines to stream and, while its copy flag is set, to
// the global output file as well. Namespace ids start at 1 and table slots at 0, so callers
// subtract one before they pass a slot.
const char simple_IOmon_help[] =
    "\n"
    "iomon [-a <show> | -i <NS id>] [--outputfile <outputfile>] [-h]\n"
    "\n"
    "Options:\n"
    "    -a, --action <show>\n"
    "        Show the I/O monitor data of all namespaces.\n"
    "    -i, --id <NS id>\n"
    "        Show the I/O monitor data of one namespace, 1 to 32.\n"
    "    --outputfile <outputfile>\n"
    "        Write the data of the namespace that -i names into this file too.\n"
    "    -h, --help\n"
    "Examples:\n"
    "    iomon -a show\n"
    "    Show the I/O monitor data of all namespaces.\n"
    "\n"
    "    iomon -i 1\n"
    "    Show the I/O monitor data of namespace 1.\n"
    "\n"
    "    iomon -i 1 --outputfile=log.txt\n"
    "    Show the I/O monitor data of namespace 1 and write it into log.txt.\n"
    "\n";

const char simple_IOmon_sh[] = ":For get IO monitor statistics";

// sizeof counts the terminating null, so the length field holds 6 for the five letters.
Command_Info simple_iomon_row = {"iomon", static_cast<int>(sizeof "iomon"), doSIOmon, simple_IOmon_help,
                                 simple_IOmon_sh};

namespace {

// The value by which the option switch recognizes --outputfile. It has to differ from the letters
// a, i and h, which arrive in the same switch.
constexpr int kOptOutputFile = 'F';

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    {"outputfile", required_argument, NULL, kOptOutputFile},
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// One second in microseconds, the full length against which an idle time is measured.
constexpr QTZ_U32 kWindowUs = 1000000;

// The output file, closed on every way out of the handler.
struct OutputFile {
    // This also runs after close_output_file on the normal way out and when no file was opened, so
    // close_file has to cope with having nothing to close.
    ~OutputFile() { close_file(); }
};

// The report's lines: to stream, and to the output file while `copy` is set.
class Report {
public:
    bool copy = false;
    // The attribute lets the compiler check arguments against the format; its numbers are 2 and 3
    // because the implicit object counts as the first parameter.
    void line(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        vfprintf(stream, format, args);
        va_end(args);
        // Without --outputfile the copy flag may still be set, so the file pointer is tested too.
        // The argument list is started afresh because the first vfprintf has used it up.
        if (copy && file != NULL) {
            va_start(args, format);
            vfprintf(file, format, args);
            va_end(args);
        }
    }
};

// Both tables are requested in the same way and differ only in the sub-opcode. The block is dumped
// for debugging only on status 0, and the caller must check the returned status before using its
// contents.
QTZ_U32 readTable(QTZ_U8 subOpcode, ReplyBlock &reply) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, subOpcode, 0), 0x1401);
    cmd.CDW[10] = 0x3FF;
    traceCommand(cmd, {10, 12});
    const QTZ_U32 status = vendorRead(gCurrentAdapter, cmd, reply);
    if (status == 0) debugDump256(reply.bytes(), "End PRP list");
    return status;
}

// The slot is zero-based and must lie below QTZ_IOMON_SLOTS, as it indexes the arrays unchecked.
// The casts give %llu exactly the type it requires, whatever the width of the table's fields.
void counterBlock(Report &r, const NVME_IOmon_NS_Stat_Table &t, unsigned slot) {
    r.line("        Read:\n");
    r.line("          I/O count           :%llu\n", static_cast<unsigned long long>(t.read[slot].io_count));
    r.line("          Sector count        :%llu\n", static_cast<unsigned long long>(t.read[slot].sector_count));
    r.line("          Success count       :%llu\n", static_cast<unsigned long long>(t.success_count_read[slot]));
    r.line("          Fail count          :%llu\n", static_cast<unsigned long long>(t.fail_count_read[slot]));
    r.line("          I/O Ticks           :%llu(microseconds)\n", static_cast<unsigned long long>(t.io_tick_r[slot]));
    r.line("\n");
    r.line("        Write:\n");
    r.line("          I/O count           :%llu\n", static_cast<unsigned long long>(t.write[slot].io_count));
    r.line("          Sector count        :%llu\n", static_cast<unsigned long long>(t.write[slot].sector_count));
    r.line("          Success count       :%llu\n", static_cast<unsigned long long>(t.success_count_write[slot]));
    r.line("          Fail count          :%llu\n", static_cast<unsigned long long>(t.fail_count_write[slot]));
    r.line("          I/O Ticks           :%llu(microseconds)\n", static_cast<unsigned long long>(t.io_tick_w[slot]));
    r.line("\n");
    r.line("        Inflight I/O          :%llu\n", static_cast<unsigned long long>(t.inflight[slot]));
    r.line("        Time in queue         :%llu(microseconds)\n\n", static_cast<unsigned long long>(t.time_in_queue[slot]));
}

void windowLines(Report &r, const NVME_IOmon_Statistics_Table &t, unsigned slot) {
    // k is the number shown to the user and k - 1 the array index.
    for (unsigned k = 1; k <= QTZ_IOMON_WINDOWS; ++k) {
        // The window being measured follows the cursor; a cursor of 10 or
        // more marks none.
        if (t.cursor < QTZ_IOMON_WINDOWS && k - 1 == (t.cursor + 1u) % QTZ_IOMON_WINDOWS) {
            // With cursor 3 the index in progress is 4, shown as #5; with cursor 9 the remainder
            // wraps to index 0, shown as #1.
            r.line("        Busy time slide window  #%u:Calculating\n", k);
            continue;
        }
        // An idle time of 250000 leaves 750000 busy microseconds, printed as 75.00%. The
        // comparison with the window has to come before the subtraction, which is unsigned and
        // would wrap to a huge value.
        const QTZ_U32 idle = t.statistic_data[slot].idle_time_slide_window[k - 1];
        // An idle time beyond the window (which the controller should not
        // report) shows as no busy time, not as a share above 100%.
        const float busy = idle > kWindowUs
                               ? 0.0f
                               : static_cast<float>(static_cast<QTZ_U32>(kWindowUs - idle)) / 1000000.0f * 100.0f;
        // The two-digit number takes one space less in front, which keeps the colons of all
        // windows in one column.
        if (k < 10)
            r.line("        Busy time slide window  #%u:%.2lf%%\n", k, static_cast<double>(busy));
        else
            r.line("        Busy time slide window #10:%.2lf%%\n", static_cast<double>(busy));
    }
}

}  // namespace

int doSIOmon(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    OutputFile closer;
    bool show = false;
    QTZ_U8 nsId = 0;
    // Two flags tell "no file wanted" from "file wanted but not opened". The failure is reported
    // only after endChecks, so complaints about the options come first.
    bool fileGiven = false;
    bool fileOpened = false;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'a':
            if (strcasecmp(value, "show") != 0) {
                fprintf(stream, "-a : invalid action '%s'.\n", value);
                return 0;
            }
            show = true;
            break;
        case 'i':
            if (!isNumber(value)) {
                fputs("-i : id should be a number\n", stream);
                return 0;
            }
            // Zero passes the upper limit and has to be refused separately: the slot is computed
            // as nsId - 1u, which would wrap far outside the table.
            if (!readNumberU8(value, QTZ_NUM_NONEMPTY, QTZ_IOMON_SLOTS, &nsId) || nsId == 0) {
                fputs("-i : invalid id range, it should from 1 to 32.\n", stream);
                return 0;
            }
            break;
        case kOptOutputFile: {
            char name[QTZ_FILE_NAME_MAX + 1];
            fileGiven = true;
            // The second call runs only if optionFileName accepted the name, so open_file is not
            // tried with a refused one.
            fileOpened = optionFileName(value, name) == 0 && open_file(name, "wb") == 0;
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("ai", "", 0)) return options.result();
    // At least one of the two is needed. With neither, nsId would still be 0 and the
    // single-namespace path would compute a wrapped slot.
    if (options.count('a') == 0 && options.count('i') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'a');
        return 0;
    }
    if (fileGiven && !fileOpened) {
        fputs("File is not exist.\n", stream);
        return 1;
    }

    Report report;
    ReplyBlock reply;
    QTZ_U32 status = readTable(VendorOp_GetIOMonitorRaw, reply);
    if (status != 0) {
        // A failure here costs only the counter section; the statistics are still requested below.
        fprintf(stream, "iomon command, get NS raw failed.(error code: 0x%02x)\n", status);
    } else {
        NVME_IOmon_NS_Stat_Table counters;
        // The copy takes just the table's size from the block, which has to be at least that
        // large. It is independent of the reply, so the second read can reuse the block.
        memcpy(&counters, reply.bytes(), sizeof counters);
        if (show) {
            report.line("  NS Raw Data:\n");
            for (unsigned n = 1; n <= QTZ_IOMON_SLOTS; ++n) {
                report.line("      NS %u:\n", n);
                counterBlock(report, counters, n - 1);
            }
        } else {
            // Only the report of a single namespace is copied to the file; the branch for all
            // namespaces leaves the flag off.
            report.copy = true;
            report.line("  NS %d Raw Data:\n", nsId);
            counterBlock(report, counters, nsId - 1u);
            report.copy = false;
        }
    }

    status = readTable(VendorOp_GetIOMonitorStatistics, reply);
    if (status != 0) {
        fprintf(stream, "iomon command failed.(error code: 0x%02x)\n", status);
        // Leaves without an explicit close; the destructor of closer takes care of an open file.
        return resultOfStatus(status);
    }
    NVME_IOmon_Statistics_Table windows;
    memcpy(&windows, reply.bytes(), sizeof windows);
    report.copy = !show;
    report.line("  NS Statistics Data:\n");
    // Both modes share one loop: -a show runs from 1 to the last slot, while -i 5 sets both ends
    // to 5 and so prints slot 4 alone.
    const unsigned first = show ? 1 : nsId;
    const unsigned last = show ? QTZ_IOMON_SLOTS : nsId;
    for (unsigned n = first; n <= last; ++n) {
        report.line("      NS %u:\n", n);
        windowLines(report, windows, n - 1);
        report.line("\n");
    }
    // The cursor and the tag belong to the whole table, not to a namespace, so they follow once
    // after the loop.
    report.line("        Cursor      :%d\n", windows.cursor);
    report.line("        Tag         :%d\n", windows.tag);
    // The file is closed here and not left to the destructor, so that the result of closing
    // becomes the result of the command.
    return close_output_file();
}
