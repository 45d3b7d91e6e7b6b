// The legacy ns module, in no command table: attaches a namespace to, or
// detaches it from, a list of controllers (Namespace Attachment), or shows
// the primary controller id (Identify CNS 14h).
#include <string.h>

#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/pd_vd_checks.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"

const char ns_help[] =
    "(This feature cannot work in win)\n"
    "\n"
    "ns -a <attach/detach> -i <nsid> -d <controller ids>[-h]\n"
    "\n"
    "ns -l ctrl[-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --actions attach/detach.\n"
    "    -i,  --id <ns id>\n"
    "           For attach/dettah, need input one ns id\n"
    "    -d,  --id <controller ids>\n"
    "           For attach and detach action, input multiple controller ids, use ',' to separate\n"
    "    -l,  --list <ctrl>\n"
    "         List primary controller id\n"
    "    -h,  --help\n"
    "Examples:\n"
    "\tns -a attach -i 1 -d 0\n"
    "\tattach namespace id 1 to controller 0\n"
    "\n"
    "\tns -a detach -i 1 -d 0,1\n"
    "\tdetach namespace id 1 from controller 0 and 1\n"
    "\n"
    "\tns -l ctrl\n"
    "\tshow current primary controller id.\n"
    "\n";

const char ns_sh[] = ":Namespace attach/detach";

Command_Info ns_row = {"ns", static_cast<int>(sizeof "ns"), doNS, ns_help, ns_sh};

namespace {

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"nsid", required_argument, NULL, 'i'},
    {"control id", required_argument, NULL, 'd'},
    {"list", required_argument, NULL, 'l'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

constexpr QTZ_U8 kIdentify = 0x06;
constexpr QTZ_U8 kNamespaceAttachment = 0x15;
constexpr QTZ_U32 kCnsPrimaryController = 0x14;
// Serves as both the buffer size and the transfer length of the attachment command. A full list
// uses it exactly: 2 + 2 * 2047 = 4096 bytes.
constexpr size_t kListSize = 4096;
// The count and then 16-bit ids fill the list.
constexpr size_t kMaxControllers = (kListSize - 2) / 2;

// kNoAction marks that -a was not given, which is how doNS chooses between an attachment command
// and the controller query.
enum Action { kNoAction = -1, kAttach = 0, kDetach = 1 };

// The Controller List: the count at byte 0, the ids from byte 2.
class ControllerList {
public:
    // Starts zeroed, so the count is 0 and the unused id slots are sent as zeros.
    ControllerList() : bytes_(kListSize, 0) {}
    // Appends the ids of a comma-separated text; false for an empty piece,
    // a piece that is not a 16-bit decimal number or more ids than fit.
    bool append(const char *text) {
        const char *piece = text;
        // One piece per turn: "0,1" stores 0, then 1, and leaves the bytes 02 00 00 00 01 00. With
        // "1," the id 1 is stored and the empty piece after the comma then fails. Ids stored
        // before a failure stay in the list, so a caller must not send it after false.
        for (;;) {
            const char *comma = strchr(piece, ',');
            const size_t length = comma != NULL ? static_cast<size_t>(comma - piece) : strlen(piece);
            char number[8];
            QTZ_U16 id;
            // Must come before the copy: number holds seven characters and the NUL, so a longer
            // piece would overrun it. The count test likewise keeps put16 inside the buffer.
            if (length == 0 || length >= sizeof number || count_ >= kMaxControllers) return false;
            memcpy(number, piece, length);
            number[length] = '\0';
            if (!readNumberU16(number, QTZ_NUM_NONEMPTY, 0xFFFF, &id)) return false;
            // Ids follow the two count bytes in steps of two, so the third id (count_ is 2) lands
            // at byte 6.
            put16(2 + 2 * count_, id);
            // The count is rewritten after each id, so the list header matches the stored ids at
            // every point.
            put16(0, static_cast<QTZ_U16>(++count_));
            if (comma == NULL) return true;
            piece = comma + 1;
        }
    }
    QTZ_U8 *data() { return bytes_.data(); }

private:
    // Stores the low byte first, as NVMe structures require, whatever the host's byte order:
    // 0x0102 becomes 02 01.
    void put16(size_t at, QTZ_U16 value) {
        bytes_[at] = static_cast<QTZ_U8>(value);
        bytes_[at + 1] = static_cast<QTZ_U8>(value >> 8);
    }
    std::vector<QTZ_U8> bytes_;
    size_t count_ = 0;
};

int attachOrDetach(Action action, QTZ_U32 nsid, ControllerList &list) {
    // Command dword 10 selects the operation, 0 to attach and 1 to detach. It is passed by address
    // with a count of 1, so it has to be a variable.
    QTZ_U32 cdw10 = action == kAttach ? 0 : 1;
    const QTZ_U32 status = QTZ_Adapter_Admin(gCurrentAdapter, kNamespaceAttachment, nsid, &cdw10, 1, list.data(),
                                             kListSize, NULL, 0);
    if (status != 0) return resultOfStatus(status);
    fprintf(stream, "%s namespace success\n", action == kAttach ? "Attach" : "Detach");
    return 0;
}

// Sends Identify with namespace id 0 and no outgoing data, then reads only the first two bytes of
// the reply.
int showPrimaryController() {
    ReplyBlock reply;
    QTZ_U32 cdw10 = kCnsPrimaryController;
    const QTZ_U32 status =
        QTZ_Adapter_Admin(gCurrentAdapter, kIdentify, 0, &cdw10, 1, NULL, 0, reply.bytes(), reply.size());
    if (status != 0) {
        fputs("\nFailed to get primary controller.\n", stream);
        return resultOfStatus(status);
    }
    // The id is little-endian: bytes 01 02 give 1 | 2 << 8 = 513.
    fprintf(stream, "Primary Controller Id is %d\n", reply.bytes()[0] | reply.bytes()[1] << 8);
    return 0;
}

}  // namespace

