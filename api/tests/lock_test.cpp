// The per-controller lock across processes. These tests use semaphore names
// of their own, never a controller's, and put every value back to 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "function/lock/common/qtz_lock.h"

namespace {

std::string testName(const char *what)
{
    return std::string("/qtzlocktest-") + what + "-" + std::to_string(getpid());
}

int value(sem_t *sem)
{
    int v = -1;
    sem_getvalue(sem, &v);
    return v;
}

double now()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

struct NamedLock {
    std::string name;
    PQTZLock lock = CreateQTZLockInstance();
    explicit NamedLock(const std::string &n) : name(n) { lock->init(lock, name.c_str()); }
    ~NamedLock()
    {
        lock->close(lock);
        sem_unlink(name.c_str());
    }
};

TEST(ControllerLock, CreatedAtOneAndPutBackAfterEachHold)
{
    NamedLock held(testName("plain"));
    ASSERT_NE(held.lock->m_handle, nullptr);
    EXPECT_STREQ(held.lock->lockName, held.name.c_str());
    EXPECT_EQ(value(held.lock->m_handle), 1);
    held.lock->lock(held.lock);
    EXPECT_EQ(value(held.lock->m_handle), 0);
    held.lock->unlock(held.lock);
    EXPECT_EQ(value(held.lock->m_handle), 1);
    // An unlock without a hold does not raise the value.
    held.lock->unlock(held.lock);
    EXPECT_EQ(value(held.lock->m_handle), 1);

    // A second opener finds the same semaphore with its current value.
    NamedLock again(held.name);
    held.lock->lock(held.lock);
    EXPECT_EQ(value(again.lock->m_handle), 0);
    held.lock->unlock(held.lock);
    EXPECT_EQ(value(again.lock->m_handle), 1);
}

TEST(ControllerLock, WithoutSemaphoreEveryOperationIsANoOp)
{
    PQTZLock lock = CreateQTZLockInstance();
    lock->init(lock, "/not/a/valid/semaphore");
    EXPECT_EQ(lock->m_handle, nullptr);
    lock->lock(lock);
    lock->unlock(lock);
    lock->close(lock);
    QTZLock_lock(nullptr);
    QTZLock_unlock(nullptr);
}

// Another process holds the lock longer than the bound: the wait gives up
// after 5 seconds, goes on without it, and its end does not post, so the
// value is 1 again once the holder lets go.
TEST(ControllerLock, WaitIsBoundedAndATimedOutWaitNeverPosts)
{
    NamedLock waiter(testName("shared"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sem_t *sem = sem_open(waiter.name.c_str(), O_RDWR);
        if (sem == SEM_FAILED || sem_wait(sem) != 0)
            _exit(1);
        char c = 'x';
        if (write(ready[1], &c, 1) != 1)
            _exit(1);
        sleep(7);
        sem_post(sem);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);

    double start = now();
    waiter.lock->lock(waiter.lock);
    double waited = now() - start;
    EXPECT_GE(waited, 4.5);
    EXPECT_LT(waited, 6.5);
    EXPECT_EQ(waiter.lock->m_held, 0);
    waiter.lock->unlock(waiter.lock);
    EXPECT_EQ(value(waiter.lock->m_handle), 0);

    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value(waiter.lock->m_handle), 1);
}

}  // namespace
