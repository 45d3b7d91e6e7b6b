/* Reads a file in fixed steps into a buffer of its own. */
#ifndef QTZ_FILE_BUFFER_H
#define QTZ_FILE_BUFFER_H

#include "qtz_types.h"

typedef struct QTZFileBuffer QTZFileBuffer, *PQTZFileBuffer;
struct QTZFileBuffer {
    QTZ_U8 *m_data;          /* step buffer, owned */
    QTZ_U32 m_step_length;
    QTZ_U32 m_offset;        /* bytes counted as read since the open */
    QTZ_U32 m_crc;           /* for the user */
    QTZ_U32 m_checksum_ret;  /* for the user */
    int m_file;              /* -1 when closed */
    QTZ_U8 (*open_for_read)(PQTZFileBuffer reader, char *name, QTZ_U32 step);
    QTZ_U8 *(*read)(PQTZFileBuffer reader);
    QTZ_U32 (*get_offset)(PQTZFileBuffer reader);
    QTZ_U32 (*get_file_length)(PQTZFileBuffer reader);
    void (*close)(PQTZFileBuffer reader);
    void (*seek)(PQTZFileBuffer reader, QTZ_U32 offset); /* never bound */
};

PQTZFileBuffer CreateQTZFileBufferInstance(void);
QTZ_U8 QTZFileBuffer_open_for_read(PQTZFileBuffer reader, char *name, QTZ_U32 step);
QTZ_U8 *QTZFileBuffer_read(PQTZFileBuffer reader);
QTZ_U32 PQTZFileBuffer_get_offset(PQTZFileBuffer reader);
QTZ_U32 QTZFileBuffer_get_file_length(PQTZFileBuffer reader);
void QTZFileBuffer_close(PQTZFileBuffer reader);

#endif
