// What the legacy mp, rebuild and init modules share: their options, the
// checks after them, the reads of the VD and its activity, and a decision
// of the module's own on what to start or stop.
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
    int (*decide)(const BgaTarget &target);
};

int runBgaCommand(int argc, char *argv[], PCommand_Info row, const BgaCommand &command);
