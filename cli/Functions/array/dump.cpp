// The legacy dump module, in no command table: shows the controller's
// console dump (its debug message text), optionally into a file, and reads
// or sets the dump switch, through the structured requests.
#include <string.h>

#include <memory>

#include "Functions/array/legacy_commands.h"
#include "Functions/passthru/file_routines.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_requests.h"

// Shows the controller's console text or reads and sets the switch behind it. doDump gathers the
// options first and acts after the loop, so their order on the command line does not matter,
// though an output file is opened as soon as its option is met. dumpConsole then checks the switch
// and the dump status before it reads text in repeated exchanges, sending each piece to stream
// and, if asked, to the file. The open file is shared through the file routines rather than passed
// along, and a guard in doDump closes it.
const char dump_help[] =
    "\n"
    "dump -a <get|set -d <on|off> |show [--outputfile=orlix_log.txt] > [-h] \n"
    "Options:\n"
    "    -a, --actions get/set/show.\n"
    "    -d, --dump_control\n"
    "          on|off\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    dump -a show \n"
    "    Dump debug message\n"
    "\n"
    "    dump -a show --outputfile=orlix_log.txt \n"
    "    Dump debug message into text file which named \x22orlix_log.txt\x22\n"
    "\n"
    "    dump -a get \n"
    "    Display dump configuration.\n"
    "\n"
    "    dump -a set -d on \n"
    "    Turn on dump function.\n";

const char dump_sh[] = ":Dump console message from NVMe Controller.";

Command_Info dump_row = {"dump", static_cast<int>(sizeof "dump"), doDump, dump_help, dump_sh};

namespace {

// The long name --outputfile has no letter of its own: '1' is absent from the short option string
// in doDump and serves only as the case label.
const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"dump_control", required_argument, NULL, 'd'},
    {"outputfile", required_argument, NULL, '1'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Bounds the reads, so a controller that keeps having text cannot hold the command forever.
constexpr unsigned kMaxConsoleReads = 20;
// The text one exchange brings: the reply's data less the record's head.
constexpr size_t kConsoleText = QTZ_REQUEST_BUFFER_SIZE - 16;

// The order from kShow on must match the keyword list in doDump, which adds the index of the
// matched word to kShow.
enum DumpAction { kNoAction, kShow, kGet, kSet };

// The file named by --outputfile is closed on every way out.
struct OutputFileGuard {
    ~OutputFileGuard() { close_file(); }
};

}  // namespace

// A nonzero output_file_flag requires that open_file has already succeeded; doDump checks that
// before calling.
int dumpConsole(int output_file_flag) {
    NVME_Debug_Dump_Config config;
    memset(&config, 0, sizeof config);
    QTZ_U32 result = QTZ_Get_Dump_Cfg(gCurrentAdapter, &config);
    if (result != 0) {
        fprintf(stream, "\nUnable to get dump configuration from NVMe Controller %d\n", gCurrentAdapter);
        return resultOfStatus(result);
    }
    // With the switch off no text is requested, and the command ends with 0.
    if (config.dumpOn == 0) {
        fprintf(stream, "\nUnable to get dump status from NVMe Controller %d\n", gCurrentAdapter);
        return 0;
    }
    NVME_Debug_Dump_Status status;
    memset(&status, 0, sizeof status);
    // Only the result of this call counts here: a failure ends the command before any console
    // read.
    result = QTZ_Dump_Status(gCurrentAdapter, &status);
    if (result != 0) {
        fprintf(stream, "\nUnable to get dump status from NVMe Controller %d\n", gCurrentAdapter);
        return resultOfStatus(result);
    }
    // The buffer holds a whole exchange, whatever size the controller asks for.
    std::unique_ptr<NVME_Debug_Dump_Request> console(new NVME_Debug_Dump_Request);
    for (unsigned read = 0; read < kMaxConsoleReads; ++read) {
        // Cleared for each exchange, so no length or text of the previous one remains in the
        // record.
        memset(console.get(), 0, sizeof *console);
        result = QTZ_Dump_Console(gCurrentAdapter, console.get());
        // Text of earlier exchanges has been written by now and stays on the screen and in the
        // file.
        if (result != 0) {
            fprintf(stream, "\nUnable to get dump console from NVMe Controller %d\n", gCurrentAdapter);
            return resultOfStatus(result);
        }
        // Only the low 16 bits count as the length, so 0x10040 would mean 64 bytes. The limit
        // below then keeps the writes inside the record's data.
        size_t length = console->length & 0xFFFF;
        if (length > kConsoleText) length = kConsoleText;
        // Written by length rather than as a format, since the text may contain percent signs or
        // lack a terminating null.
        fwrite(console->data, 1, length, stream);
        if (output_file_flag) write_file(console->data, length);
        // An empty reply marks the end of the text. The test follows the writes, so write_file
        // also gets one call with length 0.
        if (length == 0) break;
    }
    fputs("\n", stream);
    return 0;
}

