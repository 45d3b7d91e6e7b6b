// The OEM data commands: oemdata, in no command table, through its own row
// in a child process on an emulated host (the block it writes, byte for
// byte, and the NQN refresh after it); the hidden getoemdata end to end;
// and the getoemdata routine's print mode.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Functions/simple/oemdata.h"
#include "Functions/simple/unregistered.h"
#include "array_cli.h"
#include "child_run.h"
#include "commands.h"
#include "qtz_api.h"
#include "shell_capture.h"

namespace {

using arraytest::ChildRun;
using arraytest::dataText;
using arraytest::inChild;
using arraytest::line;

const char *const kSerial = "QTZ3B07C0B4D1127";

// A controller whose NQN ends with its serial, with its OEM data area
// given as hexadecimal text (none when empty) and its fault rules.
std::string oemHost(const std::string &area = "", const std::string &faults = "[]") {
    // The `oem_area` key brings its own trailing comma, which keeps the JSON valid both with and
    // without it. The serial appears again at the end of the NQN, so a test can tell from the NQN
    // alone which serial is in force.
    return std::string(R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"serial": ")") + kSerial + R"(", "model": "QTZ NVMe RAID Controller",
                   "subnqn": "nqn.2021-06.com.qtz:nvme-raid:)" + kSerial + R"("},
      "info": {"port_count": 1, "max_pd": 1, "features": "0x0E"},)" +
           (area.empty() ? "" : "\"oem_area\": \"" + area + "\",") + R"(
      "faults": )" + faults + R"(
  }]})";
}

