/*
 * Starts a child with its three standard streams on pipes, then feeds its input and collects both
 * outputs in one poll loop, so neither process gets stuck on a full pipe while the other waits.
 * Arguments and environment are fully built before fork, leaving the child only to connect its
 * descriptors and exec. Once both outputs have closed, the child is reaped and its wait status
 * becomes the result's status. The file helpers at the end work independently of this.
 */
#include "process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qtztest {

namespace {

// Setting the descriptor to -1 makes a second call harmless and takes it out of the poll loop.
void closeFd(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

RunResult run(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
              const std::string &input) {
    if (argv.empty()) throw std::invalid_argument("run: no program");

    std::map<std::string, std::string> merged;
    for (char **e = environ; *e != nullptr; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (eq != nullptr) merged[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto &kv : env) {
        if (kv.second.empty())
            merged.erase(kv.first);
        else
            merged[kv.first] = kv.second;
    }
    std::vector<std::string> envStrings;
    for (const auto &kv : merged) envStrings.push_back(kv.first + "=" + kv.second);
    std::vector<char *> envp;
    // Pointers are taken only after envStrings is complete, because growing the vector would move
    // the strings.
    for (auto &s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char *> argp;
    for (auto &s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec drops the child's spare pipe ends, among them the write end of its own input,
    // which would keep it from ever seeing end of file. The copies dup2 makes do not inherit the
    // flag and stay open.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // An ignored signal stays ignored across exec, so the default is restored for the program.
        signal(SIGPIPE, SIG_DFL);
        if (args[0].find('/') == std::string::npos)
            execvpe(argp[0], argp.data(), envp.data());
        else
            execve(argp[0], argp.data(), envp.data());
        // Reached only when exec failed; _exit avoids running the parent's exit handlers and
        // flushing its copied stdio buffers a second time.
        _exit(127);
    }
    // While the parent held these write ends, reading the outputs would never report end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
    // A blocking write of a large input could wait on a child that is itself waiting for its
    // output to be read.
    fcntl(inFd, F_SETFL, O_NONBLOCK);

    RunResult result;
    size_t written = 0;
    if (input.empty()) closeFd(inFd);
    // A child that stops reading early now makes write fail with EPIPE, which closes inFd below,
    // instead of killing this process.
    void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
    // Input still unsent does not keep the loop going once both outputs have closed.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outFd >= 0) { fds[n] = {outFd, POLLIN, 0}; outIdx = n++; }
        if (errFd >= 0) { fds[n] = {errFd, POLLIN, 0}; errIdx = n++; }
        if (inFd >= 0) { fds[n] = {inFd, POLLOUT, 0}; inIdx = n++; }
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buf[65536];
        if (outIdx >= 0 && fds[outIdx].revents != 0) {
            ssize_t r = read(outFd, buf, sizeof buf);
            if (r > 0) result.out.append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EINTR) closeFd(outFd);
        }
        if (errIdx >= 0 && fds[errIdx].revents != 0) {
            ssize_t r = read(errFd, buf, sizeof buf);
            if (r > 0) result.err.append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EINTR) closeFd(errFd);
        }
        if (inIdx >= 0 && fds[inIdx].revents != 0) {
            ssize_t w = write(inFd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                closeFd(inFd);
        }
    }
    closeFd(inFd);
    signal(SIGPIPE, oldPipe);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    // A child ended by SIGKILL (9) reports 137.
    return result;
}

std::string buildPath(const std::string &relative) { return std::string(QTZ_BUILD_DIR) + "/" + relative; }

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace qtztest
