// The MFND child-controller commands, run through their own rows in a child
// process on an emulated host: what reaches the controller, what is printed,
// and a child controller's life across calls.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Functions/varn/mfnd_common.h"
#include "Functions/varn/mfnd_views.h"
#include "child_run.h"
#include "print_capture.h"
#include "qtz_mfnd.h"
#include "stream_text.h"

namespace {

using arraytest::ChildRun;
using arraytest::CommandCase;
using arraytest::caseName;
using arraytest::dataText;
using arraytest::inChild;
using arraytest::line;
using arraytest::rowHandler;
using clitest::row;

// One controller with MFND child controller 1 (resources given) and events
// from the host file; `mfnd` replaces that MFND state, `extra` adds to the
// adapter.
const std::string kChildren = R"("children": [{"ccid": 1, "sn": "CHILD-0001", "flags": 1, "io_queue_pairs": 8,
      "msix_messages": 9, "namespaces": 2, "storage_units": 100}])";
// The `mfnd` text goes between the braces of the "mfnd" object, so it is a plain list of JSON
// members, and host("") gives an MFND state with no child at all. `extra` lands right after the
// closing brace of that object and so has to begin with a comma, as the "faults" texts below do.
// Passing `mfnd` replaces kChildren as a whole: host with only "mode": 1 has no child 1.
std::string host(const std::string &mfnd = kChildren, const std::string &extra = "") {
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"serial": "QTZSN0001"},
      "info": {"features": "0x08"}, "mfnd": {)" + mfnd + "}" + extra + R"(
    }]})";
}
// Two controllers: the second one's answers differ from the first's.
const std::string kTwoControllers = R"({"adapters": [
    {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"},
    {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "mfnd": {"privilege": 1, "mode": 1}}]})";

// The help text as the rows print it, built from the row itself, so the WordAlone and Help cases
// follow a change of wording without being edited.
std::string helpOf(const Command_Info &r) { return std::string("Description") + r.cmdShortHelp + r.cmdHelp; }

