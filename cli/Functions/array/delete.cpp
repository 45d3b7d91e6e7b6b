// The legacy delete module: deletes one VD after a confirmation, unless it
// has a running activity or holds the host's boot volume.
#include <ctype.h>
#include <strings.h>
#include <stdlib.h>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_common.h"
#include "Functions/array/legacy_requests.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"

// Deletes one virtual disk. doDelete first reads the options, then checks the id, the JBOF state
// and the disk's own record, and only after that asks the user through confirmed(). The
// running-activity and boot-volume checks come after the answer, directly before QTZ_VD_Delete, so
// they see the disk as it is once the wait at the prompt is over. A refusal ends with 1, a
// declined prompt with 0.
const char delete_help[] =
    "\ndelete -i <id> [--waiveconfirmation] [-h]\n\nOptions:\n    -i, --id <id>\n        Id of VD to be deleted.\n"
    "    -h, --help\n\nExamples:\n    delete -i 0\n    Delete virtual disk with id equal to 0.\n\n";
const char delete_sh[] = ":Delete virtual disk.";

// The size counts the terminating null: 7 for "delete".
Command_Info delete_row = {"delete", static_cast<int>(sizeof "delete"), doDelete, delete_help, delete_sh};

namespace {

// The value of --waiveconfirmation: none of the short options'.
constexpr int kWaiveConfirmation = 2;
constexpr int kFirstInvalidVdId = 255;

const struct option kLongOptions[] = {
    {"waiveconfirmation", no_argument, NULL, kWaiveConfirmation},
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Asks until a line begins with y or n (either case); the end of input is
// a no. Each whole line counts once, however long it is.
bool confirmed() {
    // The flush puts the question out before getline blocks, even when stream is buffered.
    fputs("Are you sure you want to delete this virtual disk? (y or n)\n", stream);
    fflush(stream);
    char *line = NULL;
    size_t size = 0;
    bool yes = false;
    for (;;) {
        if (getline(&line, &size, stdin) < 0) break;
        // getline returned at least one character, so line[0] is valid. The cast keeps tolower
        // defined for bytes above 127. Only this character decides: "yes" and "Y" both agree, and
        // an empty line asks again.
        const int answer = tolower(static_cast<unsigned char>(line[0]));
        if (answer == 'y') {
            yes = true;
            break;
        }
        if (answer == 'n') break;
        fputs("Please input y or n.\n", stream);
        fflush(stream);
    }
    // getline reuses and grows one buffer over the rounds, so a single free covers every way out
    // of the loop, the end of input included.
    free(line);
    return yes;
}

}  // namespace

int doDelete(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    int vdId = 0;
    bool waive = false;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i':
            if (!readNumberInt(options.value(), QTZ_NUM_NONEMPTY, 0x7FFFFFFF, &vdId) || vdId < g_oneBaseMode) {
                fprintf(stream, "-i : invalid id '%s'\n", options.value());
                return 1;
            }
            vdId -= g_oneBaseMode;
            break;
        case 'o': {
            const char *object = options.value();
            if (strcasecmp(object, "vd") != 0 && strcasecmp(object, "ld") != 0) {
                fprintf(stream, "-o : invalid object '%s'\n", object);
                return 1;
            }
            break;
        }
        case kWaiveConfirmation:
            waive = true;
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (argc == 1) {
        options.help();
        return 1;
    }
    if (options.count('i') > 1 || options.count('o') > 1) {
        fputs(ErrorDuplicate, stream);
        return 1;
    }
    if (vdId >= kFirstInvalidVdId) {
        fprintf(stream, "-i : invalid id %ld\n", shownId(vdId));
        return 1;
    }
    if (options.count('i') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
        return 1;
    }
    if (refusedInJbof()) return 1;
    const QTZ_U16 id = static_cast<QTZ_U16>(vdId);
    NVME_VD_Info info;
    if (readVD(gCurrentAdapter, id, &info) != 0) {
        fprintf(stream, "\nUnable to get info of VD %ld.\n", shownId(id));
        return 1;
    }
    if (!waive && !confirmed()) return 0;
    NVME_BGA_Status activity;
    if (readVDActivity(gCurrentAdapter, id, &activity) == 0 && activity.BgaStatus == QTZ_NVME_BGA_STATUS_RUNNING) {
        fprintf(stream, "\nUnable to delete VD %ld. Because BGA is running.\n", shownId(id));
        return 1;
    }
    if (osVolumeGuardRefuses(id, shownId(id), "\nUnable to delete VD %ld. Because it is a OS volume.\n")) return 1;
    const QTZ_U32 result = QTZ_VD_Delete(gCurrentAdapter, id);
    fprintf(stream, result == 0 ? "Delete VD %ld successfully.\n" : "Failed to delete VD %ld.\n", shownId(id));
    return resultOfStatus(result);
}
