// The firmware flash engine and its worker thread.
#include "function/flash/common/qtz_flash_engine.h"

#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device/common/device_management.h"
#include "function/flash/common/qtz_flash_hooks.h"
#include "function/log/common/qtz_log.h"

PQTZFileBuffer (*g_flash_create_reader)(void) = CreateQTZFileBufferInstance;

namespace {

// One job runs in the process at a time. The flag is set by the caller that
// starts a job and cleared by its worker in the same critical section that
// publishes status 0, so a caller that has seen status 0 can start the next
// job at once.
pthread_mutex_t g_job_lock = PTHREAD_MUTEX_INITIALIZER;
bool g_job_running = false;
PQTZProgressBar g_job_progress = NULL;

constexpr QTZ_U32 kSignQTZ = 'Q' | 'T' << 8 | 'Z' << 16 | static_cast<QTZ_U32>(' ') << 24;

PDevice controllerDevice(QTZ_U8 adapter) {
    PDeviceManagement dm = GetDeviceManagementInstance();
    PDevice entry = dm->getDevice(dm, adapter);
    return entry->getNVMEDevice(entry);
}

// Reads the whole image once for the check and the CRC, then opens it again
// for the download in segments. 0 when the segment reader is open.
QTZ_U8 prepareImage(PQTZFlash job, char *name, QTZ_U32 length) {
    PQTZFileBuffer reader = job->m_file;
    if (reader->open_for_read(reader, name, length) != 0) return 1;
    const QTZ_U8 *image = reader->read(reader);
    if (image == NULL) return 1;
    reader->m_checksum_ret = checksumResult(image, length);
    if (reader->m_checksum_ret == 0) reader->m_crc = crcMake(image, static_cast<int>(length));
    // Opening again releases the whole-image buffer before the download.
    return reader->open_for_read(reader, name, job->m_segment_size);
}

// The same for an image handed over in memory: its check and CRC; nothing
// is opened. Always 0.
QTZ_U8 prepareImageInMemory(PQTZFlash job) {
    PQTZFileBuffer reader = job->m_file;
    reader->m_checksum_ret = checksumResult(job->m_image, job->m_image_length);
    if (reader->m_checksum_ret == 0) reader->m_crc = crcMake(job->m_image, static_cast<int>(job->m_image_length));
    reader->m_offset = 0;
    return 0;
}

// The next segment of an image in memory, copied into segment (zeros after
// the image's end); the offset grows by the whole segment, as the file
// reader's does.
QTZ_U8 *nextSegmentInMemory(PQTZFlash job, QTZ_U8 *segment) {
    PQTZFileBuffer reader = job->m_file;
    const QTZ_U32 offset = reader->m_offset;
    const QTZ_U32 left = offset < job->m_image_length ? job->m_image_length - offset : 0;
    const QTZ_U32 count = left < job->m_segment_size ? left : job->m_segment_size;
    memset(segment, 0, job->m_segment_size);
    if (count != 0) memcpy(segment, job->m_image + offset, count);
    const QTZ_U32 room = 0xFFFFFFFFu - offset;
    reader->m_offset += job->m_segment_size < room ? job->m_segment_size : room;
    return segment;
}

// The image's length, counted by reading it to its end rather than by
// seeking, so that a file whose size a seek does not tell is measured by
// what it holds. 0 when it does not open, cannot be read or holds 4 GiB or
// more: there is then no image to send.
QTZ_U32 imageLength(PQTZFlash job, char *name) {
    PQTZFileBuffer reader = job->m_file;
    if (name == NULL || reader->open_for_read(reader, name, 0) != 0) return 0;
    unsigned long long total = 0;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(reader->m_file, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 0;
        if (n == 0) break;
        total += static_cast<unsigned long long>(n);
        if (total > 0xFFFFFFFFull) return 0;
    }
    return static_cast<QTZ_U32>(total);
}

void finishJob(PQTZProgressBar progress, PQTZFlash job, PQTZFlashData data) {
    pthread_mutex_lock(&g_job_lock);
    if (job != NULL) job->destructor(job);
    free(data->file_name);
    free(data->image);
    free(data);
    if (progress != NULL) progress->closeThread(progress);
    g_job_running = false;
    g_job_progress = NULL;
    pthread_mutex_unlock(&g_job_lock);
}

}  // namespace