// Stores the low byte first: 300 (0x012C) becomes 2C 01. Bits above the sixteenth are dropped, and
// the caller must leave two bytes of room at `at`, since the index is not checked.
void put16(std::vector<uint8_t> &d, size_t at, unsigned v) {
    d[at] = static_cast<uint8_t>(v);
    d[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The low half goes first, so all four bytes end up little-endian: 400 (0x190) becomes 90 01 00
// 00.
void put32(std::vector<uint8_t> &d, size_t at, unsigned v) {
    put16(d, at, v & 0xFFFF);
    put16(d, at + 2, v >> 16);
}

// Management (D1h) with the 128-byte properties entry at the start of its
// block: the entry's id, serial number and flags, the resource counts
// (IOQPC, MMCC, NC, SPUC) and the QoS values (QP, then the eight limits).
std::string manage(unsigned cdw10, unsigned ccid = 0, const std::string &sn = "", unsigned flags = 0,
                   const std::vector<unsigned> &resources = {}, const std::vector<unsigned> &qos = {},
                   unsigned cdw11 = 0) {
    // Starts from zeros so that whatever a case leaves out is expected to be sent as 0. Only the
    // 128-byte entry is built here, while the transfer length in the line is the whole 4096-byte
    // block.
    std::vector<uint8_t> d(128, 0);
    put16(d, 0, ccid);
    // Copies the serial number without a terminator or a length check. The longest one used, 36
    // bytes, fills bytes 2 to 37 and stays clear of the flags at byte 40; a longer one would run
    // into them.
    memcpy(d.data() + 2, sn.data(), sn.size());
    put16(d, 40, flags);
    // Either no resources or all four must be given, because the indexes are fixed. The first
    // three counts take 16 bits each at 42, 44 and 46, and the storage unit count takes 32 bits at
    // 48.
    if (!resources.empty()) {
        put16(d, 42, resources[0]);
        put16(d, 44, resources[1]);
        put16(d, 46, resources[2]);
        put32(d, 48, resources[3]);
    }
    // The policy is one byte at 64, and value i sits at 64 + 4 * i: the first limit at 68, the
    // eighth at 96. The loop starts at 1 because index 0 is the policy, already written as a byte.
    if (!qos.empty()) {
        d[64] = static_cast<uint8_t>(qos[0]);
        for (size_t i = 1; i < qos.size(); ++i) put32(d, 64 + 4 * i, qos[i]);
    }
    // In the expected lines of this file, 0 before the length goes with a block that is sent and
    // followed by its data; reads and commands without data have 1 there.
    return line("vmhba2", 0xD1, 0, {cdw10, cdw11, 0, 0, 0, 0}, 0, 4096) + dataText(d);
}
// The low byte of `cdw10` selects the view, 1 for the capabilities and 2 for the child list, and
// the child id starts at bit 8: 0x102 asks for child 1, 0xFFFF02 for all of them.
std::string identify(unsigned cdw10) { return line("vmhba2", 0xD2, 0, {cdw10, 0, 0, 0, 0, 0}, 1, 4096); }
// `cdw10` holds the select value from bit 24, the child id from bit 8 and 4 in the low byte.
// Select 3 for child 0xFFFF gives 0x03FFFF04. No data goes either way, hence the length 0.
std::string control(unsigned cdw10) { return line("vmhba2", 0xD0, 0, {cdw10, 0, 0, 0, 0, 0}, 1, 0); }
// Get Log Page counts dwords from zero in the upper half of CDW10: 0x3FF means 1024 dwords, which
// is the 4096 bytes of the transfer. The low byte, D0h, is the log page.
std::string eventLog() { return line("vmhba2", 0x02, 0, {0x03FF00D0, 0, 0, 0, 0, 0}, 1, 4096); }
// For features whose whole value fits in CDW11, so the length is 0. Feature D2h is set with a data
// block instead and has its own builder, setProperties.
std::string setFeature(unsigned fid, unsigned cdw11, const std::string &adapter = "vmhba2") {
    return line(adapter, 0x09, 0, {fid, cdw11, 0, 0, 0, 0}, 1, 0);
}
// Feature D2h is answered with a 4096-byte block; the other feature read here, D1h, transfers no
// data, so its line expects length 0.
std::string getFeature(unsigned fid, const std::string &adapter = "vmhba2") {
    return line(adapter, 0x0A, 0, {fid, 0, 0, 0, 0, 0}, 1, fid == 0xD2 ? 4096 : 0);
}

// The text of status code 2. It is expected on standard output, apart from the command's own
// failure line, which goes to `stream`; a case that mixes up the two fields fails.
const std::string kFieldText = "Invalid Field in Command (Status Code: 0x2)\n";

// ---- mfnd_manage ----------------------------------------------------------------

class MfndManageCommand : public ::testing::TestWithParam<CommandCase> {};
// A case without a host of its own runs on host(), where child 1 already exists. UpdateQos depends
// on that, since it updates child 1 and expects success.
TEST_P(MfndManageCommand, SendsAndPrints) { arraytest::expectRowCase(mfnd_manage_row, GetParam(), host()); }

// Expected only when the controller accepts the request. A command refused while its options are
// read prints its complaint alone.
const std::string kManaged = "mfnd_manage command success.\n";
// Exactly 36 characters, the longest serial number accepted. FullSerial sends it whole, and
// SerialTooLong adds one character to reach the first refused length.
const std::string k36 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Fields in order: name, words, `stream` text, standard output, result, commands sent. CDW10 holds
// SEL from bit 24, the -i id from bit 8 and 3 in the low byte, so SEL 1 with id 1 is 0x01000103.
// The -l id goes into the entry instead. CreateWithResources asks for 200 MSI-X messages and 300
// namespaces where kCapabilities shows 119 and 30 available. An empty last list proves that
// nothing reached the controller; most refused options still give result 0, while a repeated
// option or the word alone gives 1.
const CommandCase kManages[] = {
    {"CreateWithSerial", {"mfnd_manage", "-s", "0", "-f", "0", "-l", "3", "-k", "SerialNumber"}, kManaged, "", 0,
     {manage(3, 3, "SerialNumber", 0)}},
    // FLAG 1 fills the resources only, whatever QoS values are typed.
    {"CreateWithResources",
     {"mfnd_manage", "-s", "0", "-l", "3", "-f", "1", "-z", "100", "-y", "200", "-x", "300", "-w", "400", "-v", "1",
      "-u", "5"},
     "mfnd_manage command failed.(error code: 0x02)\n", kFieldText, 2, {manage(3, 3, "", 1, {100, 200, 300, 400})}},
    {"UpdateQos",
     {"mfnd_manage", "-s", "1", "-i", "1", "-f", "2", "-l", "1", "-v", "2", "-u", "10", "-t", "11", "-r", "12", "-q",
      "13", "-p", "14", "-o", "15", "-n", "16", "-m", "0xFFFFFFFF", "-z", "7"},
     kManaged, "", 0, {manage(0x01000103, 1, "", 2, {}, {2, 10, 11, 12, 13, 14, 15, 16, 0xFFFFFFFF})}},
    {"DeleteAll", {"mfnd_manage", "-s", "2", "-i", "0xFFFF"}, kManaged, "", 0, {manage(0x02FFFF03)}},
    {"DeleteUnknown", {"mfnd_manage", "-s", "2", "-i", "9"}, "mfnd_manage command failed.(error code: 0x02)\n",
     kFieldText, 2, {manage(0x02000903)}},
    {"Reset", {"mfnd_manage", "-s", "3", "-c", "2", "-f", "0"}, kManaged, "", 0, {manage(0x03000003, 0, "", 0, {}, {}, 2)}},
    // CPFC travels in 16 bits: 300 is 300, never 44 (more than the
    // controller holds).
    {"ResetCountInSixteenBits", {"mfnd_manage", "-s", "3", "-c", "300"},
     "mfnd_manage command failed.(error code: 0x02)\n", kFieldText, 2, {manage(0x03000003, 0, "", 0, {}, {}, 300)}},
    {"FullSerial", {"mfnd_manage", "-s", "0", "-l", "4", "-k", k36}, kManaged, "", 0, {manage(3, 4, k36, 0)}},
    {"SerialTooLong", {"mfnd_manage", "-s", "0", "-k", k36 + "X"},
     "-k : invalid length '" + k36 + "X', the maximum size is 36 bytes.\n", "", 0, {}},
    {"SerialInSingleQuotes", {"mfnd_manage", "-s", "0", "-k", "'abc'"}, "", "Please use double quotation mark to include strings.\n", 0, {}},
    {"LastEntryIdAndSerialCount", {"mfnd_manage", "-s", "0", "-l", "5", "-k", "A", "-l", "6", "-k", "\"B\""}, kManaged,
     "", 0, {manage(3, 6, "B", 0)}},
    {"UpdateNeedsId", {"mfnd_manage", "-s", "1"}, "mfnd_manage: option -i is required\n", "", 0, {}},
    {"ResetNeedsCount", {"mfnd_manage", "-s", "3"}, "mfnd_manage: option -c is required\n", "", 0, {}},
    {"SelectNotSupported", {"mfnd_manage", "-s", "5"}, "", "SEL is not support, sel=0x5\n", 0, {}},
    {"SelectOutOfRange", {"mfnd_manage", "-s", "16"}, "invalid SEL '16', out of range\n", "", 0, {}},
    {"SelectNotANumber", {"mfnd_manage", "-s", "x"}, "-s : SEL should be a number\n", "", 0, {}},
    {"SelectBadHex", {"mfnd_manage", "-s", "0x1g"}, "invalid SEL '0x1g'\n", "", 0, {}},
    {"SelectNegativeHex", {"mfnd_manage", "-s", "-0x1"}, "invalid SEL '-0x1'\n", "", 0, {}},
    {"IdOutOfRange", {"mfnd_manage", "-s", "2", "-i", "65536"}, "invalid CCID '65536', out of range\n", "", 0, {}},
    {"IdOutOfRangeHex", {"mfnd_manage", "-s", "2", "-i", "0x10000"}, "invalid CCID '0x10000', out of range\n", "", 0,
     {}},
    {"IdEmpty", {"mfnd_manage", "-s", "2", "-i", ""}, "invalid CCID ''\n", "", 0, {}},
    {"CountOutOfRange", {"mfnd_manage", "-s", "3", "-c", "65536"}, "invalid CPFC '65536', out of range\n", "", 0, {}},
    {"FlagNotANumber", {"mfnd_manage", "-s", "0", "-f", "one"}, "-f : flag should be a number\n", "", 0, {}},
    {"ParameterNotANumber", {"mfnd_manage", "-s", "0", "-z", "abc"}, "-z : it should be a number\n", "", 0, {}},
    {"PolicyOutOfRange", {"mfnd_manage", "-s", "0", "-v", "256"}, "invalid parameter '256', out of range\n", "", 0,
     {}},
    // A decimal 32-bit value with its top bit set reads as negative; beyond
    // 32 bits is out of range, never cut.
    {"LimitNegative", {"mfnd_manage", "-s", "0", "-u", "4294967295"}, "invalid parameter '4294967295'\n", "", 0, {}},
    {"LimitBeyondThirtyTwoBits", {"mfnd_manage", "-s", "0", "-u", "4294967296"},
     "invalid parameter '4294967296', out of range\n", "", 0, {}},
    {"SelectBeyondThirtyTwoBits", {"mfnd_manage", "-s", "4294967296"}, "invalid SEL '4294967296', out of range\n", "",
     0, {}},
    {"Repeated", {"mfnd_manage", "-s", "0", "-s", "0"}, "Duplicated option specified.\n", "", 1, {}},
    {"MissingSelect", {"mfnd_manage", "-f", "0"}, "mfnd_manage: option -s is required\n", "", 0, {}},
    {"WordAlone", {"mfnd_manage"}, helpOf(mfnd_manage_row), "", 1, {}},
    {"Help", {"mfnd_manage", "-h"}, helpOf(mfnd_manage_row), "", 0, {}},
};
// Each entry becomes a test of its own, named by its first field. GoogleTest needs those names to
// be unique within the table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Manage, MfndManageCommand, ::testing::ValuesIn(kManages), caseName);

TEST(MfndManage, TracesAndDumpsTheBlock) {
    // Tracing is switched on inside the child process, so the setting does not leak into the tests
    // that follow.
    const ChildRun r = inChild(host(), [] {
        dbg_enable = 1;
        // The id is chosen to be readable in the dump: 0x4241 is stored low byte first as 41 42,
        // "AB", and the serial number Q follows at byte 2, which gives the text ABQ.
        return rowHandler(mfnd_manage_row, {"mfnd_manage", "-s", "3", "-c", "2", "-l", "0x4241", "-k", "Q"})();
    });
    // Rebuilds the dump of the whole 4096-byte block. The offset of the first row is written up
    // front, and every later offset is written by the end of the row before it.
    std::string dump = "\n0000:";
    for (int i = 0; i < 4096; ++i) {
        const unsigned byte = i == 0 ? 0x41 : i == 1 ? 0x42 : i == 2 ? 'Q' : 0;
        // The longest text put here is an offset such as "1000:", five characters and the
        // terminator.
        char hex[8];
        snprintf(hex, sizeof hex, "%02x ", byte);
        dump += hex;
        // After every sixteenth byte come ten spaces, the readable characters, a line break and
        // the next offset. Zero bytes add no characters, so only the first row shows text. The
        // last pass, at i = 4095, leaves "1000:" with no bytes after it, and "End list" follows on
        // the same line.
        if ((i + 1) % 16 == 0) {
            snprintf(hex, sizeof hex, "%04x:", i + 1);
            dump += std::string("          ") + (i == 15 ? "ABQ" : "") + "\n" + hex;
        }
    }
    // The order is part of the check: command words first, then the block, and the result line
    // last. The count 2 given with -c appears in CDW[11] and not in the block.
    EXPECT_EQ(r.stream, "CDW[0] : 0x000000d1\nCDW[10]: 0x03000003\nCDW[11]: 0x00000002\n" + dump + "End list\n" +
                            kManaged);
}

// ---- mfnd_identify --------------------------------------------------------------

std::string capabilityView(const std::vector<long> &values) {
    // The labels stand in print order and are matched to `values` by position alone. A new line in
    // the view needs a label here and a number at the same place in kCapabilities; more than the
    // 23 values would read past the array.
    static const char *const labels[] = {
        "MFND Major Version:", "MFND Sub Version:", "Maximum Physical Function Count:",
        "Available Physical Function Count:", "Maximum Queue Pair Count:", "Available Queue Pair Count:",
        "Maximum MSI-X Message Count:", "Available MSI-X Message Count:", "Maximum Namespace Count:",
        "Available Namespace Count:", "Total NVM Storage Size:", "Available NVM Storage Size:",
        "Storage Provision Granularity:", "Total Read Bandwidth:", "Available Read Bandwidth:",
        "Total Write Bandwidth:", "Available Write Bandwidth:", "Total Read IOPS:", "Available Read IOPS:",
        "Total Write IOPS:", "Available Write IOPS:", "Features:",
        "Maximum Supported Child Controller Namespace Count:"};
    std::string text = row(36, "Signature:", "MFND");
    for (size_t i = 0; i < values.size(); ++i) text += row(36, labels[i], std::to_string(values[i]));
    return text;
}

// `resources` is given only for children whose flags are 1. For flags 0 or 2 the view ends after
// the flags line, which is what an empty list produces.
std::string childView(unsigned ccid, const std::string &sn, unsigned flags, const std::vector<long> &resources = {}) {
    char hex[16];
    // Flags are shown in hexadecimal, unlike the id and the counts: 1 reads 0x1.
    snprintf(hex, sizeof hex, "0x%x", flags);
    std::string text = row(36, "Child Controller ID:", std::to_string(ccid)) + row(36, "Serial number:", sn) +
                       row(36, "Flags:", hex);
    static const char *const labels[] = {"I/O queue pair count:", "MSI-X message count:", "Namespace count:",
                                         "Storage Provision Unit Count:"};
    for (size_t i = 0; i < resources.size(); ++i) text += row(36, labels[i], std::to_string(resources[i]));
    return text;
}
// The count is the one the reply states, which can be larger than the number of entries that
// follow; ChildListBoundedByTheReply expects 40 here above 31 entries.
std::string listHead(unsigned count) {
    return row(36, "Number of returned Child Controller Properties Entry:", std::to_string(count));
}

class MfndIdentifyCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MfndIdentifyCommand, SendsAndPrints) { arraytest::expectRowCase(mfnd_identify_row, GetParam(), host()); }

// Follows the view, and also an empty child list: asking for a child that does not exist still
// counts as success.
const std::string kIdentified = "command success.\n";
// The defaults of the emulated controller less what child 1 takes.
const std::string kCapabilities =
    capabilityView({1, 0, 16, 15, 128, 120, 128, 119, 32, 30, 7680, 7580, 1, 6800, 6800, 4000, 4000, 1500000, 1500000,
                    600000, 600000, 0, 8});

// Child 1 explains the numbers in Capabilities: of 128 queue pairs it takes 8, leaving 120; of 128
// messages 9, leaving 119; of 32 namespaces 2, leaving 30; of 7680 storage units 100, leaving
// 7580. Changing kChildren therefore changes kCapabilities too. The object is matched in any
// letter case, and the id counts only for child: with mfnd the command stays 1 even when -i 5 is
// typed. Without -i the child asked for is 0, which does not exist.
const CommandCase kIdentifies[] = {
    {"Capabilities", {"mfnd_identify", "-o", "mfnd"}, kCapabilities + kIdentified, "", 0, {identify(1)}},
    {"CapabilitiesIgnoreTheId", {"mfnd_identify", "-o", "MFND", "-i", "5"}, kCapabilities + kIdentified, "", 0,
     {identify(1)}},
    {"OneChild", {"mfnd_identify", "-o", "Child", "-i", "1"},
     listHead(1) + childView(1, "CHILD-0001", 1, {8, 9, 2, 100}) + kIdentified, "", 0, {identify(0x102)}},
    {"NoSuchChild", {"mfnd_identify", "-o", "child"}, listHead(0) + kIdentified, "", 0, {identify(2)}},
    {"AllChildren", {"mfnd_identify", "--object=child", "--CCID=0xFFFF"},
     listHead(2) + childView(1, "CHILD-0001", 1, {8, 9, 2, 100}) + childView(7, k36, 2) + kIdentified, "", 0,
     {identify(0xFFFF02)},
     host(R"("children": [{"ccid": 1, "sn": "CHILD-0001", "flags": 1, "io_queue_pairs": 8, "msix_messages": 9,
          "namespaces": 2, "storage_units": 100}, {"ccid": 7, "sn": ")" + k36 + R"(", "flags": 2}])")},
    {"Failure", {"mfnd_identify", "-o", "mfnd"}, "command failed.(error code: 0x02)\n", kFieldText, 2, {identify(1)},
     host(kChildren, R"(, "faults": [{"opc": "0xD2", "sc": 2}])")},
    {"BadObject", {"mfnd_identify", "-o", "x"}, "-o : invalid object 'x'\n", "", 0, {}},
    {"IdOutOfRange", {"mfnd_identify", "-o", "child", "-i", "0x10000"}, "invalid CCID '0x10000', out of range\n", "",
     0, {}},
    {"IdNotANumber", {"mfnd_identify", "-o", "child", "-i", "a"}, "-i : CCID should be a number\n", "", 0, {}},
    {"RepeatedObject", {"mfnd_identify", "-o", "mfnd", "-o", "child"}, "Duplicated option specified.\n", "", 1, {}},
    {"MissingObject", {"mfnd_identify", "-i", "1"}, "mfnd_identify: option -o is required\n", "", 0, {}},
    {"WordAlone", {"mfnd_identify"}, helpOf(mfnd_identify_row), "", 1, {}},
};
INSTANTIATE_TEST_SUITE_P(Identify, MfndIdentifyCommand, ::testing::ValuesIn(kIdentifies), caseName);

