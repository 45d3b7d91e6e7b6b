// The ways the boot-volume guard cannot decide whether a VD of the boot
// controller (vmhba2) holds the boot volume, shared by the tests of every
// command that deletes a VD or erases a PD: a host tool that cannot be
// started, fails or is killed, the boot record that cannot be made, and the
// namespace read of the check that fails. Each names what it adds to a
// host file and what the check then sends.
#pragma once

#include <string>
#include <vector>

#include "Functions/simple/info.h"
#include "array_cli.h"
#include "child_run.h"

namespace guardtest {

struct Undecided {
    std::string name;
    clitest::HostTools tools = clitest::HostTools::Emulated;
    std::string toolOutput = "";  // entries of the host's tool_output list
    std::string faults = "[]";    // the boot controller's fault rules
    bool bootIdentifyFails = false;  // the boot record's Identify fails (see faultsOf)
    // The commands the OS-volume check sends: its namespace read and, when
    // that passes, the controller information read.
    std::vector<std::string> check = {arraytest::vendorRead(arraytest::kNsInfo), arraytest::vendorRead(0xE0)};
};
inline void PrintTo(const Undecided &u, std::ostream *os) { *os << u.name; }
inline std::string conditionName(const ::testing::TestParamInfo<Undecided> &info) { return info.param.name; }

inline std::vector<Undecided> undecidedConditions() {
    return {
        {"NoToolsOnPath", clitest::HostTools::None},
        {"InfoToolExitsNonZero", clitest::HostTools::Emulated,
         R"({"tool": "esxcfg-info", "output": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1\n", "exit_status": 1})"},
        {"InfoToolPrintsNothingAndIsKilled", clitest::HostTools::Emulated,
         R"({"tool": "esxcfg-info", "output": "", "signal": 9})"},
        {"ScsidevsExitsNonZero", clitest::HostTools::Emulated,
         R"({"tool": "esxcfg-scsidevs", "output": "", "exit_status": 1})"},
        {"ScsidevsKilledBySignal", clitest::HostTools::Emulated,
         R"({"tool": "esxcfg-scsidevs", "output": "garbage\n", "signal": 11})"},
        {"EsxcliFailsForTheBootController", clitest::HostTools::Emulated,
         R"({"tool": "esxcli", "adapter": "vmhba2", "output": "Namespace ID", "exit_status": 2})"},
        {"EsxcliKilledForTheBootController", clitest::HostTools::Emulated,
         R"({"tool": "esxcli", "adapter": "vmhba2", "output": "", "signal": 6})"},
        {"BootIdentifyFails", clitest::HostTools::Emulated, "", "[]", true},
        {"NamespaceReadFails", clitest::HostTools::Emulated, "",
         R"([{"opc": "0xE2", "class": "0xE5", "sub": 0, "reply_status": 4}])", false,
         {arraytest::vendorRead(arraytest::kNsInfo)}},
    };
}

// The host file with the tool_output entries added at its top level.
inline std::string withToolOutput(const std::string &hostJson, const std::string &entries) {
    if (entries.empty()) return hostJson;
    const size_t open = hostJson.find('{');
    return hostJson.substr(0, open + 1) + "\"tool_output\": [" + entries + "], " + hostJson.substr(open + 1);
}

// The Identify Controller commands one start-up sends to vmhba2 of the host:
// discovery's, then the boot record's, which is the last.
inline size_t startupIdentifies(const std::string &hostJson) {
    clitest::EmulatedHost host(hostJson);
    size_t n = 0;
    for (const auto &c : host.runRaw({"version"}).commands)
        if (c.opc == 0x06 && c.adapter == "vmhba2") ++n;
    return n;
}

// The fault rules of the condition for the host (given without them), in a
// harness that starts the library `earlierStartups` times before the
// start-up of the command (an EmulatedHost runs one for itself): the boot
// record's Identify fails once, as faults are counted in the host file
// across processes.
inline std::string faultsOf(const Undecided &u, const std::string &hostJson, size_t earlierStartups) {
    if (!u.bootIdentifyFails) return u.faults;
    const size_t n = startupIdentifies(hostJson);
    return R"([{"opc": 6, "sc": 6, "count": 1, "skip": )" + std::to_string(earlierStartups * n + n - 1) + "}]";
}

// Runs the row with the words in a child process on the host (its tools as
// the condition says), then reads VD `vd` back with the vendor VD read. The
// result is the handler's, or 99 when the VD is gone.
inline arraytest::ChildRun runThenReadBack(Command_Info &row, const std::vector<std::string> &words,
                                           const std::string &hostJson, QTZ_U16 vd, clitest::HostTools tools) {
    const std::function<int()> handler = arraytest::rowHandler(row, words);
    return arraytest::inChild(
        hostJson,
        [handler, vd] {
            const int result = handler();
            NVME_VD_Info info;
            return QTZ_Adapter_GetSimpleVDInfo(0, vd, &info) == 0 && info.ID == vd ? result : 99;
        },
        nullptr, tools);
}

inline std::string refusal(unsigned vd) {
    return "\nUnable to delete VD " + std::to_string(vd) + ". Because its OS volume check failed.\n";
}

}  // namespace guardtest
