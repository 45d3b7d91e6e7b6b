/* The firmware flash engine: one job, run by a worker thread, that streams an
 * image to a controller and commits it. */
#ifndef QTZ_FLASH_ENGINE_H
#define QTZ_FLASH_ENGINE_H

#include "device/common/qtz_device.h"
#include "function/file/common/qtz_file_buffer.h"
#include "function/progressbar/common/qtz_progressbar.h"
#include "qtz_flash.h"

/* The parameters of one job. The worker owns the record and its copy of the
 * image name, and frees both when the job ends. */
typedef struct QTZFlashData {
    QTZ_U8 adapter;
    QTZ_U16 device_id; /* neither set nor read */
    QTZ_U8 fs;         /* firmware slot, 0..7 */
    QTZ_U8 ca;         /* commit action, 0..7 */
    QTZ_U8 type;       /* 0 controller image, else raw image */
    char *file_name;   /* the job's own copy; NULL when none was given */
    QTZ_U8 in_memory;  /* the image was handed over in memory, not named */
    QTZ_U8 *image;     /* the job's own copy of that image; NULL when empty */
    QTZ_U32 image_length;
} QTZFlashData, *PQTZFlashData;

typedef struct QTZFlash QTZFlash, *PQTZFlash;
struct QTZFlash {
    PQTZFileBuffer m_file;       /* the image reader, owned */
    PQTZProgressBar m_progress;  /* the controller's, not owned */
    QTZ_U8 m_slot;
    QTZ_U8 m_ca;
    QTZ_U8 m_type;
    QTZ_U16 m_segment_size;      /* 4096 */
    PDevice m_d;                 /* the controller's NVMe device, not owned */
    QTZ_U32 m_total_size;        /* image length in bytes */
    QTZ_U8 m_has_read_flash_info;
    QTZ_U16 m_device_id;         /* not used */
    void (*download)(PQTZFlash job);
    void (*active)(PQTZFlash job);
    void (*sp_active)(PQTZFlash job);
    void (*init)(PQTZFlash job, char *name, QTZ_U8 adapter);
    void (*destructor)(PQTZFlash job);
    /* An image handed over in memory (not owned), read in place of a file:
     * its bytes were read once by the caller, so a pipe serves as well as a
     * regular file. m_in_memory 0: the image is read from the named file. */
    QTZ_U8 m_in_memory;
    const QTZ_U8 *m_image;
    QTZ_U32 m_image_length;
};

PQTZFlash CreateQTZFlashAdapterInstance(QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type);
void QTZFlash_Adapter_download(PQTZFlash job);
void QTZFlash_Adapter_active(PQTZFlash job);
void QTZFlash_Adapter_sp_active(PQTZFlash job);
void QTZFlash_Adapter_init(PQTZFlash job, char *name, QTZ_U8 adapter);
void QTZFlash_destructor(PQTZFlash job);
/* Reads the firmware slot log once and keeps the active slot; nothing calls it. */
void QTZFlash_query(PQTZFlash job);

THREADFUNC GetAdapterNvmeFlashAdapterFucntion(void);
/* The worker: runs the job described by data (a PQTZFlashData it frees). */
void *thread_flash_adapter_nvme(void *data);

#endif
