// The flash command end to end: the real qtz_cli on an emulated host, with
// its output while it polls, what reached the controller, the refusals and
// how the controller's answers are worded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/testing/firmware_image.h"
#include "commands.h"
#include "command_case.h"

namespace {

using clitest::CliResult;
using clitest::CommandCase;
using clitest::EmulatedHost;
using qtzemu::testing::ImageSpec;
using qtzemu::testing::LoggedCommand;

// A controller running 1.0.1042 from slot 1, whose flash holds 64 KiB, with
// three backend SSDs.
std::string host(const std::string &faults = "") {
    // The flash size of 0x10000 is the limit the oversized image exceeds by one byte, and the
    // firmware revision 1.0.1042 is what a successful flash must replace. The backend ids are 0 to
    // 2, so the view of id 9 finds none. The fault rules are pasted into the list unchanged.
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"serial": "QTZ3B07C0B4D1127", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042"},
      "info": {"firmware_version": "1.0.2.1042", "max_flash_size": "0x10000", "port_count": 4, "max_pd": 4,
               "features": "0x0E"},
      "pds": [
        {"id": 0, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 0, "temperature": 311},
        {"id": 1, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100437", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 1, "temperature": 313},
        {"id": 2, "status": 0, "model": "DC NVMe SSD 3840GB", "serial": "S5KNB0R200118", "firmware": "EDA7302Q",
         "lba": 7501476528, "ssd_adapter_id": 2, "temperature": 310}
      ],
      "faults": [)" +
           faults + "]}]}";
}

// Most failures end with this text whatever their cause, including a slot that does not exist, so
// the tests tell them apart by the error code and the exit status.
const char kInvalidImage[] = "Invalid firmware image, please check image and try again.";
const char kReboot[] = "please shutdown and boot again to make firmware active.";

using clitest::hexWord;

// The firmware commands of a run, one a line: opcode, CDW1 (backend id),
// CDW10, CDW11, CDW12, CDW14, CDW15, the data length.
std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    for (const LoggedCommand &c : log) {
        // Numbers are in hexadecimal without a prefix, except the length, which is decimal. CDW13
        // and the data bytes are not part of the line; sent() covers the data.
        text += hexWord(c.opc) + " " + hexWord(c.nsid) + " " + hexWord(c.cdw[10]) + " " + hexWord(c.cdw[11]) + " " + hexWord(c.cdw[12]) +
                " " + hexWord(c.cdw[14]) + " " + hexWord(c.cdw[15]) + " len=" + std::to_string(c.len) + "\n";
    }
    return text;
}

// Joins the data in the order it was sent, so a comparison with the image finds a lost, repeated
// or misplaced piece.
std::vector<uint8_t> sent(const std::vector<LoggedCommand> &log) {
    std::vector<uint8_t> bytes;
    for (const LoggedCommand &c : log) bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    return bytes;
}

// The percentage lines between the start line and the final line: at least
// minLines, none above 99, never falling. A job may end before the first poll.
void expectPolling(const std::string &stream, const std::string &finalLine, int minLines = 0) {
    // The number of percentage lines depends on timing, so only their form and order are checked.
    // The ASSERT checks leave this helper only; the calling test goes on after a failure.
    const std::string start = "start to flash NVMe Controller firmware\n";
    ASSERT_EQ(stream.compare(0, start.size(), start), 0) << stream;
    // Keeps the two subtractions below from wrapping around and the start and final lines from
    // overlapping.
    ASSERT_GE(stream.size(), start.size() + finalLine.size());
    ASSERT_EQ(stream.substr(stream.size() - finalLine.size()), finalLine) << stream;
    const std::string middle = stream.substr(start.size(), stream.size() - start.size() - finalLine.size());
    const std::string prefix = "flash NVMe Controller, percentage ";
    // Starting at -1 lets the first line report 0 percent.
    int lines = 0, last = -1;
    for (size_t at = 0; at < middle.size();) {
        const size_t end = middle.find('\n', at);
        // A piece without a line end would mean that a progress line and the final line ran
        // together.
        ASSERT_NE(end, std::string::npos) << middle;
        const std::string line = middle.substr(at, end - at);
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        const int percentage = std::stoi(line.substr(prefix.size()));
        // Equal values are allowed, since two polls may find the same progress.
        EXPECT_GE(percentage, last);
        EXPECT_LE(percentage, 99);
        last = percentage;
        ++lines;
        at = end + 1;
    }
    EXPECT_GE(lines, minLines);
}

class FlashCommand : public ::testing::Test {
protected:
    std::string image(const ImageSpec &spec, const std::string &name = "image.bin") {
        const std::string path = files_.file(name);
        // Kept for the test to compare with what was sent. A second call replaces these bytes and,
        // under the same name, the file too, so only the latest image can be compared.
        bytes_ = qtzemu::testing::firmwareImage(spec);
        qtzemu::testing::writeImage(path, bytes_);
        return path;
    }
    std::vector<std::string> slotView(EmulatedHost &h, const std::vector<std::string> &words) {
        CliResult r = h.run(words);
        return {r.out, r.stream};
    }

