/*
 * Runs a child program over three pipes and collects its output and exit status. spawn starts the
 * child, pump moves bytes both ways in one poll loop, and reap closes the pipes and collects the
 * status. run does the three in a row, while Session keeps the child, the unsent input and the
 * collected output between calls, so that several pump runs continue one conversation. A
 * descriptor of -1 means closed throughout, and a pid of -1 means already reaped.
 */
#include "process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qtztest {

namespace {

void closeFd(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

namespace {

// Starts argv[0] with its standard input, output and error on pipes; the
// test's end of standard input does not block.
Child spawn(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env) {
    if (argv.empty()) throw std::invalid_argument("run: no program");

    // A map keeps one entry per name, so a value from env replaces the inherited one. With
    // HOME=/root inherited, {"HOME", "/tmp"} gives HOME=/tmp and {"HOME", ""} leaves HOME out.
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
    // The pointers refer into envStrings, which must not grow or change from here until the exec.
    for (auto &s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char *> argp;
    for (auto &s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    // dup2 clears close-on-exec on its copies, so the program keeps just 0, 1 and 2. A child
    // started later does not inherit these pipes either, which would hold back their end-of-file.
    int inPipe[2], outPipe[2], errPipe[2];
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
        // _exit leaves the stdio buffers copied from the parent unflushed, so nothing is printed
        // twice.
        _exit(127);
    }
    // While the parent held a write end of the output pipes, its reads would never see
    // end-of-file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    Child c;
    c.pid = pid;
    c.in = inPipe[1];
    c.out = outPipe[0];
    c.err = errPipe[0];
    // A blocking write of a large input could wait on a child that is itself waiting for its
    // output to be read.
    fcntl(c.in, F_SETFL, O_NONBLOCK);
    return c;
}

// Moves data between the test and the child: `input` from `written` on to
// its standard input (closed once all is written when `closeWhenWritten`),
// its output into `result`. Returns true as soon as `done` holds; false when
// both outputs have ended, or when nothing moved for `timeoutMs` (-1: wait
// for ever).
bool pump(Child &c, const std::string &input, size_t &written, bool closeWhenWritten, RunResult &result,
          const std::function<bool()> &done, int timeoutMs) {
    // Writing to a child that has closed its input then fails with EPIPE and does not kill the
    // test.
    void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
    bool reached = false;
    while (!(reached = done()) && (c.out >= 0 || c.err >= 0)) {
        if (closeWhenWritten && written == input.size()) closeFd(c.in);
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (c.out >= 0) { fds[n] = {c.out, POLLIN, 0}; outIdx = n++; }
        if (c.err >= 0) { fds[n] = {c.err, POLLIN, 0}; errIdx = n++; }
        // Polled just while input is pending: an idle pipe is always writable and would make the
        // loop spin.
        if (c.in >= 0 && written < input.size()) { fds[n] = {c.in, POLLOUT, 0}; inIdx = n++; }
        const int ready = poll(fds, n, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        // The timeout restarts with every poll, so it limits silence, not the total time.
        if (ready <= 0) break;
        char buf[65536];
        if (outIdx >= 0 && fds[outIdx].revents != 0) {
            ssize_t r = read(c.out, buf, sizeof buf);
            if (r > 0) result.out.append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EINTR) closeFd(c.out);
        }
        if (errIdx >= 0 && fds[errIdx].revents != 0) {
            ssize_t r = read(c.err, buf, sizeof buf);
            if (r > 0) result.err.append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EINTR) closeFd(c.err);
        }
        if (inIdx >= 0 && fds[inIdx].revents != 0) {
            ssize_t w = write(c.in, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR) {
                closeFd(c.in);
                written = input.size();
            }
        }
    }
    signal(SIGPIPE, oldPipe);
    return reached;
}

// Waits for the child and gives its exit status (128 + the signal when killed).
int reap(Child &c) {
    closeFd(c.in);
    closeFd(c.out);
    closeFd(c.err);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    c.pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

constexpr int kSessionTimeoutMs = 10000;

}  // namespace

RunResult run(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
              const std::string &input) {
    Child c = spawn(argv, env);
    RunResult result;
    size_t written = 0;
    pump(c, input, written, true, result, [] { return false; }, -1);
    result.status = reap(c);
    return result;
}

Session::Session(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env)
    : child_(spawn(argv, env)) {}

Session::~Session() {
    // After finish the pid is -1, and kill(-1) would signal every process the user may reach.
    if (child_.pid < 0) return;
    kill(child_.pid, SIGKILL);
    reap(child_);
}

bool Session::type(const std::string &text) {
    input_ += text;
    return pump(child_, input_, written_, false, result_, [this] { return written_ == input_.size(); },
                kSessionTimeoutMs);
}

bool Session::waitFor(const std::string &text) {
    size_t at = std::string::npos;
    // The search restarts at mark_ each time, so a text split over two reads is still found. With
    // output "> a\n> ", the first wait for "> " sets mark_ to 2, the second matches at 4 and sets
    // it to 6.
    const bool seen = pump(child_, input_, written_, false, result_,
                           [&] { return (at = result_.out.find(text, mark_)) != std::string::npos; },
                           kSessionTimeoutMs);
    if (seen) mark_ = at + text.size();
    return seen;
}

RunResult Session::finish() {
    pump(child_, input_, written_, true, result_, [] { return false; }, kSessionTimeoutMs);
    // An output still open means pump gave up; without the kill, waitpid in reap could block for
    // ever.
    if (child_.out >= 0 || child_.err >= 0) kill(child_.pid, SIGKILL);  // it did not end
    result_.status = reap(child_);
    return result_;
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
