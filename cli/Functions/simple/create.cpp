// The create command, in no command table: builds a VD from a number of
// free PDs, the first ones in PD id order.
#include <string.h>

#include "Functions/simple/array_common.h"
#include "Functions/simple/free_pd.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"

const char simple_create_help[] =
    "\n"
    "create <-r 0|1|10|JBOD> <-d disks> [-b <128|256|512>] [-n <number of namespaces>] [-h]\n"
    "\n"
    "Options:\n"
    "    -r,  --raid mode <0|1|10|JBOD> RAID level.\n"
    "           Now just support raid 0, raid 1, raid 10 and JBOD.\n"
    "           The free PD cannot be seen as OS disk until it is created as JBOD.\n"
    "           The first name space of JBOD disk can be seen in OS.\n"
    "    -d,  --disk, number of free disks.\n"
    "    -b,  --stripe block size <128|256|512>\n"
    "           (DEFAULT:128) stripe block size in KB unit.\n"
    "    -n,  --namespace, number of namespace need create\n"
    "           If not specific, it will create one namespace\n"
    "           Size of namespaces will be average of namespace count in VD\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    create -r 0 -d 2 -b 128\n"
    "    Create a RAID0 VD which using 2 free disks and strip block size is 128KB.\n"
    "\n"
    "    create -r 0 -d 2 -n 4\n"
    "    Create a RAID0 VD which using 2 free disks and create 4 namespaces.\n"
    "\n"
    "\n";

const char simple_create_sh[] = ":For VD create";

// sizeof counts the terminating NUL, so the length stored here is 7, not 6.
Command_Info simple_create_row = {"create", static_cast<int>(sizeof "create"), doSCreate, simple_create_help, simple_create_sh};

namespace {

// An optional_argument takes its value only after '='. "--sbs=256" works, but "--sbs 256" delivers
// no value, whereas the short "-b 256" does because its letter is followed by a single colon in
// the option string.
const struct option kLongOptions[] = {
    {"raidmode", required_argument, NULL, 'r'},
    {"disk", required_argument, NULL, 'd'},
    {"sbs", optional_argument, NULL, 'b'},
    {"namespace", optional_argument, NULL, 'n'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// Gathers and checks all options first, then prepares the command with an empty member bitmap. The
// bitmap is filled in only once enough free PDs have been found, so a shortage ends the command
// before any create is sent.
int doSCreate(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:i:r:d:b:n:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U8 raidMode = 0;
    int disks = 0;
    QTZ_U8 stripeCode = 1;  // 256 KB
    // Without -n this 0 travels in CDW14; the help text promises one namespace for that case.
    QTZ_U8 namespaces = 0;

    for (int c; (c = options.next()) != -1;) {
        // A missing value becomes the empty text here, so the readers and the %s of the refusals
        // get a real string.
        const char *value = typedValue(options.value());
        switch (c) {
        case 'r':
            if (!raidModeOption(value, &raidMode)) return 0;
            break;
        case 'd':
            // The limit is the largest int, which keeps the count from overflowing disks.
            if (!readNumberInt(value, QTZ_NUM_DEC, 0x7FFFFFFF, &disks)) {
                fprintf(stream, "-d : invalid vd members '%s'.\n", value);
                return 0;
            }
            break;
        case 'b':
            if (!stripeOption(value, &stripeCode)) return 0;
            break;
        // A missing value has to be tested on options.value() itself, because in value it already
        // looks like an empty text.
        case 'n':
            // The count travels in 8 bits: a larger one is refused, never cut.
            if (options.value() == NULL || !readNumberU8(value, QTZ_NUM_DEC, 0xFF, &namespaces)) {
                fprintf(stream, "-n : invalid namespaces '%s'.\n", value);
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // Both -r and -d must have been given, so the zeros that raidMode and disks start with are not
    // mistaken for a choice.
    if (options.endChecks("ndb", "rd", 0)) return options.result();

    qtz_admin_command_format cmd = createVDCommand(raidMode, stripeCode, 0, namespaces);
    QTZ_U8 table[QTZ_FREE_PD_SLOTS];
    // Cleared before the search, so that a slot getFreePDs does not write cannot hold stack
    // garbage when firstFreeMembers reads the table.
    memset(table, 0, sizeof table);
    // With three free PDs and "-d 4" the command stops here with result 1.
    if (getFreePDs(table) < static_cast<QTZ_U32>(disks)) {
        printf("Not enough free drive(s)\n");
        return 1;
    }
    // Replaces the 0 given to createVDCommand with the bitmap of the chosen PDs; it must be set
    // before sendCreateVD, which also traces CDW13.
    cmd.CDW[13] = firstFreeMembers(table, disks);
    return sendCreateVD(cmd);
}
