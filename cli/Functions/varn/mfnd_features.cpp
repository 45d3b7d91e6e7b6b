// mfnd-opertation and mfnd-properties: the MFND operation privilege and mode
// (feature D1h) and the namespace properties of the child controllers
// (feature D2h), set and read with Set and Get Features on the current
// controller.
#include <string.h>
#include <strings.h>

#include <memory>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/varn/mfnd_common.h"
#include "Functions/varn/mfnd_views.h"
#include "qtz_api.h"
#include "qtz_mfnd.h"

const char mfnd_operation_sh[] = ":For getting and setting MFND operation.";
const char mfnd_operation_help[] =
    "\n"
    "mfnd-opertation -a <get|set> [-o <privilege|mode>] [-t <user|admin|single|multiple>] [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action.\n         get or set\n"
    "    -o,  --object.\n         privilege or mode\n"
    "    -t,  --type.\n         user or admin for privilege; single or multiple for mode\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    mfnd-opertation -a set -o privilege -t admin\n"
    "    set the operation privilege to admin.\n"
    "\n"
    "    mfnd-opertation -a get\n"
    "    get the operation mode and privilege.\n"
    "\n";

const char mfnd_properties_sh[] = ":For getting and setting MFND properties.";
const char mfnd_properties_help[] =
    "\n"
    "mfnd-properties -a <get|set> [--ms=<metadata size>] [--lbads=<LBA data size>]\n"
    "                [--dps=<data protection type settings>] [--nmic=<namespace sharing capabilities>] [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action.\n         get or set\n"
    "    -0,  --ms.\n         metadata size\n"
    "    -1,  --lbads.\n         LBA data size\n"
    "    -2,  --dps.\n         data protection type settings\n"
    "    -3,  --nmic.\n         namespace sharing capabilities\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    mfnd-properties -a set --lbads=9 --nmic=0\n"
    "    set the child controller namespace properties.\n"
    "\n"
    "    mfnd-properties -a get\n"
    "    get the child controller namespace properties.\n"
    "\n";

Command_Info mfnd_operation_row = {"mfnd-opertation", static_cast<int>(sizeof "mfnd-opertation"), doMFND_operation,
                                   mfnd_operation_help, mfnd_operation_sh};
Command_Info mfnd_properties_row = {"mfnd-properties", static_cast<int>(sizeof "mfnd-properties"),
                                    doMFND_properties, mfnd_properties_help, mfnd_properties_sh};

namespace {

// None stands until -a has been read. After the loop it tells the handlers that no action was
// given, which doMFND_operation refuses and doMFND_properties ends quietly with result 0.
enum class Action { None, Get, Set };

// "get" or "set" in any case; else the action's refusal.
bool readAction(const char *value, Action *action) {
    // *action is written on a match alone, so a refused word leaves the caller's value as it was.
    if (strcasecmp(value, "get") == 0) {
        *action = Action::Get;
    } else if (strcasecmp(value, "set") == 0) {
        *action = Action::Set;
    } else {
        fprintf(stream, "-a : invalid action '%s', should be get or set\n", value);
        return false;
    }
    return true;
}

// True, after printing one line, as soon as a letter of counted is found to be given more than
// once. The long names share these letters, so -a get --action=set counts as a duplicate too.
bool duplicated(const OptionLoop &options, const char *counted) {
    for (const char *c = counted; *c; ++c) {
        if (options.count(*c) > 1) {
            fputs(ErrorDuplicate, stream);
            return true;
        }
    }
    return false;
}

const struct option kOperationOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"object", required_argument, NULL, 'o'},
    {"type", required_argument, NULL, 't'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The setting of -t for the object: the flag of VARN_OP_FEATURE_DW11, or -1
// after the refusal.
int settingOf(QTZ_U32 select, const char *type) {
    // select holds one of two values, so whatever is not privilege is checked against the words
    // for mode.
    const bool privilege = select == VARN_OP_SELECT_PRIVILEGE;
    // The first word of each pair is 0 and the second 1, the same sense in which doMFND_operation
    // prints the mode and privilege bits.
    if (strcasecmp(type, privilege ? "user" : "single") == 0) return 0;
    if (strcasecmp(type, privilege ? "admin" : "multiple") == 0) return 1;
    if (privilege)
        fprintf(stream, "-t : invalid object '%s', should be user or admin when object is privilege.\n", type);
    else
        fprintf(stream, "-t : invalid object '%s', should be single or multiple when object is mode.\n", type);
    return -1;
}

// The letters '0' to '3' double as indexes into values[], by c - '0', so they have to stay
// consecutive and in the order ms, lbads, dps, nmic.
const struct option kPropertiesOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"ms", optional_argument, NULL, '0'},
    {"lbads", required_argument, NULL, '1'},
    {"dps", optional_argument, NULL, '2'},
    {"nmic", required_argument, NULL, '3'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Ties an option letter to the largest value its field holds and to the line printed when the
// value is refused.
struct PropertyOption {
    int option;
    QTZ_U32 maxValue;
    const char *refusal;
};

// The limits match the widths the values are cast to when the properties are filled: 16 bits for
// ms, 8 for the others. A wider limit would let those casts drop high bits.
const PropertyOption kProperties[] = {
    {'0', 0xFFFF, "--ms: Metadata size should be a decimal or hexadecimal\n"},
    {'1', 0xFF, "--lbads: LBA data size should be a decimal or hexadecimal\n"},
    {'2', 0xFF, "--dps: Data protection type settings should be a decimal or hexadecimal\n"},
    {'3', 0xFF, "--nmic: Namesapce sharing capabilities should be a decimal or hexadecimal\n"},
};

}  // namespace

