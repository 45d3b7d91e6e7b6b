// The host file: the default host, its reset, write-back only on change,
// two processes changing it at once, its refusals (one line each), and texts
// of any bytes written so that they read back.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>

#include "client.h"
#include "qtz_build_settings.h"

using namespace platformtest;

namespace {

// Enough to notice a rewrite that leaves the same text: replacing the file by a rename changes the
// inode, and writing in place changes the modification time.
struct Snapshot {
    ino_t ino;
    off_t size;
    timespec mtime;
};

// st is zeroed first, so a path that stat cannot read gives an all-zero snapshot.
Snapshot snapshot(const std::string &path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return {st.st_ino, st.st_size, st.st_mtim};
}

bool same(const Snapshot &a, const Snapshot &b) {
    return a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

// What a program asks the default host's controllers at start-up.
struct Startup {
    ListResult list;
    AdminResult identify[2];
    AdminResult info[2];
};

// Sends only reading commands, which is why the tests below can use it where the host file must
// stay as it is. The loop takes two entries, so the host has to list at least two adapters.
Startup startup() {
    Startup s;
    s.list = listAdapters();
    for (int i = 0; i < 2; ++i) {
        // The signature comes from the list just read, so this also shows that listed names can be
        // opened.
        s.identify[i] = admin(s.list.entries[i].signature, identifyController());
        s.info[i] = admin(s.list.entries[i].signature, vendorRead(0xE0));
    }
    return s;
}

}  // namespace

TEST(DefaultHost, MadeOnFirstUseInTheUsersStateDirectory) {
    qtztest::TempDir state;
    // The state directory is a temporary one, so the test does not touch the host file of the user
    // who runs it.
    const std::map<std::string, std::string> env = {{"QTZEMU_HOST", ""}, {"XDG_STATE_HOME", state.path()}};
    const Startup s = inChild<Startup>(env, startup);
    // Fatal, because the checks below index entries 0 and 1.
    ASSERT_EQ(s.list.count, 2u);
    EXPECT_STREQ(s.list.entries[0].name, "vmhba2");
    EXPECT_STREQ(s.list.entries[1].name, "vmhba3");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(u16(s.identify[i].data), QTZ_MAKER_PCI_VID);
        // The reply header takes 8 bytes, so byte 28 is offset 20 of the record.
        EXPECT_EQ(u16(s.info[i].data + 28), QTZ_CHIP_PCI_DID);
    }
    // The flags are at offset 48 of the record, byte 56 of the reply. The mask 0x0E covers bits
    // 0x02, 0x04 and 0x08, and the first adapter must have all three; the second must have 0x04
    // clear, whatever its other bits.
    const uint32_t raid = u32(s.info[0].data + 8 + 48), jbof = u32(s.info[1].data + 8 + 48);
    EXPECT_EQ(raid & 0x0E, 0x0Eu);  // import, RAID mode, namespace management
    EXPECT_EQ(jbof & 0x04, 0u);
    const std::string file = state.path() + "/qtzemu/host.json";
    EXPECT_NE(qtztest::readFile(file).find("\"vmhba2\""), std::string::npos);

    // The boot disk the host tools report is namespace 1 of the RAID controller.
    std::map<std::string, std::string> toolEnv = env;
    // Takes argv by value so that the bare tool name can be replaced by its path in the build
    // tree. Only standard output is returned; a tool that fails shows up as missing text.
    const auto tool = [&](std::vector<std::string> argv) {
        argv[0] = qtztest::buildPath("platform/tools/" + argv[0]);
        return qtztest::run(argv, toolEnv).out;
    };
    const std::string uuid = tool({"esxcfg-info", "-b"});
    // A host with no boot device prints a lone newline, which has size 1, so anything longer holds
    // an identifier.
    ASSERT_GT(uuid.size(), 1u);
    const std::string vfat = tool({"esxcfg-scsidevs", "-f"});
    // A line starts with the disk name, a colon and the partition number, so the text before the
    // first colon is the disk.
    const std::string disk = vfat.substr(0, vfat.find(':'));
    // The last character of uuid is the newline, which has to go before the search.
    EXPECT_NE(vfat.find(uuid.substr(0, uuid.size() - 1)), std::string::npos);
    const std::string list = tool({"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba2"});
    const size_t line = list.find(disk);
    ASSERT_NE(line, std::string::npos);
    // Steps back from the disk name to the start of its row. The blank after the 1 is compared
    // too, so namespace 10 would not pass.
    EXPECT_EQ(list.substr(list.rfind('\n', line) + 1, 2), "1 ");
}

