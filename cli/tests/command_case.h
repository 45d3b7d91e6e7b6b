// One case of a command run end to end on an emulated host: the words after
// the command word, the host's fault rules, and what the run must give: the
// stream text, the status lines on standard output, the exit status and the
// commands that reached the controller (in the test's own wire format).
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <ostream>
#include <string>
#include <vector>

#include "emulated_cli.h"

namespace clitest {

inline std::string hexWord(uint32_t v) {
    char text[16];
    snprintf(text, sizeof(text), "%x", v);
    return text;
}

struct CommandCase {
    const char *name;
    std::string faults;
    std::vector<std::string> words;
    std::string stream;
    std::string out;
    int status;
    std::string wire;
    bool streamIsPrefix = false;  // the stream only begins with `stream`
};

inline void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }

inline std::string caseName(const ::testing::TestParamInfo<CommandCase> &info) { return info.param.name; }

// "Description", the short help and the help page, as -h prints them.
inline std::string helpPageOf(const char *shortHelp, const char *page) {
    return std::string("Description") + shortHelp + page;
}

// Runs the command with the case's words on the host and compares.
template <class Wire>
void expectCase(const std::string &hostJson, const char *command, const CommandCase &c, Wire wire) {
    EmulatedHost h(hostJson);
    std::vector<std::string> words = {command};
    words.insert(words.end(), c.words.begin(), c.words.end());
    CliResult r = h.run(words);
    if (c.streamIsPrefix)
        EXPECT_EQ(r.stream.substr(0, c.stream.size()), c.stream);
    else
        EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(wire(r.commands), c.wire);
}

// The command word alone shows its help page on standard output and exits 1,
// sending nothing.
template <class Wire>
void expectWordAlone(const std::string &hostJson, const char *command, const std::string &helpPage, Wire wire) {
    EmulatedHost h(hostJson);
    CliResult r = h.runAsTyped({command});
    EXPECT_EQ(r.out, helpPage);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");
}

}  // namespace clitest
