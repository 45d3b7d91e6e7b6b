// Shared helpers of the access library's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "command_log.h"
#include "tempdir.h"

namespace apitest {

struct Captured {
    std::string out;  // what reached file descriptor 1
    std::string err;  // what reached file descriptor 2
};

// Runs `body` with standard output and standard error sent to files, and
// returns what each received.
Captured captureStdio(const std::function<void()> &body);

// Writes bytes to a file.
void writeBytes(const std::string &path, const std::vector<unsigned char> &bytes);

// What a run against an emulated host left behind.
struct HostRun {
    std::string out;     // standard output of the run
    std::string err;     // standard error of the run
    std::string result;  // what the body returned
    bool finished = false;
};

// A host file in a fresh directory, with its command log beside it. The
// emulated host takes its host file once per process, so every run happens
// in a child process of its own, whose PATH holds no host tool.
class EmulatedHost {
public:
    explicit EmulatedHost(const std::string &json);
    HostRun run(const std::function<std::string()> &body) const;
    std::vector<qtzemu::testing::LoggedCommand> log() const;
    std::string logPath() const { return dir_.file("cmd.log"); }
    void clearLog() const;

private:
    qtztest::TempDir dir_;
    std::string path_;
};

// One line per logged command: "adapter opc" and, when `dwords`, the dwords,
// direction, length and time-out.
std::string summary(const std::vector<qtzemu::testing::LoggedCommand> &log, bool dwords = false);

}  // namespace apitest