PQTZFlash CreateQTZFlashAdapterInstance(QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type) {
    PQTZFlash job = static_cast<PQTZFlash>(calloc(1, sizeof(QTZFlash)));
    if (job == NULL) return NULL;
    job->m_file = g_flash_create_reader();
    if (job->m_file == NULL) {
        free(job);
        return NULL;
    }
    job->download = QTZFlash_Adapter_download;
    job->active = QTZFlash_Adapter_active;
    job->sp_active = QTZFlash_Adapter_sp_active;
    job->init = QTZFlash_Adapter_init;
    job->destructor = QTZFlash_destructor;
    job->m_segment_size = QTZ_FLASH_SEGMENT_SIZE;
    job->m_slot = fs;
    job->m_ca = ca;
    job->m_type = type;
    return job;
}

void QTZFlash_destructor(PQTZFlash job) {
    if (job == NULL) return;
    if (job->m_file != NULL) job->m_file->close(job->m_file);
    free(job);
}

void QTZFlash_Adapter_init(PQTZFlash job, char *name, QTZ_U8 adapter) {
    if (job == NULL || job->m_file == NULL) return;
    job->m_progress = progressbar_management_get_instance(adapter);
    PQTZProgressBar progress = job->m_progress;
    if (progress == NULL) return;

    if (job->m_ca == QTZ_FW_CA_ACTIVATE_NEXT_RESET) {
        job->m_d = controllerDevice(adapter);
        progress->setResult(progress, 0);
        progress->setPercentage(progress, 1);
        return;
    }
    const QTZ_U32 length = job->m_in_memory ? job->m_image_length : imageLength(job, name);
    if (job->m_ca == QTZ_FW_CA_ACTIVATE_NOW) {
        if (length == 0) {
            // No image: the commit activates the one already in the slot.
            job->m_d = controllerDevice(adapter);
            progress->setResult(progress, 0);
            progress->setPercentage(progress, 1);
            return;
        }
        if ((job->m_in_memory ? prepareImageInMemory(job) : prepareImage(job, name, length)) == 0) {
            job->m_d = controllerDevice(adapter);
            job->m_total_size = length;
        } else {
            progress->setResult(progress, 1);  // no device: nothing is sent
        }
        return;
    }
    // Every other action downloads, so it needs an image with bytes in it:
    // an empty one would send a segment of nothing followed by a commit.
    if (length == 0) add_log("firmware image file length error %ld .\n", 0L);
    const QTZ_U8 failed =
        length == 0 || (job->m_in_memory ? prepareImageInMemory(job) : prepareImage(job, name, length)) != 0;
    if (!failed) {
        job->m_d = controllerDevice(adapter);
        job->m_total_size = length;
    }
    progress->setResult(progress, failed);
    progress->setPercentage(progress, 1);
}

void QTZFlash_Adapter_download(PQTZFlash job) {
    if (job == NULL || job->m_file == NULL || job->m_d == NULL || job->m_progress == NULL) return;
    PQTZFileBuffer reader = job->m_file;
    PQTZProgressBar progress = job->m_progress;
    // An image in memory goes out through a segment buffer of the job's own.
    QTZ_U8 *memorySegment = NULL;
    if (job->m_in_memory) {
        memorySegment = static_cast<QTZ_U8 *>(calloc(1, job->m_segment_size));
        if (memorySegment == NULL) {
            progress->setResult(progress, 1);
            return;
        }
    }
    QTZ_U32 status = 0;
    do {
        QTZ_U32 cdws[2] = {static_cast<QTZ_U32>(job->m_segment_size / 4 - 1), reader->get_offset(reader) / 4};
        // The reader zeroes what a short last segment leaves of its buffer.
        QTZ_U8 *segment = job->m_in_memory ? nextSegmentInMemory(job, memorySegment) : reader->read(reader);
        if (segment == NULL) {
            progress->setResult(progress, 1);
            free(memorySegment);
            return;
        }
        status = job->m_d->sendCommand(job->m_d, nvme_admin_download_fw, 0, cdws, 2, segment,
                                       job->m_segment_size, NULL, 0);
        add_log("firmware image download CDW10 0x%x CDW11 0x%x ret %d.\n", cdws[0], cdws[1], (int)status);
        progress->setResult(progress, status);
        if (job->m_total_size != 0) {
            // Counted in 64 bits from what was really sent, so it never
            // passes 99 here nor wraps.
            const unsigned long long done =
                reader->get_offset(reader) < job->m_total_size ? reader->get_offset(reader) : job->m_total_size;
            progress->setPercentage(progress, static_cast<QTZ_U8>(done * 98 / job->m_total_size + 1));
        }
    } while (reader->get_offset(reader) < job->m_total_size && status == 0);
    free(memorySegment);
}

