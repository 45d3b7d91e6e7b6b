// Runs the real qtz_cli on an emulated host written from a fixture into a
// fresh directory, with the stream of the command in a file of its own so
// that standard output holds only the status lines.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The log parser is header-only; cli_tests does not list its include directory.
#include "../../platform/testing/command_log.h"
#include "process.h"
#include "stream_text.h"
#include "tempdir.h"

namespace clitest {

// Where the program finds the host tools of the boot-volume scan: the
// emulated host's own, or nowhere (PATH holds only the system's folders).
enum class HostTools { Emulated, None };

inline std::string pathWith(HostTools tools) {
    if (tools == HostTools::None) return "/usr/bin:/bin";
    const char *path = getenv("PATH");
    return qtztest::buildPath("platform/tools") + ":" + (path ? path : "/usr/bin:/bin");
}

struct CliResult {
    std::string stream;  // what the command wrote to stream
    std::string out;     // standard output: the status lines
    std::string err;
    int status = -1;
    // The admin commands of this run that followed start-up.
    std::vector<qtzemu::testing::LoggedCommand> commands;
};

class EmulatedHost {
public:
    explicit EmulatedHost(const std::string &hostJson, HostTools tools = HostTools::Emulated) : tools_(tools) {
        qtztest::writeFile(host(), hostJson);
        // Start-up (discovery, the boot-volume scan, the controller
        // information read) sends the same commands before every command
        // word; a run of version shows how many.
        startupCount_ = runRaw({"version"}).commands.size();
    }

    std::string host() const { return dir_.file("host.json"); }
    std::string log() const { return dir_.file("cmd.log"); }

    // The environment of a run: this host, its command log and its host
    // tools on PATH.
    std::map<std::string, std::string> env() const {
        return {{"QTZEMU_HOST", host()}, {"QTZEMU_LOG", log()}, {"PATH", pathWith(tools_)}};
    }

    // qtz_cli <words> -output <file>, with `input` on standard input; the
    // commands are those after start-up.
    CliResult run(const std::vector<std::string> &words, const std::string &input = std::string()) {
        std::vector<std::string> withOutput = words;
        withOutput.push_back("-output");
        withOutput.push_back(dir_.file("stream.txt"));
        return afterStartup(runRaw(withOutput, input));
    }

    // The same without the redirection words, for a command line that must
    // stay as typed: stream is standard output.
    CliResult runAsTyped(const std::vector<std::string> &words) { return afterStartup(runRaw(words)); }

    // qtz_cli <words> with input on standard input; every command is kept
    // and stream is standard output unless the words redirect it.
    CliResult runRaw(const std::vector<std::string> &words, const std::string &input = std::string()) {
        const std::string streamFile = dir_.file("stream.txt");
        qtztest::writeFile(streamFile, "");
        qtztest::writeFile(log(), "");
        std::vector<std::string> argv = {qtztest::buildPath("cli/qtz_cli")};
        argv.insert(argv.end(), words.begin(), words.end());
        const qtztest::RunResult run = qtztest::run(argv, env(), input);
        CliResult r;
        r.stream = qtztest::readFile(streamFile);
        r.out = run.out;
        r.err = run.err;
        r.status = run.status;
        r.commands = qtzemu::testing::readCommandLog(log());
        return r;
    }

private:
    CliResult afterStartup(CliResult r) const {
        r.commands.erase(r.commands.begin(),
                         r.commands.begin() + static_cast<long>(std::min(startupCount_, r.commands.size())));
        return r;
    }

    qtztest::TempDir dir_;
    HostTools tools_;
    size_t startupCount_ = 0;
};

}  // namespace clitest
