#include "function/osvolume/vmware/host_tool.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

/* Reads what the pipe holds, handing complete lines to onLine while it
 * wants them; false when the pipe could not be read to its end. */
bool readLines(int fd, HostToolLine onLine, void *context)
{
    char line[HOST_TOOL_LINE_MAX + 1];
    size_t used = 0;
    bool wanted = true;
    char chunk[512];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; i++) {
            if (chunk[i] == '\n') {
                line[used] = '\0';
                if (wanted && onLine(line, context) != 0)
                    wanted = false;
                used = 0;
            } else if (used < HOST_TOOL_LINE_MAX) {
                line[used++] = chunk[i];
            }
        }
    }
    if (used > 0 && wanted) {
        line[used] = '\0';
        onLine(line, context);
    }
    return true;
}

}  // namespace

int QTZ_RunHostTool(const char *const argv[], HostToolLine onLine, void *context)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    const bool read = readLines(fds[0], onLine, context);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!read)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
