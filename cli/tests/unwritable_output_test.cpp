// Every command that writes its result into a file fails, with result 1 and
// one line on standard error, when that file cannot be written: each case
// runs twice on the same host, into a file that takes the data and into
// /dev/full, and the failing run must show what the good one shows, less
// its success text, and send the same commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/simple/unregistered.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/unregistered.h"
#include "array_cli.h"
#include "child_run.h"
#include "commands.h"
#include "emulated_cli.h"
#include "shell_capture.h"
#include "zlsetup.h"

namespace {

const char kLog[] = R"({"on": true, "pages": [{"text": "boot ok\n"}]})";

const std::string kRaidHost = std::string(R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "identify": {"serial": "QTZSN0001", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042"},
  "info": {"port_count": 2, "max_pd": 2, "max_ns": 8, "features": "0x0E"},
  "pds": [{"id": 0, "status": 1, "model": "DC NVMe SSD", "serial": "SSD0SERIAL", "lba": 4194304}],
  "spi_log": )") + kLog + R"(, "vdm_log": )" + kLog + "}]}";

const std::string kJbofHost = R"({"adapters": [{
  "name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
  "info": {"port_count": 2, "max_pd": 2, "max_ns": 8, "features": "0x08"},
  "pds": [{"id": 0, "status": 1, "lba": 2097152}],
  "namespaces": [{"nsid": 1, "device_type": 0, "parent": 0, "lba": 2097152}]}]})";

struct OutputCase {
    const char *name;
    Command_Info *row;  // NULL: a command of the tables, run as the program
    std::vector<std::string> words;  // "{out}" stands for the output file
    std::string host;
    std::string successTail = "";  // what the good run ends with and the failing one lacks
    std::string failureTail = "";  // what the failing run shows instead
    const char *fixedName = NULL;  // the file the command names itself, in its working directory
    Command_Info *firstRow = NULL;  // a command run first, in the same process
    std::vector<std::string> firstWords = {};
};
void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

struct Outcome {
    std::string stream, err;
    int status;
    std::vector<std::string> sent;
};

Command_Info *genRow() {
    for (QTZ_U16 i = 0; i < hiddenCmdTableV1Size(); ++i)
        if (std::string(hiddenCmdTableV1[i].cmd) == "gen") return &hiddenCmdTableV1[i];
    return NULL;
}

// The case run with output as its file; a file the command names itself is
// made a link to output first.
Outcome runCase(const OutputCase &c, const std::string &output) {
    qtztest::TempDir dir;
    std::vector<std::string> words = c.words;
    for (std::string &w : words)
        if (w.find("{out}") != std::string::npos) w.replace(w.find("{out}"), 5, output);
    if (c.fixedName != NULL && output == "/dev/full" && symlink(output.c_str(), dir.file(c.fixedName).c_str()) != 0)
        return Outcome{"", "cannot link", -1, {}};
    if (c.row == NULL) {
        clitest::EmulatedHost h(c.host);
        const clitest::CliResult r = h.run(words);
        return Outcome{r.stream, r.err, r.status, arraytest::lines(r.commands)};
    }
    const std::string where = dir.file("");
    Command_Info *row = c.row;
    const arraytest::ChildRun r = arraytest::inChild(c.host, [&] {
        if (chdir(where.c_str()) != 0) return 99;
        if (c.firstRow != NULL) {
            shelltest::Words first(c.firstWords);
            if (c.firstRow->cmdHandler(first.argc(), first.argv(), c.firstRow) != 0) return 98;
        }
        shelltest::Words w(words);
        return row->cmdHandler(w.argc(), w.argv(), row);
    });
    return Outcome{r.stream, r.err, r.status, r.sent};
}

class UnwritableOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(UnwritableOutput, FailsTheCommand) {
    const OutputCase &c = GetParam();
    qtztest::TempDir dir;
    const Outcome good = runCase(c, dir.file("out.bin"));
    ASSERT_EQ(good.err, "");
    ASSERT_EQ(good.status, 0);
    ASSERT_GE(good.stream.size(), c.successTail.size());
    const size_t kept = good.stream.size() - c.successTail.size();
    ASSERT_EQ(good.stream.substr(kept), c.successTail);

    const Outcome full = runCase(c, "/dev/full");
    const std::string name = c.fixedName != NULL ? c.fixedName : "/dev/full";
    EXPECT_EQ(full.err, "Cannot write output file '" + name + "': No space left on device\n");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.stream, good.stream.substr(0, kept) + c.failureTail);
    EXPECT_EQ(full.sent, good.sent);
}

std::vector<OutputCase> cases() {
    return {
        {"Spi", NULL, {"spi", "-t", "read", "--outputfile", "{out}"}, kRaidHost, "Read SPI successful.\n"},
        {"Gen", genRow(), {"gen", "-t", "attachns", "--list=0,1"}, kRaidHost, "", "", "prp_data"},
        {"Log", NULL, {"log", "-a", "show", "--outputfile", "{out}"}, kRaidHost, "cmd success\n"},
        {"LogVdm", &simple_log_vdm_row, {"log_vdm", "-a", "show", "--outputfile={out}"}, kRaidHost, "cmd success\n"},
        {"Dumphba", NULL, {"dumphba", "--outputfile", "{out}"}, kRaidHost, "cmd success\n"},
        {"Iomon", &simple_iomon_row, {"iomon", "-i", "1", "--outputfile", "{out}"}, kRaidHost},
        {"Vpdread", NULL, {"vpdread", "-o", "0", "-l", "4", "-f", "{out}"}, kRaidHost},
        {"MiPassthruread", NULL, {"mi_passthruread", "-l", "4", "-f", "{out}"}, kRaidHost},
        {"MiReceive", &mi_receive_row, {"mi_receive", "-l", "4", "-f", "{out}"}, kRaidHost, "", "", NULL,
         &mi_send_row, {"mi_send", "--opcode=5", "--req_dw0=250", "--req_dw1=6"}},
        {"MiAdminReceive", &mi_admin_receive_row, {"mi_admin_receive", "-l", "4", "-f", "{out}"}, kRaidHost, "", "",
         NULL, &mi_admin_send_row, {"mi_admin_send", "--opcode=6", "--sqe_dw10=1"}},
        {"NvmRead", &read_row, {"read", "-n", "1", "-s", "0", "-l", "0", "-z", "32", "-f", "{out}"}, kJbofHost,
         "Read success.\n"},
        {"LegacyDump", &dump_row, {"dump", "-a", "show", "--outputfile", "{out}"}, kRaidHost},
        {"LegacyVpd", &vpd_row, {"vpd", "-t", "read", "--outputfile", "{out}"}, kRaidHost, "",
         "File is not exist.\n"},
    };
}

INSTANTIATE_TEST_SUITE_P(Commands, UnwritableOutput, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<OutputCase> &i) { return std::string(i.param.name); });

}  // namespace
