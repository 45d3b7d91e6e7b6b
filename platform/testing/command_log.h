// Parses the emulated host's command log (QTZEMU_LOG) for tests: one line per
// admin command that reached the driver, in the order they came.
//
//   #include "command_log.h"     // target qtzemu_testing
//   auto cmds = qtzemu::testing::readCommandLog(dir.file("cmd.log"));
//   EXPECT_EQ(cmds.at(0).opc, 0x06);
//   EXPECT_EQ(cmds.at(0).cdw[10], 1u);
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qtzemu {
namespace testing {

struct LoggedCommand {
    std::string adapter;
    uint8_t opc = 0;
    uint32_t nsid = 0;
    uint32_t cdw2 = 0;
    uint32_t cdw[16] = {};       // cdw[10] .. cdw[15] hold CDW10 to CDW15
    int dir = 0;                 // 1 controller to host, 0 host to controller
    uint32_t len = 0;
    uint64_t timeout = 0;        // microseconds
    bool hasData = false;        // false for "data=-"
    std::vector<uint8_t> data;   // host-to-controller bytes
};

namespace detail {

inline uint64_t number(const std::string &text, const std::string &line) {
    char *end = nullptr;
    const uint64_t v = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0') throw std::runtime_error("command log: bad number in: " + line);
    return v;
}

inline std::vector<uint8_t> hexBytes(const std::string &text, const std::string &line) {
    if (text.size() % 2 != 0) throw std::runtime_error("command log: odd data in: " + line);
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(number("0x" + text.substr(i, 2), line)));
    return out;
}

}  // namespace detail

// One line, without its line end. Throws std::runtime_error when it is not a log line.
inline LoggedCommand parseCommandLogLine(const std::string &line) {
    static const char *const keys[] = {"adapter", "opc",   "nsid",  "cdw2", "cdw10", "cdw11",   "cdw12",
                                       "cdw13",   "cdw14", "cdw15", "dir",  "len",   "timeout", "data"};
    std::istringstream in(line);
    LoggedCommand c;
    std::string word;
    for (const char *key : keys) {
        if (!(in >> word)) throw std::runtime_error("command log: short line: " + line);
        const std::string prefix = std::string(key) + "=";
        if (word.compare(0, prefix.size(), prefix) != 0)
            throw std::runtime_error("command log: expected " + prefix + " in: " + line);
        const std::string v = word.substr(prefix.size());
        const std::string k = key;
        if (k == "adapter") {
            c.adapter = v;
        } else if (k == "opc") {
            c.opc = static_cast<uint8_t>(detail::number(v, line));
        } else if (k == "nsid") {
            c.nsid = static_cast<uint32_t>(detail::number(v, line));
        } else if (k == "cdw2") {
            c.cdw2 = static_cast<uint32_t>(detail::number(v, line));
        } else if (k.compare(0, 3, "cdw") == 0) {
            c.cdw[std::stoi(k.substr(3))] = static_cast<uint32_t>(detail::number(v, line));
        } else if (k == "dir") {
            c.dir = static_cast<int>(detail::number(v, line));
        } else if (k == "len") {
            c.len = static_cast<uint32_t>(detail::number(v, line));
        } else if (k == "timeout") {
            c.timeout = detail::number(v, line);
        } else if (v != "-") {
            c.hasData = true;
            c.data = detail::hexBytes(v, line);
        }
    }
    if (in >> word) throw std::runtime_error("command log: trailing text in: " + line);
    return c;
}

inline std::vector<LoggedCommand> parseCommandLog(const std::string &text) {
    std::vector<LoggedCommand> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(parseCommandLogLine(line));
    return out;
}

// The commands logged in a file; none when the file does not exist.
inline std::vector<LoggedCommand> readCommandLog(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parseCommandLog(text.str());
}

}  // namespace testing
}  // namespace qtzemu