void QTZFlash_Adapter_sp_active(PQTZFlash job) {
    if (job == NULL || job->m_progress == NULL) return;
    PQTZProgressBar progress = job->m_progress;
    if (job->m_d == NULL || job->m_file == NULL) {
        progress->setResult(progress, 1);
        return;
    }
    qtz_admin_command_format cmd = {};
    cmd.CDW[0] = nvme_admin_vendor_op;
    cmd.CDW[12] = QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_SPCommit, job->m_type);
    cmd.CDW[13] = kSignQTZ;
    cmd.CDW[15] = job->m_file->m_crc;
    cmd.cdw_flag = 0xB001;
    const QTZ_U32 status = job->m_d->sendPassthruAdmin(job->m_d, &cmd, NULL, 0, NULL, 0);
    add_log("firmware sp active ret %d.\n", (int)status);
    progress->setResult(progress, status);
    progress->setPercentage(progress, 100);
}

void QTZFlash_Adapter_active(PQTZFlash job) {
    if (job == NULL || job->m_progress == NULL) return;
    PQTZProgressBar progress = job->m_progress;
    if (job->m_d == NULL) {
        progress->setResult(progress, 1);
        return;
    }
    QTZ_U32 cdw10 = static_cast<QTZ_U32>(job->m_ca & 7) << 3 | (job->m_slot & 7);
    const QTZ_U32 status = job->m_d->sendCommand(job->m_d, nvme_admin_activate_fw, 0, &cdw10, 1, NULL, 0, NULL, 0);
    add_log("firmware active ret %d.\n", (int)status);
    progress->setResult(progress, status);
    progress->setPercentage(progress, 100);
}

void QTZFlash_query(PQTZFlash job) {
    if (job == NULL || job->m_d == NULL || job->m_has_read_flash_info) return;
    job->m_has_read_flash_info = 1;
    QTZ_U8 *log = static_cast<QTZ_U8 *>(calloc(1, 4096));
    if (log == NULL) return;
    QTZ_U32 cdw10 = QTZ_FIRMWARE_SLOT_LOG_ID;
    if (job->m_d->sendCommand(job->m_d, nvme_admin_get_log_page, 0, &cdw10, 1, NULL, 0, log, 4096) == 0)
        job->m_slot = log[0] & 7;
    add_log("Active Slot: %d, segment_size %d\n", job->m_slot, job->m_segment_size);
    free(log);
}

void *thread_flash_adapter_nvme(void *arg) {
    PQTZFlashData data = static_cast<PQTZFlashData>(arg);
    PQTZProgressBar progress = progressbar_management_get_instance(data->adapter);
    PQTZFlash job = CreateQTZFlashAdapterInstance(data->fs, data->ca, data->type);
    if (job == NULL || progress == NULL) {
        if (progress != NULL) progress->setResult(progress, 1);
        finishJob(progress, job, data);
        return NULL;
    }
    job->m_in_memory = data->in_memory;
    job->m_image = data->image;
    job->m_image_length = data->image_length;
    job->init(job, data->file_name, data->adapter);

    bool commit = true;
    if (job->m_ca == QTZ_FW_CA_ACTIVATE_NOW && job->m_total_size == 0) {
        // Only the commit: the slot's image, or a refusal without a device.
    } else if (job->m_ca == QTZ_FW_CA_ACTIVATE_NEXT_RESET) {
        progress->setResult(progress, 0);
    } else if (progress->getResult(progress) != 0) {
        commit = false;  // the image did not open
    } else if (job->m_type != 0 && job->m_file->m_checksum_ret != 0) {
        progress->setResult(progress, 1);  // a raw image that is not whole
        commit = false;
    } else {
        job->download(job);
        if (job->m_type != 0 && progress->getResult(progress) == 0) job->sp_active(job);
    }
    if (commit && progress->getResult(progress) == 0) job->active(job);
    finishJob(progress, job, data);
    return NULL;
}

