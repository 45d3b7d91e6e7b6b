// The dumphba command end to end (raw on stream, into a file, the view) and
// its view of crafted images; the image the emulated controller builds
// follows the settings that set and log change.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Functions/simple/dumphba.h"
#include "array_cli.h"
#include "command_case.h"
#include "commands.h"
#include "print_capture.h"
#include "qtz_hba_info.h"

namespace {

using clitest::CommandCase;
using clitest::caseName;
using clitest::EmulatedHost;

// The faults text goes between the brackets of the faults array, so an empty argument gives an
// empty list and any other must be complete JSON objects. The config values are the starting state
// that the set command changes further down.
std::string dumpHost(const std::string &faults = "") {
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "pci": {"sdid": "0x0101"}, "identify": {"serial": "QTZ3B07C0B4D1127"},
        "info": {"features": "0x0E", "support_bga_feature": "0x13", "max_ns": 32},
        "config": {"auto_rebuild_on": 1, "bga_rate": 2}, "faults": [)" +
           faults + "]}]}";
}

// The braces hold CDW10 to CDW15. 0x3FF is 1023, one less than the 1024 dwords that make up the
// 4096 bytes of the reply, so the two numbers have to change together.
std::string imageRead() {
    return arraytest::line("vmhba2", 0xE2, 0, {0x3FF, 0, 0xFE0, 0, 0, 0}, 1, 4096) + "\n";
}

// Each command ends in a newline, which is why imageRead() adds one too. A run that sent nothing
// gives an empty string, and that is what the refused rows expect.
std::string wire(const std::vector<qtzemu::testing::LoggedCommand> &commands) {
    std::string text;
    for (const std::string &l : arraytest::lines(commands)) text += l + "\n";
    return text;
}

using clitest::rawText;

// The arguments are the finished texts in the order the page prints them, so a test states the hex
// digits and words itself and no formatting rule is shared with the command.
std::string view(const char *zlf, const char *sriov, const char *debugDump, const char *vpd, const char *level,
                 const char *function, const char *gpioLevel, const char *value, const char *setDefault) {
    // snprintf cuts a longer page short without failing, so if rows are added the whole page and
    // its terminator must still fit here.
    char text[1024];
    snprintf(text, sizeof text,
             "\n\n"
             "ZLF Function:                    %s\n"
             "SRIOV Function:                  %s\n"
             "Debug message in SPI:            %s\n"
             "MI-VPD buffer switch:            %s\n"
             "Debug Level:                     %s\n"
             "[GPIO Feature]                   \n"
             "  Function Switch:               %s\n"
             "  Level:                         %s\n"
             "  Value:                         %s\n"
             "  Set Default:                   %s\n"
             "\n\n",
             zlf, sriov, debugDump, vpd, level, function, gpioLevel, value, setDefault);
    return text;
}

// This and kSuccess must stay above kCases, because the objects of one source file are initialized
// from top to bottom and the table copies both strings.
const std::string kDefaultView = view("Off", "Off", "On", "EEPROM", "Normal", "0x30", "0x30", "0x30", "Off");
const std::string kSuccess = "cmd success\n";

class DumphbaCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(DumphbaCommand, ReadsAndPrints) { clitest::expectCase(dumpHost(GetParam().faults), "dumphba", GetParam(), wire); }

// A refused option leaves the last column empty, since nothing may be sent, but the exit status
// differs: another action ends with 0 and a repeated one with 1. In ReadFails the fault matches
// CDW12 0xFE0, whose low byte is class 0xE0 and whose next byte is 15. The command is still
// logged, and sct 1 with sc 0 is shown as 0x100.
const CommandCase kCases[] = {
    {"Show", "", {"-a", "show"}, kDefaultView + kSuccess, "", 0, imageRead()},
    {"ShowInAnyCase", "", {"--action=SHOW"}, kDefaultView + kSuccess, "", 0, imageRead()},
    {"OtherAction", "", {"-a", "raw"}, "-a : invalid action 'raw'.\n", "", 0, ""},
    {"ShowTwice", "", {"-a", "show", "-a", "show"}, "Duplicated option specified.\n", "", 1, ""},
    {"LongShowIsNoOption", "", {"--show"}, "", "", 0, ""},
    {"Help", "", {"-h"}, clitest::helpPageOf(simple_dumphba_sh, simple_dumphba_help), "", 0, ""},
    {"FileThatDoesNotOpen", "", {"-a", "show", "--outputfile=/nonexistent-dir/hba"}, "File is not exist.\n", "", 1, ""},
    {"ReadFails", R"({"opc": "0xE2", "class": "0xE0", "sub": 15, "sct": 1, "sc": 0})", {"-a", "show"},
     "\nUnable to dump NVMe Controller info from NVMe Controller 0\n",
     "Completion Queue Invalid (Status Code: 0x100)\n", 1, imageRead()},
};
INSTANTIATE_TEST_SUITE_P(Dumphba, DumphbaCommand, ::testing::ValuesIn(kCases), caseName);

// The whole reply into the file (the view is not printed then), and the
// same bytes as the raw dump on stream.
TEST(DumphbaFile, HoldsTheWholeReplyAsTheRawDumpShowsIt) {
    EmulatedHost h(dumpHost());
    qtztest::TempDir dir;
    clitest::CliResult r = h.run({"dumphba", "-a", "show", "-1", dir.file("hba.bin")});
    EXPECT_EQ(r.stream, kSuccess);
    EXPECT_EQ(wire(r.commands), imageRead());
    const std::string bytes = qtztest::readFile(dir.file("hba.bin"));
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(0, 8), "QTZHBAIF");
    // The serial number from dumpHost fills the 16 bytes from offset 464 (448 + 16) without a
    // terminator.
    EXPECT_EQ(bytes.substr(448 + 16, 16), "QTZ3B07C0B4D1127");
    // The image takes the first 512 bytes and the other 3584 are zero. The count constructor is
    // needed, since a literal would end at its first zero byte.
    EXPECT_EQ(bytes.substr(512), std::string(4096 - 512, '\0'));
    // Unlike a repeated action, a repeated output name is accepted. The first file is created but
    // stays empty, the last one gets the reply, and the double quotes are not part of its name.
    r = h.run({"dumphba", "-a", "show", "--outputfile", dir.file("other.bin"), "--outputfile=\"" + dir.file("hba2.bin") + "\""});
    EXPECT_EQ(qtztest::readFile(dir.file("other.bin")), "");
    EXPECT_EQ(qtztest::readFile(dir.file("hba2.bin")), bytes);
    r = h.run({"dumphba", "-o", "x"});  // an unknown option sends nothing
    EXPECT_EQ(wire(r.commands), "");
    r = h.runAsTyped({"dumphba"});  // the command word alone dumps the raw block
    EXPECT_EQ(r.out, rawText(bytes) + kSuccess);
    EXPECT_EQ(r.status, 0);
}

