// The qos command, in no command table: reads or sets the IOPS and
// bandwidth limits of one host (physical functions 0 and 1, virtual
// functions 2 to 33).
#include <string.h>
#include <strings.h>

#include <vector>

#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"
#include "qtz_service_records.h"

// Parses a host id and an action, then either sends that host's limits in one vendor command or
// fetches its current limits and prints them. Option values are checked as they arrive and
// gathered in locals of doQOS, so no command is built until the whole command line has passed.
// Setting packs the limits in pairs into two command dwords. Getting copies the reply into a
// QoSTable and hands it to showQoSTable. A limit of 0 means disabled in both directions.
const char simple_qos_help[] =
    "\n"
    "qos -a [<get -i <PH/VF ID> | set -i <PH/VF ID> --ir <iops read> --iw <iops write> --br <bandwidth read> --bw "
    "<bandwidth write> ] [-h]\n"
    "\n"
    "Options:\n"
    "    -a, --action <get|set>\n"
    "    -i, --hostid <PH/VF ID>\n"
    "        0~1 :It means physical function (PF) 0 through 1 respectively.\n"
    "        2~33:It means virtual function (VF) 0 through 31\n"
    "    --ir <IOPS read>\n"
    "        0: disable\n"
    "        5~n: 5K ~ N*K\n"
    "    --iw <IOPS write>\n"
    "        0: disable\n"
    "        5~n: 5K ~ N*K\n"
    "    --br <Bandwidth read>\n"
    "        0: disable\n"
    "        50~n: 50Mib ~ N*Mib\n"
    "    --bw <Bandwidth write>\n"
    "        0: disable\n"
    "        50~n: 50Mib ~ N*Mib\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    qos -a get -i 0\n"
    "    Get QoS information from host ID 0 (PF)\n"
    "\n"
    "    qos -a get -i 2\n"
    "    Get QoS information from host ID 2 (VF)\n"
    "\n"
    "    qos -a set -i 0 --ir 5 --iw 5 --br 50 --bw 50\n"
    "    Set QoS to host ID 0 (PF), IOPS read is 5K, IOPS write is 5K, Bandwidth read is 50Mib and Bandwidth write "
    "is 50Mib \n"
    "\n"
    "    qos -a set -i 0 --ir 5 --iw 0 --br 50 --bw 0\n"
    "    Set QoS to host ID 0 (PF), IOPS read is 5K, IOPS write is disable, Bandwidth read is 50Mib and Bandwidth "
    "write is disable \n"
    "\n";

const char simple_qos_sh[] = ":For QoS control.";

// The length comes from sizeof on the literal, so it counts the terminating null: 4 for this
// three-letter name.
Command_Info simple_qos_row = {"qos", static_cast<int>(sizeof "qos"), doQOS, simple_qos_help, simple_qos_sh};

namespace {

// The limit options return the digits '0' to '3', the same codes as their short forms, because
// doQOS turns the digit into an array index.
const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"id", required_argument, NULL, 'i'},
    {"ir", required_argument, NULL, '0'},
    {"iw", required_argument, NULL, '1'},
    {"br", required_argument, NULL, '2'},
    {"bw", required_argument, NULL, '3'},
    {"control", required_argument, NULL, 'c'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The limit options: their texts and the smallest value other than 0.
struct LimitOption {
    int option;
    // Both texts are used directly as fprintf formats, so each must hold exactly one %s, which
    // receives the option's argument as typed.
    const char *invalid;
    const char *tooSmall;
    QTZ_U16 least;
};
// Rows are picked by position, not by searching: row n must describe option '0' + n. The same
// index selects the slot in doQOS's limits array, so reordering rows here would apply the wrong
// minimum and message to an option.
const LimitOption kLimits[] = {
    {'0', "--ir : invalid IOPS read '%s'\n", "--ir : invalid value '%s', it should more than 5.\n", 5},
    {'1', "--iw : invalid IOPS write '%s'\n", "--iw : invalid value '%s', it should more than 5.\n", 5},
    {'2', "--br : invalid bandwidth read '%s'\n", "--br : invalid value '%s', it should more than 50.\n", 50},
    {'3', "--bw : invalid bandwidth write '%s'\n", "--bw : invalid value '%s', it should more than 50.\n", 50},
};

// Prints 0 as "disable" and any other value with its unit, for example 5 as "5K". The longest
// text, "65535Mib", takes 9 bytes with its null, so it fits the 16-byte buffer.
void showLimit(const char *label, QTZ_U16 value, const char *unit) {
    char text[16];
    if (value == 0)
        snprintf(text, sizeof text, "disable");
    else
        snprintf(text, sizeof text, "%d%s", value, unit);
    fprintf(stream, fmt_Str, 23, label, text);
}

}  // namespace