TEST(MfndIdentify, RawDataBeforeTheView) {
    // Child 0 is asked for by default and is absent, so the view after the raw data is just the
    // list head with count 0.
    const ChildRun r = inChild(host(), [] { return rowHandler(mfnd_identify_row, {"mfnd_identify", "-o", "child", "--rawdata"})(); });
    // One line break goes to standard output while everything else goes to `stream`.
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(r.stream.substr(0, 10), "[RAW Data]");
    // Only the beginning and the end of the output are compared, so the test fixes the order, raw
    // data before the view, without tying itself to the bytes in between.
    EXPECT_EQ(r.stream.substr(r.stream.size() - listHead(0).size() - kIdentified.size()), listHead(0) + kIdentified);
}

// A count beyond what the reply holds shows the 31 entries that fit.
TEST(MfndViews, ChildListBoundedByTheReply) {
    // The count is in byte 0, and entries of 128 bytes begin at byte 8. The 31st ends at 8 + 31 *
    // 128 = 3976; a 32nd would end at 4104, beyond the 4096-byte reply. A view that trusted the
    // count of 40 would read past the buffer.
    std::vector<QTZ_U8> reply(QTZ_MFND_BLOCK_SIZE, 0);
    reply[0] = 40;
    // Gives each entry its own id so that a wrong step between entries shows up. The low byte is
    // enough for ids below 31.
    for (size_t i = 0; i < QTZ_MFND_CHILD_LIST_MAX; ++i) reply[8 + 128 * i] = static_cast<QTZ_U8>(i);
    const std::string text = captureStream([&] { _showID_MFND_NS_child(reply.data(), reply.size()); });
    std::string expected = listHead(40);
    for (unsigned i = 0; i < QTZ_MFND_CHILD_LIST_MAX; ++i) expected += childView(i, "", 0);
    EXPECT_EQ(text, expected);
}

