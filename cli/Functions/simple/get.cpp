// The get command: the RAID settings (auto rebuild, BGA rate) of one
// controller or of every controller.

#include <stdio.h>
#include <strings.h>

#include "Functions/info/record_printers.h"
#include "Functions/simple/adapter_config.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"
#include "utility.h"

const char simple_get_help[] =
    "\n"
    "get -o <hba> [-i <id>] [-h]\n"
    "\n"
    "Options:\n"
    "    -o, --object <hba>\n"
    "        Get information of NVMe Controller.\n"
    "    -i, --id <NVMe Controller id>\n"
    "        NVMe Controller id. \n"
    "        If not specified, all instances of the NVMe Controller will be retrieved.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    get -o hba -i 0\n"
    "    Get configuration information of adapter which adapter id is 0.\n";

const char simple_get_sh[] = ":For getting configuration information of NVMe Controller.";

// Only builds the command and sends nothing; tracing and sending are left to the caller. No
// controller index goes in, so one command serves them all.
qtz_admin_command_format adapterConfigRead() {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetAdapterConfig, 0), 0x1400);
    cmd.CDW[10] = 0x3FF;
    return cmd;
}

int readAdapterConfig(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply) {
    const QTZ_U32 status = vendorRead(index, cmd, reply);
    if (status != 0) return lowByteResult(status);
    if (!reply.hasSign()) {
        traceSign(reply.header());
        return 1;
    }
    return reply.status();
}

namespace {

const struct option kGetOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Reads and shows the settings of one controller; the handler result of a
// failed read (never 0), else 0. A reply that fails a check shows nothing
// of its bytes.
int showConfig(QTZ_U8 index, qtz_admin_command_format &cmd, ReplyBlock &reply) {
    if (const int failed = readAdapterConfig(index, cmd, reply)) {
        fprintf(stream, "\nUnable to get configuration of NVMe Controller %d\n", index);
        return failed;
    }
    NVME_Adapter_Config config = reply.record<NVME_Adapter_Config>();
    hbaGet_printf(index, &config);
    return 0;
}

}  // namespace

// Picks one controller or all of them, checks for RAID mode once, then reads and prints each
// configuration with a single command and reply buffer.
int doSGet(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:" CLI_OPT_OUTPUT_SHORT "h", kGetOptions);
    QTZ_U32 id = 0;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'o':
            // The value is checked but not kept, since hba in any letter case is the one object
            // accepted.
            if (strcasecmp(value, "hba") != 0) {
                fprintf(stream, "-o : invalid object '%s', should be NVMe Controller\n", value);
                return 1;
            }
            break;
        case 'i':
            // Tested apart from the range so that text such as "abc" gets its own message, and a
            // number out of range gets the one below.
            if (!isNumber(value)) {
                fputs("-i : id is not a number\n", stream);
                return 1;
            }
            // With no controllers the limit 0 - 1u would wrap to the largest unsigned value and
            // let ids through, so that case is refused first. With two controllers the limit is 1.
            if (gNumAdaptersFound == 0 || !readId(value, QTZ_NUM_DEC, gNumAdaptersFound - 1u, &id)) {
                fprintf(stream, "-i : invalid id '%s'\n", value);
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("io", "o", 1)) return options.result();

    const bool one = options.count('i') != 0 || gSpecificAdapterFlag;
    // An id from -i wins over the current controller. When all are to be shown, the target serves
    // only for the RAID test.
    const QTZ_U8 target = options.count('i') != 0 ? static_cast<QTZ_U8>(id) : gCurrentAdapter;
    // Every controller is asked when the current one is in RAID mode.
    if (!adapterIsRaid(adapterInfoOf(target))) {
        fputs("This feature is not support JBOF.\n", stream);
        return 1;
    }
    qtz_admin_command_format cmd = adapterConfigRead();
    traceCommand(cmd, {10, 12});
    ReplyBlock reply;
    if (one) return showConfig(target, cmd, reply);
    const QTZ_U16 count = QTZ_Adapter_GetCount();
    // The bound of 0xFF keeps the cast to 8 bits exact: index 256 would turn into 0 and show the
    // first controller again. The first failure ends the loop, so later controllers are not read.
    for (QTZ_U16 i = 0; i < count && i <= 0xFF; ++i)
        if (const int result = showConfig(static_cast<QTZ_U8>(i), cmd, reply)) return result;
    return 0;
}