    qtztest::TempDir files_;
    std::vector<uint8_t> bytes_;
};

TEST_F(FlashCommand, ControllerImageThenItsRevisionEverywhere) {
    EmulatedHost h(host());
    // 10000 bytes take three segments of 4096: the offsets 0, 400 and 800 count dwords in
    // hexadecimal, and the last segment holds 1808 bytes of the image.
    const std::string path = image(ImageSpec{10000});
    CliResult r = h.run({"flash", "-o", "hba", "-f", path, "-c", "1", "-s", "2"});
    EXPECT_EQ(r.status, 0);
    expectPolling(r.stream, std::string("flash NVMe Controller firmware success, ") + kReboot + "\n");
    EXPECT_EQ(r.out, "");
    // The final command carries the commit action and the slot in one word: action 1 shifted left
    // by three, plus slot 2, gives a.
    EXPECT_EQ(wire(r.commands), "11 0 3ff 0 0 0 0 len=4096\n11 0 3ff 400 0 0 0 len=4096\n"
                                "11 0 3ff 800 0 0 0 len=4096\n10 0 a 0 0 0 0 len=0\n");
    std::vector<uint8_t> padded = bytes_;
    // Controller segments are sent whole, so the last one is filled with zeros up to 12288 bytes.
    // The backend path sends the exact length instead.
    padded.resize(3 * 4096, 0);
    EXPECT_EQ(sent(r.commands), padded);

    // Each run is a new process, so this and the two checks below also show that the emulated
    // controller keeps its new slot and revision between commands.
    CliResult slots = h.run({"flash", "-o", "hba", "-q", "firmware"});
    EXPECT_EQ(slots.out, "Slot count: 3\nActive Slot: 2, Next Active Slot: 0\n");
    EXPECT_EQ(slots.stream, "");
    EXPECT_EQ(slots.status, 0);
    EXPECT_NE(h.run({"identify", "-c", "1"}).stream.find("\nFR:                      1.0.1045\n"), std::string::npos);
    EXPECT_NE(h.run({"info", "-o", "hba"}).stream.find(" 1.0.3.1045\n"), std::string::npos);
}

TEST_F(FlashCommand, PercentagesWhilePolling) {
    // A controller whose flash takes 8 MiB: the first poll comes long before
    // the 1024 segments of a 4 MiB image are through.
    EmulatedHost h(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
                       "identify": {"firmware": "1.0.1042"}}]})");
    // 4 MiB in pieces of 4096 bytes make 1024 downloads; the commit is the 1025th command. The
    // size is what makes at least one percentage line certain enough to demand.
    const std::string path = image(ImageSpec{4u << 20});
    CliResult r = h.run({"flash", "-o", "hba", "-f", path, "-c", "1", "-s", "2"});
    EXPECT_EQ(r.status, 0);
    expectPolling(r.stream, std::string("flash NVMe Controller firmware success, ") + kReboot + "\n", 1);
    EXPECT_EQ(r.commands.size(), 1025u);
}

