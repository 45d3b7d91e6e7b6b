// The info command and the controller, PD, VD and namespace reads and
// views it is made of; other commands show records through the same views.
#pragma once

#include "common.h"
#include "qtz_admin.h"
#include "qtz_records.h"

// The id that stands for "every instance".
#define QTZ_INFO_ALL 255

// Each writes to stream; the reads but getAdapterInfoSA go to gCurrentAdapter.
void getAdapterInfoSA(QTZ_U8 index);
QTZ_U32 getOneHDInfoSA(QTZ_U16 pdId, QTZ_U8 jbof);
// The same on the controller given by its index.
QTZ_U32 getOneHDInfoOn(QTZ_U8 index, QTZ_U16 pdId, QTZ_U8 jbof);
void getHDInfoSA(QTZ_U16 pdId);
QTZ_U32 getOneLDInfoSA(QTZ_U16 vdId);
void getLDInfoSA(QTZ_U16 vdId);
void getNSInfoOfVDSA(QTZ_U16 nsId, QTZ_U16 vdId);
void getNSInfoSA(QTZ_U16 nsId, QTZ_U8 unused);

// Controller reads that take a controller index.
class ReplyBlock;
// The PD-information read of one PD into the cleared block, its dwords
// traced (the status word is not looked at).
void readPDInfo(QTZ_U8 index, QTZ_U16 pdId, ReplyBlock &reply);
// The VD-information read of one VD into the cleared block (the status word
// is not looked at); returns the command, for a follow-up of the same VD.
qtz_admin_command_format readVDInfo(QTZ_U8 index, QTZ_U16 vdId, ReplyBlock &reply);
// A namespace read of the current controller, its CDW12 and replies
// traced; a reply without the sign or with a failed status prints failText
// unless it is NULL.
bool readNamespaces(qtz_admin_command_format &cmd, ReplyBlock &reply, const char *failText);
QTZ_U32 QTZ_Adapter_GetSimpleVDInfo(QTZ_U8 index, QTZ_U16 vdId, PNVME_VD_Info info);
// A namespace's multi-path mode; no command calls it.
void getNMIC(QTZ_U8 index, QTZ_U8 nsId);
