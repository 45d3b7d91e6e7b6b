// The legacy import module: imports a foreign VD into a controller.
#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_requests.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"

const char import_help[] =
    "\nimport [-i <NVMe Controller ID>] -l <VD ID> \n   If NVMe Controller support RAID, this function will be "
    "import VD.\n\nOptions:\n    -i, --id <NVMe Controller ID>\n        ID of the NVMe Controller to be selected. \n"
    "        If -i is not specified, display current NVMe Controller ID\n    -l, --ldid <VD ID>\n"
    "        ID of the VD to be selected. \n    -h, --help\n\nExamples:\n    import -i 0 -l 0\n"
    "    Import VD ID 0 into NVMe Controller 0.\n\n";
const char import_sh[] = ":Import VD";

// The length counts the terminating NUL: sizeof "import" is 7 for six letters. Change the word in
// both places together, or the length no longer fits it.
Command_Info import_row = {"import", static_cast<int>(sizeof "import"), doImport, import_help, import_sh};

namespace {

const struct option kLongOptions[] = {
    {"id", required_argument, NULL, 'i'},
    {"vd_id", required_argument, NULL, 'l'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// Reads the VD record first and sends the import request only when that record says the VD is
// importable, so a VD that is refused costs one read.
QTZ_U32 importVD(QTZ_U8 adapter, QTZ_U16 vdId) {
    NVME_VD_Info info;
    QTZ_U32 result = readVD(adapter, vdId, &info);
    // readVD copies a record out even when its request failed, so info may be looked at only after
    // this test.
    if (result != 0) {
        fputs("\nUnable to get info of VD\n", stream);
        return result;
    }
    if (info.Importable != 1) {
        fprintf(stream, "\nVD %d is not importable.\n", vdId);
        return 0;
    }
    RequestHeader header;
    // Clears the fields not set below, which would otherwise carry stack contents into the
    // request. For VD 3 the header then asks for one record starting at 3.
    memset(&header, 0, sizeof header);
    header.requestType = QTZ_REQUEST_TYPE;
    header.start = vdId;
    header.numRequested = 1;
    result = QTZ_VD_Import(adapter, &header);
    if (result == 0)
        fprintf(stream, "VD %d import successfully. Please shutdown and power on the system.\n", vdId);
    else
        fprintf(stream, "\nFail to import VD %d.\n", vdId);
    return result;
}

int doImport(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:l:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    // Without -i the current controller is used. The 0 in vdId is never acted on, since a missing
    // -l is refused after the loop.
    QTZ_U8 adapter = gCurrentAdapter;
    QTZ_U16 vdId = 0;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i':
            // A controller index, read in full into its 8 bits.
            if (!readNumberU8(options.value(), QTZ_NUM_NONEMPTY, 0xFF, &adapter)) {
                fprintf(stream, "-i : invalid NVMe Controller id '%s'\n", options.value());
                return 1;
            }
            // Ids count from 0: with two controllers found, 0 and 1 pass and 2 is refused, before
            // the id is used to look up a controller record.
            if (adapter >= gNumAdaptersFound) {
                fprintf(stream, "NVMe Controller %d does not exist.\n", adapter);
                return 1;
            }
            break;
        case 'l':
            if (!readNumberU16(options.value(), QTZ_NUM_NONEMPTY, 0xFFFF, &vdId)) {
                fprintf(stream, "-l : invalid vd id '%s'\n", options.value());
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.repeatedOrMissing("li", "l", 1)) return options.result();
    const NVME_Adapter_Info *info = adapterInfoOf(adapter);
    // Tests the controller chosen by -i, which need not be the current one. Features is read only
    // once the RAID test has passed, and a refusal here returns 0 before the VD is read.
    if (!adapterIsRaid(info) || (info->Features & QTZ_FEATURE_IMPORT) == 0) {
        fputs("Importable not support or parameters error.\n", stream);
        return 0;
    }
    // The result of the import attempted: a failed request is never 0.
    return resultOfStatus(importVD(adapter, vdId));
}