// ---- mfnd-opertation and mfnd-properties -----------------------------------------

class MfndOperationCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MfndOperationCommand, SendsAndPrints) { arraytest::expectRowCase(mfnd_operation_row, GetParam(), host()); }

// In CDW11 bit 0 is set for privilege and clear for mode, and bit 4 carries the value, admin or
// multiple: admin is 0x11, user 0x1, multiple 0x10, single 0. A successful set prints nothing, so
// the sent command is the only evidence of it. Unlike mfnd_manage, every refused option here gives
// result 1.
const CommandCase kOperations[] = {
    {"SetPrivilegeAdmin", {"mfnd-opertation", "-a", "set", "-o", "privilege", "-t", "admin"}, "", "", 0,
     {setFeature(0xD1, 0x11)}},
    {"SetPrivilegeUser", {"mfnd-opertation", "-a", "set", "-o", "privilege", "-t", "user"}, "", "", 0,
     {setFeature(0xD1, 0x1)}},
    {"SetModeMultiple", {"mfnd-opertation", "--action=set", "--object=mode", "--type=multiple"}, "", "", 0,
     {setFeature(0xD1, 0x10)}},
    {"SetModeSingleAnyCase", {"mfnd-opertation", "-a", "SET", "-o", "MODE", "-t", "Single"}, "", "", 0,
     {setFeature(0xD1, 0)}},
    // The type is read against the final object, wherever it stands.
    {"TypeBeforeObject", {"mfnd-opertation", "-a", "set", "-t", "admin", "-o", "privilege"}, "", "", 0,
     {setFeature(0xD1, 0x11)}},
    {"Get", {"mfnd-opertation", "-a", "get"}, "\nMode: Multiple, Privilege: User\n", "", 0, {getFeature(0xD1)},
     host(R"("mode": 1)")},
    {"GetFails", {"mfnd-opertation", "-a", "get"}, "\nUnable to get configuration of NVMe Controller 0\n", kFieldText,
     2, {getFeature(0xD1)}, host(kChildren, R"(, "faults": [{"opc": "0x0A", "sc": 2}])")},
    // A whole status word decides: 0x100 is a failure, with result 1.
    {"SetFailsWithZeroLowByte", {"mfnd-opertation", "-a", "set", "-o", "mode", "-t", "single"},
     "\nUnable to get configuration of NVMe Controller 0\n", "Completion Queue Invalid (Status Code: 0x100)\n", 1,
     {setFeature(0xD1, 0)}, host(kChildren, R"(, "faults": [{"opc": "0x09", "sct": 1, "sc": 0}])")},
    {"TypeNotOfTheObject", {"mfnd-opertation", "-a", "set", "-o", "mode", "-t", "admin"},
     "-t : invalid object 'admin', should be single or multiple when object is mode.\n", "", 1, {}},
    {"TypeNotOfPrivilege", {"mfnd-opertation", "-a", "set", "-t", "single", "-o", "privilege"},
     "-t : invalid object 'single', should be user or admin when object is privilege.\n", "", 1, {}},
    {"BadAction", {"mfnd-opertation", "-a", "put"}, "-a : invalid action 'put', should be get or set\n", "", 1, {}},
    {"BadObject", {"mfnd-opertation", "-a", "set", "-o", "speed"},
     "-o : invalid object 'speed', should be privilege or mode\n", "", 1, {}},
    {"SetNeedsType", {"mfnd-opertation", "-a", "set", "-o", "mode"}, "mfnd-opertation: option -t is required\n", "", 1,
     {}},
    {"SetNeedsObject", {"mfnd-opertation", "-a", "set", "-t", "user"}, "mfnd-opertation: option -o is required\n", "",
     1, {}},
    // Without an action nothing is sent.
    {"NoAction", {"mfnd-opertation", "-o", "mode", "-t", "single"}, "mfnd-opertation: option -a is required\n", "", 1,
     {}},
    {"Repeated", {"mfnd-opertation", "-a", "get", "-a", "get"}, "Duplicated option specified.\n", "", 1, {}},
    {"WordAlone", {"mfnd-opertation"}, helpOf(mfnd_operation_row), "", 1, {}},
    {"UnknownOption", {"mfnd-opertation", "-q"}, "", "", 1, {}, "", "mfnd-opertation: illegal option -- q\n"},
};
INSTANTIATE_TEST_SUITE_P(Operation, MfndOperationCommand, ::testing::ValuesIn(kOperations), caseName);

