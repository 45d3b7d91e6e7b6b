/*
 * Tracks one background job per bar through atomic fields, so that a worker and its observers need
 * no lock on it. startThread resets the bar and raises the status, the worker stores percentage
 * and result, and closeThread drops the status to 0. That store is a release and getStatus is an
 * acquire, so a reader that sees 0 and then asks for the result gets the final one. Bars are
 * created on first use and freed by progressbar_management_close.
 */
#include "function/progressbar/common/qtz_progressbar.h"

#include <stdlib.h>
#include <unistd.h>

PQTZProgressBar m_flash_list[QTZ_PROGRESS_SLOTS];

namespace {

/* Each field is read and written whole; status 0 is published after the
 * final result and percentage. */
template <typename T>
void store(T *field, T value, int order = __ATOMIC_RELAXED)
{
    __atomic_store_n(field, value, order);
}

template <typename T>
T load(const T *field, int order = __ATOMIC_RELAXED)
{
    return __atomic_load_n(field, order);
}

QTZ_U32 ProgressBar_startThread(PQTZProgressBar bar, THREADFUNC func, void *mem, QTZ_U32)
{
    store(&bar->m_percentage, (QTZ_U8)0);
    store(&bar->m_result, 0u);
    // Raised before the thread exists: a quick worker could otherwise store its 0 first and have
    // it overwritten, leaving the destructor waiting forever.
    store(&bar->m_status, 1u, __ATOMIC_RELEASE);
    pthread_t thread;
    int rc = pthread_create(&thread, nullptr, func, mem);
    if (rc != 0) {
        // No worker will ever clear the status here, so the bar is closed at once with result 1.
        store(&bar->m_result, 1u);
        store(&bar->m_status, 0u, __ATOMIC_RELEASE);
        return (QTZ_U32)rc;
    }
    bar->m_thread_handle = thread;
    // Nobody joins the thread; its end is known only through the status.
    pthread_detach(thread);
    return 0;
}

void ProgressBar_setPercentage(PQTZProgressBar bar, QTZ_U8 percentage) { store(&bar->m_percentage, percentage); }

void ProgressBar_setResult(PQTZProgressBar bar, QTZ_U32 result) { store(&bar->m_result, result); }

QTZ_U8 ProgressBar_getPercentage(PQTZProgressBar bar) { return load(&bar->m_percentage); }

QTZ_U32 ProgressBar_getResult(PQTZProgressBar bar) { return load(&bar->m_result); }

QTZ_U32 ProgressBar_getStatus(PQTZProgressBar bar) { return load(&bar->m_status, __ATOMIC_ACQUIRE); }

// Must be the worker's last use of the bar, since the destructor may free it as soon as 0 is
// visible.
void ProgressBar_closeThread(PQTZProgressBar bar) { store(&bar->m_status, 0u, __ATOMIC_RELEASE); }

void ProgressBar_destructor(PQTZProgressBar bar)
{
    if (bar == nullptr)
        return;
    /* A running worker still writes to the object. */
    while (load(&bar->m_status, __ATOMIC_ACQUIRE) != 0)
        usleep(10000);
    free(bar);
}

}  // namespace

PQTZProgressBar CreateQTZProgressBarInstance(void)
{
    PQTZProgressBar bar = (PQTZProgressBar)calloc(1, sizeof(QTZProgressBar));
    if (bar == nullptr)
        return nullptr;
    bar->startThread = ProgressBar_startThread;
    bar->setPercentage = ProgressBar_setPercentage;
    bar->setResult = ProgressBar_setResult;
    bar->getPercentage = ProgressBar_getPercentage;
    bar->getResult = ProgressBar_getResult;
    bar->getStatus = ProgressBar_getStatus;
    bar->closeThread = ProgressBar_closeThread;
    bar->destructor = ProgressBar_destructor;
    return bar;
}

void progressbar_management_init(void)
{
    for (int i = 0; i < QTZ_PROGRESS_SLOTS; i++)
        m_flash_list[i] = nullptr;
}

// Returns null when the allocation fails; the slot then stays empty and the next call tries again.
PQTZProgressBar progressbar_management_get_instance(QTZ_U8 adapter_id)
{
    if (m_flash_list[adapter_id] == nullptr)
        m_flash_list[adapter_id] = CreateQTZProgressBarInstance();
    return m_flash_list[adapter_id];
}

void progressbar_management_close(void)
{
    for (int i = 0; i < QTZ_PROGRESS_SLOTS; i++) {
        if (m_flash_list[i] != nullptr) {
            m_flash_list[i]->destructor(m_flash_list[i]);
            m_flash_list[i] = nullptr;
        }
    }
}
