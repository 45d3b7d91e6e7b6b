// mfnd_identify: the MFND capabilities of the current controller or the
// properties entries of its child controllers (vendor command D2h).
#include <string.h>
#include <strings.h>

#include <memory>
#include <string>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/varn/mfnd_common.h"
#include "Functions/varn/mfnd_views.h"
#include "qtz_api.h"
#include "qtz_mfnd.h"

const char mfnd_identify_sh[] = ":For MFND identify";
const char mfnd_identify_help[] =
    "\n"
    "mfnd_identify [-o <mfnd|child> | -i <CCID> | [--rawdata] | -h ]\n"
    "\n"
    "Options:\n"
    "    -o,  --object.\n         mfnd: the MFND capabilities; child: the child controller list\n"
    "    -i,  --CCID.\n         child controller id of the list (0xFFFF: all child controllers)\n"
    "    --rawdata.\n         also dump the reply\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    mfnd_identify -o mfnd\n"
    "    get the MFND capabilities.\n"
    "\n"
    "    mfnd_identify -o child -i 1\n"
    "    get the properties of child controller 1.\n"
    "\n";

// sizeof of the literal counts its terminating zero, so "mfnd_identify" gives 13 + 1 = 14, the
// strlen + 1 that cmdLen must hold. Keep the literal equal to the command word if either changes.
Command_Info mfnd_identify_row = {"mfnd_identify", static_cast<int>(sizeof "mfnd_identify"), doMFND_identify,
                                  mfnd_identify_help, mfnd_identify_sh};

namespace {

// Each long name yields the same letter as its short form, so one case in the handler's switch
// serves both spellings.
const struct option kLongOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"CCID", required_argument, NULL, 'i'},
    {"rawdata", no_argument, NULL, 'r'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The list only reads: an empty id stays 0.
const MfndNumber kCcid = {'i', 0xFFFF, false, "-i : CCID should be a number\n", "invalid CCID '%s'\n",
                          "invalid CCID '%s', out of range\n"};

enum class Object { None, Mfnd, Child };

}  // namespace

// The options choose the object and the child id, one admin command fetches a single block, and a
// view from mfnd_views.cpp prints it to stream. An unknown object word or an unreadable id returns
// 0 before any command is built.
int doMFND_identify(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:r:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    Object object = Object::None;
    // Stays 0 when -i is not given. It is used only for the child list; with -o mfnd a typed id
    // has no effect on the command.
    QTZ_U32 ccid = 0;

    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'o':
            if (strcasecmp(options.value(), "mfnd") == 0) {
                object = Object::Mfnd;
            } else if (strcasecmp(options.value(), "child") == 0) {
                object = Object::Child;
            } else {
                fprintf(stream, "-o : invalid object '%s'\n", options.value());
                return 0;
            }
            break;
        case 'i':
            if (!readMfndNumber(kCcid, options.value(), &ccid)) return 0;
            break;
        case 'r':
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("oir", "o", 0)) return options.result();

    // For the child list the id sits above the low eight bits, which hold the list code: -i 1
    // contributes 0x100 and -i 0xFFFF contributes 0xFFFF00.
    qtz_admin_command_format cmd =
        object == Object::Mfnd
            ? mfndCommand(nvme_admin_mfnd_identify, QTZ_MFND_IDENTIFY_CAPABILITIES, 0x401)
            : mfndCommand(nvme_admin_mfnd_identify, ccid << 8 | QTZ_MFND_IDENTIFY_CHILD_LIST, 0xC01);
    traceCommand(cmd, {10});
    // The trailing parentheses zero the block, so bytes that the command does not fill read as 0
    // in the views and in the dump.
    std::unique_ptr<QTZ_U8[]> reply(new QTZ_U8[QTZ_MFND_BLOCK_SIZE]());
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, reply.get(), QTZ_MFND_BLOCK_SIZE);
    if (status != 0) {
        fprintf(stream, "command failed.(error code: 0x%02x)\n", status);
        return resultOfStatus(status);
    }
    // The blank line goes to stdout while the other lines here go to stream, which may be a file.
    // Flushing before and after keeps the text in order when both end up in the same place.
    if (options.count('r') != 0) {
        fflush(stream);
        fputs("\n", stdout);
        fflush(stdout);
        dumpContent(reply.get(), QTZ_MFND_BLOCK_SIZE);
    }
    if (object == Object::Mfnd)
        _showID_MFND(reply.get(), QTZ_MFND_BLOCK_SIZE);
    else
        _showID_MFND_NS_child(reply.get(), QTZ_MFND_BLOCK_SIZE);
    fputs("command success.\n", stream);
    return 0;
}
