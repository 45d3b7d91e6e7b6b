// Labelled views of Identify Controller and Identify Namespace data, shared
// by every command that reads Identify data.
#pragma once

#include <stdio.h>

#include "qtz_identify.h"

#include <array>

// The labels of the detailed controller view, field by field in its order
// (VID, SSVID, SN, MN, FR, RAB, IEEE[0..2], MIC, MDTS, OACS, ACL, AERL, FRMW,
// LPA, ELPE, NPSS, AVSCC, the low and high halves of TNVMCAP and UNVMCAP,
// TNVMCAP and UNVMCAP in bytes and GB, SQES, CQES, NN, ONCS, FUSES, FNA, VWC,
// AWUN, AWUPF, NVSCC, ACWU, SGLS, SUBNQN).
using ControllerViewLabels = std::array<const char *, 40>;

// How the view shows the subsystem NQN: its 60 first bytes with blanks for
// unprintable ones and the next byte in decimal, or its text (at most 255
// characters, leading blanks dropped, "Unknown" when empty).
enum class SubnqnForm { Printable, Text };

// The detailed controller view with the caller's labels, to out.
void printIdentifyControllerView(FILE *out, const QTZ_U8 *data, const ControllerViewLabels &labels,
                                 SubnqnForm subnqn);

// The short controller view: vendor id, serial and model numbers, firmware
// revision, MDTS and the number of namespaces, to out.
void printIdentifyControllerSummary(FILE *out, const QTZ_U8 *data);

// Each reads the 4096 bytes at data by byte offset and prints the view to out.
void printIdentifyController(FILE *out, const QTZ_U8 *data);
void printIdentifyNamespace(FILE *out, const QTZ_U8 *data);

// Both print to stream.
void _showIDDetail(PQTZ_IDENTIFY_CONTROLLER_DATA data);
void _showNSDetail(pid_ns data);
