// Runs a legacy module through its own row in a child process on an
// emulated host, and builds the pair-exchange frames its structured
// requests put on the wire.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "child_run.h"
#include "shell_capture.h"

namespace legacytest {

using arraytest::ChildRun;
using arraytest::CommandCase;

inline std::function<int()> handler(Command_Info &rowOf, const std::vector<std::string> &words) {
    return [&rowOf, words] {
        shelltest::Words w(words);
        return rowOf.cmdHandler(w.argc(), w.argv(), &rowOf);
    };
}

inline void expectRow(Command_Info &rowOf, const CommandCase &c, const std::string &tableHost) {
    const ChildRun r = arraytest::inChild(c.host.empty() ? tableHost : c.host, handler(rowOf, c.words));
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

inline std::string helpOf(const Command_Info &rowOf) {
    return std::string("Description") + rowOf.cmdShortHelp + rowOf.cmdHelp;
}

// The send block (CBh) of a structured request: the words, the request data
// and its length; then the receive block (CEh).
inline std::string pairSend(unsigned cls, unsigned sub, const std::vector<uint8_t> &data, unsigned dataLength,
                            std::vector<unsigned> more = {}, const std::string &adapter = "vmhba2") {
    std::vector<unsigned> words = {cls, sub};
    words.insert(words.end(), more.begin(), more.end());
    std::vector<uint8_t> block = {'Q', 'T', 'Z', 0, static_cast<uint8_t>(words.size() < 4 ? words.size() : 4), 16,
                                  static_cast<uint8_t>(dataLength), static_cast<uint8_t>(dataLength >> 8)};
    for (size_t i = 0; i < 4; ++i) {
        const unsigned w = i < words.size() ? words[i] : 0;
        block.push_back(static_cast<uint8_t>(w));
        block.push_back(static_cast<uint8_t>(w >> 8));
    }
    block.insert(block.end(), data.begin(), data.end());
    const unsigned cdw13 = dataLength != 0 && !data.empty() ? static_cast<unsigned>(data[0]) << 16 : 0;
    return arraytest::line(adapter, 0xCB, 0, {0x400, 0x524B4C5A, (cls & 0xFFFF) | sub << 16, cdw13, 0, 0x005A5451}, 0,
                           4096) +
           arraytest::dataText(block);
}

inline std::string pairReceive(const std::string &adapter = "vmhba2") {
    return arraytest::line(adapter, 0xCE, 0, {0, 0, 0, 0, 0, 0x005A5451}, 1, 4096);
}

// A list request for one record of `recordSize` bytes from id `start`.
inline std::vector<std::string> listRequest(unsigned cls, unsigned start, unsigned recordSize,
                                            const std::string &adapter = "vmhba2") {
    const std::vector<uint8_t> header = {0, 0, 2, 0, static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8), 1};
    return {pairSend(cls, 0, header, 16 + recordSize, {}, adapter), pairReceive(adapter)};
}

inline std::vector<std::string> pdChecks(unsigned count) {
    std::vector<std::string> sent;
    for (unsigned id = 0; id < count; ++id) sent = arraytest::joined(sent, listRequest(0xE1, id, 104));
    return sent;
}

inline std::vector<std::string> vdChecks(unsigned count) {
    std::vector<std::string> sent;
    for (unsigned id = 0; id < count; ++id) sent = arraytest::joined(sent, listRequest(0xE2, id, 176));
    return sent;
}

}  // namespace legacytest