THREADFUNC GetAdapterNvmeFlashAdapterFucntion(void) { return thread_flash_adapter_nvme; }

namespace {

// Starts the worker on a job named by path, or, with inMemory, on the
// length bytes of image; the job's record keeps its own copies of both.
QTZ_U32 startJob(QTZ_U8 adapter_id, const QTZ_U8 *path, bool inMemory, const QTZ_U8 *image, QTZ_U32 length,
                 QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type) {
    PQTZProgressBar progress = progressbar_management_get_instance(adapter_id);
    if (progress == NULL) return 1;
    pthread_mutex_lock(&g_job_lock);
    if (g_job_running) {
        // The running job keeps its progress; another controller's reads
        // the refusal.
        if (progress != g_job_progress) progress->setResult(progress, 1);
        pthread_mutex_unlock(&g_job_lock);
        return 1;
    }
    PQTZFlashData data = static_cast<PQTZFlashData>(calloc(1, sizeof(QTZFlashData)));
    if (data != NULL && path != NULL) data->file_name = strdup(reinterpret_cast<const char *>(path));
    if (data != NULL && inMemory && length != 0 && image != NULL) {
        data->image = static_cast<QTZ_U8 *>(malloc(length));
        if (data->image != NULL) memcpy(data->image, image, length);
    }
    if (data == NULL || (path != NULL && data->file_name == NULL) ||
        (inMemory && length != 0 && data->image == NULL)) {
        if (data != NULL) {
            free(data->file_name);
            free(data->image);
        }
        free(data);
        progress->setResult(progress, 1);
        pthread_mutex_unlock(&g_job_lock);
        return 1;
    }
    data->adapter = adapter_id;
    data->in_memory = inMemory ? 1 : 0;
    data->image_length = data->image != NULL ? length : 0;
    data->fs = fs;
    data->ca = ca;
    data->type = type;
    g_job_running = true;
    g_job_progress = progress;
    if (progress->startThread(progress, GetAdapterNvmeFlashAdapterFucntion(), data, sizeof(QTZFlashData)) != 0) {
        g_job_running = false;
        g_job_progress = NULL;
        free(data->file_name);
        free(data->image);
        free(data);
        pthread_mutex_unlock(&g_job_lock);
        return 1;
    }
    pthread_mutex_unlock(&g_job_lock);
    return 0;
}

}  // namespace

QTZ_U32 QTZ_Adapter_Flash(QTZ_U8 adapter_id, QTZ_U8 *path, QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type) {
    return startJob(adapter_id, path, false, NULL, 0, fs, ca, type);
}

QTZ_U32 QTZ_Adapter_Flash_Image(QTZ_U8 adapter_id, const QTZ_U8 *image, QTZ_U32 length, QTZ_U8 fs, QTZ_U8 ca,
                                QTZ_U8 type) {
    return startJob(adapter_id, NULL, true, image, image != NULL ? length : 0, fs, ca, type);
}

QTZ_U32 QTZ_Adapter_Flash_Result(QTZ_U8 adapter_id, PNVME_Flash_Result p_result) {
    PQTZProgressBar progress = progressbar_management_get_instance(adapter_id);
    if (progress == NULL || p_result == NULL) return 1;
    p_result->status = progress->getStatus(progress);
    p_result->percentage = progress->getPercentage(progress);
    p_result->result = progress->getResult(progress);
    return 0;
}
