// The controller's events as the program shows them. Every reader of events
// makes lines "[SEQ]<sequence>[TIME]<seconds>[MSG]<message>", turns each into
// an item with _eventParser and prints it with _showEvt, so that every
// command shows one event alike.
#pragma once

#include <stddef.h>

#include <stdint.h>

#include "qtz_types.h"

#pragma pack(push, 1)
typedef struct NVME_SA_Evt_Item {
    char seq[8];  // the sequence text with its NUL (at most 7 characters)
    QTZ_U32 time;
    QTZ_U8 reserved[4];
    char msg[48];  // the message text with its NUL (at most 47 characters)
} NVME_SA_Evt_Item, *PNVME_SA_Evt_Item;
#pragma pack(pop)

static_assert(sizeof(NVME_SA_Evt_Item) == 64, "NVME_SA_Evt_Item size");
static_assert(offsetof(NVME_SA_Evt_Item, time) == 8, "NVME_SA_Evt_Item time offset");
static_assert(offsetof(NVME_SA_Evt_Item, reserved) == 12, "NVME_SA_Evt_Item reserved offset");
static_assert(offsetof(NVME_SA_Evt_Item, msg) == 16, "NVME_SA_Evt_Item msg offset");

// Room _showTime writes into.
#define QTZ_EVENT_TIME_TEXT 80

// Parses one line (without its line end) into item: 1 when it was filled,
// 0 when the line lacks a marker or holds them out of order ("Command format
// has error: %s\n" with the line on standard output). Longer texts are cut
// to the item's fields.
int _eventParser(const char *line, PNVME_SA_Evt_Item item);
// The same, also giving the sequence value of the whole sequence text (a
// signed decimal number), which orders the events even when the item holds
// only the first characters of the text.
int eventParserWithSequence(const char *line, PNVME_SA_Evt_Item item, int32_t *sequence);

// Prints one item on stream: "Seq:", "Time:" and "Message:" lines.
void _showEvt(const NVME_SA_Evt_Item *item);

// The time text of seconds into buffer (QTZ_EVENT_TIME_TEXT bytes): the local
// calendar time above 1262304000 (2010-01-01 UTC), else the seconds since
// start-up.
void _showTime(QTZ_U32 seconds, char *buffer);
