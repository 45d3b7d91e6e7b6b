// smart: the SMART / Health Information log of the controller, of a backend
// SSD or of a namespace.
#include <strings.h>

#include <memory>

#include "Functions/passthru/backend_frame.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/smart/smart_print.h"
#include "commands.h"
#include "qtz_api.h"

// Parses the options of the smart command, sends one log read to the chosen source and prints the
// reply. The option loop in doSmart fills the source, the backend id and the namespace id, and the
// option counts are checked before a command goes out. The three read functions fill the same log
// structure and return a status, where 0 means that the log may be printed. Each source has its
// own command layout and its own print form. Output goes to the shared stream, and commands go to
// gCurrentAdapter.
const char smart_sh[] = ":Get SSD backend RC/Slot SMART info.";
const char smart_help[] =
    "\nsmart [-i <SSD backend RC/Slot ID> | -o hba] [-h]\n\nOptions:\n"
    "    -i,  --SSD backend RC/Slot ID.\n         SSD backend RC/Slot ID, field in PD info.\n"
    "    -o,  --object\n         hba, it means getting SMART from adapter\n    -h,  --help\n"
    "Examples:\n    smart -i 0\n    get SSD backend RC/Slot ID 0 smart info\n\n"
    "    smart -o hba\n    get current NVMe Controller SMART info\n\n";

namespace {

// Backend is the starting value in doSmart, so -i stores only an id, while -o replaces the source.
enum class Source { Controller, Backend, Namespace };

// Namespace id 0xFFFFFFFF asks for the log of the controller as a whole, not of one namespace.
QTZ_U32 readControllerLog(qtz_smart_log &log) {
    QTZ_U32 cdw10 = QTZ_SMART_LOG_CDW10;
    return QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_get_log_page, 0xFFFFFFFFu, &cdw10, 1, NULL, 0, &log,
                             sizeof(log));
}

// Wraps a Get Log Page for the backend in a passthrough read; dword 10 is the same one that
// readControllerLog sends.
QTZ_U32 readBackendLog(QTZ_U32 backendId, qtz_smart_log &log) {
    qtz_admin_command_format cmd =
        backendCommand(nvme_admin_backend_passthru_read, backendId, nvme_admin_get_log_page, 0xC403);
    cmd.CDW[10] = QTZ_SMART_LOG_CDW10;
    cmd.CDW[15] = 0xFFFFFFFFu;
    return QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, &log, sizeof(log));
}

// The id must fit 16 bits, because the cast below drops the rest: 0x10001 would address namespace
// 1. doSmart refuses such values while parsing.
QTZ_U32 readNamespaceLog(QTZ_U32 nsid, qtz_smart_log &log) {
    qtz_admin_command_format cmd = {};
    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[9] = sizeof(log);
    cmd.CDW[10] = 0x7F;
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNSSmartLog, static_cast<QTZ_U16>(nsid));
    cmd.cdw_flag = 0x1601;
    // Printed before the command is sent, so the dwords can be seen even when it fails.
    if (dbg_enable) {
        fprintf(stream, "CDW[0]  : 0x%08x\n", cmd.CDW[0]);
        fprintf(stream, "CDW[9]  : 0x%08x\n", cmd.CDW[9]);
        fprintf(stream, "CDW[10] : 0x%08x\n", cmd.CDW[10]);
        fprintf(stream, "CDW[12] : 0x%08x\n", cmd.CDW[12]);
    }
    // The namespace's log starts at byte 0 of the reply, without a vendor header.
    return QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, &log, sizeof(log));
}

}  // namespace

// A refused value or a missing option is reported and returns 0, while a bare command or a
// repeated option returns 1. Once a command was sent, a failing status is turned into the result
// by resultOfStatus.
int doSmart(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"pd_id", required_argument, NULL, 'i'},
        {"object", required_argument, NULL, 'o'},
        CLI_LONG_OUTPUT,
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    QTZ_U32 backendId = 0, nsid = 0;
    Source source = Source::Backend;

    OptionLoop options(argc, argv, cmdInfo, "i:n:u:o:" CLI_OPT_OUTPUT_SHORT "h", longOptions);
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case '?':
            return 0;
        case 'i':
            if (!readId(optarg, QTZ_NUM_DEC, QTZ_BACKEND_ID_MAX, &backendId)) {
                fprintf(stream, "-i : invalid NVMe Controller id '%s'\n", optarg);
                return 0;
            }
            break;
        case 'n':
            // The id travels in the upper 16 bits of CDW12.
            if (!readNumberU32(optarg, QTZ_NUM_DEC, 0xFFFF, &nsid) || nsid == 0) {
                fprintf(stream, "-n : invalid namespace id '%s'\n", optarg);
                return 0;
            }
            break;
        case 'o':
            if (strcasecmp(optarg, "hba") == 0) {
                source = Source::Controller;
            } else if (strcasecmp(optarg, "ns") == 0) {
                source = Source::Namespace;
            } else {
                fprintf(stream, "-o : invalid object '%s'\n", optarg);
                return 0;
            }
            break;
        default:
            return options.help();
        }
    }
    const unsigned idCount = options.count('i'), objectCount = options.count('o');

    // Without this test a bare command would get the message about the missing -i instead of the
    // help page.
    if (argc == 1) {
        showHelpPage(cmdInfo);
        return 1;
    }
    // Tested ahead of the duplicates, so "-i 0 -i 1 -o hba" is answered as a conflict, not as a
    // repeat.
    if (idCount && objectCount) {
        fprintf(stream, OptionValNotRequired, cmdInfo->cmd, 'i');
        return 0;
    }
    if (!idCount && !objectCount) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
        return 0;
    }
    if (idCount > 1 || objectCount > 1) {
        fprintf(stream, ErrorDuplicate);
        return 1;
    }
    // Only -o ns needs -n. The starting nsid of 0 is not a valid choice, so it must not reach
    // readNamespaceLog.
    if (source == Source::Namespace && options.count('n') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'n');
        return 0;
    }

    // The parentheses zero the structure, so bytes that a reply does not fill read as 0.
    std::unique_ptr<qtz_smart_log> log(new qtz_smart_log());
    QTZ_U32 status;
    switch (source) {
    case Source::Controller:
        status = readControllerLog(*log);
        // Mode 1 selects the short form, which ends after the percentage lines.
        if (status == 0) showLogSmartInfo(log.get(), 1);
        break;
    case Source::Backend:
        status = readBackendLog(backendId, *log);
        if (status == 0) showLogSmartInfo(log.get(), 0);
        break;
    // Handles Source::Namespace; being the default, it also makes sure that status is set on every
    // path.
    default:
        status = readNamespaceLog(nsid, *log);
        if (status == 0) showLogSmartInfo_no_calculator(log.get(), 0);
        break;
    }
    if (status != 0) {
        fprintf(stream, "get smart info failed.\n");
        return resultOfStatus(status);
    }
    return 0;
}
