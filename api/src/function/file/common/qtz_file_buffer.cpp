/*
 * Serves a file as equal-sized blocks through function pointers set on a heap object. An open
 * fixes the step and allocates one buffer of that size, which each read refills, so a returned
 * block keeps its contents only until the next read, open or close. The offset advances by whole
 * steps, even over a short last block.
 */
#include "function/file/common/qtz_file_buffer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "function/log/common/qtz_log.h"

namespace {

/* Offsets and lengths are counted in 32 bits. */
const off_t kFourGiB = (off_t)1 << 32;

/* Skips every leading quote and cuts one trailing quote off (in place). */
char *unquote(char *name)
{
    // Works on the caller's string, which must be writable: the trailing quote is gone for good,
    // while the leading one stays and is skipped again if the same pointer is reopened.
    while (*name == '\'')
        name++;
    size_t n = strlen(name);
    if (n > 0 && name[n - 1] == '\'')
        name[n - 1] = '\0';
    return name;
}

}  // namespace

PQTZFileBuffer CreateQTZFileBufferInstance(void)
{
    PQTZFileBuffer reader = (PQTZFileBuffer)calloc(1, sizeof(QTZFileBuffer));
    if (reader == nullptr)
        return nullptr;
    // Descriptor 0 is valid, so the zero left by calloc could not mean closed.
    reader->m_file = -1;
    reader->open_for_read = QTZFileBuffer_open_for_read;
    reader->read = QTZFileBuffer_read;
    reader->get_offset = PQTZFileBuffer_get_offset;
    reader->get_file_length = QTZFileBuffer_get_file_length;
    reader->close = QTZFileBuffer_close;
    reader->seek = nullptr;
    return reader;
}

QTZ_U8 QTZFileBuffer_open_for_read(PQTZFileBuffer reader, char *name, QTZ_U32 step)
{
    if (reader == nullptr || name == nullptr)
        return 1;
    name = unquote(name);
    add_log("open file %s.\n", name);
    if (reader->m_file >= 0) {
        ::close(reader->m_file);
        reader->m_file = -1;
    }
    if (*name == '\0')
        return 1;
    int fd = open(name, O_RDONLY);
    if (fd < 0)
        return 1;
    /* A file whose length does not fit the 32-bit counters is refused. */
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size >= kFourGiB) {
        ::close(fd);
        return 1;
    }
    reader->m_file = fd;
    reader->m_step_length = step;
    reader->m_offset = 0;
    free(reader->m_data);
    // A step of 0 opens the file for its length alone: with no buffer, read returns null.
    reader->m_data = step != 0 ? (QTZ_U8 *)calloc(1, step) : nullptr;
    return 0;
}

QTZ_U8 *QTZFileBuffer_read(PQTZFileBuffer reader)
{
    if (reader == nullptr)
        return nullptr;
    if (reader->m_file < 0 || reader->m_data == nullptr)
        return reader->m_data;
    QTZ_U32 done = 0;
    // One call may bring fewer bytes than asked for before the file ends, hence the loop.
    while (done < reader->m_step_length) {
        ssize_t n = ::read(reader->m_file, reader->m_data + done, reader->m_step_length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            add_log("Unable to read file.\n");
            return nullptr;
        }
        if (n == 0)
            break;
        done += (QTZ_U32)n;
    }
    /* What the file did not bring is zero, never a byte of an earlier step. */
    memset(reader->m_data + done, 0, reader->m_step_length - done);
    /* The count stops at the largest 32-bit value rather than wrap to 0. */
    QTZ_U32 left = 0xFFFFFFFFu - reader->m_offset;
    // With 10000 bytes and a step of 4096, the third read brings 1808 bytes and 2288 zeros, and
    // the offset goes from 8192 to 12288.
    reader->m_offset += reader->m_step_length < left ? reader->m_step_length : left;
    return reader->m_data;
}

QTZ_U32 PQTZFileBuffer_get_offset(PQTZFileBuffer reader)
{
    return reader != nullptr ? reader->m_offset : 0;
}

QTZ_U32 QTZFileBuffer_get_file_length(PQTZFileBuffer reader)
{
    if (reader == nullptr || reader->m_file < 0)
        return 0;
    // Finding the end moves the file position; putting it back keeps later reads in sequence.
    off_t here = lseek(reader->m_file, 0, SEEK_CUR);
    off_t end = lseek(reader->m_file, 0, SEEK_END);
    if (here >= 0)
        lseek(reader->m_file, here, SEEK_SET);
    return end > 0 ? (QTZ_U32)end : 0;
}

void QTZFileBuffer_close(PQTZFileBuffer reader)
{
    if (reader == nullptr)
        return;
    if (reader->m_file >= 0)
        ::close(reader->m_file);
    reader->m_file = -1;
    free(reader->m_data);
    free(reader);
}
