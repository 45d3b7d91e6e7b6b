// What the legacy mp, rebuild and init modules share: their options, the
// checks after them, the reads of the VD and its activity, the stop of the
// module's own activity, and the start request's two answers.
#pragma once

#include "common.h"
#include "qtz_requests.h"

// What the module decides from: the ids and the action typed, the VD's
// record and its activity record.
struct BgaTarget {
    QTZ_U16 vd;
    QTZ_U16 pd;     // rebuild only
    QTZ_U8 action;  // QTZ_NVME_BGA_OPERATION_START or _ABORT
    const NVME_VD_Info &info;
    const NVME_BGA_Status &activity;
};

struct BgaCommand {
    const char *shortOptions;
    const struct option *longOptions;
    QTZ_U16 maxVdId;           // the largest VD id the module takes
    const char *vdIdRefusal;   // printed as it is
    bool takesPd;              // -d, needed to start
    const char *vdReadFailure;  // "%d": the VD id
    bool vdReadFailureGivesOne;  // else the request's result
    // "%d" the VD id; with activityFailureNamesAction "%s" the action as typed first.
    const char *activityReadFailure;
    bool activityFailureNamesAction;
    // Starting: the module's own checks and request.
    int (*start)(const BgaTarget &target);
    // Stopping: the activity types that are the module's own, and the texts
    // ("%d" the VD id; abortFailed with errorInAbortFailed also "(error
    // 0x%x: %s)" of the result).
    QTZ_U8 ownTypes[2];
    const char *notOwn;
    const char *notRunning;
    const char *aborted;
    const char *abortFailed;
    bool errorInAbortFailed;
};

int runBgaCommand(int argc, char *argv[], PCommand_Info row, const BgaCommand &command);

// The answer to a start request: the success text and 0, or the failure
// text with the VD id and the request's result.
int startAnswer(QTZ_U32 result, const char *started, const char *failed, QTZ_U16 vd);
