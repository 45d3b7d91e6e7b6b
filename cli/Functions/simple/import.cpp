// The import command: takes over configuration the controller found on
// disks but does not own yet. A controller that supports RAID imports a
// foreign VD once its record reads importable; a JBOF controller imports
// the namespace table of a PD.
#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/info.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"

const char simple_import_help[] =
    "\n"
    "import -l <VD ID> \n"
    "   If NVMe Controller support RAID, this function will be import VD.\n"
    "\n"
    "Options:\n"
    "    -l, --ldid <VD ID>\n"
    "        ID of the VD to be selected. \n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    import -l 0\n"
    "    Import VD ID 0 into NVMe Controller.\n"
    "\n";

const char simple_import_sh[] = ":For import VD";

// Each returns the status word of what it attempted; 0 when there was
// nothing to import.
QTZ_U32 importVDSA(QTZ_U8 index, QTZ_U16 vdId);
QTZ_U32 importPDSA(QTZ_U8 index, QTZ_U16 pdId, QTZ_U16 tableId);

namespace {

// The table id that names every table; no one-base step applies to it.
constexpr _QTZ_U64 kEveryTable = 0xFF;

// -n: decimal, or hexadecimal when it holds "0x"; one less in one-base mode
// but for 0xFF. It travels in 16 bits of CDW14.
bool readTableId(const char *text, QTZ_U16 *id) {
    _QTZ_U64 v;
    if (!readNumber(text, QTZ_NUM_HEX | QTZ_NUM_NONEMPTY, 0xFFFF + static_cast<_QTZ_U64>(g_oneBaseMode), &v))
        return false;
    if (v != kEveryTable) {
        if (v < g_oneBaseMode) return false;
        v -= g_oneBaseMode;
    }
    if (v > 0xFFFF) return false;
    *id = static_cast<QTZ_U16>(v);
    return true;
}

const struct option kLongOptions[] = {
    {"id", required_argument, NULL, 'i'},
    {"pdid", required_argument, NULL, 'p'},
    {"nstableid", required_argument, NULL, 'n'},
    {"ld_id", required_argument, NULL, 'l'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

QTZ_U32 importVDSA(QTZ_U8 index, QTZ_U16 vdId) {
    NVME_VD_Info vd;
    const QTZ_U32 read = QTZ_Adapter_GetSimpleVDInfo(index, vdId, &vd);
    if (read != 0) {
        fputs("\nUnable to get info of VD\n", stream);
        return read;
    }
    if (vd.Importable != 1) {
        fprintf(stream, "\nVD %ld is not importable.\n", shownId(vdId));
        return 0;
    }
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_VD, VendorOp_ImportVD, 0), 0x5001);
    cmd.CDW[14] = vdId;
    const QTZ_U32 status = sendVendorCommandTo(index, cmd, {12, 14});
    fprintf(stream, status == 0 ? "VD %ld import successfully.\n" : "\nFail to import VD %ld.\n", shownId(vdId));
    return status;
}

QTZ_U32 importPDSA(QTZ_U8 index, QTZ_U16 pdId, QTZ_U16 tableId) {
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_PD, VendorOp_ImportPDNSTable, 0), 0x5001);
    cmd.CDW[14] = static_cast<QTZ_U32>(tableId) << 16 | pdId;
    const QTZ_U32 status = sendVendorCommandTo(index, cmd, {12, 14});
    fprintf(stream, status == 0 ? "NS Table ID %ld import successfully.\n" : "\nFail to import NS Table ID %ld.\n",
            shownId(tableId));
    return status;
}

int doSImport(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:p:n:l:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U32 index = gCurrentAdapter;
    QTZ_U32 vdId = 0;
    QTZ_U32 pdId = 0;
    QTZ_U16 tableId = 0;

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'i':
            // Read in full, so that a large index is never taken for a small one.
            if (readTypedId(value, 0x7FFFFFFF, true, &index) != kIdRead) {
                fprintf(stream, "-i : invalid NVMe Controller id '%s'\n", value);
                return 1;
            }
            if (index >= gNumAdaptersFound) {
                fprintf(stream, "NVMe Controller %d does not exist.\n", static_cast<int>(index));
                return 1;
            }
            break;
        case 'l':
            if (readTypedId(value, 0xFFFF, true, &vdId) != kIdRead) {
                fprintf(stream, "-l : invalid VD ID '%s'\n", value);
                return 1;
            }
            break;
        case 'p':
            if (readTypedId(value, 0xFFFF, true, &pdId) != kIdRead) {
                fprintf(stream, "-p : invalid PD ID '%s'\n", value);
                return 1;
            }
            break;
        case 'n':
            if (!readTableId(value, &tableId)) {
                fprintf(stream, "-n : invalid NS Table ID '%s'\n", value);
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("ipn", "l", 1)) return options.result();

    const QTZ_U8 controller = static_cast<QTZ_U8>(index);
    const NVME_Adapter_Info *info = adapterInfoOf(controller);
    const bool raid = adapterIsRaid(info);
    if ((info->Features & QTZ_FEATURE_IMPORT) == 0) {
        fputs("Importable not support or parameters error.\n", stream);
        return 0;
    }
    // The result is that of the import attempted, so that a failed one
    // never exits as success.
    if (raid) return resultOfStatus(importVDSA(controller, static_cast<QTZ_U16>(vdId)));
    return resultOfStatus(importPDSA(controller, static_cast<QTZ_U16>(pdId), tableId));
}
