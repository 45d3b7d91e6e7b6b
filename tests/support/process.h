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

// Absolute path of a file in the build tree, such as "cli/qtz_cli".
std::string buildPath(const std::string &relative);

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &content);

}  // namespace qtztest
