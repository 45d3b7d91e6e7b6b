// identify: one Identify command to the current controller, shown as the
// controller or namespace view, or as a raw dump.
#include <memory>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/identify_views.h"
#include "commands.h"
#include "qtz_api.h"

const char identify_sh[] = ":Get controller identify info.";
const char identify_help[] =
    "\nidentify -c <cns> [-i <cntid>] [-n <namespace id>] [--rawdata] [-h]\n\nOptions:\n"
    "    -c,  --cns.\n         Controller or Namepsace Structure\n"
    "    -i,  --cntid.\n         Controller Identifier\n"
    "    -n,  --namespace.\n         namespace id\n"
    "    --rawdata.\n    -h,  --get help of identify command.\n"
    "Examples:\n    identify -c 1\n    get identify controller info\n\n"
    "    identify -c 0 -n 1\n    get identify namespace id 1 info\n\n";

namespace {

// CNS is the low byte of CDW10 and the controller identifier a 16-bit field:
// a larger value is refused, never cut into another one.
const NumberOption kNumberOptions[] = {
    {'c', 0xFF, "-c : invalid controller or namepsace structure '%s'\n"},
    {'i', 0xFFFF, "-i : invalid controller identifier '%s'\n"},
    {'n', 0xFFFFFFFF, "-n : invalid namepsace id '%s'\n"},
};

}  // namespace

int doIdentify(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"cns", required_argument, NULL, 'c'},
        {"cntid", optional_argument, NULL, 'i'},
        {"namepsace", optional_argument, NULL, 'n'},
        {"rawdata", no_argument, NULL, 'r'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    QTZ_U32 cns = 0, nsid = 0, controllerId = 0;

    OptionLoop options(argc, argv, cmdInfo, "c:i:n:r:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        if (c == 'r') continue;
        const NumberOption *number = findNumberOption(kNumberOptions, c);
        if (number == NULL) return options.help();
        QTZ_U32 &value = c == 'c' ? cns : c == 'n' ? nsid : controllerId;
        // A long option whose value is optional and missing is a bad value.
        if (!readNumberOption(*number, optarg, &value)) return 0;
    }
    for (int counted : {'c', 'i', 'n', 'r'}) {
        if (options.count(counted) > 1) {
            fprintf(stream, ErrorDuplicate);
            return 1;
        }
    }
    if (options.count('c') && cns == QTZ_IDENTIFY_CNS_NAMESPACE && options.count('n') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'n');
        return 0;
    }

    std::unique_ptr<QTZ_U8[]> data(new QTZ_U8[QTZ_IDENTIFY_DATA_SIZE]());
    // The controller identifier is checked and not sent: CDW10 carries the CNS only.
    QTZ_U32 cdw10 = cns;
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_identify, nsid, &cdw10, 1,
                                             NULL, 0, data.get(), QTZ_IDENTIFY_DATA_SIZE);
    if (status != 0) {
        fprintf(stream, "get identify info failed.\n");
        return resultOfStatus(status);
    }
    if (cns == QTZ_IDENTIFY_CNS_CONTROLLER || cns == QTZ_IDENTIFY_CNS_NAMESPACE) {
        if (cns == QTZ_IDENTIFY_CNS_CONTROLLER)
            printIdentifyController(stream, data.get());
        else
            printIdentifyNamespace(stream, data.get());
        if (options.count('r') == 0) return 0;
        fflush(stream);
        fputs("\n", stdout);
        fflush(stdout);
    }
    dumpContent(data.get(), QTZ_IDENTIFY_DATA_SIZE);
    return 0;
}