TEST_F(FlashCommand, RawImage) {
    EmulatedHost h(host());
    // The revision is set apart from the one the other image gives, 1.0.1045, so the identify
    // check below can only pass with this image.
    ImageSpec spec{8192};
    spec.raw = true;
    spec.revision = "1.0.1046";
    spec.version[3] = 1046;
    const std::string path = image(spec);
    // The raw type is given without -c and -s, which it refuses. The commit word is 9, action 1 on
    // slot 1, and a vendor command goes out between the last segment and the commit.
    CliResult r = h.run({"flash", "-o", "hba", "-t", "raw", "-f", path});
    EXPECT_EQ(r.status, 0);
    expectPolling(r.stream, std::string("flash NVMe Controller firmware success, ") + kReboot + "\n");
    EXPECT_EQ(wire(r.commands), "11 0 3ff 0 0 0 0 len=4096\n11 0 3ff 400 0 0 0 len=4096\n"
                                "e2 0 0 0 10be0 0 f5c22006 len=0\n10 0 9 0 0 0 0 len=0\n");
    EXPECT_NE(h.run({"identify", "-c", "1"}).stream.find("\nFR:                      1.0.1046\n"), std::string::npos);
}

TEST_F(FlashCommand, ActivationWithoutImage) {
    EmulatedHost h(host());
    // Action 2 on slot 1 gives 2 * 8 + 1, or 11 in hexadecimal. No file is needed and no data is
    // sent, while action 0 without a file is refused.
    CliResult r = h.run({"flash", "-o", "hba", "-c", "2", "-s", "1"});
    EXPECT_EQ(r.status, 0);
    expectPolling(r.stream, std::string("flash NVMe Controller firmware success, ") + kReboot + "\n");
    EXPECT_EQ(wire(r.commands), "10 0 11 0 0 0 0 len=0\n");
}

// What the engine's result makes of the command.
struct ResultRow {
    const char *name;
    std::string faults;
    ImageSpec spec;
    // Text as it is typed after -s, so it goes into the words unchanged.
    const char *slot;
    std::string finalLine;
    // An exit status has only eight bits, so it is the low byte of the error code: 262 is 0x106
    // and gives 6. When that byte is 0 the status must still be a failure, so 256 gives 1.
    int status;
};

void PrintTo(const ResultRow &row, std::ostream *os) { *os << row.name; }

// WithParamInterface rather than TestWithParam, because the base already derives from
// ::testing::Test and a second copy of it would make the class ambiguous.
class FlashCommandResult : public FlashCommand, public ::testing::WithParamInterface<ResultRow> {};

TEST_P(FlashCommandResult, Worded) {
    const ResultRow &row = GetParam();
    EmulatedHost h(host(row.faults));
    // The action is 1 in every row; only the image, the slot and the fault rules vary.
    CliResult r = h.run({"flash", "-o", "hba", "-f", image(row.spec), "-c", "1", "-s", row.slot});
    EXPECT_EQ(r.status, row.status);
    expectPolling(r.stream, row.finalLine);
}

// All but the magic stays as in an accepted image of the same size, so the refusal can only come
// from the magic.
ImageSpec badMagic() {
    ImageSpec spec{4096};
    spec.magic = "NOTANIMG";
    return spec;
}

