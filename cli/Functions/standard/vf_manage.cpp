// vf-manage: Virtualization Management, giving controller resources to one
// controller of the subsystem. The device layer of this platform does not
// send its opcode, so every run past the option checks fails there.
#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/standard/unregistered.h"
#include "qtz_api.h"

const char vf_manage_sh[] = ":For virtualization management control.";
const char vf_manage_help[] =
    "\n"
    "vf-manage [-c <controller identifier>]  [-n <number of controller resources>][-h]\n"
    "\n"
    "Options:\n"
    "    -c,  --cntlid.\n         controller identifier\n"
    "    -n,  --nr.\n         number of controller resources\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    vf-manage -c 0 -n 1\n"
    "    set one controller resource for controller id 0.\n"
    "\n"
    "    vf-manage -c 0 -n 4\n"
    "    set four controller resources for controller id 0.\n"
    "\n";

Command_Info vf_manage_row = {"vf-manage", static_cast<int>(sizeof "vf-manage"), doVFManage, vf_manage_help,
                              vf_manage_sh};

namespace {

const struct option kLongOptions[] = {
    {"cntlid", required_argument, NULL, 'c'},
    {"nr", optional_argument, NULL, 'n'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Both travel in 16 bits; the controller identifier names what is changed.
const NumberOption kFields[] = {
    {'c', 0xFFFF, "-c : invalid controller identifier '%s'\n", QTZ_NUM_DEC | QTZ_NUM_NONEMPTY},
    {'n', 0xFFFF, "-n : invalid number of controller '%s'\n", QTZ_NUM_DEC},
};

// Allocate (action 1) controller resources of the VQ kind (resource type 0).
constexpr QTZ_U32 kActionAllocate = 1;
constexpr QTZ_U32 kResourceType = 0;

}  // namespace

int doVFManage(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "c:n:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    QTZ_U32 cntlid = 0, nr = 0;

    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        const NumberOption *field = findNumberOption(kFields, c);
        if (field == NULL) return options.help();
        if (!readNumberOption(*field, options.value(), c == 'c' ? &cntlid : &nr)) return 0;
    }
    if (options.count('c') > 1 || options.count('n') > 1) {
        fputs(ErrorDuplicate, stream);
        return 1;
    }
    if (options.count('c') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'c');
        return 0;
    }
    // VF_MANAGEMENT_CDW10: ACT in byte 0, RT in byte 1, the controller in bytes 2-3.
    QTZ_U32 cdws[2] = {kActionAllocate | kResourceType << 8 | cntlid << 16, nr};
    if (dbg_enable) {
        fprintf(stream, "CDW 10 : 0x%08x\n", cdws[0]);
        fprintf(stream, "CDW 11 : 0x%08x\n", cdws[1]);
    }
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_vf_management, 0, cdws, 2, NULL, 0, NULL, 0);
    fputs(status != 0 ? "cmd success failed\n" : "cmd success\n", stream);
    return resultOfStatus(status);
}