TEST(DefaultHost, ResetPutsTheDefaultBack) {
    qtztest::TempDir state;
    const std::string file = state.path() + "/qtzemu/host.json";
    const std::map<std::string, std::string> env = {{"QTZEMU_HOST", ""}, {"XDG_STATE_HOME", state.path()}};
    // This first call makes the default file, and with it the directory that the next line writes
    // into.
    inChild<int>(env, [] { return static_cast<int>(listAdapters().count); });
    // A valid host with no adapters, so the count of 2 at the end can only come from the reset.
    qtztest::writeFile(file, "{\"adapters\": []}");
    const qtztest::RunResult r = qtztest::run({qtztest::buildPath("platform/tools/qtzemu-reset")}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Default host written to " + file + "\n");
    EXPECT_EQ(inChild<ListResult>(env, listAdapters).count, 2u);
}

TEST(HostFile, NotRewrittenWhenNothingChanged) {
    Host host("full.json");
    const Snapshot before = snapshot(host.path);
    inChild<Startup>(host.env(), startup);
    inChild<PairResult>(host.env(), [] { return pair("nvmeMgmt-vmhba2", {0xE0, 0}); });
    EXPECT_TRUE(same(before, snapshot(host.path)));
    // The snapshot is taken after the host is set up; comparing with the fixture also covers a
    // change made before that.
    EXPECT_EQ(qtztest::readFile(host.path), qtztest::readFile(fixture("full.json")));
}

TEST(HostFile, TwoProcessesChangingItAtOnceLoseNothing) {
    Host host("counted.json");
    // Each of two processes sends 200 commands that each take one down from the
    // rule's 400 skips in the host file; a lost or torn update leaves skips over
    // or lets the rule bite.
    const auto worker = [&] {
        // Runs after the fork, so the environment of the test process is left alone.
        for (const auto &kv : host.env()) setenv(kv.first.c_str(), kv.second.c_str(), 1);
        int failures = 0;
        for (int i = 0; i < 200; ++i)
            failures += admin("nvmeMgmt-vmhba2", identifyController()).status != 0;
        // Ends the child here, without exit handlers and without going on into the parent's half
        // of the test. The exit code is its only report.
        _exit(failures == 0 ? 0 : 1);
    };
    pid_t pids[2];
    // By reference, so that the parent's copy of the array keeps both pids. In the child the value
    // is 0, and worker() does not return.
    for (pid_t &pid : pids) {
        pid = fork();
        if (pid == 0) worker();
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit code, so WIFEXITED is asked first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = qtztest::readFile(host.path);
    // 2 times 200 commands use up exactly the 400 skips. Two processes reading the same value
    // would take down one skip for two commands and leave a number above 0.
    EXPECT_NE(text.find("\"skip\": 0"), std::string::npos) << text;
    EXPECT_EQ(host.log().size(), 400u);
    // The next command meets the rule.
    EXPECT_EQ(inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", identifyController()); }).sc(), 2);
}

TEST(HostFile, CopiesLeftByDeadProcessesGoAtTheNextWrite) {
    const auto exists = [](const std::string &path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    };
    Host host("full.json");
    // A pid that no longer runs, and one that does.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Reaping matters: until then the child is a zombie and its pid still counts as existing.
    waitpid(dead, nullptr, 0);
    const pid_t alive = fork();
    // Sleeps until the SIGKILL at the end of the test, so its pid stays in use during the reset.
    if (alive == 0) {
        pause();
        _exit(0);
    }
    const std::string deadCopy = host.path + ".tmp." + std::to_string(dead);
    const std::string aliveCopy = host.path + ".tmp." + std::to_string(alive);
    // Starts like a number but is not one, so it must not be taken for the copy of process 12.
    const std::string notAPid = host.path + ".tmp.12x";
    // Has the dead pid but another host file's name in front, so the pid alone must not decide
    // what is removed.
    const std::string otherHostsCopy = host.dir.file("other.json.tmp." + std::to_string(dead));
    for (const std::string &f : {deadCopy, aliveCopy, notAPid, otherHostsCopy}) qtztest::writeFile(f, "{\"adap");

    // Reading leaves them; the next write (under the lock) removes the dead one.
    inChild<Startup>(host.env(), startup);
    EXPECT_TRUE(exists(deadCopy));
    // The reset writes the host file, which makes it the write that cleans up.
    const qtztest::RunResult r = qtztest::run({qtztest::buildPath("platform/tools/qtzemu-reset")}, host.env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(exists(deadCopy));
    EXPECT_TRUE(exists(aliveCopy));
    EXPECT_TRUE(exists(notAPid));
    EXPECT_TRUE(exists(otherHostsCopy));
    EXPECT_EQ(inChild<ListResult>(host.env(), listAdapters).count, 2u);
    // The sleeping child does not end by itself; it is killed and then reaped so that it does not
    // outlive the test.
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
}

namespace {

constexpr const char *kRaid = "nvmeMgmt-vmhba2";

// The RAID settings as a read answers them.
struct Settings {
    uint8_t autoRebuild = 0xFF;
    uint8_t rate = 0xFF;
    bool operator==(const Settings &o) const { return autoRebuild == o.autoRebuild && rate == o.rate; }
};
std::ostream &operator<<(std::ostream &os, const Settings &s) {
    return os << "{auto rebuild " << int(s.autoRebuild) << ", rate " << int(s.rate) << "}";
}
Settings settings() {
    const AdminResult r = admin(kRaid, configRead());
    return {r.data[8], r.data[9]};
}

// Another process's change of the RAID settings.
void changedElsewhere(uint32_t cdw14) {
    inChild<AdminResult>({}, [cdw14] { return admin(kRaid, configWrite(cdw14)); });
}

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(HostFile, EachCommandSeesTheFileAsAnotherProcessLeftIt) {
    Host host("full.json");
    const std::string path = host.path;
    struct Seen {
        Settings first, replacedByAnother, rewrittenInPlace, ownChange, replacedAfterOwnChange;
    };
    const Seen s = inChild<Seen>(host.env(), [&path] {
        Seen seen;
        seen.first = settings();
        changedElsewhere(0x2001);  // low, auto rebuild on: a copy renamed over the file
        seen.replacedByAnother = settings();
        // The same file rewritten in place, as an editor does.
        qtztest::writeFile(path, replaced(replaced(qtztest::readFile(path), "\"bga_rate\": 32", "\"bga_rate\": 2"),
                                          "\"auto_rebuild_on\": 1", "\"auto_rebuild_on\": 0"));
        seen.rewrittenInPlace = settings();
        admin(kRaid, configWrite(0x0001));  // high, on: this process's own write
        seen.ownChange = settings();
        changedElsewhere(0x2000);  // low, off
        seen.replacedAfterOwnChange = settings();
        return seen;
    });
    EXPECT_EQ(s.first, (Settings{1, 2}));
    EXPECT_EQ(s.replacedByAnother, (Settings{1, 0x20}));
    EXPECT_EQ(s.rewrittenInPlace, (Settings{0, 2}));
    EXPECT_EQ(s.ownChange, (Settings{1, 0}));
    EXPECT_EQ(s.replacedAfterOwnChange, (Settings{0, 0x20}));
}

TEST(HostFile, ChangesKeepWhatAnotherProcessWrote) {
    Host host("full.json");
    const Settings after = inChild<Settings>(host.env(), [] {
        settings();
        changedElsewhere(0x2001);
        // A change of another controller, then a read of this one.
        admin("nvmeMgmt-vmhba3", configWrite(0x0000));
        return settings();
    });
    EXPECT_EQ(after, (Settings{1, 0x20}));
    EXPECT_NE(qtztest::readFile(host.path).find("\"bga_rate\": 32"), std::string::npos);
}

namespace {

// A symbolic link planted where a writer makes its copy of the host file.
struct PlantedCase {
    const char *name;
    bool targetExists;  // else the link dangles
    bool ofDeadProcess; // at the copy name of a process that is gone, else of the writer itself
};
void PrintTo(const PlantedCase &c, std::ostream *os) { *os << c.name; }
class PlantedLink : public ::testing::TestWithParam<PlantedCase> {};

bool present(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST_P(PlantedLink, NeverFollowedAndTheHostFileWritten) {
    const PlantedCase c = GetParam();
    Host host("full.json");
    ASSERT_EQ(chmod(host.path.c_str(), 0640), 0);
    const std::string target = host.dir.file("precious");
    if (c.targetExists) qtztest::writeFile(target, "precious bytes\n");
    pid_t dead = 0;
    if (c.ofDeadProcess) {
        dead = fork();
        if (dead == 0) _exit(0);
        waitpid(dead, nullptr, 0);
        ASSERT_EQ(symlink(target.c_str(), (host.path + ".tmp." + std::to_string(dead)).c_str()), 0);
    }
    const std::string hostPath = host.path;
    struct Written {
        uint32_t status;
        pid_t pid;
    };
    const Written w = inChild<Written>(host.env(), [&] {
        const std::string own = hostPath + ".tmp." + std::to_string(getpid());
        if (!c.ofDeadProcess && symlink(target.c_str(), own.c_str()) != 0) return Written{0xFFFFFFFF, getpid()};
        return Written{admin(kRaid, configWrite(0x2001)).status, getpid()};
    });
    EXPECT_EQ(w.status, 0u);
    // The link's target is as it was, or still absent.
    if (c.targetExists)
        EXPECT_EQ(qtztest::readFile(target), "precious bytes\n");
    else
        EXPECT_FALSE(present(target));
    EXPECT_FALSE(present(host.path + ".tmp." + std::to_string(c.ofDeadProcess ? dead : w.pid)));
    // The host file is a whole regular file with the change, its mode kept.
    struct stat st;
    ASSERT_EQ(lstat(host.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(inChild<Settings>(host.env(), settings), (Settings{1, 0x20}));
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLink,
                         ::testing::Values(PlantedCase{"AtTheWritersOwnCopyName", true, false},
                                           PlantedCase{"DanglingAtTheWritersOwnCopyName", false, false},
                                           PlantedCase{"AtADeadProcessesCopyName", true, true},
                                           PlantedCase{"DanglingAtADeadProcessesCopyName", false, true}),
                         [](const ::testing::TestParamInfo<PlantedCase> &info) { return std::string(info.param.name); });

// A copy that an earlier process of the same pid left behind is replaced,
// not written through, and the write goes on.
TEST(HostFile, LeftoverCopyOfTheSamePidIsReplaced) {
    Host host("full.json");
    const std::string hostPath = host.path;
    const uint32_t status = inChild<uint32_t>(host.env(), [&] {
        qtztest::writeFile(hostPath + ".tmp." + std::to_string(getpid()), "{\"adap");
        return admin(kRaid, configWrite(0x2001)).status;
    });
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(inChild<Settings>(host.env(), settings), (Settings{1, 0x20}));
}

namespace {

struct BrokenCase {
    const char *name;
    std::string text;
};

void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

class BrokenHostFile : public ::testing::TestWithParam<BrokenCase> {};

}  // namespace

TEST_P(BrokenHostFile, RefusesEveryCall) {
    qtztest::TempDir dir;
    const std::string path = dir.file("host.json");
    qtztest::writeFile(path, GetParam().text);
    struct Calls {
        ListResult list;
        AdminResult admin;
    };
    const Calls c = inChild<Calls>({{"QTZEMU_HOST", path}},
                                   [] { return Calls{listAdapters(), admin("nvmeMgmt-vmhba2", identifyController())}; });
    EXPECT_NE(c.list.init, 0);
    EXPECT_NE(c.admin.init, 0);
    // A file that cannot be used must be left as it was, not repaired or replaced by the default
    // host, so that its owner can still mend it.
    EXPECT_EQ(qtztest::readFile(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BrokenHostFile,
    ::testing::Values(BrokenCase{"NotJson", "{\"adapters\": ["},
                      BrokenCase{"UnknownKey", R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "sped": 1}]})"},
                      BrokenCase{"NumberTooLarge", R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"max_ns": 256}}]})"},
                      BrokenCase{"TextTooLong", R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"firmware": "123456789"}}]})"},
                      BrokenCase{"TwoAnswers", R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "faults": [{"opc": 6, "sc": 2, "no_data": true}]}]})"},
                      BrokenCase{"RepeatedSignature", R"({"adapters": [{"name": "a", "signature": "s"}, {"name": "b", "signature": "s"}]})"},
                      // A tool stopped by its signal would never end.
                      BrokenCase{"ToolStoppedBySignal", R"({"adapters": [], "tool_output": [{"tool": "esxcli", "signal": 19}]})"},
                      BrokenCase{"NewlineInKey", R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "x\ny": 1}]})"},
                      BrokenCase{"NumberBeyondDouble", R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"port_count": 1e400}}]})"},
                      BrokenCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<BrokenCase> &i) { return i.param.name; });