std::string hexOf(const std::vector<uint8_t> &bytes) {
    std::string s;
    // Two digits and the terminating null.
    char two[3];
    for (uint8_t b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// A 4096-byte area whose block has the ids, serial and model, sealed with
// its zero checksum (then spoilt as asked), followed by a pattern.
enum Spoil { kNone, kChecksumOffByOne, kSign, kLength4097 };
// The serial must fit its 20-byte field and the model its 40-byte field, as both are copied by
// their own length. The result is used both as the area the host starts with and as the area a
// write is expected to carry.
std::vector<uint8_t> oemArea(uint16_t vid, uint16_t did, const std::string &sn, const std::string &model,
                             Spoil spoil = kNone, bool pattern = true) {
    std::vector<uint8_t> a(4096, 0);
    NVMEOEMData b;
    memset(&b, 0, sizeof b);
    memcpy(b.sign, "QTZ ", 4);
    b.data_length = 136;
    b.data_offset = 12;
    b.subsystemVID = vid;
    b.subDevID = did;
    // Both fields are padded with blanks and have no terminating null, so a reader has to go by
    // the field size.
    memset(b.SN, ' ', sizeof b.SN);
    memset(b.model, ' ', sizeof b.model);
    memcpy(b.SN, sn.data(), sn.size());
    memcpy(b.model, model.data(), model.size());
    // Must come after the other fields are set and while the checksum field is still zero from the
    // memset. Mode 0 gives the negated sum of the 34 words; stored in the block, it brings their
    // total to 0.
    b.zerochksum = QTZ_OEMChecksum(&b, 136, 0);
    // The spoiling follows the sealing; done earlier, the checksum would be computed over the
    // changed block and match it.
    if (spoil == kChecksumOffByOne) b.zerochksum += 1;
    if (spoil == kSign) b.sign[3] = 0;
    if (spoil == kLength4097) b.data_length = 4097;
    memcpy(a.data(), &b, sizeof b);
    // The pattern starts at 256 and runs to the end of the area: byte 256 is 256 * 3 + 1 = 769,
    // cut to 01h. It lets a test see that a write carries back what the read returned beyond the
    // block.
    if (pattern)
        for (size_t i = 256; i < 4096; ++i) a[i] = static_cast<uint8_t>(i * 3 + 1);
    return a;
}

// CDW10 is the dword count less one, 4096 / 4 - 1 = 0x3FF. CDW12 has the class E0h in its low byte
// and the subcommand 04h above it, the same pair that the fault rules name as "class" and "sub".
const std::string kRead = line("vmhba2", 0xE2, 0, {0x3FF, 0, 0x04E0, 0, 0, 0}, 1, 4096);
// The expected write covers the whole 4096-byte area, not just the block, with subcommand 13h in
// CDW12.
std::string write(const std::vector<uint8_t> &area) {
    return line("vmhba2", 0xC7, 0, {0x3FF, 0, 0x13E0, 0, 0, 0}, 0, 4096) + dataText(area);
}
// Identify with CNS 1, the controller structure, from which the cached NQN is refreshed after a
// write.
const std::string kIdentify = line("vmhba2", 0x06, 0, {1, 0, 0, 0, 0, 0}, 1, 4096);

// Runs the oemdata row with the words, then prints the cached NQN.
std::function<int()> oemdata(const std::vector<std::string> &words, bool debug = false) {
    return [words, debug] {
        // Set both ways, so the outcome doesn't depend on the value the child starts with.
        dbg_enable = debug ? 1 : 0;
        shelltest::Words w(words);
        const int result = simple_oemdata_row.cmdHandler(w.argc(), w.argv(), &simple_oemdata_row);
        // The cached NQN lives in the child's memory, so printing it to `stream` is how the parent
        // gets to compare it. The precision stops the print after 92 characters at most.
        fprintf(stream, "[nqn %.92s]", QTZ_Adapter_GetDeviceSUBNQN(0));
        return result;
    };
}

// The prefix has 30 characters and the serial up to 20, so the resize to 60 pads and never cuts.
// For "AB CD" that is 35 characters and 25 blanks, then the digit 0.
std::string nqnAfter(const std::string &serial) {
    std::string nqn = "nqn.2021-06.com.qtz:nvme-raid:" + serial;
    nqn.resize(60, ' ');
    return "[nqn " + nqn + "0]";
}

const std::string kDefaultModel = "Zelkora_NVMe_Controller";
const std::string kHelp = std::string("Description") + simple_oemdata_sh + simple_oemdata_help;

// With no block to keep, the serial is blank and the model is the default one. The area beyond the
// block is zero, hence no pattern in the expected write.
TEST(OemdataCommand, NoBlockOnTheControllerWritesTheDefaults) {
    const ChildRun r = inChild(oemHost(), oemdata({"oemdata", "-v", "0x1234", "-d", "5"}));
    const std::vector<uint8_t> expected = oemArea(0x1234, 5, "", kDefaultModel, kNone, false);
    EXPECT_EQ(r.stream, "Set OEM data success.\n" + nqnAfter(""));
    EXPECT_EQ(r.status, 0);
    // The order matters: the read supplies the area to be changed, and Identify has to follow the
    // write to return the NQN with the new serial.
    EXPECT_EQ(r.sent, (std::vector<std::string>{kRead, write(expected), kIdentify}));
    // The zero checksum makes the 34 words of bytes 0 to 135 add up to 0.
    EXPECT_EQ(QTZ_OEMChecksum(expected.data(), 136, 1), 0u);
}

// Replaces just the two ids, which the command requires, and seals the block again. Comparing all
// 4096 bytes shows that the serial, the model and the pattern went back unchanged. The long
// options take their values after '=' and in hexadecimal.
TEST(OemdataCommand, ValidBlockKeepsItsSerialAndModelAndTheRestOfTheArea) {
    const std::vector<uint8_t> area = oemArea(0x1111, 0x2222, "OEM-SN-1", "OEM Model");
    const ChildRun r = inChild(oemHost(hexOf(area)), oemdata({"oemdata", "--ssvid=0xabcd", "--sdid=0x0102"}));
    std::vector<uint8_t> expected = oemArea(0xABCD, 0x0102, "OEM-SN-1", "OEM Model");
    EXPECT_EQ(r.sent, (std::vector<std::string>{kRead, write(expected), kIdentify}));
    EXPECT_EQ(r.stream, "Set OEM data success.\n" + nqnAfter("OEM-SN-1"));
}

TEST(OemdataCommand, GivenSerialAndModelReplaceThoseOfTheBlockAndTheNqnFollows) {
    const std::vector<uint8_t> area = oemArea(0x1111, 0x2222, "OEM-SN-1", "OEM Model");
    // The double quotes are stripped before the serial is stored: five characters, padded with
    // blanks to 20. The model has a blank too and comes without quotes, as one word of the
    // argument list.
    const ChildRun r = inChild(oemHost(hexOf(area)),
                               oemdata({"oemdata", "-v", "1", "-d", "2", "-s", "\"AB CD\"", "-m", "New Model"}));
    EXPECT_EQ(r.sent, (std::vector<std::string>{kRead, write(oemArea(1, 2, "AB CD", "New Model")), kIdentify}));
    EXPECT_EQ(r.stream, "Set OEM data success.\n" + nqnAfter("AB CD"));
}

// A wrong checksum, a wrong signature or a length beyond the 4096-byte area each make the block
// count as absent, so its serial and model are dropped.
TEST(OemdataCommand, BlocksThatFailTheirChecksFallBackToTheDefaults) {
    for (Spoil spoil : {kChecksumOffByOne, kSign, kLength4097}) {
        const std::vector<uint8_t> area = oemArea(0x1111, 0x2222, "OEM-SN-1", "OEM Model", spoil);
        const ChildRun r = inChild(oemHost(hexOf(area)), oemdata({"oemdata", "-v", "7", "-d", "8"}));
        // The pattern is still expected: an invalid block is replaced, but the rest of the area
        // goes back as it was read.
        std::vector<uint8_t> expected = oemArea(7, 8, "", kDefaultModel);
        ASSERT_EQ(r.sent.size(), 3u) << spoil;
        EXPECT_EQ(r.sent[1], write(expected)) << spoil;
        EXPECT_EQ(r.status, 0);
    }
}

// Without the old area there is nothing to merge into, so a failed read must end the command
// before the write. The fault rule matches the read by opcode, class and subcommand, and its
// status code 2 becomes the result.
TEST(OemdataCommand, FailedReadWritesNothing) {
    const std::vector<uint8_t> area = oemArea(0x1111, 0x2222, "OEM-SN-1", "OEM Model");
    const ChildRun r = inChild(oemHost(hexOf(area), R"([{"opc": "0xE2", "class": "0xE0", "sub": 4, "sc": 2}])"),
                               oemdata({"oemdata", "-v", "7", "-d", "8"}));
    // The block stays, and with it the NQN that names its serial.
    EXPECT_EQ(r.stream, "Read OEM data failed.(error code: 0x02)\n" + nqnAfter("OEM-SN-1"));
    EXPECT_EQ(r.out, "");  // the read is silent
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.sent, std::vector<std::string>{kRead});
}

// Status code type 1 with code 0 makes the error 0x100. Its low byte is zero, which as an exit
// status would look like success, so the command has to turn it into 1.
TEST(OemdataCommand, FailedReadWhoseLowByteIsZeroIsAFailure) {
    const ChildRun r = inChild(oemHost("", R"([{"opc": "0xE2", "class": "0xE0", "sub": 4, "sct": 1, "sc": 0}])"),
                               oemdata({"oemdata", "-v", "7", "-d", "8"}));
    EXPECT_EQ(r.stream, "Read OEM data failed.(error code: 0x100)\n" + nqnAfter(kSerial));
    EXPECT_EQ(r.status, 1);
}

// The rule hits subcommand 13h, so the read passes and the write fails. The refresh is skipped,
// and the serial "NEW" must not appear in the NQN.
TEST(OemdataCommand, FailedWriteKeepsTheNqn) {
    const ChildRun r = inChild(oemHost("", R"([{"opc": "0xC7", "class": "0xE0", "sub": "0x13", "sc": 2}])"),
                               oemdata({"oemdata", "-v", "7", "-d", "8", "-s", "NEW"}));
    EXPECT_EQ(r.stream, "Set OEM data failed.(error code: 0x02)\n" + nqnAfter(kSerial));
    // Unlike the read, the write reports the controller's status in words on `out`.
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.status, 2);
    // The read and the failed write; no Identify follows.
    EXPECT_EQ(r.sent.size(), 2u);
}

