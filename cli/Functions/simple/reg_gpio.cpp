// The reg and gpio commands: one 32-bit register of a PCIe core of the
// controller read or written, and the use of the board's GPIO 4 to 7 set.
// The register read and write are shared with pcie.

#include <string.h>
#include <strings.h>

#include "Functions/simple/array_common.h"
#include "Functions/simple/board.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "number_option.h"
#include "qtz_api.h"

// Turns command-line options into single vendor commands that read or write a register of a PCIe
// core, or set the GPIO use. Each command first gathers its options in a loop, where number
// options are looked up in a table and keyword options go through a switch, and sends nothing
// until the closing checks have passed. The register routines report a failure on the output
// stream themselves and return the command's status, so their callers only need to pass it on.
// Zero is success throughout.
const char simple_reg_help[] =
    "\n"
    "reg -i <PCIe ID> -t <[ read | write -d <data> ]> -a <register address> [-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --id <PCIe ID>.\n"
    "         id, specific PCIe ID.\n"
    "    -t,  --type.\n"
    "         read, output the PCIe data.\n"
    "         write, write the PCIe data.\n"
    "    -d,  --data.\n"
    "         data, 4 bytes data write to register\n"
    "    -a,  --address.\n"
    "         address, location write to register\n"
    "    -h,  --help\n"
    "\n"
    "Examples:\n"
    "    reg -i 0 -t read -a 0xE3200000\n"
    "    Read 4 bytes register data of register address 0xE3200000 from PCIe on the screen\n"
    "\n"
    "    reg -i 0 -t write -d 0x0086BC1E -a 0xE3200000\n"
    "    Write 4 bytes register data 0x0086BC1E to register address 0xE3200000 from PCIe\n"
    "\n";
const char simple_reg_sh[] = ":For read and write PCIe register. Maximal size of data is 4 bytes.";

const char simple_gpio_help[] =
    "\n"
    "gpio --func-switch=<func-switch bitmap> --level=<level bitmap> --value=<value bitmap> "
    "--set-default=<yes|no> [-h]\n"
    "\n"
    "Options:\n"
    "    --func-switch, bitmaps for switch to GPIO or other function.\n"
    "      0: Other function\n"
    "      0x30: GPIO4, 5\n"
    "      0xC0: GPIO6, 7\n"
    "      0xF0: GPIO4, 5, 6, 7\n"
    "      Only support above setting.\n"
    "    --level, bitmaps for default the voltage level base on customer's schematic design.\n"
    "      0: low\n"
    "      1: high\n"
    "    --value, bitmaps for the GPIO default value.(Default: 0x30, it means GPIO4, 5)\n"
    "    --set-default, whether want to use the setting from HBA info.\n"
    "      0: no\n"
    "      1: yes\n"
    "    -h, --help\n"
    "Examples:\n"
    "    gpio --set-default=no\n"
    "    use firmware default setting\n"
    "\n"
    "    gpio --set-default=yes\n"
    "    use Customer defined setting that stored in HBA info\n"
    "\n"
    "    gpio --func-switch 0x30\n"
    "    use GPIO function in GPIO4, 5(bitmap: bit4, 5)\n"
    "\n"
    "    gpio --func-switch 0x00\n"
    "    use other function in GPIO4, 5(bitmap: bit4, 5)\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x10 --value=0x10 --set-default=yes\n"
    "    set value '1' to GPIO4, 5 and GPIO4 pin level is high.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x10 --value=0x00 --set-default=yes\n"
    "    set value '0' to GPIO4, 5 and GPIO4 pin level is high.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x00 --value=0x10 --set-default=yes\n"
    "    set value '1' to GPIO4, 5 and GPIO4 pin level is low.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x00 --value=0x00 --set-default=yes\n"
    "    set value '0' to GPIO4, 5 and GPIO4 pin level is low.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x30 --value=0x30 --set-default=yes\n"
    "    set value '1' to GPIO4, 5 and GPIO4, 5 pin level is high.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x30 --value=0x00 --set-default=yes\n"
    "    set value '0' to GPIO4, 5 and GPIO4, 5 pin level is high.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x00 --value=0x30 --set-default=yes\n"
    "    set value '1' to GPIO4, 5 and GPIO4, 5 pin level is low.\n"
    "\n"
    "    gpio --func-switch 0x30 --level=0x00 --value=0x00 --set-default=yes\n"
    "    set value '0' to GPIO4, 5 and GPIO4, 5 pin level is low.\n"
    "\n"
    "\n";
const char simple_gpio_sh[] = ":For GPIO setting in HBA info (Only for GPIO 4 to 7)";

