// The shared file routines on `file`, and the raw dumps.
#include "Functions/passthru/file_routines.h"

#include <errno.h>
#include <string.h>

#include "common.h"

// Holds the one open file that the routines below share, next to two dumps that write to stream.
// open_file sets `file`, and close_file or write_output_file clears it again, so whoever takes the
// handle over must set `file` to NULL to avoid a second fclose.
FILE *file = NULL;

namespace {

// The name `file` was opened by, and the first error of a write to it, for
// the check of an output file when it is closed.
char fileName[QTZ_FILE_NAME_MAX + 1];
int fileWriteError = 0;

int closeCheckedAs(const char *name) {
    FILE *out = file;
    const int writeError = fileWriteError;
    file = NULL;
    fileWriteError = 0;
    return closeOutputFile(out, name, writeError);
}

}  // namespace

int open_file(const char *name, const char *mode) {
    close_file();
    char path[QTZ_FILE_NAME_MAX + 1];
    if (name == NULL || noQuoteStrncpy(path, name, sizeof(path)) != 0 || path[0] == '\0') return 1;
    file = fopen(path, mode);
    if (file != NULL) memcpy(fileName, path, sizeof fileName);
    return file == NULL ? 1 : 0;
}

const char *open_file_name(void) { return file != NULL ? fileName : ""; }

namespace {

const char *shownInputName(const char *name) { return name != NULL ? name : "(standard input)"; }

}  // namespace

int readInputData(FILE *in, const char *name, size_t limit, std::vector<QTZ_U8> &bytes, bool *more) {
    bytes.clear();
    if (more != NULL) *more = false;
    // One byte beyond the limit tells a caller that the input holds more.
    const size_t wanted = more != NULL && limit < static_cast<size_t>(-1) ? limit + 1 : limit;
    // The buffer grows with what arrives, so that a large limit costs only
    // what the input really holds.
    constexpr size_t kChunk = 64 * 1024;
    int error = 0;
    if (in == NULL) error = EBADF;
    while (error == 0 && bytes.size() < wanted) {
        const size_t held = bytes.size();
        const size_t step = wanted - held < kChunk ? wanted - held : kChunk;
        bytes.resize(held + step);
        errno = 0;
        const size_t got = fread(bytes.data() + held, 1, step, in);
        bytes.resize(held + got);
        if (got == step) continue;
        if (ferror(in)) error = errno != 0 ? errno : EIO;
        break;
    }
    if (error != 0) {
        if (in != NULL) clearerr(in);
        bytes.clear();
        fprintf(stderr, "Cannot read input file '%s': %s\n", shownInputName(name), strerror(error));
        return 1;
    }
    if (bytes.size() > limit) {
        bytes.resize(limit);
        *more = true;
    }
    return 0;
}

int refuseShortInput(const char *name, size_t held, size_t wanted) {
    if (held == 0) return refuseEmptyInput(name);
    fprintf(stderr, "Input file '%s' holds %zu bytes, fewer than the %zu to send.\n", shownInputName(name), held,
            wanted);
    return 1;
}

int refuseEmptyInput(const char *name) {
    fprintf(stderr, "Input file '%s' is empty.\n", shownInputName(name));
    return 1;
}

size_t read_file(void *buffer, size_t count) {
    if (file == NULL || buffer == NULL) return 0;
    return fread(buffer, 1, count, file);
}

size_t write_file(const void *buffer, size_t count) {
    if (file == NULL || buffer == NULL) return 0;
    return writeKeepingError(file, buffer, count, &fileWriteError);
}

size_t writeKeepingError(FILE *out, const void *buffer, size_t count, int *firstError) {
    errno = 0;
    const size_t written = fwrite(buffer, 1, count, out);
    if (written != count && *firstError == 0) *firstError = errno != 0 ? errno : EIO;
    return written;
}

void close_file(void) {
    if (file != NULL) fclose(file);
    file = NULL;
    fileWriteError = 0;
}

int write_output_file(const char *name, const void *buffer, size_t count) {
    if (file == NULL) return 0;
    if (count != 0) write_file(buffer, count);
    return closeCheckedAs(name);
}

int close_output_file(void) { return file == NULL ? 0 : closeCheckedAs(fileName); }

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