// The image shows what set and log -a off changed.
TEST(DumphbaImage, FollowsTheControllerState) {
    EmulatedHost h(dumpHost());
    qtztest::TempDir dir;
    // Each run is a new qtz_cli process, so what set and log change has to outlast the process
    // that sent it. ASSERT stops here because the checks below mean nothing if a change failed.
    ASSERT_EQ(h.run({"set", "-o", "hba", "-i", "0", "-a", "off", "-r", "low"}).status, 0);
    ASSERT_EQ(h.run({"log", "-a", "off"}).status, 0);
    clitest::CliResult r = h.run({"dumphba", "--outputfile=" + dir.file("hba.bin")});
    const std::string bytes = qtztest::readFile(dir.file("hba.bin"));
    ASSERT_EQ(bytes.size(), 4096u);
    // The position is the offset of the raid block plus that of the field inside it. The elements
    // are plain char, so an expected value of 0x80 or more would need a cast where char is signed.
    EXPECT_EQ(bytes[offsetof(hba_info, raid) + offsetof(raid_settings, Auto_Rebuild_On)], 0);
    EXPECT_EQ(bytes[offsetof(hba_info, raid) + offsetof(raid_settings, Bga_Rate)], 0x20);
    EXPECT_EQ(bytes[offsetof(hba_info, raid) + offsetof(raid_settings, RAID_Mode)], 1);
    r = h.run({"dumphba", "-a", "show"});
    // The third value alone differs from kDefaultView: log -a off turned the debug message from On
    // to Off.
    EXPECT_EQ(r.stream, view("Off", "Off", "Off", "EEPROM", "Normal", "0x30", "0x30", "0x30", "Off") + kSuccess);
}

