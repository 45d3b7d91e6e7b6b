/* The file routines every command uses, on the one open file `file`, and the
 * raw dumps of data blocks and command records. */
#ifndef QTZ_CLI_FILE_ROUTINES_H
#define QTZ_CLI_FILE_ROUTINES_H

#include <stddef.h>
#include <stdio.h>

#include "qtz_admin.h"
#include "qtz_types.h"

/* Longest file name the commands hold; a longer one is a failed open. */
#define QTZ_FILE_NAME_MAX 1023

/* The one open file of the routines below; NULL when none is open. */
extern FILE *file;

/* Opens name (one pair of enclosing double quotes dropped) with mode and
 * keeps it in `file`, closing the file held before. 0 opened, 1 not (a name
 * that begins with a single quote, is empty or longer than
 * QTZ_FILE_NAME_MAX, or a file that does not open); `file` is then NULL. */
int open_file(const char *name, const char *mode);
/* Length of the open file in bytes, the read position unchanged; 0 with no
 * open file. */
long get_file_length(void);
/* Reads up to count bytes from the current position; the bytes read (0 with
 * no open file). */
size_t read_file(void *buffer, size_t count);
/* Writes count bytes at the current position; the bytes written (0 with no
 * open file). */
size_t write_file(const void *buffer, size_t count);
/* Closes the open file, if any, and clears `file`. */
void close_file(void);
/* Writes count bytes to the open output file, then closes it and clears
 * `file`. 0 when every byte reached the file; else 1, with "Cannot write
 * output file '<name>': <reason>" on standard error (closeOutputFile). */
int write_output_file(const char *name, const void *buffer, size_t count);

/* Closes `file` when it goes out of scope: a handler that opens a file
 * while reading its options holds one, so that every way out closes it. */
struct CloseFileOnExit {
    CloseFileOnExit() = default;
    CloseFileOnExit(const CloseFileOnExit &) = delete;
    CloseFileOnExit &operator=(const CloseFileOnExit &) = delete;
    ~CloseFileOnExit() { close_file(); }
};

/* The file name of an option value: after a leading double quote, the
 * characters up to the next double quote or the end; else the whole value.
 * 0 when it fits name (QTZ_FILE_NAME_MAX characters and a NUL), else 1 and
 * name is empty: a longer name is never cut into another one. */
int optionFileName(const char *value, char name[QTZ_FILE_NAME_MAX + 1]);

/* Dumps length bytes to stream, 16 a line, each as "0x%02x ". */
void _showRAWData(const void *buffer, size_t length);
/* Shows the command record as CDW00 to CDW15, line 07 holding dataBuffer
 * and line 09 the data length. */
void _showCommandFormat(const qtz_admin_command_format *cmd, QTZ_U32 dataBuffer, QTZ_U32 length);

#endif