int getDumpCfg(void) {
    NVME_Debug_Dump_Config config;
    memset(&config, 0, sizeof config);
    const QTZ_U32 result = QTZ_Get_Dump_Cfg(gCurrentAdapter, &config);
    if (result != 0) {
        fprintf(stream, "\nUnable to get dump configuration from NVMe Controller %d\n", gCurrentAdapter);
        return resultOfStatus(result);
    }
    fputs("\n", stream);
    // Only the value 1 is shown as on.
    fprintf(stream, fmt_Str, 24, "Dump:", config.dumpOn == 1 ? "on" : "off");
    fputs("\n", stream);
    return 0;
}

// Sends the caller's record as it stands. doDump clears it first, so only dumpOn carries a choice.
int setDumpCfg(PNVME_Debug_Dump_Config config) {
    const QTZ_U32 result = QTZ_Set_Dump_Cfg(gCurrentAdapter, config);
    if (result != 0) {
        fprintf(stream, "\nUnable to set dump configuration from NVMe Controller %d\n", gCurrentAdapter);
        return resultOfStatus(result);
    }
    fputs("\nSet dump configuration successfully.\n\n", stream);
    return 0;
}

int doDump(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:d:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    // Declared before the option loop, so a bad option after --outputfile still closes the file
    // that was opened.
    OutputFileGuard closeOnReturn;
    DumpAction action = kNoAction;
    NVME_Debug_Dump_Config config;
    memset(&config, 0, sizeof config);
    bool fileOpened = false;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case '1': {
            char name[QTZ_FILE_NAME_MAX + 1];
            // A bad name or a failed open is only remembered here; show reports it later, while
            // get and set do not look at it.
            fileOpened = optionFileName(value, name) == 0 && open_file(name, "wb") == 0;
            break;
        }
        case 'a': {
            const int index = keywordOption(value, {"show", "get", "set"}, "-a : invalid action '%s'\n");
            if (index < 0) return 1;
            // "set" is word 2, and kShow + 2 is kSet.
            action = static_cast<DumpAction>(kShow + index);
            break;
        }
        case 'd': {
            // "off" stands first, so the index is the switch value itself: 0 for off, 1 for on.
            const int on = keywordOption(value, {"off", "on"}, "-d: invalid value for on/off\n");
            if (on < 0) return 1;
            config.dumpOn = static_cast<QTZ_U8>(on);
            break;
        }
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.repeated("ad")) return 0;
    switch (action) {
    case kShow:
        // A named file that did not open is never written through.
        if (options.count('1') > 0 && !fileOpened) {
            fputs("File is not exist.\n", stream);
            return 1;
        }
        return dumpConsole(options.count('1') > 0);
    case kGet:
        return getDumpCfg();
    case kSet:
        // Without -d nothing is sent, since the cleared record would otherwise turn the dump off.
        return options.missing("d") ? 0 : setDumpCfg(&config);
    default:
        fputs("Unknown error for dump\n", stream);
        return 1;
    }
}
