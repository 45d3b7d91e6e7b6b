// The adapter command: chooses the controller the following commands
// address, by index, PCI position text or subsystem NQN, or shows the count.
#include <string.h>

#include <string>

#include "Functions/simple/simple_common.h"
#include "commands.h"
#include "common.h"
#include "qtz_api.h"

const char adapter_help[] =
    "\nadapter [-i <NVMe Controller ID> | -s <bus slot> | -n <SUBNQN> | --list]\n\nOptions:\n"
    "    -i, --id <NVMe Controller ID>\n        ID of the NVMe Controller to be selected. \n"
    "        If -i is not specified, display current NVMe Controller ID\n    -s, --slot <bus slot>\n"
    "        The value format is \"bus:slot.func\"(In some OS, slot means device)\n    -n, --SUBNQN <SUBNQN>\n"
    "        The value format is \"X9Y8Z7W6V5U4T3S2    GENERIC NVME SSD 128G                   16\"\n"
    "    --list \n        Show current NVMe Controller ID and total NVMe Controllers.\n    -h, --help\n\n"
    "Examples:\n    adapter --list\n    Show current NVMe Controller ID and total NVMe Controllers.\n\n"
    "    adapter -i 0\n"
    "    Select NVMe Controller 0 to be the default NVMe Controller for the following CLI commands.\n\n"
    "    adapter -s 03:00.00\n"
    "    Select NVMe Controller which slot is 03:00.00 to be the default NVMe Controller for the following CLI "
    "commands.\n\n"
    "    adapter -n \"X9Y8Z7W6V5U4T3S2    GENERIC NVME SSD 128G                   16\"\n"
    "    Select NVMe Controller which SUBNQN is \"X9Y8Z7W6V5U4T3S2    GENERIC NVME SSD 128G                   "
    "16\"\n    to be the default NVMe Controller for the following CLI commands.\n\n";
const char adapter_sh[] = ":Default NVMe Controller the following CLI commands refers to.";

