/*
 * Wraps a named semaphore in an object whose init must run before lock and unlock have any effect.
 * Waiting is bounded and lock returns nothing, so a caller proceeds whether or not it got the
 * semaphore; m_held carries that outcome to unlock and close.
 */
#include "function/lock/common/qtz_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

#include "function/log/common/qtz_log.h"

namespace {

unsigned semValue(sem_t *sem)
{
    int value = 0;
    if (sem_getvalue(sem, &value) != 0)
        return 0;
    return (unsigned)value;
}

}  // namespace

PQTZLock CreateQTZLockInstance(void)
{
    PQTZLock lock = (PQTZLock)calloc(1, sizeof(QTZLock));
    if (lock == nullptr)
        return nullptr;
    lock->m_handle = nullptr;
    lock->init = QTZLock_init;
    lock->lock = QTZLock_lock;
    lock->unlock = QTZLock_unlock;
    lock->close = QTZLock_close;
    return lock;
}

void QTZLock_init(PQTZLock lock, const char *name)
{
    strncpy(lock->lockName, name, QTZ_LOCK_NAME_LEN - 1);
    lock->lockName[QTZ_LOCK_NAME_LEN - 1] = '\0';
    sem_t *sem = sem_open(lock->lockName, O_RDWR);
    if (sem == SEM_FAILED)
        sem = sem_open(lock->lockName, O_CREAT, 0x1FF, 1);
    if (sem == SEM_FAILED) {
        add_log("create sem error: %s\n", strerror(errno));
        lock->m_handle = nullptr;
        return;
    }
    lock->m_handle = sem;
    add_log("init sem %s value is %u\n", lock->lockName, semValue(sem));
}

void QTZLock_lock(PQTZLock lock)
{
    if (lock == nullptr || lock->m_handle == nullptr)
        return;
    struct timeval now;
    // The wait takes an absolute wall-clock deadline, computed once so that retries after signals
    // do not extend it.
    gettimeofday(&now, nullptr);
    struct timespec until;
    until.tv_sec = now.tv_sec + QTZ_LOCK_WAIT_SECONDS;
    until.tv_nsec = now.tv_usec * 1000L;
    int rc;
    do {
        rc = sem_timedwait(lock->m_handle, &until);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        lock->m_held = 0;
        add_log("lock error: %s\n", strerror(errno));
    } else {
        lock->m_held = 1;
    }
    add_log("%s after lock sem value is %u\n", lock->lockName, semValue(lock->m_handle));
}

void QTZLock_unlock(PQTZLock lock)
{
    if (lock == nullptr || lock->m_handle == nullptr)
        return;
    if (lock->m_held) {
        // Cleared before the post, so a second unlock or a later close does not post again.
        lock->m_held = 0;
        if (sem_post(lock->m_handle) != 0)
            add_log("lock error: %s\n", strerror(errno));
    }
    add_log("%s after unlock sem value is %u\n", lock->lockName, semValue(lock->m_handle));
}

void QTZLock_close(PQTZLock lock)
{
    if (lock == nullptr)
        return;
    if (lock->m_handle != nullptr) {
        // Closing does not release a semaphore by itself; without this post other processes would
        // keep waiting.
        if (lock->m_held)
            sem_post(lock->m_handle);
        if (sem_close(lock->m_handle) != 0)
            add_log("endlock error: %s\n", strerror(errno));
    }
    free(lock);
}
