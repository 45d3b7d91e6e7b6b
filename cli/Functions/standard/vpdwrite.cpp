// The vpdwrite module: NVMe-MI VPD Write of bytes from an input file, with a
// raw dump of the file's data first. In no command table.
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/vpd_write.h"

const char vpdwrite_sh[] = ":Write VPD via standard MI-Send";
const char vpdwrite_help[] =
    "\nvpdwrite -o <offset> -l <data length> -f <input file> [-h]\n\nOptions:\n"
    "    -o, --offset.\n        Offset of VPD data\n"
    "    -l, --datalen.\n        Data length of input data from offset to set\n"
    "    -f, --inputfile <inputfile>\n         Input data which want to write into VPD.\n"
    "    -h, --help\nExamples:\n"
    "    vpdwrite -o 0 -l 32 -f raw_data\n"
    "    Write VPD data from offset 0 and data length is 32 bytes from file 'raw_data'.\n\n";

int doVPDWrite(int argc, char *argv[], PCommand_Info cmdInfo) {
    return runVpdWrite(argc, argv, cmdInfo, VpdWriteForm{true, true, "0x%02x "});
}

Command_Info vpdwrite_row = {"vpdwrite", static_cast<int>(sizeof "vpdwrite"), doVPDWrite, vpdwrite_help, vpdwrite_sh};