namespace {

// The count leaves out the terminator, which the buffers add as one more byte. A PCI position with
// its domain, such as 0000:03:00.0, fills all 12 characters.
constexpr size_t kSlotLength = 12;
constexpr size_t kSubnqnLength = 255;

// The long names return the same letters as the short options, so the switch and the later counts
// treat both spellings alike.
const struct option kLongOptions[] = {
    {"id", required_argument, NULL, 'i'},
    {"slot", required_argument, NULL, 's'},
    {"SUBNQN", required_argument, NULL, 'n'},
    {"list", no_argument, NULL, 'l'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The typed number as %d shows it, for any length of digits.
std::string typedNumber(const char *digits) {
    while (digits[0] == '0' && digits[1] != '\0') ++digits;
    // The last digit is kept even when it is a zero, so "007" shows as "7" and "000" as "0".
    return digits;
}

}  // namespace

// The options gather the choice in a local variable, and the shared default gCurrentAdapter is
// written near the end. A return before that point leaves the following commands on the controller
// they had.
int doAdapter(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:s:l:n:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    unsigned selected = gCurrentAdapter;
    char slot[kSlotLength + 1] = "";
    char subnqn[kSubnqnLength + 1] = "";

    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i': {
            const char *value = options.value();
            // Read in full: a value too large for any field cannot name a
            // controller, and an empty one names none.
            _QTZ_U64 typed = 0;
            // The limit is the largest 64-bit value, so a plain decimal number fails here when it
            // is longer than 64 bits can hold. The two kinds of failure are told apart just below.
            if (!readNumber(value, QTZ_NUM_DEC | QTZ_NUM_NONEMPTY, ~0ull, &typed)) {
                if (isNumber(value) && value[0] != '\0') {
                    fprintf(stream, "NVMe Controller %s does not exist.\n", typedNumber(value).c_str());
                    return 1;
                }
                fprintf(stream, "-i : invalid NVMe Controller id '%s'\n", value);
                return 1;
            }
            // Ids start at 1 in this mode. Without the check, typed - 1 would wrap to the largest
            // 64-bit value and be refused below with the text for a missing controller.
            if (g_oneBaseMode == 1 && typed == 0) {
                fprintf(stream, "-i : invalid NVMe Controller id '%s'\n", value);
                return 1;
            }
            const _QTZ_U64 index = g_oneBaseMode == 1 ? typed - 1 : typed;
            // The comparison is made on the 64-bit value, before any narrowing. Cut to 8 bits
            // first, a typed 256 would become 0 and select the first controller.
            if (index >= gNumAdaptersFound) {
                fprintf(stream, "NVMe Controller %s does not exist.\n", typedNumber(value).c_str());
                return 1;
            }
            selected = static_cast<unsigned>(index);
            fprintf(stream, "NVMe Controller %s set as default CLI commands refers to.\n", typedNumber(value).c_str());
            break;
        }
        case 's':
            // The length is checked before the copy, so a text that passes fits in slot together
            // with its terminator.
            if (strlen(options.value()) > kSlotLength) {
                fprintf(stream, "-s : length of slot should be no more than %d characters\n",
                        static_cast<int>(kSlotLength));
                return 1;
            }
            // The text is just stored here; the controller is looked up after the loop, once the
            // checks on the whole command line have passed.
            if (noQuoteStrncpy(slot, options.value(), sizeof slot) != 0) return 1;
            break;
        case 'n': {
            if (strlen(options.value()) > kSubnqnLength) {
                fprintf(stream, "-n : length of subnqn should be no more than %d characters\n",
                        static_cast<int>(kSubnqnLength));
                return 1;
            }
            if (noQuoteStrncpy(subnqn, options.value(), sizeof subnqn) != 0) return 1;
            // The lookup reports through found, which is used when the call returns 1. Unlike -s,
            // the search runs inside the loop, so an unknown NQN ends the command before later
            // options are read.
            QTZ_U8 found = 0;
            // An empty text would match a controller that reports no NQN.
            if (subnqn[0] == '\0' || SetAdapterIdFromSUBNQN(subnqn, &found) != 1) {
                fprintf(stream, "SUBNQN \"%s\" does not exist.\n", subnqn);
                return 1;
            }
            selected = found;
            break;
        }
        // Nothing is done yet: the count is taken after the loop, so that endChecks can still
        // refuse the command line.
        case 'l':
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("isln", "", 0)) return options.result();

    // Listing comes before the selection and returns, so gCurrentAdapter keeps its value. The
    // fresh count also replaces gNumAdaptersFound, the bound that -i is checked against.
    if (options.count('l') != 0) {
        gNumAdaptersFound = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());
        fprintf(stream, "Total number of NVMe Controllers: %d\n", gNumAdaptersFound);
        // The stored index starts at 0. In one-base mode the number shown is one higher, so index
        // 0 reads as 1, matching what -i takes.
        fprintf(stream, "Current default NVMe Controller ID for CLI commands: %d\n",
                gCurrentAdapter + (g_oneBaseMode == 1 ? 1 : 0));
        return 0;
    }
    if (options.count('s') != 0) {
        if (options.count('i') != 0) {
            fputs("argument '-s' not allow use in the same time.\n", stream);
            return 1;
        }
        QTZ_U8 found = 0;
        // A slot that matches no controller leaves the default unchanged and ends with 0, whereas
        // an unknown NQN ends with 1.
        if (findAdapterId(slot, &found) != 1) {
            fprintf(stream, "%s is not NVMe Controller\n", slot);
            return 0;
        }
        selected = found;
    } else if (options.count('n') == 0 && options.count('i') == 0) {
        // Without a selecting option there is nothing to change, and the command ends without
        // printing the update line.
        return 0;
    }
    // The cast loses nothing: selected is either an index below gNumAdaptersFound or a value that
    // a lookup returned in 8 bits.
    gCurrentAdapter = static_cast<QTZ_U8>(selected);
    fprintf(stream, "Updated current NVMe Controller id : %d\n", gCurrentAdapter + (g_oneBaseMode == 1 ? 1 : 0));
    return 0;
}
