// Labelled views of Identify Controller and Identify Namespace data, shared
// by every command that reads Identify data.
#pragma once

#include <stdio.h>

#include "qtz_identify.h"

// Each reads the 4096 bytes at data by byte offset and prints the view to out.
void printIdentifyController(FILE *out, const QTZ_U8 *data);
void printIdentifyNamespace(FILE *out, const QTZ_U8 *data);

// Both print to stream.
void _showIDDetail(PQTZ_IDENTIFY_CONTROLLER_DATA data);
void _showNSDetail(pid_ns data);
