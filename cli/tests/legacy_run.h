// The legacy modules through their own rows in a child process on an
// emulated host: a case table like the array commands' (stream, standard
// output, result, the commands on the wire), standard input for the
// modules that read it, and the pair-exchange lines of the structured
// requests they send.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "child_run.h"
#include "shell_capture.h"

namespace legacy {

using arraytest::ChildRun;
using arraytest::line;
using arraytest::dataText;

struct Case {
    std::string name;
    std::vector<std::string> words;  // the row's word first
    std::string stream;
    std::string out;
    int status;
    std::vector<std::string> sent;
    std::string host = "";                  // empty for the table's own
    std::optional<std::string> input = {};  // standard input, when the module reads it
    std::string err = "";                   // the parser's own complaints
    clitest::HostTools tools = clitest::HostTools::Emulated;
};
inline void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
inline std::string caseName(const ::testing::TestParamInfo<Case> &info) { return info.param.name; }

// The row's handler run with the words, for a child run of its own or for
// one that runs several in turn.
inline std::function<int()> rowHandler(Command_Info &row, const std::vector<std::string> &words) {
    return [&row, words] {
        shelltest::Words w(words);
        return row.cmdHandler(w.argc(), w.argv(), &row);
    };
}

inline ChildRun runRow(Command_Info &row, const std::vector<std::string> &words, const std::string &host,
                       const std::optional<std::string> &input = {},
                       clitest::HostTools tools = clitest::HostTools::Emulated) {
    return arraytest::inChild(host, rowHandler(row, words), input ? &*input : nullptr, tools);
}

inline void expectCase(Command_Info &row, const Case &c, const std::string &tableHost) {
    const ChildRun r = runRow(row, c.words, c.host.empty() ? tableHost : c.host, c.input, c.tools);
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

inline std::string helpOf(const Command_Info &row) { return std::string("Description") + row.cmdShortHelp + row.cmdHelp; }

// Little-endian bytes of a request record: the given ones set, the rest 0.
inline std::vector<uint8_t> bytes(size_t n, std::vector<std::pair<size_t, uint8_t>> set = {}) {
    std::vector<uint8_t> b(n, 0);
    for (const auto &s : set) b.at(s.first) = s.second;
    return b;
}

// A list header for the one record of `start`, and `records` bytes after it.
inline std::vector<uint8_t> listOf(unsigned start, size_t records) {
    return bytes(16 + records, {{2, 2}, {4, static_cast<uint8_t>(start)}, {5, static_cast<uint8_t>(start >> 8)}, {6, 1}});
}

// The two commands of one structured request: the send block with the
// words and the request data, then the receive block.
inline std::vector<std::string> pair(unsigned cls, unsigned sub, const std::vector<uint8_t> &data = {},
                                     std::vector<unsigned> more = {}, const std::string &adapter = "vmhba2") {
    std::vector<unsigned> words = {cls, sub};
    words.insert(words.end(), more.begin(), more.end());
    std::vector<uint8_t> block(4096, 0);
    block[0] = 'Q';
    block[1] = 'T';
    block[2] = 'Z';
    block[4] = static_cast<uint8_t>(words.size() < 4 ? words.size() : 4);
    block[5] = 16;
    block[6] = static_cast<uint8_t>(data.size());
    block[7] = static_cast<uint8_t>(data.size() >> 8);
    for (size_t i = 0; i < words.size() && i < 4; ++i) {
        block[8 + 2 * i] = static_cast<uint8_t>(words[i]);
        block[9 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    for (size_t i = 0; i < data.size() && i < 4080; ++i) block[16 + i] = data[i];
    const unsigned cdw12 = (cls & 0xFFFF) | (sub & 0xFFFF) << 16;
    const unsigned cdw13 = data.empty() ? 0 : static_cast<unsigned>(data[0]) << 16;
    return {line(adapter, 0xCB, 0, {0x400, 0x524B4C5A, cdw12, cdw13, 0, 0x5A5451}, 0, 4096) + dataText(block),
            line(adapter, 0xCE, 0, {0, 0, 0, 0, 0, 0x5A5451}, 1, 4096)};
}

// The requests the modules send most.
inline std::vector<std::string> vdRead(unsigned vd) { return pair(0xE2, 0x00, listOf(vd, 176)); }
inline std::vector<std::string> vdActivity(unsigned vd) { return pair(0xE3, 0x02, listOf(vd, 8)); }
inline std::vector<std::string> pdRead(unsigned pd) { return pair(0xE1, 0x00, listOf(pd, 104)); }
inline std::vector<std::string> pdActivity(unsigned pd) { return pair(0xE3, 0x01, listOf(pd, 8)); }
inline std::vector<std::string> adapterRead() { return pair(0xE0, 0x00); }

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace legacy
