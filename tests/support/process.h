// Runs a program as a child process and captures what it writes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qtztest {

struct RunResult {
    std::string out;   // standard output
    std::string err;   // standard error
    int status = -1;   // exit status, or 128 + signal number when killed
};

// Runs argv[0] (looked up on PATH when it holds no '/') with argv, the
// current environment changed by `env` (an empty value removes the
// variable), and `input` on standard input. Waits for the child to end.
RunResult run(const std::vector<std::string> &argv,
              const std::map<std::string, std::string> &env = {},
              const std::string &input = std::string());

// A child process's pid and the test's ends of its three pipes (-1: closed).
struct Child {
    int pid = -1;
    int in = -1;
    int out = -1;
    int err = -1;
};

// A program run with its standard input given piece by piece, each piece
// once its output shows it is ready for it: a shell fed one line, then
// another after something else happened. Each wait gives up after ten
// seconds without progress. The program is killed if the session ends
// before `finish`.
class Session {
public:
    Session(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Writes `text` to its standard input; false when it could not.
    bool type(const std::string &text);
    // Reads its standard output until `text` stands in it after what the
    // earlier waits found; false when it did not come.
    bool waitFor(const std::string &text);
    // Closes its standard input and waits for it to end: all it wrote, and
    // its exit status.
    RunResult finish();

private:
    Child child_;
    std::string input_;
    size_t written_ = 0;
    size_t mark_ = 0;
    RunResult result_;
};

// Absolute path of a file in the build tree, such as "cli/qtz_cli".
std::string buildPath(const std::string &relative);

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &content);

}  // namespace qtztest
