/* Small routines every command uses: typed numbers, text, keywords, the raw
 * block dump and the event and CRC tables. They hold no state. */
#ifndef QTZ_CLI_UTILITY_H
#define QTZ_CLI_UTILITY_H

#include <stddef.h>
#include <stdio.h>

#include "qtz_types.h"

/* 1 when every character is a decimal digit; the empty text counts, NULL
 * does not. No sign, no blank, no hexadecimal. */
QTZ_BOOLEAN isNumber(const char *text);

/* Lower-cases the upper-case letters of text in place and returns it. */
char *strlwr(char *text);

/* Copies an option value into dest, a buffer of destSize bytes, dropping one
 * pair of enclosing double quotes (a value that is one double quote alone is
 * copied as it is). Returns 0 on success. Returns 1 when:
 * - the value begins with a single quote: prints "Please use double quotation
 *   mark to include strings." and a line end on standard output;
 * - the value (without its quotes) and its NUL do not fit in destSize: dest
 *   is left unchanged and nothing is printed, so the caller prints its
 *   option's own text. The value is never cut. */
int noQuoteStrncpy(char *dest, const char *value, size_t destSize);

/* Flushes and closes a file that holds a command's result (the "-output"
 * stream, a command's output file). Returns 0 when every byte reached it;
 * else prints "Cannot write output file '<name>': <reason>" on standard error
 * and returns 1. writeError is the errno of a write that already came short
 * (0 when none did). The file is closed in both cases. */
int closeOutputFile(FILE *out, const char *name, int writeError);

/* RAID level keyword ("0", "1", "10", "5", "50", "6", "60", "JBOD", exact
 * and case-sensitive) to its code; anything else 0xFF. */
QTZ_U8 chooseRaidMode(const char *keyword);
/* Code to "RAID0" ... "JBOD"; anything else "unknown". */
const char *RaidModeStr(QTZ_U8 mode);
/* "start" 0, "stop" 3 (exact, case-sensitive); anything else 0xFF. */
QTZ_U8 chooseBGAAction(const char *keyword);

/* Prints a block to stream: a "[RAW Data]" header with the column numbers,
 * then rows of 16 bytes headed by their decimal offset. */
void dumpContent(const void *data, int length);

/* printf template of a controller event by class and code. */
const char *EventMessage(QTZ_U16 eventClass, QTZ_U16 code);

/* Reflected CRC-32 (polynomial 0xEDB88320), starting at 0xFFFFFFFF, with no
 * final inversion. */
extern const QTZ_U32 (&crc32Table)[256];
QTZ_U32 calCRC32(const QTZ_U8 *data, QTZ_U16 count);

/* base raised to power, cut toward zero; 0xFFFFFFFF when it does not fit. */
QTZ_U32 pow_nvme(QTZ_U8 base, QTZ_U8 power);

/* ---------------------------------------------------------------------------
 * Typed numbers. Every command reads the numbers the user types through
 * readNumber (or one of its typed forms), so that all commands accept the
 * same forms and none lets a value wrap into a narrower field:
 *
 * - Decimal: decimal digits only (isNumber), read in full.
 * - With QTZ_NUM_HEX, a value that holds "0x" anywhere is read as
 *   hexadecimal instead, and is accepted only as "0x" followed by one or more
 *   hexadecimal digits (either case) and nothing else ("0x", "0x1g", "10x5"
 *   and "-0x1" are refused).
 * - The empty text reads as 0 (the conventions let it pass), unless the
 *   caller gives QTZ_NUM_NONEMPTY: values that name an object to change,
 *   delete, erase or format refuse it.
 * - The value must not exceed maxValue: the caller passes the largest value
 *   its field holds (0xFF for an 8-bit id, 0xFFFF for a 16-bit one, a count's
 *   limit...). A value beyond it is refused, never cut.
 *
 * On success the value is stored and 1 is returned; on refusal 0 is
 * returned, nothing is stored and nothing is printed: the caller prints its
 * option's own bad-value text and returns its option's result.
 *
 *     QTZ_U16 vdId;
 *     if (!readNumberU16(optarg, QTZ_NUM_NONEMPTY, 0xFFFF, &vdId)) {
 *         fprintf(stream, "-i : invalid VD id '%s'\n", optarg);
 *         return 0;
 *     }
 * ------------------------------------------------------------------------- */
#define QTZ_NUM_DEC 0x0u      /* decimal only */
#define QTZ_NUM_HEX 0x1u      /* "0x..." read as hexadecimal */
#define QTZ_NUM_NONEMPTY 0x2u /* refuse the empty text */

QTZ_BOOLEAN readNumber(const char *text, unsigned int flags, _QTZ_U64 maxValue, _QTZ_U64 *value);
/* The same, storing into a field of the named width; maxValue is capped at
 * the field's own limit. */
QTZ_BOOLEAN readNumberU8(const char *text, unsigned int flags, QTZ_U8 maxValue, QTZ_U8 *value);
QTZ_BOOLEAN readNumberU16(const char *text, unsigned int flags, QTZ_U16 maxValue, QTZ_U16 *value);
QTZ_BOOLEAN readNumberU32(const char *text, unsigned int flags, QTZ_U32 maxValue, QTZ_U32 *value);
/* A signed 32-bit field: 0 to maxValue (at most 0x7FFFFFFF). */
QTZ_BOOLEAN readNumberInt(const char *text, unsigned int flags, int maxValue, int *value);

/* An id typed by the user (controller, PD, VD, backend id): read as above,
 * then reduced by g_oneBaseMode. Refused when the result would be negative or
 * above maxId (the largest 0-based id the field holds). */
QTZ_BOOLEAN readId(const char *text, unsigned int flags, QTZ_U32 maxId, QTZ_U32 *id);

#endif