namespace {

// A host file the reader refuses, and the refusal after "<path>: ".
struct RefusalCase {
    const char *name;
    std::string text;
    std::string refusal;
    std::string file = "host.json";
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class HostFileRefusal : public ::testing::TestWithParam<RefusalCase> {};

std::string adapterWith(const std::string &member) {
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", )" + member + "}]}";
}

}  // namespace

// Every refusal is one line, whatever the file holds: a name or value it
// quotes shows its control characters and stray bytes escaped.
TEST_P(HostFileRefusal, IsOneLineNamingTheFault) {
    qtztest::TempDir dir;
    const std::string path = dir.file(GetParam().file);
    qtztest::writeFile(path, GetParam().text);
    const qtztest::RunResult r =
        qtztest::run({qtztest::buildPath("platform/tools/esxcli"), "nvme", "device", "list"}, {{"QTZEMU_HOST", path}});
    std::string shownPath = path;
    if (const size_t nl = shownPath.find('\n'); nl != std::string::npos) shownPath.replace(nl, 1, "\\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "esxcli: " + shownPath + ": " + GetParam().refusal + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qtztest::readFile(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostFileRefusal,
    ::testing::Values(
        RefusalCase{"NewlineInKey", adapterWith(R"("x\ny": 1)"), "host.adapters[0]: unknown key 'x\\ny'"},
        RefusalCase{"NewlineInToolName", R"({"tool_output": [{"tool": "esx\ncli", "output": ""}]})",
                    "tool_output.tool: unknown tool 'esx\\ncli'"},
        RefusalCase{"EscapeSequenceInKey", adapterWith(R"("\u001b[2J\u0000": 1)"),
                    "host.adapters[0]: unknown key '\\x1b[2J\\x00'"},
        RefusalCase{"TabBackslashAndDeleteInNumber", adapterWith(R"("info": {"port_count": "1\t\\\u007f\r"})"),
                    "host.adapters[0].info.port_count: '1\\t\\\\\\x7f\\r' is not a number"},
        RefusalCase{"OtherScriptsStayAsTheyAre", adapterWith(R"("info": {"port_count": "\u00e9\u4e2d"})"),
                    "host.adapters[0].info.port_count: '\xc3\xa9\xe4\xb8\xad' is not a number"},
        RefusalCase{"ControlCharacterAsHexDigit", adapterWith(R"("pds": [{"id": 0, "aer": {"header_log": "0\n"}}])"),
                    "host.adapters[0].pds[0].aer.header_log: '\\n' is not a hexadecimal digit"},
        RefusalCase{"NumberBeyondDouble", adapterWith(R"("info": {"port_count": 1e400})"),
                    "cannot be read: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        RefusalCase{"NegativeNumberBeyondDouble", adapterWith(R"("info": {"port_count": -1e400})"),
                    "cannot be read: [json.exception.out_of_range.406] number overflow parsing '-1e400'"},
        RefusalCase{"BytesOutsideUtf8", "{\"x\xff\": 1}",
                    "not JSON: [json.exception.parse_error.101] parse error at line 1, column 4: syntax error while "
                    "parsing object key - invalid string: ill-formed UTF-8 byte; last read: '\"x\\xff'; expected "
                    "string literal"},
        RefusalCase{"TextNeitherStringNorHex", adapterWith(R"("identify": {"serial": {"hex": "8a", "x": 1}})"),
                    "host.adapters[0].identify.serial: expected a text"},
        RefusalCase{"HexTextNotHex", adapterWith(R"("identify": {"serial": {"hex": "8g"}})"),
                    "host.adapters[0].identify.serial.hex: 'g' is not a hexadecimal digit"},
        RefusalCase{"HexTextTooLong", adapterWith(R"("identify": {"firmware": {"hex": "8a8a8a8a8a8a8a8a8a"}})"),
                    "host.adapters[0].identify.firmware: text longer than 8 characters"},
        RefusalCase{"NewlineInThePath", "{\"adapters\": [", "not JSON: [json.exception.parse_error.101] parse error at "
                    "line 1, column 15: syntax error while parsing value - unexpected end of input; expected '[', "
                    "'{', or a literal", "host\n.json"}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return i.param.name; });

// A text given as its bytes in hexadecimal reads as those bytes: shown by
// what reads it as they are.
TEST(HostFile, TextGivenAsHexBytesReadsAsThoseBytes) {
    qtztest::TempDir dir;
    const std::string path = dir.file("host.json");
    qtztest::writeFile(path, R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "identify": {"serial": {"hex": "8a41ff"}, "model": {"hex": "514c"}}}]})");
    const AdminResult r = inChild<AdminResult>({{"QTZEMU_HOST", path}},
                                               [] { return admin("nvmeMgmt-vmhba2", identifyController()); });
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data + 4), 20), "\x8a" "A\xff" + std::string(17, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data + 24), 40), "QL" + std::string(38, ' '));
}

