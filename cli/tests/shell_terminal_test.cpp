// The shell on a real terminal: editline's prompt and its history.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"

namespace {

// Runs a program on a pseudo-terminal and plays the person at its keyboard. start() comes first;
// then type() and waitFor() take turns, and what waitFor() reads stays in seen_, so a wait can ask
// for the second or third appearance of a text. finish() collects the exit status, and the
// destructor deals with a child that was never collected. The test uses this to check the shell's
// prompt and its Ctrl-P history.
class Terminal {
public:
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env)
    {
        std::vector<char *> args, envp;
        argStore_ = argv;
        envStore_ = env;
        // execve wants null-terminated arrays of mutable char pointers, so the pointers refer to
        // the member copies and not to the const arguments.
        for (auto &a : argStore_) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto &e : envStore_) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            execve(args[0], args.data(), envp.data());
            // Reached only if execve fails. _exit keeps the forked copy of the test process from
            // running exit handlers or flushing inherited buffers; finish() then reports 127.
            _exit(127);
        }
        return true;
    }

    // Reads until `text` has appeared `times` times in all that was read;
    // gives up after ten seconds without progress.
    bool waitFor(const std::string &text, size_t times = 1)
    {
        for (;;) {
            if (count(text) >= times) return true;
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return false;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return count(text) >= times;
            seen_.append(buf, static_cast<size_t>(n));
        }
    }

    void type(const std::string &keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), (ssize_t)keys.size()); }

    int finish()
    {
        char buf[4096];
        struct pollfd p = {master_, POLLIN, 0};
        // Drains the terminal before waiting, because a child blocked on a full terminal buffer
        // would never exit. This output is dropped and does not reach seen_.
        while (poll(&p, 1, 10000) > 0 && read(master_, buf, sizeof buf) > 0) {
        }
        int status = -1;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        // Tells the destructor that the child is already reaped, so it won't signal a process id
        // that may since belong to another process.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    ~Terminal()
    {
        // An ASSERT that fails in the middle of a test returns early and leaves the child running;
        // it is killed and reaped here.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    const std::string &seen() const { return seen_; }

private:
    size_t count(const std::string &text) const
    {
        size_t n = 0;
        for (size_t at = seen_.find(text); at != std::string::npos; at = seen_.find(text, at + text.size())) n++;
        return n;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::string seen_;
    std::vector<std::string> argStore_, envStore_;
};

TEST(ShellTerminal, PromptAndHistory)
{
    qtztest::TempDir dir;
    qtztest::writeFile(dir.file("host.json"),
                       R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})");
    const char *path = getenv("PATH");
    Terminal term;
    // HOME points at the test's directory so that no personal editline
    // settings take part.
    if (!term.start({qtztest::buildPath("cli/qtz_cli")},
                    {"QTZEMU_HOST=" + dir.file("host.json"), "HOME=" + dir.path(), "TERM=vt100",
                     "PATH=" + qtztest::buildPath("platform/tools") + ":" + (path ? path : "/usr/bin:/bin")}))
        GTEST_SKIP() << "no pseudo-terminal on this machine";

    const std::string versionLine = "Support Firmware Version: 1.0.x.1039 above";
    ASSERT_TRUE(term.waitFor("Welcome to NVMe Command Line Interface.")) << term.seen();
    ASSERT_TRUE(term.waitFor("> ")) << term.seen();
    term.type("version\r");
    ASSERT_TRUE(term.waitFor(versionLine)) << term.seen();
    // Counts run over the whole session, so the prompt after the first command is the second "> ",
    // and the one after the recalled command is the third.
    ASSERT_TRUE(term.waitFor("> ", 2)) << term.seen();

    // Ctrl-P brings the last line back from the history.
    term.type("\x10");
    ASSERT_TRUE(term.waitFor("> version", 2)) << term.seen();  // typed, then recalled
    term.type("\r");
    ASSERT_TRUE(term.waitFor(versionLine, 2)) << term.seen();
    ASSERT_TRUE(term.waitFor("> ", 3)) << term.seen();

    term.type("exit\r");
    EXPECT_EQ(term.finish(), 0) << term.seen();
}

}  // namespace