// The board switches the board-function commands set are in the image.
TEST(DumphbaImage, ShowsTheBoardSwitches) {
    EmulatedHost h(dumpHost());
    // The settings add up over six separate runs, and the failing command's first word is printed
    // if one does not end with 0.
    for (const std::vector<std::string> &words : std::vector<std::vector<std::string>>{
             {"zlf", "-a", "on"},
             {"sriov", "-a", "on"},
             {"vpd", "-t", "spi"},
             {"debuglv", "-t", "1"},
             {"gpio", "--func-switch=0xF0", "--level=0xC0", "--value=0x30", "--set-default=yes"},
             {"inverse", "-a", "inverse"}})
        ASSERT_EQ(h.run(words).status, 0) << words[0];
    clitest::CliResult r = h.run({"dumphba", "-a", "show"});
    EXPECT_EQ(r.stream, view("On", "On", "On", "SPI", "Error only", "0xf0", "0xc0", "0x30", "On") + kSuccess);
    qtztest::TempDir dir;
    r = h.run({"dumphba", "--outputfile=" + dir.file("hba.bin")});
    const std::string bytes = qtztest::readFile(dir.file("hba.bin"));
    ASSERT_EQ(bytes.size(), 4096u);
    // The view has no row for the inverse setting, so it is read from the dumped bytes.
    EXPECT_EQ(bytes[offsetof(hba_info, gpio) + offsetof(gpio_settings, inversed_gpio_8_9_10_11)], 1);
}

// The view of crafted images: each switch, and bytes other than 0 and 1.
TEST(DumphbaView, ReadsItsFields) {
    std::vector<QTZ_U8> block(4096, 0);
    hba_info image = {};
    image.adatper.flash_tools_enable = 1;
    // 7 and the 2 below show that a value other than 0 counts as set, not just 1. debug_dump stays
    // 0, which gives the one Off in the expected page.
    image.adatper.sriov_enable = 7;
    image.adatper.vpd_buf_switch = 2;
    image.adatper.fw_log_level = 0;
    image.gpio.switch_setting.enable = 0xF0;
    image.gpio.switch_setting.active_high_low = 0xDEADBEEF;
    image.gpio.switch_setting.default_value = 0;
    image.gpio.switch_setting.set_default_from_hba_info = 1;
    memcpy(block.data(), &image, sizeof image);
    EXPECT_EQ(captureStream([&] { _showSpecificData(block.data(), block.size()); }),
              view("On", "On", "Off", "SPI", "Normal", "0xf0", "0xdeadbeef", "0x0", "On"));
    // Clearing the whole image first keeps the fields of the first half, such as the GPIO values,
    // out of the second page.
    image = {};
    image.adatper.debug_dump = 1;
    image.adatper.fw_log_level = 1;
    memcpy(block.data(), &image, sizeof image);
    EXPECT_EQ(captureStream([&] { _showSpecificData(block.data(), block.size()); }),
              view("Off", "Off", "On", "EEPROM", "Error only", "0x0", "0x0", "0x0", "Off"));
    // A block shorter than the image is not read.
    EXPECT_EQ(captureStream([&] { _showSpecificData(block.data(), 511); }), "");
}

}  // namespace

namespace {

TEST(DumphbaTraces, WhileDebugging) {
    EmulatedHost h(dumpHost());
    // runRaw adds no redirection of its own, so the test names a file and reads it back itself.
    const std::string streamFile = h.host() + ".out";
    h.runRaw({"--vid=0x1F9A", "-output", streamFile}, "--debug\ndumphba -a show\nexit\n");
    // The trace and the page are searched for as one piece, which fixes their order while allowing
    // other text from the session around them.
    EXPECT_NE(qtztest::readFile(streamFile)
                  .find("CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x00000fe0\n" + kDefaultView + kSuccess),
              std::string::npos);
}

}  // namespace
