// The reset module, in no command table: checks which PD to reset and how,
// and ends; it sends nothing.
#include "Functions/array/legacy_commands.h"
#include "Functions/array/option_checks.h"

const char reset_help[] =
    "\n"
    "reset -i <pd id> -t <power|device> [-h] \n"
    "\n"
    "\n"
    "Options:\n"
    "    -i, --pd_id <PD id>\n"
    "        PD id. \n"
    "    -t, --type <power|device>\n"
    "        power, power off and power on device\n"
    "        device, PCI device disable and enable.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    reset -i 0 -t power\n"
    "    reset pd id 0 via power off and power on.\n"
    "\n"
    "    reset -i 1 -t device\n"
    "    reset pd id 1 via PCI disable and enable.\n"
    "\n";

const char reset_sh[] = ":Reset specific PD via power off/on or device disable/enable.";

Command_Info reset_row = {"reset", static_cast<int>(sizeof "reset"), doReset, reset_help, reset_sh};

namespace {

// The value of --pd_id is optional to getopt_long, so it must be joined on: --pd_id=0 delivers 0,
// while --pd_id 0 delivers none and gets the refusal for 'i'.
const struct option kLongOptions[] = {
    {"pd_id", optional_argument, NULL, 'i'},
    {"type", required_argument, NULL, 't'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// Everything is decided by the table: -i has no keywords and so must be a number, and -t must be
// one of two words in any case. For -i 0 -t power both rules pass and the result is 0. A wrong
// value ends the run with 1 before repeated or missing options are looked for.
int doReset(int argc, char *argv[], PCommand_Info cmdInfo) {
    // Without -i, -i is named, else -t.
    return checkOptionsOnly(argc, argv, cmdInfo,
                            {"i:t:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions,
                             {{'i', {}, "-i : P id is not a number\n"},
                              {'t', {"power", "device"}, "-t : invalid type '%s', should be power or device\n"}},
                             "ti",
                             "it"});
}