namespace {

// A serial number's bytes as the host file gives them in hexadecimal, and
// how a write gives them back (without blanks): as a JSON string when they
// are UTF-8.
struct StoredTextCase {
    const char *name;
    std::string bytes;
    std::string written;
};

void PrintTo(const StoredTextCase &c, std::ostream *os) { *os << c.name; }

class StoredText : public ::testing::TestWithParam<StoredTextCase> {};

}  // namespace

// Whatever bytes a text holds, a write keeps them and the next process reads
// them back as they were.
TEST_P(StoredText, IsWrittenSoThatItReadsBackByteForByte) {
    const StoredTextCase &c = GetParam();
    std::string hex;
    for (unsigned char b : c.bytes) {
        char two[3];
        snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    qtztest::TempDir dir;
    const std::string path = dir.file("host.json");
    // The rule answers one command, and the count it keeps makes that
    // command write the host file.
    qtztest::writeFile(path, R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "identify": {"serial": {"hex": ")" + hex + R"("}},
        "faults": [{"opc": 6, "sc": 2, "count": 1}]}]})");
    const auto identify = [] { return admin("nvmeMgmt-vmhba2", identifyController()); };
    EXPECT_EQ(inChild<AdminResult>({{"QTZEMU_HOST", path}}, identify).sc(), 2);
    std::string text = qtztest::readFile(path);
    text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == ' ' || ch == '\n'; }), text.end());
    EXPECT_NE(text.find("\"serial\":" + c.written + ","), std::string::npos) << text;
    const AdminResult r = inChild<AdminResult>({{"QTZEMU_HOST", path}}, identify);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data + 4), 20),
              c.bytes + std::string(20 - c.bytes.size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, StoredText,
    ::testing::Values(
        StoredTextCase{"Ascii", "QTZ-01", "\"QTZ-01\""},
        StoredTextCase{"TwoByteUtf8", "\xc3\xa9", "\"\xc3\xa9\""},
        StoredTextCase{"FourByteUtf8", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        StoredTextCase{"LastCodePoint", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        StoredTextCase{"ControlCharacter", "A\x01", "\"A\\u0001\""},
        StoredTextCase{"LoneContinuationByte", "\x8a", "{\"hex\":\"8a\"}"},
        StoredTextCase{"OverlongTwoBytes", "\xc0\xaf", "{\"hex\":\"c0af\"}"},
        StoredTextCase{"OverlongThreeBytes", "\xe0\x80\xaf", "{\"hex\":\"e080af\"}"},
        StoredTextCase{"Surrogate", "\xed\xa0\x80", "{\"hex\":\"eda080\"}"},
        StoredTextCase{"BeyondLastCodePoint", "\xf4\x90\x80\x80", "{\"hex\":\"f4908080\"}"},
        StoredTextCase{"CutShort", "AB\xe2\x82", "{\"hex\":\"4142e282\"}"}),
    [](const ::testing::TestParamInfo<StoredTextCase> &i) { return i.param.name; });
