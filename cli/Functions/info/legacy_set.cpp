// The legacy set module: changes the controller's RAID settings (auto
// rebuild, background activity rate) through the structured requests.
#include <strings.h>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_common.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/simple_common.h"
#include "qtz_requests.h"

// Changes the auto rebuild and background activity settings of the current controller. doSet
// parses and checks the options first, then reads the present configuration, replaces the fields
// whose options were given and writes the whole record back. Options for a virtual disk are parsed
// and checked as well, but end in a refusal before any configuration is read or written. The order
// of the checks decides which message is shown when several things are wrong.
const char set_help[] =
    "\nset -o hba [-a on | off] [-r < high|medium|low >] \n\nset -o vd -i <VD id> [-n <new name>] [-h]\n\n"
    "Options:\n"
    "    -o, --object <hba|vd>\n"
    "        hba: NVMe Controller, vd: virtual disk.\n"
    "    -a, --autorebuild <on|off>\n"
    "        automatic rebuild of a degraded virtual disk.\n"
    "    -r, --bgarate <high|medium|low>\n"
    "        rate of background activities.\n"
    "    -i, --id <VD id>\n"
    "        virtual disk id.\n"
    "    -n, --name <new name>\n"
    "        new name of the virtual disk, at most 16 characters.\n"
    "    -h, --help\n\n"
    "Examples:\n"
    "    set -o hba -a on -r high\n"
    "    Turn automatic rebuild on and run background activities at high rate.\n\n";
const char set_sh[] = ":Set configuration parameters of VD or NVMe Controller.";

Command_Info set_row = {"set", static_cast<int>(sizeof "set"), doSet, set_help, set_sh};

namespace {

const struct option kLongOptions[] = {
    {"autorebuild", required_argument, NULL, 'a'},
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    {"name", required_argument, NULL, 'n'},
    {"bgarate", required_argument, NULL, 'r'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// A refused option: its text is already on stream; the parser's word on
// standard output.
int refused() {
    printf("error!\n");
    return 1;
}

}  // namespace

int doSet(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:c:o:i:n:r:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    // False covers both a virtual disk and no -o at all; hasObject tells the two apart later.
    bool hba = false;
    // Zero is a real setting for both variables, off here and high for rate, so whether to apply
    // them is decided by the option counts and not by their values.
    QTZ_U8 autoRebuild = 0;
    QTZ_U8 rate = 0;
    // One byte more than the longest name, for the terminating NUL.
    char name[QTZ_VD_NAME_LENGTH + 1] = "";
    for (int c; (c = options.next()) != -1;) {
        // Fetched for each option alike, but used only in the cases whose option requires an
        // argument.
        const char *v = options.value();
        switch (c) {
        case 'a':
            if (strcasecmp(v, "on") == 0) autoRebuild = 1;
            else if (strcasecmp(v, "off") == 0) autoRebuild = 0;
            else {
                fprintf(stream, "-a : invalid auto rebuild mode '%s'\n", v);
                return refused();
            }
            break;
        case 'i': {
            // The id is checked for its form only. typed is then dropped, and the code below asks
            // merely whether -i was given.
            QTZ_U32 typed = 0;
            if (!readId(v, QTZ_NUM_DEC, 0xFFFF, &typed)) {
                fprintf(stream, "-i : invalid id '%s'\n", v);
                return refused();
            }
            break;
        }
        case 'n':
            if (!copyVdName(v, name)) return refused();
            break;
        case 'o':
            if (strcasecmp(v, "vd") == 0 || strcasecmp(v, "ld") == 0) hba = false;
            else if (strcasecmp(v, "hba") == 0) hba = true;
            else {
                fprintf(stream, "-o : invalid object '%s'\n", v);
                return refused();
            }
            break;
        case 'r':
            // These three codes are the ones hbaGet_printf turns back into High, Medium and Low; a
            // new rate has to be added in both places.
            if (strcasecmp(v, "high") == 0) rate = 0;
            else if (strcasecmp(v, "medium") == 0) rate = 2;
            else if (strcasecmp(v, "low") == 0) rate = 0x20;
            else {
                fprintf(stream, "-r : invalid BGA rate '%s'\n", v);
                return refused();
            }
            break;
        case '?':
            return refused();
        default:
            return options.help();
        }
    }
    if (options.endChecks("oinr", "", 1)) return options.result();
    // The name is validated only when -n was given; otherwise the buffer still holds its initial
    // empty text.
    if (options.count('n') != 0 && !vdNameCharactersValid(name)) {
        fprintf(stream, "-n, name must be numeric, character, space or underline. Now is %s\n", name);
        return 1;
    }
    const bool hasObject = options.count('o') != 0;
    // -i is asked for unless the object is known to be hba. With neither option the message names
    // -i; with -i alone this test passes and the next one asks for -o.
    if (options.count('i') == 0 && !(hasObject && hba)) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
        return 1;
    }
    if (!hasObject) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'o');
        return 1;
    }
    // Comes after the option checks, so mistakes in the command line are told first, and before
    // the configuration is read.
    if (refusedInJbof()) return 1;
    if (!hba) {
        // No VD setting reaches the controller.
        fputs("Invalid setting(s) for VD\n", stream);
        return 1;
    }
    // From here on the object is hba, and options that belong to a virtual disk are refused
    // instead of being ignored.
    if (options.count('n') != 0) {
        fputs("Invalid setting(s) for HBA\n", stream);
        return 1;
    }
    if (options.count('i') != 0) {
        fputs("'-o hba' does not support '-i' action\n", stream);
        return 1;
    }
    NVME_Adapter_Config config;
    memset(&config, 0, sizeof config);
    // The write sends a complete record, so it has to start from the current one; starting from
    // zeros would reset what the user did not name. If the read fails, nothing is written.
    if (QTZ_Adapter_GetConfig(gCurrentAdapter, &config) != 0) {
        fputs("\nUnable to get configuration info\n", stream);
        return 1;
    }
    // Only named fields change: -r low on a record with AutoRebuildOn 1 writes back 1 and 0x20.
    // With neither option the record goes back as it was read.
    if (options.count('a') != 0) config.AutoRebuildOn = autoRebuild;
    if (options.count('r') != 0) config.BGARate = rate;
    if (QTZ_Adapter_SetConfig(gCurrentAdapter, &config) != 0) {
        fputs("\nFailed to configure hba\n", stream);
        return 1;
    }
    fputs("HBA configuration is updated.\n", stream);
    return 0;
}
