// The spi command: the controller's 4096-byte SPI data area, read (a vendor
// log page) to the screen or a file, or written whole from a file with the
// vendor data write.

#include <stdio.h>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "Functions/passthru/option_file.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"

// Parses the spi options and then runs either one read or one write of the whole area. doSPI opens
// the named files while it parses, and readSpi or writeSpi later tests whether the one it needs is
// named and open. Both work on a zeroed buffer of kSpiAreaSize bytes and turn the command status
// into the result.
const char spi_help[] =
    "\n"
    "spi <-t [read|write]> [--outputfile <outputfile>][--inputfile <inputfile>][-h]\n"
    "\n"
    "Options:\n"
    "    -t,  --type.\n"
    "         read, output the SPI data.\n"
    "         write, write the SPI data.\n"
    "    --outputfile <outputfile>\n"
    "         Output data into output file.\n"
    "    --inputfile <inputfile>\n"
    "         Input data from input file.\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    spi -t read\n"
    "    Output raw data on the screen\n"
    "\n"
    "    spi -t read --outputfile=raw_data\n"
    "    Output raw data into file \"raw_data\"\n"
    "\n"
    "    spi -t write --inputfile=raw_data\n"
    "    Write SPI of input file \"raw_data\" via vendor specific command\n"
    "\n";

const char spi_sh[] = ":Read and write SPI data. Maximal size of SPI data is 4096 bytes.";

namespace {

// Sets the buffer size and the transfer length in both directions, so it must stay in step with
// the dword count inside kSpiLogPage.
constexpr QTZ_U16 kSpiAreaSize = 4096;
// The upper half holds the count less one: 0x3FF + 1 = 1024 dwords of 4 bytes, which is 4096
// bytes.
constexpr QTZ_U32 kSpiLogPage = 0x03FF00C0;  // log C0h, 1024 dwords
constexpr QTZ_U32 kSpiAreaWrite = 0x000008E0; // class E0h, sub-operation 08h

// The two file options have no letter of their own; '1' and '2' are the codes doSPI switches on.
const struct option kSpiOptions[] = {
    {"type", required_argument, NULL, 't'},
    {"outputfile", required_argument, NULL, '1'},
    {"inputfile", required_argument, NULL, '2'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

int readSpi(OptionFile &output) {
    // Tested before the read, so no command is sent when the result could not be stored.
    if (output.named() && !output.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }
    std::vector<QTZ_U8> area(kSpiAreaSize, 0);
    QTZ_U32 cdw10 = kSpiLogPage;
    const QTZ_U32 status =
        QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_get_log_page, 0, &cdw10, 1, NULL, 0, area.data(), kSpiAreaSize);
    if (status != 0) {
        fputs("Read SPI failed.\n", stream);
        return resultOfStatus(status);
    }
    // The success message depends on closeOutput: a nonzero result ends the command with 1 before
    // it. Without a named file the bytes are dumped to the screen.
    if (output.named()) {
        output.write(area.data(), area.size());
        if (output.closeOutput() != 0) return 1;
    } else {
        _showRAWData(area.data(), area.size());
    }
    fputs("Read SPI successful.\n", stream);
    return 0;
}

int writeSpi(OptionFile &input) {
    if (!input.named()) {
        fputs("Please provide input file.\n", stream);
        return 0;
    }
    if (!input.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }
    // A longer file gives its first 4096 bytes; a shorter one leaves the rest
    // of the area zero, but a file that gives no byte is never written as a
    // whole area of zeros.
    std::vector<QTZ_U8> bytes;
    if (input.readAll(kSpiAreaSize, bytes) != 0) return 1;
    if (bytes.empty()) return refuseEmptyInput(input.name());
    std::vector<QTZ_U8> area(kSpiAreaSize, 0);
    std::copy(bytes.begin(), bytes.end(), area.begin());
    printf("spi write data.....\n");
    _showRAWData(bytes.data(), bytes.size());
    QTZ_U32 cdws[3] = {0x400, 0, kSpiAreaWrite};
    const QTZ_U32 status =
        QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_vendor_data_write, 0, cdws, 3, area.data(), kSpiAreaSize, NULL, 0);
    fputs(status != 0 ? "Write SPI failed.\n" : "Write SPI successful.\n", stream);
    input.close();
    return resultOfStatus(status);
}

}  // namespace

// Without endChecks objecting, the last -t decides the direction. The files are kept in local
// objects, so their handles last until the chosen function returns.
int doSPI(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "t:1:2:" CLI_OPT_OUTPUT_SHORT "h", kSpiOptions);
    // Each file has a handle of its own: the order of the options never
    // makes a write read the output file.
    OptionFile output;
    OptionFile input;
    bool write = false;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 't':
            if (strcasecmp(value, "read") == 0) {
                write = false;
            } else if (strcasecmp(value, "write") == 0) {
                write = true;
            } else {
                fprintf(stream, "-t : invalid type '%s'\n", value);
                return 0;
            }
            break;
        case '1':
            // A failed open is not reported here; readSpi and writeSpi find it through opened().
            output.open(value, "wb");
            break;
        case '2':
            input.open(value, "r");
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // Must come before the dispatch: a nonzero answer ends the command before anything is sent to
    // the controller.
    if (options.endChecks("t12", "t", 0)) return options.result();
    return write ? writeSpi(input) : readSpi(output);
}
