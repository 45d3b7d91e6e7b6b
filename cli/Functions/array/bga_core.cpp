/*
 * Runs a background activity command from a table of texts, limits and a start function that the
 * calling module supplies. The options are read first, then the VD record and its activity record
 * are fetched from the controller, and both go into a BgaTarget. From there a start is handed to
 * the module's own function, which can report through startAnswer, while an abort is handled here.
 * Failed requests are in general turned into an exit code by resultOfStatus.
 */
#include "Functions/array/bga_core.h"

#include "Functions/array/legacy_common.h"
#include "Functions/array/legacy_requests.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"

namespace {

// Aborts the module's own activity when it runs.
int stop(const BgaCommand &command, const BgaTarget &t) {
    // The type is tested before the status, so a running activity that belongs to another module
    // is reported as not own and is never aborted from here.
    if (t.activity.BgaType != command.ownTypes[0] && t.activity.BgaType != command.ownTypes[1]) {
        fprintf(stream, command.notOwn, t.vd);
        return 0;
    }
    if (t.activity.BgaStatus != QTZ_NVME_BGA_STATUS_RUNNING) {
        fprintf(stream, command.notRunning, t.vd);
        return 0;
    }
    const QTZ_U32 result = QTZ_VD_BGAControl(gCurrentAdapter, t.vd, QTZ_NVME_BGA_OPERATION_ABORT);
    if (result == 0) {
        fputs(command.aborted, stream);
        return 0;
    }
    // The flag has to agree with the text: set, abortFailed takes three arguments, otherwise one.
    // The message is looked up by the low byte, so 0x105 prints in full but uses the message for
    // 0x05.
    if (command.errorInAbortFailed)
        fprintf(stream, command.abortFailed, t.vd, result, ErrorMessage(static_cast<QTZ_U8>(result)));
    else
        fprintf(stream, command.abortFailed, t.vd);
    return resultOfStatus(result);
}

}  // namespace

int runBgaCommand(int argc, char *argv[], PCommand_Info row, const BgaCommand &command) {
    OptionLoop options(argc, argv, row, command.shortOptions, command.longOptions);
    // Without -a the command starts the activity.
    QTZ_U8 action = QTZ_NVME_BGA_OPERATION_START;
    const char *actionWord = "";
    QTZ_U16 vdId = 0;
    QTZ_U8 pdId = 0;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'a':
            action = chooseBGAAction(options.value());
            if (action == 0xFF) {
                fprintf(stream, "-a : invalid action '%s'\n", options.value());
                return 1;
            }
            actionWord = options.value();
            break;
        case 'i':
            // Read in full: an id its field cannot hold is refused, never cut.
            if (!readNumberU16(options.value(), QTZ_NUM_NONEMPTY, command.maxVdId, &vdId)) {
                fputs(command.vdIdRefusal, stream);
                return 1;
            }
            break;
        case 'd':
            if (!readNumberU8(options.value(), QTZ_NUM_NONEMPTY, 0xFF, &pdId)) {
                fputs("-d : PD id should be a number\n", stream);
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.repeatedOrMissing("ia", "i", 1)) return options.result();
    // The PD matters for a start alone; an abort works on the VD and does not look at pdId.
    if (command.takesPd && action == QTZ_NVME_BGA_OPERATION_START && options.count('d') == 0) {
        fprintf(stream, OptionRequired, row->cmd, 'd');
        return 1;
    }
    if (refusedInJbof()) return 1;
    NVME_VD_Info info;
    QTZ_U32 result = readVD(gCurrentAdapter, vdId, &info);
    if (result != 0) {
        fprintf(stream, command.vdReadFailure, vdId);
        return command.vdReadFailureGivesOne ? 1 : resultOfStatus(result);
    }
    NVME_BGA_Status activity;
    result = readVDActivity(gCurrentAdapter, vdId, &activity);
    if (result != 0) {
        // activityReadFailure is a format whose arguments depend on this flag. A wrong setting
        // would make fprintf read the VD id as a string pointer, or the reverse.
        if (command.activityFailureNamesAction)
            fprintf(stream, command.activityReadFailure, actionWord, vdId);
        else
            fprintf(stream, command.activityReadFailure, vdId);
        return resultOfStatus(result);
    }
    // The target holds references to info and activity in this frame, so a start function must not
    // keep it beyond the call.
    const BgaTarget target{vdId, pdId, action, info, activity};
    return action == QTZ_NVME_BGA_OPERATION_START ? command.start(target) : stop(command, target);
}

int startAnswer(QTZ_U32 result, const char *started, const char *failed, QTZ_U16 vd) {
    if (result == 0) {
        fputs(started, stream);
        return 0;
    }
    fprintf(stream, failed, vd);
    return resultOfStatus(result);
}