void showQoSTable(QTZ_U16 host, const QoSTable &table) {
    // The cast matters because the argument is variadic: without it a QTZ_U16 would be passed as
    // an int instead of a long.
    fprintf(stream, fmt_Num, 23, "Host ID:", static_cast<long>(host));
    showLimit("IOPS Read:", table.IOPS_read, "K");
    showLimit("IOPS Write:", table.IOPS_write, "K");
    showLimit("BandWidth Read:", table.bandwidth_read, "Mib");
    showLimit("BandWidth Write:", table.bandwidth_write, "Mib");
}

int doQOS(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:i:0:1:2:3:c:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    int action = -1;  // 0 get, 1 set
    QTZ_U16 host = 0;
    // Indexed by option digit: IOPS read, IOPS write, bandwidth read, bandwidth write. The packing
    // into CDW13 and CDW14 relies on this order.
    QTZ_U16 limits[4] = {0, 0, 0, 0};
    bool emptyHost = false;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'a':
            // The result is the position in the word list, so "get" must stay first and "set"
            // second to match the tests on action below.
            if ((action = actionOption(value, {"get", "set"})) < 0) return 0;
            break;
        case 'i':
            // Read in full: 65536 is refused, never cut to host 0.
            if (!readNumberU16(value, QTZ_NUM_HEX, 0xFFFF, &host)) {
                fprintf(stream, "-i : invalid host id '%s'\n", value);
                return 0;
            }
            // The number alone cannot tell an empty argument from a typed 0, so this is remembered
            // for the check after the loop, when the action is known whatever the option order.
            emptyHost = value[0] == '\0';
            if (host > QTZ_QOS_MAX_HOST) {
                fputs("-i : host id out of range , the range is from 0 to 33\n", stream);
                return 0;
            }
            break;
        case '0':
        case '1':
        case '2':
        case '3': {
            const LimitOption &limit = kLimits[c - '0'];
            QTZ_U16 v = 0;
            if (!readNumberU16(value, QTZ_NUM_HEX, 0xFFFF, &v)) {
                fprintf(stream, limit.invalid, value);
                return 0;
            }
            // 0 passes because it disables the limit, and the minimum itself passes too: for IOPS,
            // 1 to 4 are refused and 5 is accepted.
            if (v != 0 && v < limit.least) {
                fprintf(stream, limit.tooSmall, value);
                return 0;
            }
            limits[c - '0'] = v;
            break;
        }
        case 'c':
            if (strcasecmp(value, "on") != 0 && strcasecmp(value, "off") != 0) {
                fprintf(stream, "-c : invalid action '%s'.\n", value);
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // An empty host id reads host 0, but names no host whose limits to change.
    if (action == 1 && emptyHost) {
        fputs("-i : invalid host id ''\n", stream);
        return 0;
    }
    // Each option may be given once, and the action and host id are required. Limits stay optional
    // here because a get does not use them.
    if (options.endChecks("ai0123c", "ai", 0)) return options.result();

    if (action == 1) {
        // A set needs all the limits, since the command carries all of them and an omitted one
        // would go out as 0, disabling it.
        if (options.endChecks("", "0123", 0)) return options.result();
        qtz_admin_command_format cmd =
            vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_SetQoS, host), 0x7401);
        // The write limit takes the high half and the read limit the low half: read 5 and write 6
        // give 0x00060005. The cast comes before the shift so that a write limit of 0x8000 or more
        // does not shift into the sign bit of an int.
        cmd.CDW[13] = static_cast<QTZ_U32>(limits[1]) << 16 | limits[0];
        cmd.CDW[14] = static_cast<QTZ_U32>(limits[3]) << 16 | limits[2];
        const QTZ_U32 status = sendVendorCommand(cmd, {10, 12, 13, 14});
        if (status != 0) {
            fprintf(stream, "Set QoS failed.(error code: 0x%02x)\n", status);
            return resultOfStatus(status);
        }
        fputs("Set QoS success.\n", stream);
        return 0;
    }

    // A failed read leaves the buffer as it was: every limit then reads 65535.
    std::vector<QTZ_U8> buffer(QTZ_REPLY_BLOCK_SIZE, 0xFF);
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetQoS, host), 0x1401);
    traceCommand(cmd, {10, 12});
    const QTZ_U32 status =
        QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, buffer.data(), QTZ_REPLY_BLOCK_SIZE);
    // The limits sit at the very start of the reply. Copying them into a table of their own avoids
    // reading the byte buffer through a pointer of another type.
    QoSTable table;
    memcpy(&table, buffer.data(), sizeof table);
    // The table is printed before the status is tested, so it appears on a failed read as well,
    // followed by the error line.
    showQoSTable(host, table);
    if (status != 0) {
        fprintf(stream, "Get QoS failed.(error code: 0x%02x)\n", status);
        return resultOfStatus(status);
    }
    fputs("Get QoS success.\n", stream);
    return 0;
}
