/* Board slot of a controller from the platform's SMBIOS data: the System
 * Slot record (type 9) in use on the controller's bus. */
#ifndef QTZ_SMBIOS_H
#define QTZ_SMBIOS_H

#include <stddef.h>
#include <sys/types.h>

#include "qtz_types.h"

#define QTZ_SMBIOS_DEVICE "/dev/char/mem/smbios"
/* The structure table is never read beyond this many bytes. */
#define QTZ_SMBIOS_TABLE_MAX (1u << 20)

enum {
    DMI_FLAG_STOP_AT_EOT = 1, /* type 127 ends the walk (64-bit entry point) */
};

/* Sets *slot to the slot id found for the bus of the position text, or -1. */
void get_SMBIOS_slot_ID(const char *position, int *slot);
/* The same over another image of the device file. */
void get_SMBIOS_slot_ID_from(const char *file, const char *position, int *slot);

QTZ_U8 *read_SM_file(off_t base, size_t *length, const char *file);
int checksum(const QTZ_U8 *bytes, size_t length);
void dmi_table_decode(const QTZ_U8 *table, size_t length, QTZ_U16 count, QTZ_U32 flags, QTZ_U8 bus,
                      int *slot);
/* Reads the table from the file and decodes it; says so when it cannot. */
void dmi_table(const char *file, QTZ_U32 length, QTZ_U16 count, QTZ_U32 flags, QTZ_U8 bus,
               int *slot);
/* String `number` of the structure at `dm`, looked for no further than `end`. */
const char *dmi_string(const QTZ_U8 *dm, const QTZ_U8 *end, QTZ_U8 number);

#endif
