// What the array command tests compare: the admin commands of a run as one
// line of text each (so a failing table row shows the whole difference),
// and the builders of the lines a row expects.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <ostream>
#include <string>
#include <vector>

#include "emulated_cli.h"

namespace arraytest {

using qtzemu::testing::LoggedCommand;

// adapter, opcode, namespace id, CDW10 to CDW15, direction and length; the
// data a command carries is compared apart.
inline std::string line(const std::string &adapter, unsigned opc, unsigned nsid, const unsigned (&cdw)[6], int dir,
                        unsigned len) {
    char text[256];
    snprintf(text, sizeof text,
             "%s opc=%02x nsid=%x cdw10=%x cdw11=%x cdw12=%08x cdw13=%x cdw14=%x cdw15=%x dir=%d len=%u",
             adapter.c_str(), opc, nsid, cdw[0], cdw[1], cdw[2], cdw[3], cdw[4], cdw[5], dir, len);
    return text;
}

// The bytes a command carries to the controller, up to the last one that is
// not zero (the rest of its block is zero then).
inline std::string dataText(const std::vector<uint8_t> &data) {
    size_t end = data.size();
    while (end > 0 && data[end - 1] == 0) --end;
    std::string text = " data=";
    char hex[3];
    for (size_t i = 0; i < end; ++i) {
        snprintf(hex, sizeof hex, "%02x", data[i]);
        text += hex;
    }
    return text;
}

inline std::vector<std::string> lines(const std::vector<LoggedCommand> &commands) {
    std::vector<std::string> out;
    for (const LoggedCommand &c : commands) {
        const unsigned cdw[6] = {c.cdw[10], c.cdw[11], c.cdw[12], c.cdw[13], c.cdw[14], c.cdw[15]};
        out.push_back(line(c.adapter, c.opc, c.nsid, cdw, c.dir, c.len) + (c.hasData ? dataText(c.data) : ""));
    }
    return out;
}

// A vendor command that moves no data.
inline std::string vendorSend(unsigned cdw12, unsigned cdw13 = 0, unsigned cdw14 = 0, unsigned cdw15 = 0,
                              const std::string &adapter = "vmhba2") {
    return line(adapter, 0xE2, 0, {0, 0, cdw12, cdw13, cdw14, cdw15}, 1, 0);
}

// A vendor read into a 4096-byte block.
inline std::string vendorRead(unsigned cdw12, unsigned cdw14 = 0, const std::string &adapter = "vmhba2") {
    return line(adapter, 0xE2, 0, {0, 0, cdw12, 0, cdw14, 0}, 1, 4096);
}

// Identify of a CNS into a 4096-byte block.
inline std::string identify(unsigned cns, unsigned nsid = 0, const std::string &adapter = "vmhba2") {
    return line(adapter, 0x06, nsid, {cns, 0, 0, 0, 0, 0}, 1, 4096);
}

// Namespace Attachment (attach 0, detach 1) with its 4096-byte Controller
// List: the count, then the ids, 16 bits each.
inline std::string nsAttachment(unsigned nsid, unsigned select, const std::vector<unsigned> &ids,
                                const std::string &adapter = "vmhba2") {
    std::vector<uint8_t> list = {static_cast<uint8_t>(ids.size()), static_cast<uint8_t>(ids.size() >> 8)};
    for (unsigned id : ids) {
        list.push_back(static_cast<uint8_t>(id));
        list.push_back(static_cast<uint8_t>(id >> 8));
    }
    return line(adapter, 0x15, nsid, {select, 0, 0, 0, 0, 0}, 0, 4096) + dataText(list);
}

// Lists of expected lines, one after the other.
inline std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The VD or PD record read of the vendor commands (PD class E1h, VD E2h).
constexpr unsigned kPdInfo = 0xE1;
constexpr unsigned kVdInfo = 0xE2;
constexpr unsigned kBgaStatus = 0x2E3;
constexpr unsigned kNsInfo = 0xE5;

// One command line of a table: what it prints on stream, standard output
// and standard error, its exit status and the commands that reach the
// controllers.
struct CommandCase {
    std::string name;
    std::vector<std::string> words;
    std::string stream;
    std::string out;  // standard output: the status line of a failed command
    int status;
    std::vector<std::string> sent;
    std::string host = "";  // the host file; empty for the table's own
    std::string err = "";
    bool asTyped = false;  // the words stay as typed: stream is standard output
    clitest::HostTools tools = clitest::HostTools::Emulated;
};
inline void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }
inline std::string caseName(const ::testing::TestParamInfo<CommandCase> &info) { return info.param.name; }

// Runs the case on a fresh copy of its host (tableHost unless it names one).
inline void expectCase(const CommandCase &c, const std::string &tableHost) {
    clitest::EmulatedHost host(c.host.empty() ? tableHost : c.host, c.tools);
    const clitest::CliResult r = c.asTyped ? host.runAsTyped(c.words) : host.run(c.words);
    if (c.asTyped) {
        EXPECT_EQ(r.out, c.stream);
    } else {
        EXPECT_EQ(r.stream, c.stream);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lines(r.commands), c.sent);
}

}  // namespace arraytest