// Start-up reads Identify Controller twice; the fault lets those through.
TEST(OemdataCommand, FailedIdentifyAfterTheWriteKeepsTheNqn) {
    const ChildRun r = inChild(oemHost("", R"([{"opc": 6, "sc": 2, "skip": 2}])"), oemdata({"oemdata", "-v", "7", "-d", "8",
                                                                                 "-s", "NEW"}));
    // The data has been written by then, so a failed refresh doesn't turn the result into an
    // error. The old NQN stays in the cache.
    EXPECT_EQ(r.stream, "Set OEM data success.\n" + nqnAfter(kSerial));
    EXPECT_EQ(r.status, 0);
}

TEST(OemdataCommand, DebugTracesAndDump) {
    const ChildRun r = inChild(oemHost(), oemdata({"oemdata", "-v", "0x1234", "-d", "5"}, true));
    const std::string read = "CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000004e0\n";
    const std::string write = "CDW[0] : 0x000000c7\nCDW[10]: 0x000003ff\nCDW[12]: 0x000013e0\n";
    ASSERT_EQ(r.stream.substr(0, read.size() + write.size()), read + write);
    // The 30 characters are a line end, the offset "0000:" and eight bytes of three characters
    // each. The bytes are the signature, the data length 88h = 136 and the data offset 0Ch = 12,
    // both as 16-bit little-endian values.
    EXPECT_EQ(r.stream.substr(read.size() + write.size(), 30), "\n0000:51 54 5a 20 88 00 0c 00 ");
    // The dump ends at offset 100h, that is after the first 256 bytes of the area, and comes
    // before the success message.
    EXPECT_NE(r.stream.find("\n0100:End list\nSet OEM data success.\n"), std::string::npos);
}