// The status word is the type times 256 plus the code. Of the faults on the commit, 0x10B and
// 0x111 count as success that needs a reset, while 0x113 is a failure with its own wording and
// exit status 0x13. These lines start with a capital "Flash", unlike the line of a flash that
// needed no such status.
INSTANTIATE_TEST_SUITE_P(
    Results, FlashCommandResult,
    ::testing::Values(
        ResultRow{"ResetNeeded", R"({"opc": "0x10", "sct": 1, "sc": "0x0B"})", ImageSpec{4096}, "1",
                  std::string("Flash NVMe Controller firmware success, ") + kReboot + "\n", 0},
        ResultRow{"ResetNeededOtherKind", R"({"opc": "0x10", "sct": 1, "sc": "0x11"})", ImageSpec{4096}, "1",
                  std::string("Flash NVMe Controller firmware success, ") + kReboot + "\n", 0},
        ResultRow{"Prohibited", R"({"opc": "0x10", "sct": 1, "sc": "0x13"})", ImageSpec{4096}, "1",
                  "Flash NVMe Controller firmware failed(Firmware commit rohibited)\n", 0x13},
        ResultRow{"NoSuchSlot", "", ImageSpec{4096}, "5",
                  std::string("Flash NVMe Controller firmware failed (error code: 262, ") + kInvalidImage + ")\n", 6},
        ResultRow{"ImageRefused", "", badMagic(), "1",
                  std::string("Flash NVMe Controller firmware failed (error code: 263, ") + kInvalidImage + ")\n", 7},
        // A status word whose low byte is 0 must not exit as success.
        ResultRow{"FailureWithZeroLowByte", R"({"opc": "0x11", "sct": 1, "sc": 0})", ImageSpec{4096}, "1",
                  std::string("Flash NVMe Controller firmware failed (error code: 256, ") + kInvalidImage + ")\n",
                  1}),
    [](const ::testing::TestParamInfo<ResultRow> &info) { return std::string(info.param.name); });

