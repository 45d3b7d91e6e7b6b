// The reset and led commands: a backend device's disable and re-enable, its
// PCIe reset line or a power pin that feeds the backend devices, and the
// state of one LED of the board, each with one vendor command that moves no
// data.

#include <string.h>
#include <strings.h>

#include "Functions/simple/array_common.h"
#include "Functions/simple/board.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"

const char simple_reset_help[] =
    "\n"
    "reset -i <id> -t <device | perstn | power -a <cycle|on|off> > [-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --id\n"
    "         When type is power, id means power pin id\n"
    "         When type is device or perstn, id means pd id\n"
    "    -t,  --type, device, power and perstn\n"
    "         device, device disable and enable\n"
    "         power, power off and on\n"
    "         perstn, PCIe reset cycle\n"
    "    -a,  --action\n"
    "         power, cycle, on and off only\n"
    "           cycle, for power off and on a cycle(Default)\n"
    "           on, power on\n"
    "           off, power off\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    reset -i 0 -t device\n"
    "    Device PD id 0 as reset cycle \n"
    "\n"
    "    reset -i 0 -t perstn -a on\n"
    "    Device PD id 0 as PCIe cycle reset on\n"
    "\n"
    "    reset -i 0 -t perstn -a off\n"
    "    Device PD id 0 as PCIe cycle reset off\n"
    "\n"
    "    reset -i 0 -t perstn -a cycle\n"
    "    Device PD id 0 as PCIe cycle reset\n"
    "\n"
    "    reset -i 0 -t power -a cycle\n"
    "    Device Power Pin id 0 as a power cycle reset\n"
    "\n"
    "    reset -i 0 -t power -a on\n"
    "    Device Power Pin id 0 as power on\n"
    "\n"
    "    reset -i 0 -t power -a off\n"
    "    Device Power Pin id 0 as power off\n"
    "\n";
const char simple_reset_sh[] =
    ":For reset back-end device\n"
    "[Notice]\n"
    "  <Default GPIO setting>\n"
    "    Set power: \n"
    "        Power pin id 0 means control GPIO4\n"
    "        Power pin id 1 means control GPIO5\n"
    "    Set perstn\n"
    "        PD id 0 means control GPIO8\n"
    "        PD id 1 means control GPIO10\n"
    "        PD id 2 means control GPIO9\n"
    "        PD id 3 means control GPIO11";

const char simple_led_help[] =
    "\n"
    "led -o <ep|rc> -i <ep id | rc id> -a <on|off|sb|qb >  [-h]\n"
    "\n"
    "Options:\n"
    "    -o,  --object, end point or root complex\n"
    "         ep, end point\n"
    "         rc, root complex\n"
    "    -i,  --id\n"
    "    -a,  --action, off, on, sb(slow blink) and qb(quick blink)\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    led -o ep -i 0 -a on\n"
    "    Setting end point 0 as status on.\n"
    "\n"
    "    led -o ep -i 0 -a off\n"
    "    Setting end point 0 as status off.\n"
    "\n"
    "    led -o rc -i 1 -a sb\n"
    "    Setting root complex 1 as status slow blink.\n"
    "\n"
    "    led -o rc -i 2 -a qb\n"
    "    Setting root complex 2 as status quick blink.\n"
    "\n"
    "Notice: This command is using for LED control testing.\n"
    "\n";
const char simple_led_sh[] = ":For control LED of device";