struct Refusal {
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    int status;
    // The default lets a row leave this out when nothing is expected on `out`.
    std::string out = "";
};
// GoogleTest finds this by its argument's namespace and shows the case by name instead of dumping
// its bytes, so it has to stay in the same namespace as the struct.
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

class OemdataRefusal : public ::testing::TestWithParam<Refusal> {};
TEST_P(OemdataRefusal, NothingIsSent) {
    const Refusal &c = GetParam();
    // Taking the case by reference works because the parameter outlives the child's run. This runs
    // the row directly, without the NQN line that oemdata() would add to `stream`.
    const ChildRun r = inChild(oemHost(), [&c] {
        shelltest::Words w(c.words);
        return simple_oemdata_row.cmdHandler(w.argc(), w.argv(), &simple_oemdata_row);
    });
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.sent.empty());
}

// Values are checked before required options: the too long -k and -p are reported although -v and
// -d are absent. Limits are tested one past their end: 65536 for a 16-bit id, 21 characters for
// the serial, 41 for the model, 11 for -k and -p. Repeats and the word alone give 1, the other
// rows 0. The table must stay below kHelp, since both are built at start-up in the order they are
// written.
const Refusal kRefusals[] = {
    {"VidBeyondSixteenBits", {"oemdata", "-v", "0x12345", "-d", "1"}, "-v : invalid sub vendor id '0x12345'\n", 0},
    {"VidNotANumber", {"oemdata", "-v", "12ab", "-d", "1"}, "-v : invalid sub vendor id '12ab'\n", 0},
    {"VidHexWithoutDigits", {"oemdata", "-v", "0x", "-d", "1"}, "-v : invalid sub vendor id '0x'\n", 0},
    {"DidBeyondSixteenBits", {"oemdata", "-v", "1", "-d", "65536"}, "-d : invalid sub device id '65536'\n", 0},
    {"SerialTooLong", {"oemdata", "-v", "1", "-d", "1", "-s", "123456789012345678901"},
     "-s : invalid length '123456789012345678901', the maximum size is 20 bytes.\n", 0},
    {"ModelTooLong", {"oemdata", "-v", "1", "-d", "1", "-m", std::string(41, 'm')},
     "-m : invalid length '" + std::string(41, 'm') + "', the maximum size is 40 bytes.\n", 0},
    {"SerialInSingleQuotes", {"oemdata", "-v", "1", "-d", "1", "-s", "'AB'"}, "", 0,
     "Please use double quotation mark to include strings.\n"},
    {"SkuTooLong", {"oemdata", "-k", "12345678901"}, "-k : invalid length '12345678901', the maximum size is 10 bytes.\n",
     0},
    {"PartNumberTooLong", {"oemdata", "-p", "12345678901"},
     "-p : invalid length '12345678901', the maximum size is 10 bytes.\n", 0},
    {"BadType", {"oemdata", "-t", "vf"}, "-t : invalid option 'vf'.\n", 0},
    {"RepeatedVid", {"oemdata", "-v", "1", "-v", "1", "-d", "1"}, "Duplicated option specified.\n", 1},
    {"RepeatedSerial", {"oemdata", "-v", "1", "-d", "1", "-s", "a", "-s", "b"}, "Duplicated option specified.\n", 1},
    {"MissingVid", {"oemdata", "-d", "1", "-t", "PF"}, "oemdata: option -v is required\n", 0},
    {"MissingDid", {"oemdata", "-v", "1", "-k", "sku", "-p", "pn"}, "oemdata: option -d is required\n", 0},
    {"WordAlone", {"oemdata"}, kHelp, 1},
    {"OtherOptionShowsHelp", {"oemdata", "-v", "1", "-d", "1", "-n", "1"}, kHelp, 0},
    {"InputFileShowsHelp", {"oemdata", "--inputfile=x"}, kHelp, 0},
    {"UnknownOption", {"oemdata", "-q"}, "", 0},
};
// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, OemdataRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

