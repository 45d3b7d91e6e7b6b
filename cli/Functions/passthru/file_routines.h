/* The file routines every command uses, on the one open file `file`, and the
 * raw dumps of data blocks and command records. */
#ifndef QTZ_CLI_FILE_ROUTINES_H
#define QTZ_CLI_FILE_ROUTINES_H

#include <stddef.h>
#include <stdio.h>

#include <vector>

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
/* The name `file` was opened by (its double quotes dropped); empty when
 * none is open. */
const char *open_file_name(void);
/* Reads up to count bytes from the current position; the bytes read (0 with
 * no open file). */
size_t read_file(void *buffer, size_t count);
/* Writes count bytes at the current position; the bytes written (0 with no
 * open file). */
size_t write_file(const void *buffer, size_t count);
/* Writes count bytes to out; a short write keeps its error (errno, else EIO)
 * in *firstError unless one is kept there already. The bytes written. */
size_t writeKeepingError(FILE *out, const void *buffer, size_t count, int *firstError);
/* Closes the open file, if any, and clears `file`. */
void close_file(void);
/* Writes count bytes to the open output file, then closes it and clears
 * `file`. 0 when every byte reached the file; else 1, with "Cannot write
 * output file '<name>': <reason>" on standard error (closeOutputFile). */
int write_output_file(const char *name, const void *buffer, size_t count);
/* Closes the open output file and clears `file`, checked as
 * write_output_file does under the name it was opened by: 0 when every
 * byte written reached the file (or none is open), else 1 with that line. */
int close_output_file(void);

/* The data a command sends from an input: read from in until its end, never
 * sized by seeking, so that a pipe, a FIFO, /dev/stdin and a /proc file give
 * their bytes as a regular file does. At most limit bytes are kept in bytes
 * (replaced); when more is NULL the read stops there, else one byte more is
 * read and *more tells whether the input held more than limit bytes. name
 * is the input as the user named it, NULL for standard input. 0 when read;
 * 1 after "Cannot read input file '<name>': <reason>\n" on standard error
 * (a directory, an I/O error), bytes then empty. */
int readInputData(FILE *in, const char *name, size_t limit, std::vector<QTZ_U8> &bytes, bool *more = NULL);
/* The refusal of an input that holds fewer bytes than a command is told to
 * send: "Input file '<name>' holds %zu bytes, fewer than the %zu to send.\n",
 * or, when it holds none, "Input file '<name>' is empty.\n", on standard
 * error. Returns 1. */
int refuseShortInput(const char *name, size_t held, size_t wanted);
/* "Input file '<name>' is empty.\n" on standard error; returns 1. */
int refuseEmptyInput(const char *name);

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
