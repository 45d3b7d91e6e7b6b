// What the legacy ns and id modules ask of the current controller before
// they act: whether a PD answers, how many VDs or PDs answer, and its mode
// and namespace support from its controller record.
#pragma once

#include "common.h"

// The status of the structured PD-information request for the PD; its
// record is not read.
QTZ_U32 checkHDID(QTZ_U16 pdId);
// The VDs (PDs) among ids 0 to MaxVD - 1 (MaxPD - 1) whose information
// request returns 0.
QTZ_U8 getVDCount(void);
QTZ_U8 getPDCount(void);
// Features bit 3 (namespace management and attachment), 0 or 1.
QTZ_U8 getSupportNSStatus(void);
// 1 in JBOF mode (Features bit 2 clear), else 0.
QTZ_U8 getRAIDModeStatus(void);