// A ninth byte in -w isn't a refusal, unlike the errors in the table above: the message is printed
// and the command carries on through its read, write and Identify. The message must come once, not
// once for each byte.
TEST(OemdataCommand, NineWwidBytesPrintTheMessageOnceAndGoOn) {
    const ChildRun r =
        inChild(oemHost(), oemdata({"oemdata", "-w", "11:22:33:44:55:66:77:88:99", "-v", "1", "-d", "2", "--read"}));
    EXPECT_EQ(r.stream, "-w : out off range, it only allow 8 bytes data\nSet OEM data success.\n" +
                            nqnAfter(""));
    EXPECT_EQ(r.sent.size(), 3u);
}

// ---- the getoemdata routine's print mode ------------------------------------

TEST(GetOemdataRoutine, PrintModeShowsTheBlockWithinItsFields) {
    // Serial and model fill their fields to the last byte, so no blank or null marks the end.
    // Printing by anything but the field size would run on into the bytes that follow.
    const std::string serial(20, 'S');
    const std::string model(40, 'M');
    const ChildRun r = inChild(oemHost(hexOf(oemArea(0x1234, 0x5678, serial, model))), [] {
        std::vector<QTZ_U8> buffer(4096);
        return getoemdata(1, buffer.data());
    });
    // In print mode 2 stands for a block that passed its checks; the next test has 3 for no block
    // and 1 for a failed read or check.
    EXPECT_EQ(r.status, 2);
    char checksum[32];
    // The checksum is the little-endian 32-bit word at byte 8 of the block.
    snprintf(checksum, sizeof checksum, "0x%x", QTZ_GetLE32(oemArea(0x1234, 0x5678, serial, model).data() + 8));
    EXPECT_EQ(r.out, "Signature: 'Q' 'T' 'Z' ' '\nData length:136\nData offset:12\nZero checksum:" +
                         std::string(checksum) + "\nSub VID:0x1234\nSub Device ID:0x5678\nSerial Number:" + serial +
                         "\nModel:" + model + "\n");
}

