/*
 * Redirects file descriptors 1 and 2 into temporary files around a piece of code and reads back
 * what was written; captureStdio does this in the current process, EmulatedHost::run in a forked
 * child. The child finds its host file and command log through QTZEMU_HOST and QTZEMU_LOG, and its
 * returned string comes back over a pipe. Other changes the body makes in memory, failed test
 * expectations included, stay in the child, so tests compare the HostRun and the log in the
 * parent.
 */
#include "api_test_support.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace apitest {

namespace {

std::string slurp(int fd)
{
    std::string text;
    // Writing left the file offset at the end, so reading has to start over.
    lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof(chunk))) > 0)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

int tempFile()
{
    char name[] = "/tmp/qtzapi-capture-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    // The open descriptor keeps the nameless file alive until it is closed.
    unlink(name);
    return fd;
}

}  // namespace

Captured captureStdio(const std::function<void()> &body)
{
    // Text buffered earlier would otherwise land in the capture.
    fflush(stdout);
    fflush(stderr);
    int outFile = tempFile();
    int errFile = tempFile();
    int savedOut = dup(STDOUT_FILENO);
    int savedErr = dup(STDERR_FILENO);
    dup2(outFile, STDOUT_FILENO);
    dup2(errFile, STDERR_FILENO);
    body();
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    Captured captured{slurp(outFile), slurp(errFile)};
    close(outFile);
    close(errFile);
    return captured;
}

void writeBytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

EmulatedHost::EmulatedHost(const std::string &json) : path_(dir_.file("host.json"))
{
    std::ofstream(path_, std::ios::trunc) << json;
}

void EmulatedHost::clearLog() const { unlink(logPath().c_str()); }

std::vector<qtzemu::testing::LoggedCommand> EmulatedHost::log() const
{
    return qtzemu::testing::readCommandLog(logPath());
}

HostRun EmulatedHost::run(const std::function<std::string()> &body) const
{
    HostRun run;
    int result[2];
    if (pipe(result) != 0)
        return run;
    int outFile = tempFile();
    int errFile = tempFile();
    // Text still buffered here would be copied by fork and turn up in the child's output too.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        setenv("QTZEMU_HOST", path_.c_str(), 1);
        setenv("QTZEMU_LOG", logPath().c_str(), 1);
        // No host tool is found unless the body puts one on the path.
        setenv("PATH", "/usr/bin:/bin", 1);
        dup2(outFile, STDOUT_FILENO);
        dup2(errFile, STDERR_FILENO);
        std::string text = body();
        fflush(stdout);
        fflush(stderr);
        size_t done = 0;
        // A pipe may take just part of a long text at once.
        while (done < text.size()) {
            ssize_t n = write(result[1], text.data() + done, text.size() - done);
            if (n <= 0)
                _exit(2);
            done += static_cast<size_t>(n);
        }
        // Skips destructors and exit handlers, so the child does not tear down objects it shares
        // by copy with the parent, such as the temporary directory.
        _exit(0);
    }
    // While the parent held a write end, the read loop would not reach end of file.
    close(result[1]);
    char chunk[4096];
    ssize_t n;
    // Drained before waitpid, or a child with more than a pipeful of result would block and both
    // would wait for good.
    while ((n = read(result[0], chunk, sizeof(chunk))) > 0)
        run.result.append(chunk, static_cast<size_t>(n));
    close(result[0]);
    int status = -1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    run.finished = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.out = slurp(outFile);
    run.err = slurp(errFile);
    close(outFile);
    close(errFile);
    return run;
}

std::string summary(const std::vector<qtzemu::testing::LoggedCommand> &log, bool dwords)
{
    std::string text;
    char line[256];
    for (const auto &c : log) {
        snprintf(line, sizeof(line), "%s %02x", c.adapter.c_str(), c.opc);
        text += line;
        if (dwords) {
            snprintf(line, sizeof(line),
                     " nsid=%x cdw2=%x %x %x %x %x %x %x dir=%d len=%u timeout=%llu", c.nsid, c.cdw2,
                     c.cdw[10], c.cdw[11], c.cdw[12], c.cdw[13], c.cdw[14], c.cdw[15], c.dir, c.len,
                     (unsigned long long)c.timeout);
            text += line;
        }
        text += "\n";
    }
    return text;
}

}  // namespace apitest
