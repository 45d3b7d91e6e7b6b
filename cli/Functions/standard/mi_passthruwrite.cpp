// mi_passthruwrite: NVMe-MI VPD Write of bytes from an input file.
#include "Functions/standard/vpd_write.h"
#include "commands.h"

// A thin entry point that hands its arguments unchanged to the shared VPD Write routine and
// returns that routine's result.
const char mi_passthruwrite_sh[] = ":Write pass-through command via standard MI-Send";
const char mi_passthruwrite_help[] =
    "\nmi_passthruwrite -o <offset> -l <data length> -f <input file> [-h]\n\nOptions:\n"
    "    -o, --offset.\n        Offset of VPD data\n"
    "    -l, --datalen.\n        Data length of input data from offset to set\n"
    "    -f, --inputfile <inputfile>\n         Input data which want to write into VPD.\n"
    "    -h, --help\nExamples:\n"
    "    mi_passthruwrite -o 0 -l 32 -f raw_data\n"
    "    Write VPD data from offset 0 and data length is 32 bytes from file 'raw_data'.\n\n\n";

int doMIPassthruWrite(int argc, char *argv[], PCommand_Info cmdInfo) {
    // The form carries what is particular to this command. Its number format does not pad, so 5
    // comes out as 0x5 and not 0x05.
    return runVpdWrite(argc, argv, cmdInfo, VpdWriteForm{false, false, "0x%x "});
}
