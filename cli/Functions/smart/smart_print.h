// Printers of the SMART / Health Information log, shared by every command
// that reads one.
#pragma once

#include <stdio.h>

#include "qtz_smart.h"

// Prints the log to out: hbaMode 0 the full form, any other value the short
// form. withCalculator adds the GB figures to the data-unit counters and
// shows a zero temperature as -273 Celsius; without it a zero temperature
// reads 0.
void printSmartLog(FILE *out, const qtz_smart_log *log, QTZ_U8 hbaMode, bool withCalculator);

// Both print to stream.
void showLogSmartInfo(p_qtz_smart_log log, QTZ_U8 hbaMode);
void showLogSmartInfo_no_calculator(p_qtz_smart_log log, QTZ_U8 hbaMode);
