// The delete command, in no command table: deletes a VD by its id as typed,
// unless it holds the host's boot volume.
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"

const char simple_delete_help[] =
    "\n"
    "delete [-i vd id][-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --vd_id.\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    delete -i 0\n"
    "    delete VD id 0.\n"
    "\n";

const char simple_delete_sh[] = ":For VD delete";

Command_Info simple_delete_row = {"delete", static_cast<int>(sizeof "delete"), doSDelete, simple_delete_help, simple_delete_sh};

namespace {

const struct option kLongOptions[] = {
    {"vd_id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

int doSDelete(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U32 vdId = 0;

    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i':
            // The id as typed, into the 16 bits of CDW12 bits 16-31.
            if (readTypedId(options.value(), 0xFFFF, false, &vdId) != kIdRead) {
                fprintf(stream, "-i : invalid vd id '%s'.\n", options.value());
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("i", "i", 0)) return options.result();
    // The same guard as the vd command's delete: the VD that holds the
    // host's boot volume stays.
    return deleteVDUnlessOS(static_cast<QTZ_U16>(vdId), static_cast<long>(vdId), 0x1001, {12});
}
