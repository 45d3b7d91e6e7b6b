// The assign module, in no command table: checks the PD to be made a spare
// drive and ends; it sends nothing.
#include "Functions/array/legacy_commands.h"
#include "Functions/array/option_checks.h"

const char spare_help[] =
    "\n"
    "assign -d <PD id> [-h]\n"
    "\n"
    "Options:\n"
    "    -d, --pdid <PD id>\n"
    "        Id of PD to be used as spare drive.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    assign -d 1\n"
    "\n"
    "    Assign a global spare drive using disk with id 1.\n"
    "\n";

const char spare_sh[] = ":Assign a disk as spare drive.";

Command_Info spare_row = {"assign", static_cast<int>(sizeof "assign"), doAssign, spare_help, spare_sh};

namespace {

const struct option kLongOptions[] = {
    {"pdid", required_argument, NULL, 'd'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

int doAssign(int argc, char *argv[], PCommand_Info cmdInfo) {
    return checkOptionsOnly(argc, argv, cmdInfo,
                            {"d:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions,
                             {{'d', {}, "-d : invalid disk id '%s'\n"}}, "d", "d"});
}
