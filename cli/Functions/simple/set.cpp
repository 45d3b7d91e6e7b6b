// The set command: changes the auto-rebuild switch, the BGA rate or both of
// one controller, by reading its settings, patching them and writing them
// back.

#include <stdio.h>
#include <strings.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/adapter_config.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"
#include "utility.h"

const char simple_set_help[] =
    "\n"
    "set -o hba -i <NVMe Controller id> [-a on | off] [-r < high|medium|low >][-h] \n"
    "\n"
    "Options:\n"
    "    -o, --object <hba>\n"
    "        Configure NVMe Controller.\n"
    "    -i, --id <NVMe Controller id>\n"
    "        NVMe Controller id.\n"
    "    -a, --autorebuild <on | off>\n"
    "    -r, --bgarate <high|medium|low>\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    set -o hba -i 0 -a on\n"
    "    Enable autorebuild on NVMe Controller 0.\n"
    "\n"
    "    set -o hba -i 0 -r high\n"
    "    Update BGA rate as high on NVMe Controller 0.\n";

const char simple_set_sh[] = ":For setting configuration parameters of NVMe Controller.";

namespace {

// Not every name here changes something: --name has no case in doSSet and ends at the help page,
// and the value of --vid is checked and then dropped.
const struct option kSetOptions[] = {
    {"autorebuild", required_argument, NULL, 'a'},
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    {"bgarate", required_argument, NULL, 'r'},
    {"name", required_argument, NULL, 'n'},
    {"vid", required_argument, NULL, 'v'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Zero is a real setting for both options (auto-rebuild off, rate high), so absence needs a value
// that neither of them can take.
constexpr int kNotGiven = -1;

// A controller number below gNumAdaptersFound, read in full; with
// QTZ_NUM_NONEMPTY the empty text names no controller.
bool controllerId(const char *value, unsigned int flags, QTZ_U32 *id) {
    // The test for zero must come first: with no controllers the unsigned subtraction would wrap
    // to the largest number and let any id through. With two controllers found, 0 and 1 are
    // accepted and 2 is refused.
    return gNumAdaptersFound != 0 && readId(value, QTZ_NUM_DEC | flags, gNumAdaptersFound - 1u, id);
}

}  // namespace

int doSSet(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:c:o:i:r:n:v:" CLI_OPT_OUTPUT_SHORT "h", kSetOptions);
    QTZ_U32 adapter = gCurrentAdapter;
    int autoRebuild = kNotGiven;
    int rate = kNotGiven;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        QTZ_U32 ignored = 0;
        switch (c) {
        case 'a':
            if (strcasecmp(value, "off") == 0) {
                autoRebuild = 0;
            } else if (strcasecmp(value, "on") == 0) {
                autoRebuild = 1;
            } else {
                fprintf(stream, "-a : invalid auto rebuild mode '%s'\n", value);
                return 1;
            }
            break;
        case 'i':
            if (!controllerId(value, QTZ_NUM_NONEMPTY, &adapter)) {
                fprintf(stream, "-i : invalid id '%s'\n", value);
                return 1;
            }
            break;
        case 'o':
            if (strcasecmp(value, "hba") != 0) {
                fprintf(stream, "-o : invalid object '%s'\n", value);
                return 1;
            }
            break;
        case 'r':
            if (strcasecmp(value, "high") == 0) {
                rate = 0;
            } else if (strcasecmp(value, "medium") == 0) {
                rate = 2;
            } else if (strcasecmp(value, "low") == 0) {
                rate = 0x20;
            } else {
                fprintf(stream, "-r : invalid BGA rate '%s'\n", value);
                return 1;
            }
            break;
        case 'v':
            // Checked as a controller number, then not used: it names
            // nothing to change, so the empty text (0) passes as any number.
            if (!controllerId(value, 0, &ignored)) {
                fprintf(stream, "-v : invalid vd id '%s'\n", value);
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();  // -h, -c, -n
        }
    }
    if (options.endChecks("oir", "", 1)) return options.result();
    if (options.count('i') == 0) {
        if (options.count('o') == 0 || !gSpecificAdapterFlag) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
            return 1;
        }
        adapter = gCurrentAdapter;
    }
    if (options.endChecks("", "o", 1)) return options.result();
    const QTZ_U8 index = static_cast<QTZ_U8>(adapter);
    if (!adapterIsRaid(adapterInfoOf(index))) {
        fputs("This feature is not support JBOF.\n", stream);
        return 1;
    }

    qtz_admin_command_format cmd = adapterConfigRead();
    ReplyBlock reply;
    // Only settings the controller reported are kept and written back: a
    // reply without the sign or with a failed cmd_status holds none.
    if (readAdapterConfig(index, cmd, reply) != 0) {
        fprintf(stream, "\nUnable to get configuration info of adapter %d\n", index);
        return 1;
    }
    // What is not asked for keeps what the controller reported.
    QTZ_U8 *config = reply.bytes() + QTZ_REPLY_RECORD_OFFSET;
    if (autoRebuild != kNotGiven) config[offsetof(NVME_Adapter_Config, AutoRebuildOn)] = static_cast<QTZ_U8>(autoRebuild);
    if (rate != kNotGiven) config[offsetof(NVME_Adapter_Config, BGARate)] = static_cast<QTZ_U8>(rate);
    if (autoRebuild == kNotGiven && rate == kNotGiven) {
        fputs("Invalid setting(s) for HBA\n", stream);
        return 0;
    }

    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[10] = 0;
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_SetAdapterConfig, 0);
    cmd.CDW[14] = static_cast<QTZ_U32>(config[offsetof(NVME_Adapter_Config, BGARate)]) << 8 |
                  config[offsetof(NVME_Adapter_Config, AutoRebuildOn)];
    cmd.cdw_flag = 0x5401;
    traceCommand(cmd, {10, 12, 14});
    if (QTZ_Adapter_PassthruAdmin(index, &cmd, NULL, 0, NULL, 0) != 0) {
        fprintf(stream, "\nFailed to configure hba %d\n", index);
        return 1;
    }
    fputs("HBA configuration is updated.\n", stream);
    return 0;
}
