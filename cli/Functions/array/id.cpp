// The id module, in no command table: a backend PD's Identify Controller
// data, read with the backend pass-through, in a simple or a detailed view.
#include <string.h>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/pd_vd_checks.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/identify_views.h"
#include "qtz_api.h"

// Reads the Identify Controller data of one physical disk behind the adapter and prints it in one
// of two views. doPDID settles the id and the view first, then checks the disks the adapter can
// have, and sends the pass-through command only when the chosen one is usable. The reply block
// goes unchanged to showIDInfo or showIDDetail, which leave the layout to the shared identify
// printers.
const char id_pd_help[] =
    "\n"
    "id -i <pd id> [-d <simple|detail>][-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --pd_id.\n"
    "    -d,  --description\n"
    "         simple: show base readable information(default option)\n"
    "         detail: show hex value of fields that specific defined.\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    id -i 0\n"
    "    get pd 0 identify info\n"
    "\n"
    "    id -i 1 -d detail\n"
    "    get pd 1 detail field information that specific defined\n"
    "\n";

const char id_pd_sh[] = ":Get pd identify info.";

Command_Info id_pd_row = {"id", static_cast<int>(sizeof "id"), doPDID, id_pd_help, id_pd_sh};

namespace {

// getopt takes an optional value only in the form --description=detail; a separate word after the
// long name is not its value. The short -d requires one.
const struct option kLongOptions[] = {
    {"pd_id", required_argument, NULL, 'i'},
    {"description", optional_argument, NULL, 'd'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Labels belong to fields by position, so adding, removing or moving one shifts the names of those
// after it.
const ControllerViewLabels kLabels = {{
    "vid:",          "ssvid:",         "Serial Number:", "Model Number:",  "Firmware Revision:",
    "rab:",          "ieee[0]:",       "ieee[1]:",       "ieee[2]:",       "mic:",
    "mdts:",         "oacs:",          "acl:",           "aerl:",          "frmw:",
    "lpa:",          "elpe:",          "npss:",          "avscc:",         "tnvmcap_low:",
    "tnvmcap_high:", "unvmcap_low:",   "unvmcap_high:",  "TNVMCAP(Bytes):", "TNVMCAP(GB):",
    "UNVMCAP(Bytes):", "UNVMCAP(GB):", "sqes:",          "cqes:",          "nn:",
    "oncs:",         "fuses:",         "fna:",           "vwc:",           "awun:",
    "awupf:",        "nvscc:",         "acwu:",          "sgls:",          "subnqn:",
}};

// The command is nested: this opcode addresses the adapter, while the inner one is the NVMe
// Identify command meant for the disk, with CNS 1 choosing the controller structure.
constexpr QTZ_U8 kBackendRead = 0xC2;
constexpr QTZ_U32 kCnsController = 1;
constexpr QTZ_U32 kInnerIdentify = 0x06;

// Gives an id too large for its field and a disk that is not usable the same message and result.
int unableToIdentify() {
    fputs("\nUnable to get identify of PD\n", stream);
    return 1;
}

}  // namespace

void showIDInfo(const QTZ_U8 *data) { printIdentifyControllerSummary(stream, data); }

void showIDDetail(const QTZ_U8 *data) { printIdentifyControllerView(stream, data, kLabels, SubnqnForm::Text); }

int doPDID(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:d:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U32 pdId = 0;
    bool beyondField = false;
    bool detail = false;
    for (int c; (c = options.next()) != -1;) {
        const char *value = typedValue(options.value());
        switch (c) {
        case 'i':
            // A value that is not a number leaves PD 0; one that its 8-bit
            // field cannot hold names no PD and is never cut into another.
            if (isNumber(value)) {
                _QTZ_U64 v = 0;
                // 255 is the largest id that passes. For 300 the flag is set and pdId stays 0, so
                // the refusal after the loop must come before pdId is used.
                beyondField = !readNumber(value, QTZ_NUM_DEC, 0xFF, &v);
                pdId = beyondField ? 0 : static_cast<QTZ_U32>(v);
            }
            break;
        case 'd': {
            const int mode = keywordOption(value, {"simple", "detail"}, "-d : invalid description mode '%s'\n");
            if (mode < 0) return 0;
            // "detail" is word 1 of the list; without -d the simple view stays.
            detail = mode == 1;
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("id", "i", 0)) return options.result();
    // Comes after the general option checks, so their errors are reported first, and before any
    // disk is queried.
    if (beyondField) return unableToIdentify();

    const QTZ_U8 maxPd = g_pAdInfos[gCurrentAdapter].MaxPD;
    bool usable = false;
    // Queries each id below MaxPD, but only the status of the chosen one decides. An id at or
    // above MaxPD is not met in the loop, so usable stays false and it is refused.
    for (unsigned id = 0; id < maxPd; ++id) {
        const QTZ_U32 status = checkHDID(static_cast<QTZ_U16>(id));
        if (id == pdId) usable = status == 0;
    }
    if (!usable) return unableToIdentify();

    qtz_admin_command_format cmd;
    // The command words not set below must go out as zero.
    memset(&cmd, 0, sizeof cmd);
    cmd.CDW[0] = kBackendRead;
    // At most 255 here, because larger ids were refused above.
    cmd.CDW[1] = pdId;
    cmd.CDW[10] = kCnsController;
    cmd.CDW[14] = kInnerIdentify;
    cmd.cdw_flag = 0x4403;
    ReplyBlock data;
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, data.bytes(), data.size());
    if (status != 0) {
        fputs("get identify info failed.\n", stream);
        return resultOfStatus(status);
    }
    // Reached only after a successful read, so neither view prints an unfilled block.
    if (detail)
        showIDDetail(data.bytes());
    else
        showIDInfo(data.bytes());
    return 0;
}