// The operation commands go to the current controller.
TEST(MfndOperation, CurrentController) {
    // Both controllers exist, and only the second has privilege and mode set, so an answer from
    // the wrong one would read differently.
    const ChildRun r = inChild(kTwoControllers, [] {
        // The index counts from 0, so 1 is vmhba3. It is set in the child process and does not
        // reach other tests.
        gCurrentAdapter = 1;
        return rowHandler(mfnd_operation_row, {"mfnd-opertation", "-a", "get"})();
    });
    EXPECT_EQ(r.stream, "\nMode: Multiple, Privilege: Admin\n");
    // Comparing the whole list also proves that vmhba2 received no command.
    EXPECT_EQ(r.sent, std::vector<std::string>{getFeature(0xD1, "vmhba3")});
}

TEST(MfndOperation, Traces) {
    const ChildRun r = inChild(host(), [] {
        dbg_enable = 1;
        return rowHandler(mfnd_operation_row, {"mfnd-opertation", "-a", "set", "-o", "mode", "-t", "multiple"})();
    });
    // CDW[0] shows the opcode 09h, Set Features. No dump follows as it does for mfnd_manage,
    // because this feature is set without a data block.
    EXPECT_EQ(r.stream, "CDW[0] : 0x00000009\nCDW[10]: 0x000000d1\nCDW[11]: 0x00000010\n");
}

class MfndPropertiesCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MfndPropertiesCommand, SendsAndPrints) { arraytest::expectRowCase(mfnd_properties_row, GetParam(), host()); }

// The arguments follow the order of the lines on screen, which is also the order of the fields in
// the data block.
std::string propertiesView(long ms, long lbads, long dps, long nmic) {
    return "Namespace properties:\n" + row(20, "Metadata Size:", std::to_string(ms)) +
           row(20, "LBA Data Size:", std::to_string(lbads)) +
           row(20, "Data Protection Type Settings:", std::to_string(dps)) +
           row(20, "Namespace Sharing Capabilities:", std::to_string(nmic));
}
// `data` is the start of the block in hexadecimal: metadata size in two bytes, low byte first,
// then one byte each for --lbads, --dps and --nmic. 0x10, 12, 1 and 1 give 10000c0101. The
// expected text stops at the last byte that is not 0, so --lbads=9 with the rest 0 is 000009.
std::string setProperties(const std::string &data) {
    return line("vmhba2", 0x09, 0, {0xD2, 1, 0, 0, 0, 0}, 0, 4096) + " data=" + data;
}

// --ms and --dps may be left out and are then sent as 0, while set insists on --lbads and --nmic;
// the messages name those two by number, -1 and -3. A value has to be joined to --dps with an
// equals sign, as OptionalValueApart shows. When the controller refuses, the result is 1 although
// the text names code 0x2, whereas mfnd_manage returns the 2 itself.
const CommandCase kProperties[] = {
    {"Set", {"mfnd-properties", "-a", "set", "--lbads=9", "--nmic=0"}, "", "", 0, {setProperties("000009")}},
    {"SetEvery", {"mfnd-properties", "-a", "Set", "--ms=0x10", "--lbads=12", "--dps=1", "--nmic=1"}, "", "", 0,
     {setProperties("10000c0101")}},
    {"Get", {"mfnd-properties", "-a", "get"}, propertiesView(8, 12, 1, 1), "", 0, {getFeature(0xD2)},
     host(R"("ms": 8, "lbads": 12, "dps": 1, "nmic": 1)")},
    {"GetFails", {"mfnd-properties", "-a", "get"},
     "\nUnable to get child controller properties (Error Code: 0x2)\n", kFieldText, 1, {getFeature(0xD2)},
     host(kChildren, R"(, "faults": [{"opc": "0x0A", "sc": 2}])")},
    {"SetFails", {"mfnd-properties", "-a", "set", "--lbads=9", "--nmic=0"},
     "\nUnable to set child controller properties (Error Code: 0x2)\n", kFieldText, 1, {setProperties("000009")},
     host(kChildren, R"(, "faults": [{"opc": "0x09", "sc": 2}])")},
    // A value beyond its field is refused, never cut to 0.
    {"MetadataBeyondField", {"mfnd-properties", "-a", "set", "--ms=0x10000", "--lbads=9", "--nmic=0"},
     "--ms: Metadata size should be a decimal or hexadecimal\n", "", 1, {}},
    {"LbadsBeyondField", {"mfnd-properties", "-a", "set", "--lbads=256"},
     "--lbads: LBA data size should be a decimal or hexadecimal\n", "", 1, {}},
    {"NmicNotANumber", {"mfnd-properties", "-a", "set", "--nmic=x"},
     "--nmic: Namesapce sharing capabilities should be a decimal or hexadecimal\n", "", 1, {}},
    {"OptionalValueApart", {"mfnd-properties", "-a", "set", "--dps", "1"},
     "--dps: Data protection type settings should be a decimal or hexadecimal\n", "", 1, {}},
    {"SetNeedsNmic", {"mfnd-properties", "-a", "set", "--lbads=9"}, "mfnd-properties: option -3 is required\n", "", 1,
     {}},
    {"SetNeedsLbads", {"mfnd-properties", "-a", "set", "--nmic=0"}, "mfnd-properties: option -1 is required\n", "", 1,
     {}},
    {"NoAction", {"mfnd-properties", "--lbads=9"}, "", "", 0, {}},
    {"BadAction", {"mfnd-properties", "-a", "x"}, "-a : invalid action 'x', should be get or set\n", "", 1, {}},
    {"Repeated", {"mfnd-properties", "-a", "get", "--lbads=1", "--lbads=2"}, "Duplicated option specified.\n", "", 1,
     {}},
    {"WordAlone", {"mfnd-properties"}, helpOf(mfnd_properties_row), "", 1, {}},
};
INSTANTIATE_TEST_SUITE_P(Properties, MfndPropertiesCommand, ::testing::ValuesIn(kProperties), caseName);