// Puts the core id in CDW12 and the address in CDW13, then assembles the reply bytes in
// little-endian order, whatever the host's own order: 1E BC 86 00 becomes 0x0086BC1E. The result
// is 0 or the status of the failed command.
QTZ_U32 readPCIeRegister(QTZ_U8 core, QTZ_U32 address, QTZ_U32 *value) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_ReadPCIeRegister, core), 0x3401);
    cmd.CDW[13] = address;
    traceCommand(cmd, {10, 12, 13});
    // The register comes back as 4 bytes with no reply head.
    QTZ_U8 data[4] = {0, 0, 0, 0};
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, data, sizeof data);
    *value = 0;
    // By now *value is already 0, so a caller that ignores the status sees 0 and not a stale
    // number. The polling loop in pio_CfgRd depends on this: a failed read can never look like the
    // 1 it waits for.
    if (status != 0) {
        fputs("Read register failed.\n", stream);
        return status;
    }
    *value = static_cast<QTZ_U32>(data[0]) | static_cast<QTZ_U32>(data[1]) << 8 |
             static_cast<QTZ_U32>(data[2]) << 16 | static_cast<QTZ_U32>(data[3]) << 24;
    return 0;
}

// Sends the address in CDW13 and the data in CDW14 with the core id in CDW12. It prints only on
// failure; the success line is left to doSReg, because the PIO sequence in pio_CfgRd makes many
// writes through here and would otherwise flood the output.
QTZ_U32 writePCIeRegister(QTZ_U8 core, QTZ_U32 address, QTZ_U32 data) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_WritePCIeRegister, core), 0x7001);
    cmd.CDW[13] = address;
    cmd.CDW[14] = data;
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 13, 14});
    if (status != 0) fputs("Write register failed.\n", stream);
    return status;
}