TEST_F(FlashCommand, ImagesThatNeverStart) {
    EmulatedHost h(host());
    // This line stands in place of the usual start line, so expectPolling cannot be used for these
    // cases.
    const std::string startFailed = std::string("start to flash NVMe Controller firmware failed (") + kInvalidImage + ")\n";
    const std::string missing = files_.file("missing.bin");
    CliResult r = h.run({"flash", "-o", "hba", "-f", missing, "-c", "1", "-s", "1"});
    EXPECT_EQ(r.stream, "failed to open file " + missing + "\n" + startFailed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");

    // Larger than the controller's flash.
    r = h.run({"flash", "-o", "hba", "-f", image(ImageSpec{0x10001}), "-c", "1", "-s", "1"});
    // The image is 65537 bytes, one more than the flash holds. The file opens, so the line about a
    // failed open is absent.
    EXPECT_EQ(r.stream, startFailed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");

    // A name longer than the 1023 characters held never opens a shorter one.
    const std::string longName = std::string(1024, 'n');
    r = h.run({"flash", "-o", "hba", "-f", longName, "-c", "1", "-s", "1"});
    EXPECT_EQ(r.stream, "failed to open file " + longName + "\n" + startFailed);
    EXPECT_EQ(r.status, 1);

    // An empty image with an action that downloads: the engine sends nothing.
    const std::string empty = files_.file("empty.bin");
    qtztest::writeFile(empty, "");
    r = h.run({"flash", "-o", "hba", "-f", empty, "-c", "1", "-s", "1"});
    // Unlike the cases above, the start line is printed first, and the failure then comes from the
    // engine as error code 1.
    expectPolling(r.stream, std::string("Flash NVMe Controller firmware failed (error code: 1, ") + kInvalidImage + ")\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");
}

// ---- backend SSDs -----------------------------------------------------------

TEST_F(FlashCommand, BackendImageInChunksThenCommit) {
    EmulatedHost h(host());
    // 6000 bytes split into 4096 and 1904. The second length word is 1904 / 4 - 1 = 475, or 1db,
    // and its percentage is 4096 * 100 / 6000, cut to 68. Each percentage is printed before its
    // chunk is sent, so 100 does not appear.
    ImageSpec spec{6000};
    spec.revision = "EDA7401Q";
    const std::string path = image(spec);
    CliResult r = h.run({"flash", "-o", "pd", "-i", "1", "-f", path, "-c", "1", "-s", "2"});
    EXPECT_EQ(r.stream, std::string("Download firmware percentage:0\nDownload firmware percentage:68\n") +
                            "Flash NVMe Controller disk 1 firmware success, " + kReboot + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Backend commands travel inside a vendor opcode: the second field is the disk id, and CDW14
    // carries the opcode meant for the SSD, 11 for the download and 10 for the commit.
    EXPECT_EQ(wire(r.commands), "c3 1 3ff 0 0 11 0 len=4096\nc3 1 1db 400 0 11 0 len=1904\nc3 1 a 0 0 10 0 len=0\n");
    EXPECT_EQ(sent(r.commands), bytes_);  // exactly the image, not one byte more
    EXPECT_EQ(h.run({"flash", "-o", "pd", "-i", "1", "-q", "firmware"}).out,
              "Slot count: 3\nActive Slot: 2, Next Active Slot: 0\n");
    EXPECT_NE(h.run({"info", "-o", "pd", "-i", "1"}).stream.find("EDA7401Q"), std::string::npos);
}

TEST_F(FlashCommand, BackendCommitDwordAndDebugTraces) {
    EmulatedHost h(host());
    const std::string path = image(ImageSpec{4100});
    // Tracing is switched on by a line of its own on standard input and holds for the commands
    // after it, so the test needs a session rather than a single command line. "hd" is accepted as
    // another word for the backend object.
    CliResult r = h.runRaw({}, "--debug\nflash -o hd -i 2 -f " + path + " -c 3 -s 2 -b 1\nexit\n");
    EXPECT_EQ(r.status, 0);
    // The last chunk is a single dword, so its zero-based length word is 0x0. The commit word
    // joins boot partition 1 in the top bit, action 3 times 8, and slot 2: 0x80000000 + 0x18 + 2.
    const std::string expected = "total_size: 4100\n"
                                 "count: 0, offset: 0\nDownload firmware percentage:0\n"
                                 "admin_cmd.CDW[10]: 0x3ff\nadmin_cmd.CDW[11]: 0x0\nadmin_cmd.CDW[14]: 0x11\n"
                                 "count: 1, offset: 4096\nDownload firmware percentage:99\n"
                                 "It is last page: current data length: 4\n"
                                 "offset: 4096, data length: 4, total_size: 4100\n"
                                 "admin_cmd.CDW[10]: 0x0\nadmin_cmd.CDW[11]: 0x400\nadmin_cmd.CDW[14]: 0x11\n"
                                 "admin_cmd.CDW[0]: 0xc3\nadmin_cmd.CDW[1]: 0x2\nadmin_cmd.CDW[10]: 0x8000001a\n"
                                 "admin_cmd.CDW[14]: 0x10\nerrStatus: 0x0\n"
                                 "Flash NVMe Controller disk 2 firmware success, " +
                                 std::string(kReboot) + "\n";
    // Looked up inside the output, because a session prints other text around the command.
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    std::string tail;
    // runRaw keeps the start-up commands, so the backend ones are picked out by their opcode.
    for (const LoggedCommand &c : r.commands)
        if (c.opc == 0xC3) tail += hexWord(c.cdw[10]) + " " + hexWord(c.cdw[11]) + " " + std::to_string(c.len) + "\n";
    EXPECT_EQ(tail, "3ff 0 4096\n0 400 4\n8000001a 0 0\n");
}

// The stream is compared in full here. Backend progress is printed once per chunk and not by the
// clock, so it is the same on each run.
struct BackendRow {
    const char *name;
    std::string faults;
    size_t size;  // 0: an empty file
    std::string stream;
    int status;
    std::string wire;
};

void PrintTo(const BackendRow &row, std::ostream *os) { *os << row.name; }

class FlashCommandBackend : public FlashCommand, public ::testing::WithParamInterface<BackendRow> {};

TEST_P(FlashCommandBackend, Outcome) {
    const BackendRow &row = GetParam();
    EmulatedHost h(host(row.faults));
    std::string path = files_.file("empty.bin");
    if (row.size != 0)
        path = image(ImageSpec{row.size});
    else
        qtztest::writeFile(path, "");
    // The disk is 0 in each row, which the wording in kDiskFailed relies on, and action 1 on slot
    // 1 makes the commit word 9.
    CliResult r = h.run({"flash", "-o", "pd", "-i", "0", "-f", path, "-c", "1", "-s", "1"});
    EXPECT_EQ(r.stream, row.stream);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(wire(r.commands), row.wire);
}

// Starts with a line end of its own, so a blank line separates it from any percentages above it.
const std::string kDiskFailed =
    std::string("\nStart to flash NVMe Controller disk 0 firmware failed (") + kInvalidImage + ")\n";

// 4099 is 1024 dwords and 3 bytes over, so nothing is sent. In ChunkFails the rule skips one
// matching command and hits the second chunk; its 50 percent is already printed by then, and no
// commit may follow a failed download. The exit status is the low byte of the status word: 0x114
// gives 0x14 and 0x20B gives 0x0B, while 0x10B counts as success and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FlashCommandBackend,
    ::testing::Values(
        // The last bytes of an image that is not whole dwords would never
        // reach the SSD: refused before anything is sent.
        BackendRow{"NotWholeDwords", "", 4099, kDiskFailed, 1, ""},
        BackendRow{"Empty", "", 0, kDiskFailed, 1, ""},
        BackendRow{"ChunkFails", R"({"opc": "0xC3", "cdw14": "0x11", "skip": 1, "sct": 1, "sc": "0x14"})", 8192,
                   "Download firmware percentage:0\nDownload firmware percentage:50\n" + kDiskFailed, 0x14,
                   "c3 0 3ff 0 0 11 0 len=4096\nc3 0 3ff 400 0 11 0 len=4096\n"},
        BackendRow{"CommitNeedsReset", R"({"opc": "0xC3", "cdw14": "0x10", "sct": 1, "sc": "0x0B"})", 4096,
                   "Download firmware percentage:0\nFlash NVMe Controller disk 0 firmware success, " +
                       std::string(kReboot) + "\n",
                   0, "c3 0 3ff 0 0 11 0 len=4096\nc3 0 9 0 0 10 0 len=0\n"},
        // Only SCT 1 SC 0Bh asks for a reset; the same code of another type fails.
        BackendRow{"OtherTypeWithLowByte0B", R"({"opc": "0xC3", "cdw14": "0x10", "sct": 2, "sc": "0x0B"})", 4096,
                   "Download firmware percentage:0\nFlash NVMe Controller disk 0 firmware failed.\n", 0x0B,
                   "c3 0 3ff 0 0 11 0 len=4096\nc3 0 9 0 0 10 0 len=0\n"}),
    [](const ::testing::TestParamInfo<BackendRow> &info) { return std::string(info.param.name); });

TEST_F(FlashCommand, BackendImageNotOpenable) {
    EmulatedHost h(host());
    const std::string missing = files_.file("missing.bin");
    CliResult r = h.run({"flash", "-o", "pd", "-i", "0", "-f", missing, "-c", "1", "-s", "1"});
    // Only the open failure is printed: the line about a failed start does not follow it, as it
    // does for a controller image.
    EXPECT_EQ(r.stream, "failed to open file " + missing + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(wire(r.commands), "");
}

// ---- slot views --------------------------------------------------------------

class FlashCommandSlots : public ::testing::TestWithParam<CommandCase> {};

// The fault rules have to be in the host before it starts, so they are taken from the case here
// and not left to the word list.
TEST_P(FlashCommandSlots, View) { clitest::expectCase(host(GetParam().faults), "flash", GetParam(), wire); }

// The view takes two steps: an identify for the slot count, then the firmware log for the active
// slots. If the first fails, the second is not sent; if the second fails, the count is already
// printed. The log word 7f0003 asks for 7f + 1 dwords, the 512 bytes seen as the length, of log
// page 3. For a backend the inner opcode moves to CDW14 and the namespace to CDW15. A failed view
// still exits with 0.
INSTANTIATE_TEST_SUITE_P(
    Views, FlashCommandSlots,
    ::testing::Values(
        CommandCase{"Controller", "", {"-o", "hba", "-q", "firmware"}, "",
                    "Slot count: 3\nActive Slot: 1, Next Active Slot: 0\n", 0,
                    "6 0 1 0 0 0 0 len=4096\n2 ffffffff 7f0003 0 0 0 0 len=512\n"},
        CommandCase{"Backend", "", {"-o", "pd", "-i", "2", "--slot_info=firmware"}, "",
                    "Slot count: 3\nActive Slot: 1, Next Active Slot: 0\n", 0,
                    "c2 2 1 0 0 6 0 len=4096\nc2 2 7f0003 0 0 2 ffffffff len=512\n"},
        CommandCase{"BackendIdentifyFails", R"({"opc": "0xC2", "cdw14": 6, "sct": 0, "sc": 2})",
                    {"-o", "pd", "-i", "0", "-q", "firmware"}, "",
                    "Invalid Field in Command (Status Code: 0x2)\nGet Firmware Slot Count Fail\n", 0,
                    "c2 0 1 0 0 6 0 len=4096\n"},
        // Every non-zero status word is a failure, also one whose low byte is 0.
        CommandCase{"LogFailsWithZeroLowByte", R"({"opc": 2, "cdw10": "0x7F0003", "sct": 1, "sc": 0})",
                    {"-o", "hba", "-q", "firmware"}, "",
                    "Slot count: 3\nCompletion Queue Invalid (Status Code: 0x100)\nGet Firmware Slot Information Fail\n",
                    0, "6 0 1 0 0 0 0 len=4096\n2 ffffffff 7f0003 0 0 0 0 len=512\n"},
        CommandCase{"NoSuchBackend", "", {"-o", "pd", "-i", "9", "-q", "firmware"}, "",
                    "Invalid Field in Command (Status Code: 0x2)\nGet Firmware Slot Count Fail\n", 0,
                    "c2 9 1 0 0 6 0 len=4096\n"}),
    clitest::caseName);

// ---- refusals: nothing is sent -----------------------------------------------

class FlashCommandRefusal : public ::testing::TestWithParam<CommandCase> {};

// The host has no fault rules, so what each row prints comes from the command line alone.
TEST_P(FlashCommandRefusal, SendsNothing) { clitest::expectCase(host(), "flash", GetParam(), wire); }

// Built from the command's own help tables, so a change of the help text needs no change here.
std::string helpPage() { return clitest::helpPageOf(flash_sh, flash_help); }

TEST(FlashCommandWord, AloneShowsTheHelpPage) { clitest::expectWordAlone(host(), "flash", helpPage(), wire); }

// The image names do not exist, so a row would report a failed open if the options were checked
// too late. Values are checked at their edges: id 65536 is one above sixteen bits, and action 8 is
// one above three bits. In RepeatBeforeBadValue both messages appear, the bad value first. A query
// without an object is reported but exits with 0, as the help page does; the other rows exit with
// 1, and an unknown option does so without a message in either output.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FlashCommandRefusal,
    ::testing::Values(
        CommandCase{"Help", "", {"-o", "hba", "-h"}, helpPage(), "", 0, ""},
        CommandCase{"HbaWithId", "", {"-o", "hba", "-i", "0", "-f", "img.bin", "-c", "1", "-s", "1"},
                    "'-o hba' does not support '-i' action\n", "", 1, ""},
        CommandCase{"PdWithoutId", "", {"-o", "pd", "-f", "img.bin", "-c", "1", "-s", "1"},
                    "flash: option -i is required\n", "", 1, ""},
        CommandCase{"PdWithoutFileOrId", "", {"-o", "pd", "-c", "1", "-s", "1"},
                    "flash: option -f is required\nflash: option -i is required\n", "", 1, ""},
        CommandCase{"NoFile", "", {"-o", "hba", "-c", "0", "-s", "1"}, "flash: option -f is required\n", "", 1, ""},
        CommandCase{"NoSlotNorAction", "", {"-o", "hba", "-f", "img.bin"},
                    "flash: option -c is required\nflash: option -s is required\n", "", 1, ""},
        CommandCase{"SlotTooHigh", "", {"-o", "hba", "-f", "img.bin", "-s", "9"},
                    "-s : invalid firmware slot '9'.\n", "", 1, ""},
        CommandCase{"ActionTooHigh", "", {"-o", "hba", "-f", "img.bin", "-c", "8", "-s", "1"},
                    "-c : invalid commit action '8'.\n", "", 1, ""},
        CommandCase{"BootPartitionTooHigh", "", {"-o", "pd", "-b", "2"}, "-b : invalid boot partition id '2'.\n", "", 1, ""},
        CommandCase{"LongSlotWithoutValue", "", {"-o", "hba", "-f", "img.bin", "--fs", "1"},
                    "-s : invalid firmware slot ''.\n", "", 1, ""},
        CommandCase{"IdNotANumber", "", {"-o", "pd", "-i", "x1"}, "-i : invalid id 'x1'.\n", "", 1, ""},
        CommandCase{"IdTooLarge", "", {"-o", "pd", "-i", "65536", "-f", "img.bin", "-c", "1", "-s", "1"},
                    "-i : invalid id '65536'.\n", "", 1, ""},
        CommandCase{"IdEmpty", "", {"-o", "pd", "-i", "", "-f", "img.bin", "-c", "1", "-s", "1"},
                    "-i : invalid id ''.\n", "", 1, ""},
        CommandCase{"BadType", "", {"-t", "full"}, "-t : invalid type 'full'\n", "", 1, ""},
        CommandCase{"BadObject", "", {"-o", "vd"}, "-o : invalid object 'vd'\n", "", 1, ""},
        CommandCase{"BadQuery", "", {"-o", "hba", "-q", "slots"}, "-q : invalid query 'slots'\n", "", 1, ""},
        CommandCase{"FileTwice", "", {"-o", "hba", "-f", "a", "-f", "b", "-c", "1", "-s", "1"},
                    "Duplicated option specified.\n", "", 1, ""},
        CommandCase{"RepeatBeforeBadValue", "", {"-c", "1", "-c", "1", "-s", "9"}, "-s : invalid firmware slot '9'.\n"
                    "Duplicated option specified.\n", "", 1, ""},
        CommandCase{"RawWithAction", "", {"-o", "hba", "-t", "raw", "-f", "raw.bin", "-c", "1"},
                    "'-t raw' does not support '-c' action\n", "", 1, ""},
        CommandCase{"RawWithSlot", "", {"-o", "hba", "-t", "raw", "-f", "raw.bin", "-s", "1"},
                    "'-t raw' does not support '-s' action\n", "", 1, ""},
        CommandCase{"QueryWithoutObject", "", {"-q", "firmware"}, "flash: option -o is required\n",
                    "Unknown slot information request.\n", 0, ""},
        CommandCase{"QueryHbaWithId", "", {"-o", "hba", "-i", "0", "-q", "firmware"}, "illegal option 'i'\n", "", 1, ""},
        CommandCase{"UnknownOption", "", {"-o", "hba", "-z"}, "", "", 1, ""}),
    clitest::caseName);

}  // namespace