// ---- mfnd-event and mfnd_child_ctrl ----------------------------------------------

std::string eventView(unsigned child, unsigned logPage, unsigned flags) {
    // The raw number is always printed first, so flags without a line of their own can still be
    // seen.
    std::string text = row(20, "Child Controller ID:", std::to_string(child)) +
                       row(20, "Child Log page Identifier:", std::to_string(logPage)) +
                       row(20, "Events:", std::to_string(flags));
    // The two bits are independent: flags 3 prints both lines, in this order.
    if (flags & 1) text += row(20, "Log Page Identifier Valid:", "Yes");
    if (flags & 2) text += row(20, "Controller Fatal Status:", "Yes");
    // "Unknown" appears only when neither of the two low bits is set, as for flags 0.
    if ((flags & 3) == 0) text += row(20, "Unknown", "");
    return text + "\n";
}

class MfndEventCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MfndEventCommand, ReadsAndPrints) { arraytest::expectRowCase(mfnd_event_row, GetParam(), host()); }

// Every case that runs reads the full page with the same command, however many events there are,
// and shows them in log order. An event without "log_page" in the host text, like that of child 3,
// reads as page 0.
const CommandCase kEvents[] = {
    {"NoEntries", {"mfnd-event"}, "No entries exist\n", "", 0, {eventLog()}},
    {"Flags", {"mfnd-event"}, eventView(1, 2, 3) + eventView(2, 5, 2) + eventView(3, 0, 0) + eventView(4, 9, 1), "", 0,
     {eventLog()},
     host(R"("events": [{"child": 1, "log_page": 2, "flags": 3}, {"child": 2, "log_page": 5, "flags": 2},
                        {"child": 3, "flags": 0}, {"child": 4, "log_page": 9, "flags": 1}])")},
    {"Failure", {"mfnd-event"}, "\nUnable to get child controller event log (Error Code: 0x2)\n", kFieldText, 2,
     {eventLog()}, host(kChildren, R"(, "faults": [{"opc": "0x02", "sc": 2}])")},
    {"Help", {"mfnd-event", "-h"}, helpOf(mfnd_event_row), "", 0, {}},
    {"UnknownOption", {"mfnd-event", "-x"}, "", "", 1, {}, "", "mfnd-event: illegal option -- x\n"},
};
INSTANTIATE_TEST_SUITE_P(Event, MfndEventCommand, ::testing::ValuesIn(kEvents), caseName);

// 255 entries fill the page: the last lies at bytes 4080-4095.
TEST(MfndViews, EventLogOfAFullPage) {
    // The count takes the first 16 bytes of the page and each entry another 16, so entry i starts
    // at 16 + 16 * i. The last, i = 254, starts at 4080, and 16 + 255 * 16 is exactly 4096.
    std::vector<QTZ_U8> page(QTZ_MFND_BLOCK_SIZE, 0);
    page[0] = 255;
    // An entry begins with its child id, so 77 marks the last entry and tells it apart from the
    // zeroed ones before it.
    page[4080] = 77;
    page[4084] = 0xFE;  // flags of the last entry: neither group
    const std::string text = captureStream([&] { showChildCtrlEventLog(page.data(), page.size()); });
    std::string expected;
    // The first 254 entries are all zero, but they are within the count and so are printed too,
    // each as child 0 with the Unknown line.
    for (int i = 0; i < 254; ++i) expected += eventView(0, 0, 0);
    EXPECT_EQ(text, expected + eventView(77, 0, 0xFE));
}

class MfndChildControlCommand : public ::testing::TestWithParam<CommandCase> {};
TEST_P(MfndChildControlCommand, SendsAndPrints) { arraytest::expectRowCase(mfnd_child_ctrl_row, GetParam(), host()); }

// Names the command, unlike the shorter line of mfnd_identify, so the two constants cannot stand
// in for each other.
const std::string kControlled = "mfnd_child_ctrl command success.\n";

