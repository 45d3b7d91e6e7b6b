// The dumphba command: the controller information image hba_info, as raw
// bytes on stream or in a file, or as a view of its switches and GPIO
// settings.

#include "Functions/simple/dumphba.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "Functions/passthru/option_file.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_hba_info.h"

const char simple_dumphba_help[] =
    "\n"
    "dumphba [--outputfile <outputfile>] [-a show] [-h]\n"
    "\n"
    "Options:\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    -a, --show\n"
    "        show parts value of HBA info readable.\n"
    "    -h, --help\n"
    "Examples:\n"
    "    dumphba \n"
    "    Output raw data\n"
    "\n"
    "    dumphba --outputfile=raw_data\n"
    "    Output raw data into file \"raw_data\"\n"
    "\n"
    "    dumphba -a show\n"
    "    Output parts value of HBA info.\n"
    "\n";

const char simple_dumphba_sh[] = ":For dump hba info data structure";

namespace {

// Handed to the formats ahead of each label, so every row of the view gets the same label column.
constexpr int kLabelWidth = 32;

// Any value other than 0 reads as On, so 1 and 0xFF look alike here.
const char *onOff(QTZ_U8 value) { return value != 0 ? "On" : "Off"; }

const struct option kDumpOptions[] = {
    {"outputfile", required_argument, NULL, '1'},
    {"action", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// The length is tested before the copy, since memcpy takes the full size of hba_info whatever the
// block holds. The fields are then read from the local copy, so block needs no particular
// alignment.
void _showSpecificData(const QTZ_U8 *block, size_t length) {
    if (block == NULL || length < sizeof(hba_info)) return;
    hba_info image;
    memcpy(&image, block, sizeof image);
    const hba_info_adapter_page &a = image.adatper;
    const gpio_settings &gpio = image.gpio.switch_setting;
    fputs("\n\n", stream);
    fprintf(stream, fmt_Str, kLabelWidth, "ZLF Function:", onOff(a.flash_tools_enable));
    fprintf(stream, fmt_Str, kLabelWidth, "SRIOV Function:", onOff(a.sriov_enable));
    fprintf(stream, fmt_Str, kLabelWidth, "Debug message in SPI:", onOff(a.debug_dump));
    fprintf(stream, fmt_Str, kLabelWidth, "MI-VPD buffer switch:", a.vpd_buf_switch != 0 ? "SPI" : "EEPROM");
    fprintf(stream, fmt_Str, kLabelWidth, "Debug Level:", a.fw_log_level != 0 ? "Error only" : "Normal");
    // A heading row: the empty value lets it go through the same format as the rows below it.
    fprintf(stream, fmt_Str, kLabelWidth, "[GPIO Feature]", "");
    // These three settings are printed as hex numbers because their value matters, not just
    // whether they are zero; the last GPIO row is a plain switch again.
    fprintf(stream, fmt_Hex, kLabelWidth, "  Function Switch:", gpio.enable);
    fprintf(stream, fmt_Hex, kLabelWidth, "  Level:", gpio.active_high_low);
    fprintf(stream, fmt_Hex, kLabelWidth, "  Value:", gpio.default_value);
    fprintf(stream, fmt_Str, kLabelWidth, "  Set Default:", onOff(gpio.set_default_from_hba_info));
    fputs("\n\n", stream);
}

// All options are read and checked before the controller is asked, so a usage error sends no
// command. The reply then goes to exactly one of three places: the file, the readable view or the
// raw dump.
int doSDUMPHBA(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "1:a:" CLI_OPT_OUTPUT_SHORT "h", kDumpOptions);
    OptionFile output;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case '1':
            // Whether the open worked is not tested here but after the loop, once all options have
            // been read.
            output.open(value, "wb");
            break;
        case 'a':
            if (strcasecmp(value, "show") != 0) {
                fprintf(stream, "-a : invalid action '%s'.\n", value);
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.count('a') > 1) {
        fputs(ErrorDuplicate, stream);
        return 1;
    }
    // A file that was asked for but could not be opened ends the command here, rather than letting
    // the data fall through to stream.
    if (output.named() && !output.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }

    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_DumpHBAInfo, 0), 0x1400);
    // Must be set before the trace below, which is given this dword to show.
    cmd.CDW[10] = 0x3FF;
    traceCommand(cmd, {10, 12});
    ReplyBlock reply;
    const QTZ_U32 status = vendorRead(gCurrentAdapter, cmd, reply);
    if (status != 0) {
        fprintf(stream, "\nUnable to dump NVMe Controller info from NVMe Controller %d\n", gCurrentAdapter);
        return resultOfStatus(status);
    }
    // The reply is the image from byte 0, with no header to test.
    if (output.named()) {
        // The file is tested first, so with both --outputfile and -a show the raw bytes go to the
        // file and no view is printed.
        output.write(reply.bytes(), ReplyBlock::size());
        // A failed close gives result 1 and skips the success line.
        if (output.closeOutput() != 0) return 1;
    } else if (options.count('a') != 0) {
        _showSpecificData(reply.bytes(), ReplyBlock::size());
    } else {
        _showRAWData(reply.bytes(), ReplyBlock::size());
    }
    fputs("cmd success\n", stream);
    return 0;
}
