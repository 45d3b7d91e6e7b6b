// The shared file routines on `file`, and the raw dumps.
#include "Functions/passthru/file_routines.h"

#include <errno.h>
#include <string.h>

#include "common.h"

// Holds the one open file that the routines below share, next to two dumps that write to stream.
// open_file sets `file`, and close_file or write_output_file clears it again, so whoever takes the
// handle over must set `file` to NULL to avoid a second fclose.
FILE *file = NULL;

int open_file(const char *name, const char *mode) {
    close_file();
    char path[QTZ_FILE_NAME_MAX + 1];
    if (name == NULL || noQuoteStrncpy(path, name, sizeof(path)) != 0 || path[0] == '\0') return 1;
    file = fopen(path, mode);
    return file == NULL ? 1 : 0;
}

long get_file_length(void) {
    if (file == NULL) return 0;
    const long position = ftell(file);
    if (position < 0 || fseek(file, 0, SEEK_END) != 0) return 0;
    const long length = ftell(file);
    // Puts the position back, so a caller may ask for the length in the middle of reading.
    fseek(file, position, SEEK_SET);
    return length < 0 ? 0 : length;
}

size_t read_file(void *buffer, size_t count) {
    if (file == NULL || buffer == NULL) return 0;
    return fread(buffer, 1, count, file);
}

size_t write_file(const void *buffer, size_t count) {
    if (file == NULL || buffer == NULL) return 0;
    return fwrite(buffer, 1, count, file);
}

void close_file(void) {
    if (file != NULL) fclose(file);
    file = NULL;
}

int write_output_file(const char *name, const void *buffer, size_t count) {
    if (file == NULL) return 0;
    errno = 0;
    const size_t written = count == 0 ? 0 : fwrite(buffer, 1, count, file);
    // A short write that left errno at 0 is still an error and is reported as EIO.
    const int writeError = written == count ? 0 : (errno != 0 ? errno : EIO);
    FILE *out = file;
    // Cleared before the close, so a CloseFileOnExit that runs later finds nothing to close.
    file = NULL;
    return closeOutputFile(out, name, writeError);
}

int optionFileName(const char *value, char name[QTZ_FILE_NAME_MAX + 1]) {
    name[0] = '\0';
    if (value == NULL) return 1;
    const char *start = value;
    size_t length;
    if (*start == '"') {
        ++start;
        const char *end = strchr(start, '"');
        // A missing closing quote is accepted, and text after one is dropped: "a b"c gives a b.
        length = end != NULL ? static_cast<size_t>(end - start) : strlen(start);
    } else {
        length = strlen(start);
    }
    if (length > QTZ_FILE_NAME_MAX) return 1;
    memcpy(name, start, length);
    name[length] = '\0';
    return 0;
}

void _showRAWData(const void *buffer, size_t length) {
    const QTZ_U8 *bytes = static_cast<const QTZ_U8 *>(buffer);
    for (size_t i = 0; i < length && bytes != NULL; ++i) {
        if (i % 16 == 0) fprintf(stream, "\n");
        fprintf(stream, "0x%02x ", bytes[i]);
    }
    fprintf(stream, "\n");
}

void _showCommandFormat(const qtz_admin_command_format *cmd, QTZ_U32 dataBuffer, QTZ_U32 length) {
    fprintf(stream, "[Command Format]\n");
    for (int i = 0; i < 16; ++i) {
        QTZ_U32 value = cmd->CDW[i];
        // Dwords 7 and 9 are replaced only in the printed value; the record itself stays
        // unchanged.
        if (i == 7) value = dataBuffer;
        if (i == 9) value = length;
        fprintf(stream, "CDW%02d: 0x%x\n", i, value);
    }
}