// Sets or reads the operation feature. Options are first gathered, then checked as a group, since
// -o and -t may come in either order and whether they are needed depends on -a.
int doMFND_operation(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:a:t:" CLI_OPT_OUTPUT_SHORT "h", kOperationOptions);
    Action action = Action::None;
    // Needed beside select, whose starting value is the same as that of a given -o mode.
    bool objectGiven = false;
    QTZ_U32 select = VARN_OP_SELECT_MODE;
    const char *type = NULL;

    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'a':
            if (!readAction(options.value(), &action)) return 1;
            break;
        case 'o':
            if (strcasecmp(options.value(), "privilege") == 0) {
                select = VARN_OP_SELECT_PRIVILEGE;
            } else if (strcasecmp(options.value(), "mode") == 0) {
                select = VARN_OP_SELECT_MODE;
            } else {
                fprintf(stream, "-o : invalid object '%s', should be privilege or mode\n", options.value());
                return 1;
            }
            objectGiven = true;
            break;
        case 't':
            type = options.value();  // read against the final object below
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    // Follows the loop, which has nothing to read when the command word stands alone. It must
    // precede the missing-action check, which would otherwise print its own line instead of the
    // help page.
    if (argc == 1) {
        options.help();
        return 1;
    }
    if (duplicated(options, "oat")) return 1;
    // Without an action there is nothing to send.
    if (action == Action::None) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'a');
        return 1;
    }
    int setting = 0;
    // A mismatched pair such as -o mode -t admin is refused for get as well, although get sends
    // neither. Without both options settingOf is not called and setting stays 0.
    if (type != NULL && objectGiven && (setting = settingOf(select, type)) < 0) return 1;

    qtz_admin_command_format cmd;
    if (action == Action::Set) {
        // When both are missing, -o is the one named.
        if (!objectGiven || type == NULL) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, !objectGiven ? 'o' : 't');
            return 1;
        }
        VARN_OP_FEATURE_DW11 dw11 = VARN_OP_FEATURE_DW11_of(0);
        dw11.select = select & 0xF;
        dw11.flag = static_cast<QTZ_U32>(setting) & 1;
        // 0xC01 has bits 0, 10 and 11 set, marking CDW0, CDW10 and CDW11 as filled.
        cmd = mfndCommand(nvme_admin_set_features, QTZ_MFND_FEATURE_OPERATION, 0xC01);
        cmd.CDW[11] = VARN_OP_FEATURE_DW11_value(dw11);
    } else {
        cmd = mfndCommand(nvme_admin_get_features, QTZ_MFND_FEATURE_OPERATION, 0xC01);
    }
    traceCommand(cmd, {10, 11});

    QTZ_U32 dw0 = 0;
    // Neither action moves a data block: the answer to get comes back in completion dword 0.
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin_dw0(gCurrentAdapter, &cmd, NULL, 0, NULL, 0, &dw0);
    if (status != 0) {
        fprintf(stream, "\nUnable to get configuration of NVMe Controller %d\n", gCurrentAdapter);
        return resultOfStatus(status);
    }
    // Both settings arrive in the one dword, so get prints both whatever -o named.
    if (action == Action::Get) {
        const VARN_OP_FEATURE_CQ_DW0 answer = VARN_OP_FEATURE_CQ_DW0_of(dw0);
        fprintf(stream, "\nMode: %s, Privilege: %s\n", answer.mode ? "Multiple" : "Single",
                answer.privilege ? "Admin" : "User");
    }
    return 0;
}

