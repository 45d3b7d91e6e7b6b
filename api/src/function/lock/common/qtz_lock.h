/* The per-controller lock: a named POSIX semaphore that serialises the pair
 * exchanges to one registry index across all processes of the host. */
#ifndef QTZ_LOCK_H
#define QTZ_LOCK_H

#include <semaphore.h>

#include "qtz_types.h"

#define QTZ_LOCK_NAME_LEN 128
/* How long a pair exchange waits for the lock before it goes on without it. */
#define QTZ_LOCK_WAIT_SECONDS 5

typedef struct QTZLock QTZLock, *PQTZLock;
struct QTZLock {
    sem_t *m_handle; /* none when the semaphore did not open */
    char lockName[QTZ_LOCK_NAME_LEN];
    void (*init)(PQTZLock lock, const char *name);
    void (*lock)(PQTZLock lock);
    void (*unlock)(PQTZLock lock);
    void (*close)(PQTZLock lock);
    /* 1 between a wait that obtained the semaphore and its post: only such a
     * wait is answered by a post, so a timed-out wait never lifts the value
     * above what the holder will put back. */
    QTZ_U8 m_held;
};

PQTZLock CreateQTZLockInstance(void);
void QTZLock_init(PQTZLock lock, const char *name);
void QTZLock_lock(PQTZLock lock);
void QTZLock_unlock(PQTZLock lock);
void QTZLock_close(PQTZLock lock);

#endif