namespace {

// These numbers are what goes into the type field of the request, so they may not be renumbered
// freely. They do not follow the order in which the -t words are listed; the table in doSReset
// translates between the two.
enum ResetType : QTZ_U8 { kResetDevice = 0, kResetPower = 1, kResetPerstn = 2 };

// The power pins: 0 drives GPIO4, 1 drives GPIO5.
constexpr QTZ_U32 kLastPowerPin = 1;

// The long form "--action" takes its value only after "=", while the short form "-a" in the option
// string requires one. So "-a on" and "--action=on" both deliver "on", but in "--action on" the
// word "on" is left over as a plain argument.
const struct option kResetOptions[] = {
    {"pdid", required_argument, NULL, 'i'},
    {"type", required_argument, NULL, 't'},
    {"action", optional_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

const struct option kLedOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    {"action", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Both ids travel in 16 bits of CDW14: a larger one is refused, never cut
// into another device.
bool readDeviceId(const char *value, const char *refusal, QTZ_U32 *id) {
    // A text that is no number and a number above 65535 end in the same refusal. Without the
    // limit, 65536 would become 0 in the later cast to 16 bits and address device 0. The refusal
    // is used as a format string, so it must hold exactly one %s for the typed value.
    if (readTypedId(value, 0xFFFF, true, id) == kIdRead) return true;
    fprintf(stream, refusal, value);
    return false;
}

}  // namespace

// Options are only collected in the loop; the rules that tie -t, -i and -a together are checked
// after it, because the options may come in any order. A refused value returns 0, a repeated
// option or a power pin out of range returns 1, and a sent command returns what resultOfStatus
// makes of its status.
int doSReset(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:t:a:" CLI_OPT_OUTPUT_SHORT "h", kResetOptions);
    QTZ_U32 id = 0;
    int type = -1;  // -t absent
    QTZ_U8 action = 0;

    for (int c; (c = options.next()) != -1;) {
        // "--action" without "=" carries no value: refused as the empty one.
        const char *value = typedValue(options.value());
        switch (c) {
        case 'a': {
            // The position in this list is the byte that is sent: cycle is 0, on is 1, off is 2.
            // Reordering the words would change what the device is told to do.
            const int word = actionOption(value, {"cycle", "on", "off"});
            if (word < 0) return 0;
            action = static_cast<QTZ_U8>(word);
            break;
        }
        case 'i':
            if (!readDeviceId(value, "-i : invalid device id '%s'\n", &id)) return 0;
            break;
        case 't': {
            // Entries stand in the order of the words below and hold the number to send: "perstn"
            // is word 1 and becomes 2, "power" is word 2 and becomes 1. Both lists must be changed
            // together.
            static const ResetType kTypes[] = {kResetDevice, kResetPerstn, kResetPower};
            const int word = keywordIndex(value, {"device", "perstn", "power"});
            if (word < 0) {
                fprintf(stream, "-t : invalid type '%s'.\n", value);
                return 0;
            }
            type = kTypes[word];
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // None of the three may be repeated, and none is required at this point. An absent -i
    // therefore leaves id at 0.
    if (options.endChecks("ita", "", 0)) return options.result();
    // Power and perstn need an -a. The empty first list skips the repeat check, which has already
    // been made for all three options, and a missing -a ends with result 0.
    if ((type == kResetPower || type == kResetPerstn) && options.endChecks("", "a", 0)) return options.result();
    // A device reset has no action to choose, so an -a beside it is refused before anything is
    // sent.
    if (type == kResetDevice && options.count('a') != 0) {
        fputs("Option action is not allow.\n", stream);
        return 0;
    }
    // This has to wait until all options are read, since -t may follow -i and the narrower range
    // holds for power only. The message shifts the range by g_oneBaseMode: 0 or 1 when it is 0, 1
    // or 2 when it is 1.
    if (type == kResetPower && id > kLastPowerPin) {
        fprintf(stream, "Power Pin ID only support %d or %d\n", g_oneBaseMode, g_oneBaseMode + 1);
        return 1;
    }

    // A device reset, and one without -t, sends type and action 0: an -a
    // given without -t is accepted and not sent.
    NVME_AP_Reset reset;
    // Clearing the whole structure gives type and action their 0 for the cases that do not set
    // them, and keeps stray stack bytes out of the command word copied below.
    memset(&reset, 0, sizeof reset);
    reset.id = static_cast<QTZ_U16>(id);
    if (type == kResetPower || type == kResetPerstn) {
        reset.type = static_cast<QTZ_U8>(type);
        reset.action = action;
    }
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_PD, VendorOp_ResetDevice, 0), 0x5001);
    // The structure is laid over the command from CDW14 on, so its field layout is the wire
    // format. The copy has to follow vendorCommand, which builds the whole command.
    memcpy(&cmd.CDW[14], &reset, sizeof reset);
    // The list names the two command words that this handler fills.
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 14});
    fputs(status == 0 ? "Reset success\n" : "Reset failed.\n", stream);
    return resultOfStatus(status);
}

// Works like doSReset, but with three mandatory options and no rules between them. The object
// picks the request class, while the id and the blink state travel together in CDW14.
int doSLed(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:a:" CLI_OPT_OUTPUT_SHORT "h", kLedOptions);
    QTZ_U8 requestClass = QTZ_NVME_CLASS_ADAPTER;
    QTZ_U32 id = 0;
    QTZ_U8 status = 0;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'o': {
            // The object is not sent as a field of its own. It only selects the class placed in
            // CDW12: "ep" gives the adapter class and "rc" the PD class.
            const int word = keywordIndex(value, {"ep", "rc"});
            if (word < 0) {
                fprintf(stream, "-o : invalid object '%s'.\n", value);
                return 0;
            }
            requestClass = word == 0 ? QTZ_NVME_CLASS_ADAPTER : QTZ_NVME_CLASS_PD;
            break;
        }
        case 'i':
            if (!readDeviceId(value, "-i : invalid id '%s'\n", &id)) return 0;
            break;
        case 'a': {
            // Here too the position is the value sent: off 0, on 1, sb 2, qb 3. Note that off and
            // on do not have the numbers they have in the reset command.
            const int word = actionOption(value, {"off", "on", "sb", "qb"});
            if (word < 0) return 0;
            status = static_cast<QTZ_U8>(word);
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // All three options are required, so the starting values of requestClass, id and status never
    // reach the device by omission. A missing one returns 0, a repeated one 1.
    if (options.endChecks("oia", "oia", 0)) return options.result();

    NVME_AP_LED led;
    // Only id and status are assigned afterwards; clearing first makes the remaining bytes copied
    // into CDW14 zero.
    memset(&led, 0, sizeof led);
    led.id = static_cast<QTZ_U16>(id);
    led.status = status;
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(requestClass, VendorOp_SetLED, 0), 0x5001);
    memcpy(&cmd.CDW[14], &led, sizeof led);
    const QTZ_U32 result = sendVendorCommand(cmd, {12, 14});
    fputs(result == 0 ? "LED control success\n" : "LED control failed.\n", stream);
    return resultOfStatus(result);
}

// Swaps the middle two: PD 1 maps to 2 and PD 2 to 1, while 0 and 3 stay. The default perstn pins
// in simple_reset_sh cross over in the same way (PD 1 on GPIO10, PD 2 on GPIO9). Ids outside 0 to
// 3 give 255, which a caller must tell apart from a real target.
int getLEDTargetID(int pd_id) {
    switch (pd_id) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 255;
    }
}