// SEL may be 0 to 15 and is passed on unjudged: 7 travels as 0x07000104 and the controller refuses
// it, while 16 is stopped before sending. mfnd_manage differs, turning away its unsupported SEL 5
// itself. Both -s and -i are required, and a missing one sends nothing.
const CommandCase kControls[] = {
    {"SecureErase", {"mfnd_child_ctrl", "-s", "0", "-i", "1"}, kControlled, "", 0, {control(0x104)}},
    {"ShutDownAll", {"mfnd_child_ctrl", "-s", "3", "-i", "0xFFFF"}, kControlled, "", 0, {control(0x03FFFF04)}},
    {"SelectSentAsTyped", {"mfnd_child_ctrl", "-s", "7", "-i", "1"}, "mfnd_child_ctrl command failed.(error code: 0x02)\n",
     kFieldText, 2, {control(0x07000104)}},
    {"UnknownChild", {"mfnd_child_ctrl", "--SEL=1", "--CCID=2"}, "mfnd_child_ctrl command failed.(error code: 0x02)\n",
     kFieldText, 2, {control(0x01000204)}},
    {"SelectOutOfRange", {"mfnd_child_ctrl", "-s", "16", "-i", "1"}, "invalid SEL '16', out of range\n", "", 0, {}},
    {"IdOutOfRange", {"mfnd_child_ctrl", "-s", "0", "-i", "65536"}, "invalid CCID '65536', out of range\n", "", 0, {}},
    {"IdEmpty", {"mfnd_child_ctrl", "-s", "0", "-i", ""}, "invalid CCID ''\n", "", 0, {}},
    {"MissingSelect", {"mfnd_child_ctrl", "-i", "1"}, "mfnd_child_ctrl: option -s is required\n", "", 0, {}},
    {"MissingId", {"mfnd_child_ctrl", "-s", "1"}, "mfnd_child_ctrl: option -i is required\n", "", 0, {}},
    {"Repeated", {"mfnd_child_ctrl", "-s", "1", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", "", 1, {}},
    {"WordAlone", {"mfnd_child_ctrl"}, helpOf(mfnd_child_ctrl_row), "", 1, {}},
};
INSTANTIATE_TEST_SUITE_P(ChildControl, MfndChildControlCommand, ::testing::ValuesIn(kControls), caseName);

// A child controller created, listed, paused and deleted across calls, with
// its events in the log.
TEST(ChildControllerLife, CreatedListedPausedDeleted) {
    // Starts with no children, so the lists contain just what this test creates. All steps share
    // one child process and with it one emulated controller; separate runs would each start again
    // from the host text.
    const ChildRun r = inChild(host(""), [] {
        // FLAG 1 makes the four resource values count: 4 queue pairs, 4 messages, 1 namespace and
        // 10 storage units, which the list then shows in that order.
        int result = rowHandler(mfnd_manage_row, {"mfnd_manage", "-s", "0", "-f", "1", "-l", "5", "-k", "NEW-CHILD",
                                                  "-z", "4", "-y", "4", "-x", "1", "-w", "10"})();
        result |= rowHandler(mfnd_identify_row, {"mfnd_identify", "-o", "child", "-i", "0xFFFF"})();
        // Both control commands have to come before the delete, because a control command for an
        // unknown child fails with code 2.
        result |= rowHandler(mfnd_child_ctrl_row, {"mfnd_child_ctrl", "-s", "1", "-i", "5"})();
        result |= rowHandler(mfnd_child_ctrl_row, {"mfnd_child_ctrl", "-s", "2", "-i", "5"})();
        result |= rowHandler(mfnd_manage_row, {"mfnd_manage", "-s", "2", "-i", "5"})();
        // The same list request as before the delete; now it has to come back empty.
        result |= rowHandler(mfnd_identify_row, {"mfnd_identify", "-o", "child", "-i", "0xFFFF"})();
        result |= rowHandler(mfnd_event_row, {"mfnd-event"})();
        return result;
    });
    // The results were combined with OR, so 0 here means that each of the seven commands returned
    // 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The event log outlives the child: after the delete it still holds two entries for child 5,
    // with log pages 1 and 2 and flags 1.
    EXPECT_EQ(r.stream, kManaged + listHead(1) + childView(5, "NEW-CHILD", 1, {4, 4, 1, 10}) + kIdentified +
                            kControlled + kControlled + kManaged + listHead(0) + kIdentified + eventView(5, 1, 1) +
                            eventView(5, 2, 1));
}

// A serial number that is not UTF-8 is kept byte for byte: shown at once,
// written into the host file, and shown again by a process that reads that
// file anew.
TEST(ChildControllerLife, SerialThatIsNotUtf8ReadsBackAsStored) {
    // The literal is split because a hexadecimal escape takes every hex digit after it; written
    // together, the A would become part of the first escape. The bytes are 8A 41 FF.
    const std::string sn = "\x8a" "A\xff";
    // Kept in a variable because two processes run it: the one that creates the child and the one
    // that only reads the saved host.
    const auto list = rowHandler(mfnd_identify_row, {"mfnd_identify", "-o", "child", "-i", "0xFFFF"});
    const ChildRun created = inChild(host(""), [&] {
        const int result = rowHandler(mfnd_manage_row, {"mfnd_manage", "-s", "0", "-l", "5", "-k", sn})();
        // The list runs after the create has returned, so `created` shows the serial number before
        // the host text has been read again.
        return result | list();
    });
    // The child is created without -f, so its flags are 0 and no resource lines are expected.
    const std::string shown = listHead(1) + childView(5, sn, 0) + kIdentified;
    EXPECT_EQ(created.status, 0);
    EXPECT_EQ(created.out, "");
    EXPECT_EQ(created.err, "");
    EXPECT_EQ(created.stream, kManaged + shown);
    // The saved host holds these bytes as hexadecimal text, since a JSON string could not carry
    // them unchanged: 8A, 41, FF becomes 8a41ff.
    EXPECT_NE(created.host.find("\"hex\": \"8a41ff\""), std::string::npos) << created.host;

    // This process starts from the saved text alone, so the serial number it shows can only have
    // come from there.
    const ChildRun again = inChild(created.host, list);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.stream, shown);
}

TEST(MfndRows, NamesAndTexts) {
    // Holds pointers to the rows, so the checks read the very rows that the commands run through.
    // Declared without a name because it serves this one table.
    const struct {
        Command_Info *row;
        const char *word;
        const char *shortHelp;
    } rows[] = {
        {&mfnd_manage_row, "mfnd_manage", ":For MFND management"},
        {&mfnd_identify_row, "mfnd_identify", ":For MFND identify"},
        {&mfnd_operation_row, "mfnd-opertation", ":For getting and setting MFND operation."},
        {&mfnd_properties_row, "mfnd-properties", ":For getting and setting MFND properties."},
        {&mfnd_event_row, "mfnd-event", ":For getting MFND event log."},
        {&mfnd_child_ctrl_row, "mfnd_child_ctrl", ":For MFND child controller control"},
    };
    for (const auto &r : rows) {
        EXPECT_STREQ(r.row->cmd, r.word);
        // cmdLen counts the terminator as well: "mfnd-event" has 10 characters and needs 11. A
        // renamed command needs both fields changed.
        EXPECT_EQ(r.row->cmdLen, static_cast<int>(strlen(r.word) + 1));
        EXPECT_STREQ(r.row->cmdShortHelp, r.shortHelp);
    }
}

}  // namespace