TEST(GetOemdataRoutine, PrintModeVerdicts) {
    // Runs the print mode on the given host with a buffer for the full 4096-byte read. Each call
    // starts its own child, so no verdict depends on the one before.
    const auto verdict = [](const std::string &host) {
        return inChild(host, [] {
            std::vector<QTZ_U8> buffer(4096);
            return getoemdata(1, buffer.data());
        });
    };
    const ChildRun absent = verdict(oemHost());
    EXPECT_EQ(absent.status, 3);
    EXPECT_EQ(absent.out, "OEM raw data is not exist.\n");
    const ChildRun sign = verdict(oemHost(hexOf(oemArea(1, 2, "a", "b", kSign))));
    EXPECT_EQ(sign.status, 1);
    EXPECT_EQ(sign.out, "");
    // The verdicts on a bad block go to `stream` and leave `out` empty, while the missing block is
    // reported on `out`. The fourth byte shows the zero that replaced the blank.
    EXPECT_EQ(sign.stream, "Signature is incorrect, '0x51', '0x54', '0x5a', '0x00'.\n");
    const std::vector<uint8_t> off = oemArea(1, 2, "a", "b", kChecksumOffByOne);
    const ChildRun sum = verdict(oemHost(hexOf(off)));
    EXPECT_EQ(sum.status, 1);
    char text[96];
    const uint32_t stored = QTZ_GetLE32(off.data() + 8);
    // The spoilt value is one above the right one, so the value it should be is the stored one
    // less 1.
    snprintf(text, sizeof text, "Zero checksumis 0x%x, it should be 0x%x\n", stored, stored - 1);
    EXPECT_EQ(sum.out, "");
    EXPECT_EQ(sum.stream, text);
    const ChildRun failed = verdict(oemHost("", R"([{"opc": "0xE2", "class": "0xE0", "sub": 4, "sc": 2}])"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.stream, "Read OEM data failed.(error code: 0x02)\n");
    // In print mode the read isn't silent: the controller's status is also put into words on
    // `out`, which the oemdata command leaves empty when its read fails.
    EXPECT_EQ(failed.out, "Invalid Field in Command (Status Code: 0x2)\n");
}

// The sum takes whole 32-bit words and ignores the bytes left over: 3 bytes hold no word and give
// 0, 7 bytes hold one and give 1, 8 bytes give 1 + 2 = 3. Mode 0 returns the negated sum, -3 =
// 0xFFFFFFFD, the value that brings a block's total to zero.
TEST(GetOemdataRoutine, ChecksumOfShortLengths) {
    const uint8_t words[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(__checksumResult(words, 3, 1), 0u);
    EXPECT_EQ(__checksumResult(words, 7, 1), 1u);
    EXPECT_EQ(__checksumResult(words, 8, 1), 3u);
    EXPECT_EQ(__checksumResult(words, 8, 0), 0xFFFFFFFDu);
}

// ---- the hidden getoemdata command --------------------------------------------

struct GetCase {
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    int status;
};
void PrintTo(const GetCase &c, std::ostream *os) { *os << c.name; }

const std::string kGetHelp = std::string("Description") + simple_getoemdata_sh + simple_getoemdata_help;

class GetOemdataCommand : public ::testing::TestWithParam<GetCase> {};
TEST_P(GetOemdataCommand, ChecksItsOptionsAndSendsNothing) {
    const GetCase &c = GetParam();
    // These cases go through the whole command line rather than a row's handler, as the command is
    // hidden but still has to be reachable by its word.
    clitest::EmulatedHost host(oemHost());
    const clitest::CliResult r = host.run(c.words);
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.commands.empty());
}

// Type and namespace are 8-bit values, so 256 and 0x100 are the first ones refused. A repeated -i
// is accepted, where oemdata would report a duplicate. Each row gives status 0, the errors
// included, and the help asked for with -h goes to `stream`.
const GetCase kGets[] = {
    {"Type", {"getoemdata", "-i", "0"}, "", 0},
    {"TypeAndNamespace", {"getoemdata", "--type=0x1", "--nid=1"}, "", 0},
    {"RepeatsAreNotLookedFor", {"getoemdata", "-i", "1", "-i", "2"}, "", 0},
    {"TypeBeyondEightBits", {"getoemdata", "-i", "256"}, "-i : invalid id '256'\n", 0},
    {"TypeNotANumber", {"getoemdata", "-i", "x"}, "-i : invalid id 'x'\n", 0},
    {"NamespaceBeyondEightBits", {"getoemdata", "-i", "0", "-n", "0x100"}, "-n : invalid namespace id '0x100'\n", 0},
    {"MissingType", {"getoemdata", "-n", "1"}, "getoemdata: option -i is required\n", 0},
    {"Help", {"getoemdata", "-h"}, kGetHelp, 0},
};
INSTANTIATE_TEST_SUITE_P(Options, GetOemdataCommand, ::testing::ValuesIn(kGets),
                         [](const ::testing::TestParamInfo<GetCase> &i) { return std::string(i.param.name); });

TEST(GetOemdataCommandAlone, WordAloneShowsTheHelpPage) {
    clitest::EmulatedHost host(oemHost());
    const clitest::CliResult r = host.runAsTyped({"getoemdata"});
    // For the word alone the same page is expected on `out` with status 1, not on `stream` with 0
    // as for -h.
    EXPECT_EQ(r.out, kGetHelp);
    EXPECT_EQ(r.status, 1);
}

TEST(GetOemdataCommandAlone, DebugShowsTheReadDwords) {
    const ChildRun r = inChild(oemHost(), [] {
        dbg_enable = 1;
        shelltest::Words w({"getoemdata", "-i", "1", "-n", "3"});
        return doSGetOEMdata(w.argc(), w.argv(), NULL);
    });
    // CDW12 has the class E0h in its low byte, the subcommand 04h in the next and the type from -i
    // at bit 16: 1 << 16 | 0x04E0 = 0x000104e0. The namespace from -n goes to CDW13.
    EXPECT_EQ(r.stream, "CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000104e0\nCDW[13]: 0x00000003\n");
    EXPECT_TRUE(r.sent.empty());
    EXPECT_EQ(r.status, 0);
}

}  // namespace
