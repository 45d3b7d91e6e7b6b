// format: Format NVM of one namespace of the current controller, in JBOF
// mode only. The namespace id travels in full and every field value must
// fit its bits: a format never lands on another namespace or format.
#include "Functions/info/record_printers.h"
#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/unregistered.h"
#include "qtz_api.h"

const char format_sh[] = ":Format namespace. JBOF Support Only";
const char format_help[] =
    "\n"
    "format -n <namespace> -f <LBA format> [-m <Metadata Settings>] [-i <Protection Information>] "
    "[-l <Protection Information Location>] [-s <Secure Erase Settings>]  [-h]\n"
    "\n"
    "Options:\n"
    "    -n,  --namespace.\n         namespace id\n"
    "    -f,  --lbaf.\n         LBA format (0 to 15)\n"
    "    -m,  --mset.\n         Metadata Settings (0 or 1)\n"
    "    -i,  --pi.\n         Protection Information (0 to 7)\n"
    "    -l,  --pil.\n         Protection Information Location (0 or 1)\n"
    "    -s,  --ses.\n         Secure Erase Settings (0 to 7)\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    format -n 1 -f 0\n"
    "    format namespace 1 with LBA format 0.\n"
    "\n";

Command_Info format_row = {"format", static_cast<int>(sizeof "format"), doFormat, format_help, format_sh};

namespace {

const struct option kLongOptions[] = {
    {"namespace", required_argument, NULL, 'n'},
    {"lbaf", required_argument, NULL, 'f'},
    {"mset", optional_argument, NULL, 'm'},
    {"pi", optional_argument, NULL, 'i'},
    {"pil", optional_argument, NULL, 'l'},
    {"ses", optional_argument, NULL, 's'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Decimal only; each value at most what its bits of CDW10 hold. The
// namespace names what is formatted, so it may not be empty.
const NumberOption kFields[] = {
    {'n', 0xFFFFFFFF, "-n : invalid namespace ID '%s'\n", QTZ_NUM_DEC | QTZ_NUM_NONEMPTY},
    {'f', 0xF, "-f : invalid LBA format '%s'\n", QTZ_NUM_DEC},
    {'m', 0x1, "-m : invalid Metadata Settings '%s'\n", QTZ_NUM_DEC},
    {'i', 0x7, "-i : invalid Protection Information '%s'\n", QTZ_NUM_DEC},
    {'l', 0x1, "-l : invalid Protection Information Location '%s'\n", QTZ_NUM_DEC},
    {'s', 0x7, "-s : invalid Secure Erase Settings '%s'\n", QTZ_NUM_DEC},
};

}  // namespace

bool refusedInRaidMode() {
    if (!adapterIsRaid(adapterInfoOf(gCurrentAdapter))) return false;
    fputs("This feature is support JBOF only.\n", stream);
    return true;
}

int doFormat(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "n:f:m:i:l:s:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U32 nsid = 0, lbaf = 0, mset = 0, pi = 0, pil = 0, ses = 0;

    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        const NumberOption *field = findNumberOption(kFields, c);
        if (field == NULL) return options.help();
        QTZ_U32 &value = c == 'n' ? nsid : c == 'f' ? lbaf : c == 'm' ? mset : c == 'i' ? pi : c == 'l' ? pil : ses;
        // An optional long value given apart is missing: refused as empty.
        if (!readNumberOption(*field, options.value(), &value)) return 0;
    }
    for (const char *c = "nfmils"; *c; ++c) {
        if (options.count(*c) > 1) {
            fputs(ErrorDuplicate, stream);
            return 1;
        }
    }
    if (options.count('n') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'n');
        return 0;
    }
    if (refusedInRaidMode()) return 1;

    QTZ_U32 cdw10 = lbaf | mset << 4 | pi << 5 | pil << 8 | ses << 9;
    if (dbg_enable) fprintf(stream, "cdw10: 0x%x\n", cdw10);
    const QTZ_U32 status =
        QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_format_nvm, nsid, &cdw10, 1, NULL, 0, NULL, 0);
    fputs(status != 0 ? "Format namespace failed.\n" : "Format namespace success..\n", stream);
    return resultOfStatus(status);
}
