#include "Functions/standard/mi_transport.h"

#include <stdio.h>

#include "common.h"
#include "qtz_admin.h"
#include "qtz_api.h"

QTZ_U32 miSend(const void *message, QTZ_U16 length) {
    QTZ_U32 cdws[2] = {0, static_cast<QTZ_U32>(length / 4) - 1};
    return QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_nvme_mi_send, 0, cdws, 2, const_cast<void *>(message),
                             length, NULL, 0);
}

QTZ_U32 miReceive(void *buffer, QTZ_U16 length) {
    return QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_nvme_mi_recv, 0, NULL, 0, NULL, 0, buffer, length);
}

void miListBytes(const QTZ_U8 *bytes, size_t count, QTZ_U32 first, const char *format) {
    fflush(stream);
    for (size_t i = 0; i < count; ++i) {
        if ((first + static_cast<QTZ_U32>(i)) % 8 == 0) fputs("\n", stdout);
        printf(format, bytes[i]);
    }
    fputs("\n", stdout);
    fflush(stdout);
}

void miListDwordGroups(const QTZ_U8 *bytes, size_t count) {
    fflush(stream);
    for (size_t i = 0; i < count; ++i) {
        if (i % 4 == 0) printf("\nCDW%d ", static_cast<int>(i / 4));
        printf("0x%02x ", bytes[i]);
    }
    fflush(stdout);
}

bool miOpenOptionFile(int (&openRoutine)(const char *, const char *), const char *value, const char *mode) {
    char name[QTZ_FILE_NAME_MAX + 1];
    if (optionFileName(value, name) != 0 || openRoutine(name, mode) != 0) {
        fprintf(stream, "File is not exist.\n");
        return false;
    }
    return true;
}