// Sets or reads the namespace properties through one block-sized transfer: set sends the block,
// get fills it. Values given along with get are checked but not used.
int doMFND_properties(int argc, char *argv[], PCommand_Info cmdInfo) {
    // Taken once, so the command goes to the adapter that was current on entry.
    const QTZ_U8 adapter = gCurrentAdapter;
    OptionLoop options(argc, argv, cmdInfo, "a:0:1:2:3:" CLI_OPT_OUTPUT_SHORT "h", kPropertiesOptions);
    Action action = Action::None;
    // Zero is what set sends for --ms and --dps when they are left out.
    QTZ_U32 values[4] = {};

    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 1;
        if (c == 'a') {
            if (!readAction(options.value(), &action)) return 1;
            continue;
        }
        const PropertyOption *property = NULL;
        for (const PropertyOption &row : kProperties)
            if (row.option == c) property = &row;
        if (property == NULL) return options.help();
        // A value beyond its field is refused, never cut; an optional long
        // value given apart is missing and refused the same way.
        if (options.value() == NULL ||
            !readNumberU32(options.value(), QTZ_NUM_HEX, property->maxValue, &values[c - '0'])) {
            fputs(property->refusal, stream);
            return 1;
        }
    }
    if (argc == 1) {
        options.help();
        return 1;
    }
    if (duplicated(options, "a0123")) return 1;
    if (action == Action::None) return 0;

    std::unique_ptr<QTZ_U8[]> block(new QTZ_U8[QTZ_MFND_BLOCK_SIZE]());
    if (action == Action::Set) {
        // --lbads and --nmic have no default: an omitted one would otherwise be sent as 0. The
        // letter printed is the digit, so a missing --lbads is named as 1.
        for (int required : {'1', '3'}) {
            if (options.count(required) == 0) {
                fprintf(stream, OptionRequired, cmdInfo->cmd, required);
                return 1;
            }
        }
        VARN_CHILD_CTRL_PROPERTIES properties;
        memset(&properties, 0, sizeof properties);
        properties.ms = static_cast<QTZ_U16>(values[0]);
        properties.lbads = static_cast<QTZ_U8>(values[1]);
        properties.dps = static_cast<QTZ_U8>(values[2]);
        properties.nmic = static_cast<QTZ_U8>(values[3]);
        // The record fills the front of the block and the remaining bytes go out as zeros.
        // --lbads=9 --nmic=0 gives lbads 9 with ms, dps and nmic 0.
        memcpy(block.get(), &properties, sizeof properties);
        qtz_admin_command_format cmd = mfndCommand(nvme_admin_set_features, QTZ_MFND_FEATURE_PROPERTIES, 0xC01);
        cmd.CDW[11] = 1;
        traceCommand(cmd, {10, 11});
        const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(adapter, &cmd, block.get(), QTZ_MFND_BLOCK_SIZE, NULL, 0);
        if (status != 0) {
            fprintf(stream, "\nUnable to set child controller properties (Error Code: 0x%x)\n", status);
            return 1;
        }
        return 0;
    }
    // CDW11 is not filled here, so the flags are 0x401, bits 0 and 10, where set uses 0xC01.
    qtz_admin_command_format cmd = mfndCommand(nvme_admin_get_features, QTZ_MFND_FEATURE_PROPERTIES, 0x401);
    traceCommand(cmd, {10});
    // The block moves to the incoming side of the call.
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(adapter, &cmd, NULL, 0, block.get(), QTZ_MFND_BLOCK_SIZE);
    if (status != 0) {
        fprintf(stream, "\nUnable to get child controller properties (Error Code: 0x%x)\n", status);
        return 1;
    }
    showChildCtrlProperties(block.get(), QTZ_MFND_BLOCK_SIZE);
    return 0;
}
