// The shell is one long-lived process: each of its commands must act on the
// controllers as they are now, after other processes changed them between
// two lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "emulated_cli.h"
#include "process.h"

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x0E"}}]})";
const std::string kBanner = "CLI Version: 1.0.0.1041\nWelcome to NVMe Command Line Interface.\n\n";

std::string settings(const char *autoRebuild, const char *rate) {
    return std::string("Auto Rebuild:            ") + autoRebuild + "\nBGA Rate:                " + rate + "\n\n";
}
const char kUpdated[] = "HBA configuration is updated.\n";

// The RAID settings writes that reached the controller: their CDW14.
std::vector<unsigned> settingsWrites(const clitest::EmulatedHost &h) {
    std::vector<unsigned> writes;
    for (const auto &c : qtzemu::testing::readCommandLog(h.log()))
        if (c.opc == 0xE2 && c.cdw[12] == 0x02E0) writes.push_back(c.cdw[14]);
    return writes;
}

qtztest::RunResult runOnce(const clitest::EmulatedHost &h, const std::vector<std::string> &words) {
    std::vector<std::string> argv = {qtztest::buildPath("cli/qtz_cli")};
    argv.insert(argv.end(), words.begin(), words.end());
    return qtztest::run(argv, h.env());
}

// What happens between the shell's two reads: another run of the program,
// or the host file rewritten in place.
struct Change {
    const char *name;
    std::vector<std::string> words;  // the other run's words; empty: the rewrite
    std::string shown;               // what the shell's next read shows
    std::vector<unsigned> writes;    // settings writes on the wire, the shell's last
    std::string after;               // what a new run reads at the end
};
void PrintTo(const Change &c, std::ostream *os) { *os << c.name; }

class ShellSeesOtherChanges : public ::testing::TestWithParam<Change> {};

TEST_P(ShellSeesOtherChanges, AndItsNextSetKeepsThem) {
    const Change &c = GetParam();
    clitest::EmulatedHost h(kHost);
    qtztest::Session shell({qtztest::buildPath("cli/qtz_cli")}, h.env());
    std::string expected = kBanner + settings("on", "Medium");
    ASSERT_TRUE(shell.type("get -o hba -i 0\n"));
    ASSERT_TRUE(shell.waitFor(expected));

    if (c.words.empty()) {
        qtztest::writeFile(h.host(),
                           R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"features": "0x0E"},
                                "config": {"auto_rebuild_on": 1, "bga_rate": 0}}]})");
    } else {
        const qtztest::RunResult other = runOnce(h, c.words);
        ASSERT_EQ(other.out, kUpdated);
        ASSERT_EQ(other.status, 0);
    }

    // The shell's next read shows the change; its set changes only what it names.
    ASSERT_TRUE(shell.type("get -o hba -i 0\n"));
    ASSERT_TRUE(shell.waitFor(c.shown));
    ASSERT_TRUE(shell.type("set -o hba -i 0 -a off\n"));
    ASSERT_TRUE(shell.waitFor(kUpdated));
    ASSERT_TRUE(shell.type("exit\n"));
    const qtztest::RunResult r = shell.finish();
    EXPECT_EQ(r.out, expected + c.shown + kUpdated);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(settingsWrites(h), c.writes);

    // A new run finds both changes.
    const qtztest::RunResult after = runOnce(h, {"get", "-o", "hba", "-i", "0"});
    EXPECT_EQ(after.out, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShellSeesOtherChanges,
    ::testing::Values(Change{"AnotherRun", {"set", "-o", "hba", "-i", "0", "-r", "low"}, settings("on", "Low"),
                             {0x2001, 0x2000}, settings("off", "Low")},
                      Change{"FileRewrittenInPlace", {}, settings("on", "High"), {0x0000},
                             settings("off", "High")}),
    [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

}  // namespace