namespace {

// The codes i, a and d must also have a row in kRegNumbers, which is where their values are read;
// only t is handled in the switch of doSReg.
const struct option kRegOptions[] = {
    {"type", required_argument, NULL, 't'},
    {"id", required_argument, NULL, 'i'},
    {"data", required_argument, NULL, 'd'},
    {"address", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The core id is 8 bits of CDW12, the address and data a dword each.
const NumberOption kRegNumbers[] = {
    {'i', 0xFF, "-i : invalid PCIe ID '%s'\n"},
    {'a', 0xFFFFFFFF, "-a : invalid address '%s'\n"},
    {'d', 0xFFFFFFFF, "-d : invalid data '%s'\n"},
};

// The long forms are the documented ones; -0 to -3 are their short forms.
enum GpioOption { kFuncSwitch = '0', kLevel = '1', kValue = '2', kSetDefault = '3' };

// Each long option returns the same code as its short form, so doSGPIO handles both in one place.
const struct option kGpioOptions[] = {
    {"func-switch", required_argument, NULL, kFuncSwitch},
    {"level", required_argument, NULL, kLevel},
    {"value", required_argument, NULL, kValue},
    {"set-default", required_argument, NULL, kSetDefault},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// A bitmap is read whole, as a dword: one beyond 32 bits is refused, never
// cut down into the bits that would pass.
const NumberOption kGpioBitmaps[] = {
    {kFuncSwitch, 0xFFFFFFFF, "--func-switch: Function switch range is not correct. \n"},
    {kLevel, 0xFFFFFFFF, "--level: Level range is not correct. \n"},
    {kValue, 0xFFFFFFFF, "--value: Value range is not correct. \n"},
};

// Only GPIO 4 to 7 can be set.
constexpr QTZ_U32 kGpioPins = 0xF0;
// What a bitmap that was not given is sent as: GPIO 4 and 5.
constexpr QTZ_U32 kGpioDefault = 0x30;

// A bitmap as given, with whether it was.
struct Bitmap {
    // Keeps an explicit 0 apart from an omitted option: --level=0 is sent as 0, while leaving
    // --level out sends 0x30.
    bool given = false;
    QTZ_U32 value = 0;
    QTZ_U32 sent() const { return given ? value : kGpioDefault; }
};

// The bitmaps of --func-switch, --level and --value, by option.
Bitmap &bitmapOf(Bitmap (&bitmaps)[3], int option) { return bitmaps[option - kFuncSwitch]; }

}  // namespace

// The core id is used as given, without the offset of 2 that the pcie command adds: core 2 here is
// the one behind backend device 0 there. If -i is left out, core 0 is addressed.
int doSReg(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "t:i:d:a:" CLI_OPT_OUTPUT_SHORT "h", kRegOptions);
    bool write = false;
    QTZ_U32 core = 0;
    QTZ_U32 address = 0;
    QTZ_U32 data = 0;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        // Number options are taken before the switch, which has no cases for them.
        if (const NumberOption *number = findNumberOption(kRegNumbers, c)) {
            // The table holds only i, a and d, so what is neither i nor a must be d. A new row in
            // kRegNumbers would need its own field here, or it would overwrite data.
            QTZ_U32 *field = c == 'i' ? &core : c == 'a' ? &address : &data;
            if (!readNumberOption(*number, value, field)) return 0;
            // Goes on to the next option; without it the code would reach the default case and end
            // in help.
            continue;
        }
        switch (c) {
        case 't': {
            const int word = keywordIndex(value, {"read", "write"});
            if (word < 0) {
                fprintf(stream, "-t : invalid type '%s'\n", value);
                return 0;
            }
            // The word's position decides, so "write" must stay second in the list above.
            write = word == 1;
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // No option may be repeated, and the type and address are required.
    if (options.endChecks("tida", "ta", 0)) return options.result();

    if (write) {
        // The cast loses nothing, since kRegNumbers refuses a core id above 0xFF.
        const QTZ_U32 status = writePCIeRegister(static_cast<QTZ_U8>(core), address, data);
        if (status != 0) return resultOfStatus(status);
        fputs("Write register successful.\n", stream);
        return 0;
    }
    // The variable that holds the data to write is reused here to receive the value read.
    const QTZ_U32 status = readPCIeRegister(static_cast<QTZ_U8>(core), address, &data);
    if (status != 0) return resultOfStatus(status);
    fprintf(stream, "Data:0x%x, Address:0x%x\n", data, address);
    fputs("Read register successful.\n", stream);
    return 0;
}

// Collects the bitmaps and the set-default choice, checks the final values against the pins that
// can be set, and sends everything in one command. A bitmap that was not given still goes out, as
// its default, so a call naming only one option sends a value for the others too.
int doSGPIO(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "0:1:2:3:" CLI_OPT_OUTPUT_SHORT "h", kGpioOptions);
    Bitmap bitmaps[3];  // function switch, level, value
    QTZ_U16 setDefault = 0;

    // No option is required and none is refused for repeating: the last
    // value of each counts.
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        if (const NumberOption *number = findNumberOption(kGpioBitmaps, c)) {
            // The index stays within the array because kGpioBitmaps matches only the function
            // switch, level and value; kSetDefault would give index 3, one past the end.
            Bitmap &bitmap = bitmapOf(bitmaps, c);
            if (!readNumberOption(*number, value, &bitmap.value)) return 0;
            bitmap.given = true;
            continue;
        }
        switch (c) {
        case kSetDefault: {
            const int word = keywordIndex(value, {"no", "yes"});
            if (word < 0) {
                fputs("--set-default: Set default is not correct \n", stream);
                return 0;
            }
            // "no" is 0 and "yes" is 1 by position in the list, and that number is what the
            // command carries.
            setDefault = static_cast<QTZ_U16>(word);
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("", "", 0)) return options.result();

    static const struct {
        GpioOption option;
        const char *refusal;
    } kRules[] = {
        {kFuncSwitch, "Func-switch value is not correct: 0x%08x\n"},
        {kLevel, "Level value is not correct: 0x%08x\n"},
        {kValue, "Default value is not correct: 0x%08x\n"},
    };
    // This runs after the loop so that only the last value of each option is judged: --level=0x100
    // followed by --level=0x10 passes. The rules are tried in order, and the first bad bitmap ends
    // the command.
    for (const auto &rule : kRules) {
        const Bitmap &bitmap = bitmapOf(bitmaps, rule.option);
        // Any bit outside 4 to 7 refuses the bitmap: 0x31 leaves 0x01 after masking and fails,
        // while 0x30 leaves 0. The default of an omitted bitmap lies within the mask and needs no
        // test.
        if (bitmap.given && (bitmap.value & ~kGpioPins) != 0) {
            printf(rule.refusal, bitmap.value);
            return 0;
        }
    }

    // The set-default choice travels in CDW12, where the register commands carry the core id.
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_SetGPIO, setDefault), 0xF001);
    // With --func-switch=0xC0 --level=0x40 and no --value, the three dwords are 0xC0, 0x40 and
    // 0x30.
    cmd.CDW[13] = bitmapOf(bitmaps, kFuncSwitch).sent();
    cmd.CDW[14] = bitmapOf(bitmaps, kLevel).sent();
    cmd.CDW[15] = bitmapOf(bitmaps, kValue).sent();
    const QTZ_U32 status = sendVendorCommand(cmd, {12, 13, 14, 15});
    fputs(status == 0 ? "GPIO setting success.\n" : "GPIO setting failed.\n", stream);
    return resultOfStatus(status);
}
