// The locate module, in no command table: checks which end point or root
// complex to locate and how, and ends; it sends nothing.
#include "Functions/array/legacy_commands.h"
#include "Functions/array/option_checks.h"

const char locate_help[] =
    "\n"
    "locate -o <ep|rc> -i <ep id | rc id> -a <on|off|blink> [-h] \n"
    "\n"
    "\n"
    "Options:\n"
    "    -o, --object <ep|rc>\n"
    "        Locate target for end point or root complex\n"
    "    -i, --id\n"
    "        --ep_id, end point number\n"
    "        --rc_id, root complex\n"
    "    -a, --action\n"
    "        on,    turn locate on.\n"
    "        off,   turn locate off.\n"
    "        blink, turn locate as blink.\n"
    "    -h, --help\n"
    "\n"
    "\n"
    "Examples:\n"
    "    locate -o ep -i 0 -a on\n"
    "    Setting end point 0 as status on.\n"
    "\n"
    "    locate -o ep -i 0 -a off\n"
    "    Setting end point 0 as status off.\n"
    "\n"
    "    locate -o rc -i 1 -a blink\n"
    "    Setting root complex 1 as status blink.\n"
    "\n"
    "    locate -o rc -i 2 -a blink\n"
    "    Setting root complex 2 as status blink.\n"
    "\n";

const char locate_sh[] = ":Locate specific end point or root complex.";

Command_Info locate_row = {"locate", static_cast<int>(sizeof "locate"), doLocate, locate_help, locate_sh};

namespace {

// The long --id takes an optional value, which getopt_long accepts only when it is joined on:
// --id=3 delivers 3, while --id 3 delivers no value and is refused as not a number. The short -i
// has a plain colon in the option string, so both -i 3 and -i3 work.
const struct option kLongOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"id", optional_argument, NULL, 'i'},
    {"action", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// The rules are a table walked by checkOptionsOnly: an empty keyword list asks for a number, a
// filled one for one of its words in any case. With -o disk, the text for 'o' is printed with disk
// in it and the result is 1 at once, before later options are looked at. The lists are temporaries
// that live until the call returns, which is enough because nothing keeps them.
int doLocate(int argc, char *argv[], PCommand_Info cmdInfo) {
    // The id is not required; without -o, -o is named, else -a.
    return checkOptionsOnly(argc, argv, cmdInfo,
                            {"o:i:a:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions,
                             {{'o', {"ep", "rc"}, "-o : invalid object '%s', should be end point or root complex\n"},
                              {'i', {}, "-i : ID is not a number\n"},
                              {'a', {"on", "off"}, "-a : invalid action '%s', should be on or off\n"}},
                             "io",
                             "oa"});
}