// Every refusal returns 0; only a failed admin command gives another result.
int doNS(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:i:d:s:l:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    Action action = kNoAction;
    QTZ_U32 nsid = 0;
    ControllerList list;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'a': {
            // The index follows the order of the keyword list, so the mapping to Action below
            // depends on "attach" staying first.
            const int index = keywordOption(value, {"attach", "detach"}, "-a : invalid action '%s'\n");
            if (index < 0) return 0;
            action = index == 0 ? kAttach : kDetach;
            break;
        }
        case 'i':
            // Read in full: an id beyond 32 bits is refused, never cut.
            if (!readNumberU32(value, QTZ_NUM_DEC, 0xFFFFFFFF, &nsid)) {
                fputs("-i: Namespace id should be a number\n", stream);
                return 0;
            }
            // Namespace ids start at 1, so a typed 0 is refused here. The initial 0 of nsid is not
            // sent either, because an action without -i is stopped later.
            if (nsid == 0) {
                fprintf(stream, "invalid namespace id %d\n", 0);
                return 0;
            }
            break;
        case 'd':
            if (!list.append(value)) {
                fputs("-d : controller ids should be a number\n", stream);
                return 0;
            }
            break;
        // Only the keyword is checked and nothing is stored: the listing runs when no action was
        // set, so -a wins if both options are given.
        case 'l':
            if (keywordOption(value, {"ctrl"}, "-l : invalid list '%s'\n") < 0) return 0;
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.repeated("aild")) return 0;
    if (options.count('a') == 0 && options.count('l') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'a');
        return 0;
    }
    if (!getSupportNSStatus()) {
        fputs("Namespace management and attachment is not support.\n", stream);
        return 0;
    }
    // The name reads the other way round: getRAIDModeStatus returns 1 in JBOF mode. The true
    // branch therefore counts PDs, and the other one counts VDs.
    if (getRAIDModeStatus()) {
        if (getPDCount() == 0) {
            fputs("No physical disk is found.\n", stream);
            return 0;
        }
    } else if (getVDCount() == 0) {
        fputs("No virtual disk is found.\n", stream);
        return 0;
    }
    if (g_pAdInfos[gCurrentAdapter].MaxNS == 0) {
        fputs("Get MaxNS from NVMe Controller info fail.\n", stream);
        return 0;
    }
    // "id" here is the two option letters i and d, not a word: an action needs both the namespace
    // and the controller list.
    if (action != kNoAction) return options.missing("id") ? 0 : attachOrDetach(action, nsid, list);
    return showPrimaryController();
}
