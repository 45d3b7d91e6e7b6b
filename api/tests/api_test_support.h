// Shared helpers of the access library's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

}  // namespace apitest
