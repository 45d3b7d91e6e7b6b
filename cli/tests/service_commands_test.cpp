// The service commands that no command table names (qos, aer, cse, ioq,
// sbsms, iomon, test), run through their own rows in a child process on an
// emulated host: what they print, return and send.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Functions/simple/unregistered.h"
#include "array_cli.h"
#include "qtz_api.h"
#include "child_run.h"
#include "shell_capture.h"

namespace {

using arraytest::ChildRun;
using arraytest::dataText;
using arraytest::inChild;
using arraytest::line;
using arraytest::vendorRead;
using arraytest::vendorSend;

// A RAID controller with two PDs (PD 1 with AER errors), QoS limits for
// host 2, the I/O queues of three hosts and the I/O monitor of NS 2.
std::string serviceHost(const std::string &faults = "[]", const std::string &queues = "[4, 8, 2]") {
    // The description is one raw string cut open twice, so queues and faults must be valid JSON
    // arrays. A fault is matched by opcode and by the two low bytes of CDW12: class 0xE0 with sub
    // 0x17 hits 0x17E0. The uncorrectable status 0x101000 has bits 12 and 20 set, which the aer
    // view shows as PTS and URES. The cursor text is also searched for literally by withCursor, so
    // its spacing matters.
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"uefi_version": "1.0.0.1031", "port_count": 1, "max_pd": 2, "features": "0x0E"},
      "pds": [{"id": 0, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "lba": 3750748848},
              {"id": 1, "ssd_adapter_id": 1, "aer": {"uncorrectable_status": "0x101000",
               "header_log": "0102030405060708090a0b0c0d0e0f10", "tlp_prefix_log": "a0a1a2a3000000000000000000000000"}}],
      "qos": [{"host": 2, "iops_read": 0, "iops_write": 20, "bandwidth_read": 800, "bandwidth_write": 200}],
      "io_queues": )" + queues + R"(,
      "io_monitor": {"cursor": 3, "tag": 7, "slots": [{"slot": 1, "read_io_count": 1843221,
        "read_sector_count": 58983072, "write_io_count": 912377, "write_sector_count": 29196064,
        "fail_count_read": 2, "fail_count_write": 1, "success_count_read": 1843219, "success_count_write": 912376,
        "io_tick_read": 92161050, "io_tick_write": 54742620, "inflight": 3, "time_in_queue": 146903670,
        "idle_us": [250000, 0, 1000000, 1500000, 812000, 790500, 845250, 655000, 701200, 930000]}]},
      "faults": )" + faults + R"(
  }]})";
}

// Builds the function that the child runs, and executes nothing itself. The row is captured by
// reference and must outlive the returned function, while the words and the debug flag are copied,
// so a braced temporary list is fine as an argument.
std::function<int()> run(Command_Info &row, const std::vector<std::string> &words, bool debug = false) {
    return [&row, words, debug] {
        // The flag is set inside the closure so that it changes in the process that runs the
        // handler, and it is written in both cases so that no run depends on an earlier value.
        dbg_enable = debug ? 1 : 0;
        // The argument vector belongs to w, which has to stay alive until the handler returns.
        shelltest::Words w(words);
        return row.cmdHandler(w.argc(), w.argv(), &row);
    };
}

// One row of a command table: the words typed, command name included, and the four results
// compared by expectRun. The trailing members have defaults, so a row that expects no text in out
// and runs on the usual host stops after sent.
struct Case {
    const char *name;
    std::vector<std::string> words;
    // Text the command writes to its own stream, kept apart from out. A refused command shows
    // both: its own failure line lands here and the status code text lands in out.
    std::string stream;
    int status;
    // The commands that reached the emulated controllers, in order. An empty list is a real
    // expectation: the options were rejected before anything was sent.
    std::vector<std::string> sent;
    std::string out = "";
    // An empty string selects the default serviceHost(), so a row gives a description here just
    // when it needs a failure or different data.
    std::string host = "";
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages.
// Without it the struct would be shown as a dump of its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
// Supplies the last part of the test name, so names must be unique within a table and made of
// letters, digits and underscores.
std::string nameOf(const ::testing::TestParamInfo<Case> &i) { return i.param.name; }

// Runs one table row and compares the four results with EXPECT rather than ASSERT, so a wrong text
// does not hide a wrong status or a wrong command in the same run.
void expectRun(Command_Info &row, const Case &c) {
    const ChildRun r = inChild(c.host.empty() ? serviceHost() : c.host, run(row, c.words));
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

// Expected help text, the same for a bare command word (status 1) and for the help option (status
// 0). The tables call this while they are being initialised, so a row's texts must already be in
// place at that time.
std::string help(const Command_Info &row) { return std::string("Description") + row.cmdShortHelp + row.cmdHelp; }

// Tables below copy this string during static initialisation, which follows the order of
// definition within a source file. It therefore has to stay above them.
const std::string kInvalidField = "Invalid Field in Command (Status Code: 0x2)\n";

// ---- qos --------------------------------------------------------------------

std::string qosView(unsigned host, const char *ir, const char *iw, const char *br, const char *bw) {
    char text[512];
    // The label is padded to 23 columns before the value. The host is printed in decimal however
    // it was typed, so 0x21 shows as 33, and the limits arrive here already formatted: "20K",
    // "800Mib", or "disable" for a limit of 0.
    snprintf(text, sizeof text,
             "%-23s %u\n%-23s %s\n%-23s %s\n%-23s %s\n%-23s %s\n", "Host ID:", host, "IOPS Read:", ir, "IOPS Write:", iw,
             "BandWidth Read:", br, "BandWidth Write:", bw);
    return text;
}

// The host id goes above bit 15 of CDW12, and the shift binds tighter than the OR: host 2 gives
// 0x218E0 and host 33 gives 0x2118E0.
std::string qosGet(unsigned host) { return vendorRead(0x18E0 | host << 16); }

// An empty fixture per command gives its table a suite of its own, so one command's cases can be
// filtered by name.
class QosCommand : public ::testing::TestWithParam<Case> {};
TEST_P(QosCommand, Runs) { expectRun(simple_qos_row, GetParam()); }

// A set packs two limits into a dword, write in the high half and read in the low half: --ir 0x10
// with --iw 6 gives CDW13 0x60010, and --br 100 with --bw 60 gives CDW14 0x3C0064. Zero turns a
// limit off and so escapes the minimums of 5 and 50. A rejected value or a missing option returns
// 0 and a repeated option returns 1, both without sending. Missing limit options are named by
// digit, -0 for --ir and -3 for --bw.
const Case kQos[] = {
    {"SetPf", {"qos", "-a", "set", "-i", "0", "--ir", "5", "--iw", "0", "--br", "50", "--bw", "0"},
     "Set QoS success.\n", 0, {vendorSend(0x17E0, 5, 0x32)}},
    {"SetVfInHex", {"qos", "-a", "SET", "-i", "2", "--ir", "0x10", "--iw", "6", "--br", "100", "--bw", "60"},
     "Set QoS success.\n", 0, {vendorSend(0x217E0, 0x60010, 0x3C0064)}},
    {"SetLimitsOff", {"qos", "--action=set", "--id=33", "--ir=0", "--iw=0", "--br=0", "--bw=0", "-c", "ON"},
     "Set QoS success.\n", 0, {vendorSend(0x2117E0, 0, 0)}},
    {"SetRefused", {"qos", "-a", "set", "-i", "1", "--ir", "5", "--iw", "5", "--br", "50", "--bw", "50"},
     "Set QoS failed.(error code: 0x02)\n", 2, {vendorSend(0x117E0, 0x50005, 0x320032)}, kInvalidField,
     serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x17", "sc": 2}])")},
    {"GetLimits", {"qos", "-a", "get", "-i", "2"}, qosView(2, "disable", "20K", "800Mib", "200Mib") +
     "Get QoS success.\n", 0, {qosGet(2)}},
    {"GetHostWithoutLimitsIgnoresLimitOptions", {"qos", "-a", "get", "-i", "1", "--ir", "7"},
     qosView(1, "disable", "disable", "disable", "disable") + "Get QoS success.\n", 0, {qosGet(1)}},
    {"GetLastHostInHex", {"qos", "-a", "get", "-i", "0x21"},
     qosView(33, "disable", "disable", "disable", "disable") + "Get QoS success.\n", 0, {qosGet(33)}},
    // A failed read leaves the buffer as it was: every limit reads 65535.
    {"GetFails", {"qos", "-a", "get", "-i", "2"},
     qosView(2, "65535K", "65535K", "65535Mib", "65535Mib") + "Get QoS failed.(error code: 0x02)\n", 2, {qosGet(2)},
     kInvalidField, serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x18", "sc": 2}])")},
    {"HostOutOfRange", {"qos", "-a", "get", "-i", "34"}, "-i : host id out of range , the range is from 0 to 33\n", 0,
     {}},
    // Read in full: 65536 does not become host 0.
    {"HostBeyondSixteenBits", {"qos", "-a", "get", "-i", "65536"}, "-i : invalid host id '65536'\n", 0, {}},
    {"HostEmptyForASet", {"qos", "-a", "set", "-i", "", "--ir", "5", "--iw", "5", "--br", "50", "--bw", "50"},
     "-i : invalid host id ''\n", 0, {}},
    {"HostEmptyForAGetReadsHostZero", {"qos", "-i", "", "-a", "get"},
     qosView(0, "disable", "disable", "disable", "disable") + "Get QoS success.\n", 0, {qosGet(0)}},
    {"HostHexWithoutDigits", {"qos", "-a", "get", "-i", "0x"}, "-i : invalid host id '0x'\n", 0, {}},
    {"IopsReadBeyondSixteenBits", {"qos", "-a", "set", "-i", "0", "--ir", "65536"},
     "--ir : invalid IOPS read '65536'\n", 0, {}},
    {"IopsWriteNotANumber", {"qos", "--iw", "5k"}, "--iw : invalid IOPS write '5k'\n", 0, {}},
    {"BandwidthReadNotANumber", {"qos", "--br", "x"}, "--br : invalid bandwidth read 'x'\n", 0, {}},
    {"BandwidthWriteNotANumber", {"qos", "--bw", "-1"}, "--bw : invalid bandwidth write '-1'\n", 0, {}},
    {"IopsReadBelowFive", {"qos", "--ir", "4"}, "--ir : invalid value '4', it should more than 5.\n", 0, {}},
    {"IopsWriteBelowFive", {"qos", "--iw", "0x1"}, "--iw : invalid value '0x1', it should more than 5.\n", 0, {}},
    {"BandwidthReadBelowFifty", {"qos", "--br", "49"}, "--br : invalid value '49', it should more than 50.\n", 0, {}},
    {"BandwidthWriteBelowFifty", {"qos", "--bw", "1"}, "--bw : invalid value '1', it should more than 50.\n", 0, {}},
    {"BadAction", {"qos", "-a", "show"}, "-a : invalid action 'show'.\n", 0, {}},
    {"BadControl", {"qos", "-c", "maybe"}, "-c : invalid action 'maybe'.\n", 0, {}},
    {"MissingAction", {"qos", "-i", "1"}, "qos: option -a is required\n", 0, {}},
    {"MissingHost", {"qos", "-a", "get"}, "qos: option -i is required\n", 0, {}},
    {"SetMissingBandwidthWrite", {"qos", "-a", "set", "-i", "1", "--ir", "5", "--iw", "5", "--br", "50"},
     "qos: option -3 is required\n", 0, {}},
    {"SetMissingIopsRead", {"qos", "-a", "set", "-i", "1"}, "qos: option -0 is required\n", 0, {}},
    {"Repeated", {"qos", "-a", "get", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", 1, {}},
    {"RepeatedControl", {"qos", "-a", "get", "-i", "1", "-c", "on", "-c", "on"}, "Duplicated option specified.\n", 1,
     {}},
    {"WordAlone", {"qos"}, help(simple_qos_row), 1, {}},
    {"Help", {"qos", "-a", "get", "-h"}, help(simple_qos_row), 0, {}},
};
// The tests are listed as Qos/QosCommand.Runs/SetPf and so on. A row added to the table becomes a
// test without further registration.
INSTANTIATE_TEST_SUITE_P(Qos, QosCommand, ::testing::ValuesIn(kQos), nameOf);

TEST(QosTraces, DwordsWhileDebugging) {
    const ChildRun set = inChild(serviceHost(), run(simple_qos_row, {"qos", "-a", "set", "-i", "2", "--ir", "5",
                                                                     "--iw", "6", "--br", "50", "--bw", "60"},
                                                    true));
    // CDW13 is 6 << 16 | 5 and CDW14 is 60 << 16 | 50, which is 0x3c << 16 | 0x32. The whole
    // stream is compared, so the trace must come before the result line and nothing may stand
    // between them.
    EXPECT_EQ(set.stream, "CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000217e0\nCDW[13]: 0x00060005\n"
                          "CDW[14]: 0x003c0032\nSet QoS success.\n");
    const ChildRun get = inChild(serviceHost(), run(simple_qos_row, {"qos", "-a", "get", "-i", "2"}, true));
    // Each trace line is 20 characters with its newline, so 60 characters cover exactly the three
    // dwords. What follows them is left unchecked here.
    EXPECT_EQ(get.stream.substr(0, 60), "CDW[0] : 0x000000e2\nCDW[10]: 0x00000000\nCDW[12]: 0x000218e0\n");
}

// ---- aer --------------------------------------------------------------------

const std::string kAerRecord =
    " AER Capability ID\n"
    "   CID     : 0x1\n"
    "   CVER    : 0x2\n"
    "   NEXT    : 0x148\n"
    " AER Uncorrectable Error Status Register\n"
    "   DLPES   : 0x0\n"
    "   PTS     : 0x1\n"
    "   FCPES   : 0x0\n"
    "   CTS     : 0x0\n"
    "   CAS     : 0x0\n"
    "   UCS     : 0x0\n"
    "   ROS     : 0x0\n"
    "   MTS     : 0x0\n"
    "   ECRCES  : 0x0\n"
    "   URES    : 0x1\n"
    "   ACSVS   : 0x0\n"
    "   UIES    : 0x0\n"
    "   MCBTS   : 0x0\n"
    "   AOEBS   : 0x0\n"
    "   TPBES   : 0x0\n"
    " AER Uncorrectable Error Mask Register\n"
    "   DLPEM   : 0x0\n"
    "   PTM     : 0x0\n"
    "   FCPEM   : 0x0\n"
    "   CTM     : 0x0\n"
    "   CAM     : 0x0\n"
    "   UCM     : 0x0\n"
    "   ROM     : 0x0\n"
    "   MTM     : 0x0\n"
    "   ECRCEM  : 0x0\n"
    "   UREM    : 0x0\n"
    "   ACSVM   : 0x0\n"
    "   UIEM    : 0x0\n"
    "   MCBTM   : 0x0\n"
    "   AOEBM   : 0x0\n"
    "   TPBEM   : 0x0\n"
    " AER Uncorrectable Error Severity Register\n"
    "   DLPESEV : 0x1\n"
    "   PTSEV   : 0x0\n"
    "   FCPESEV : 0x1\n"
    "   CTSEV   : 0x0\n"
    "   CASEV   : 0x0\n"
    "   UCSEV   : 0x0\n"
    "   ROSEV   : 0x1\n"
    "   MTSEV   : 0x1\n"
    "   ECRCESEV: 0x0\n"
    "   URESEV  : 0x0\n"
    "   ACSVSEV : 0x0\n"
    "   UIESEV  : 0x1\n"
    "   MCBTSEV : 0x0\n"
    "   AOEBSEV : 0x0\n"
    "   TPBESEV : 0x0\n"
    " AER Correctable Error Status Register\n"
    "   RES     : 0x0\n"
    "   BTS     : 0x0\n"
    "   BDS     : 0x0\n"
    "   RRS     : 0x0\n"
    "   RTS     : 0x0\n"
    "   ANFES   : 0x0\n"
    "   CIES    : 0x0\n"
    "   HLOS    : 0x0\n"
    " AER Correctable Error Mask Register\n"
    "   REM     : 0x0\n"
    "   BTM     : 0x0\n"
    "   BDM     : 0x0\n"
    "   RRM     : 0x0\n"
    "   RTM     : 0x0\n"
    "   ANFEM   : 0x1\n"
    "   CIEM    : 0x0\n"
    "   HLOM    : 0x0\n"
    " AER Capabilities and Control Register\n"
    "   FEP     : 0x0\n"
    "   EGC     : 0x1\n"
    "   EGE     : 0x0\n"
    "   ECC     : 0x1\n"
    "   ECE     : 0x0\n"
    "   MHRC    : 0x0\n"
    "   MHRE    : 0x0\n"
    "   TPLP    : 0x0\n"
    " AER Header Log Register\n"
    "   HB3     : 0x1\n"
    "   HB2     : 0x2\n"
    "   HB1     : 0x3\n"
    "   HB0     : 0x4\n"
    "   HB7     : 0x5\n"
    "   HB6     : 0x6\n"
    "   HB5     : 0x7\n"
    "   HB4     : 0x8\n"
    "   HB11    : 0x9\n"
    "   HB10    : 0xa\n"
    "   HB9     : 0xb\n"
    "   HB8     : 0xc\n"
    "   HB15    : 0xd\n"
    "   HB14    : 0xe\n"
    "   HB13    : 0xf\n"
    "   HB12    : 0x10\n"
    " AER TLP Prefix Log Register\n"
    "   TPL1B3  : 0xa0\n"
    "   TPL1B2  : 0xa1\n"
    "   TPL1B1  : 0xa2\n"
    "   TPL1B0  : 0xa3\n"
    "   TPL2B3  : 0x0\n"
    "   TPL2B2  : 0x0\n"
    "   TPL2B1  : 0x0\n"
    "   TPL2B0  : 0x0\n"
    "   TPL3B3  : 0x0\n"
    "   TPL3B2  : 0x0\n"
    "   TPL3B1  : 0x0\n"
    "   TPL3B0  : 0x0\n"
    "   TPL4B3  : 0x0\n"
    "   TPL4B2  : 0x0\n"
    "   TPL4B1  : 0x0\n"
    "   TPL4B0  : 0x0\n";

// The braces hold CDW10 to CDW15, as the debug trace of this command confirms: 0x3FF in CDW10,
// 0x0CE1 in CDW12 and the PD id in CDW14. 0x3FF is 1023, one less than the 1024 dwords of the
// 4096-byte reply. The 1 before the length marks a read; the cse write has 0 there.
std::string aerRead(unsigned pd) { return line("vmhba2", 0xE2, 0, {0x3FF, 0, 0x0CE1, 0, pd, 0}, 1, 4096); }

class AerCommand : public ::testing::TestWithParam<Case> {};
TEST_P(AerCommand, Runs) { expectRun(simple_aer_row, GetParam()); }

// The PD id is checked as a 32-bit number but not against the controller's PD count, so id 5 is
// sent and the reply itself carries status 6, which becomes the return value. A command that fails
// outright takes the other path and prints "Read aer failed." A status of 0x100 has a zero low
// byte and would look like success if cut to eight bits, so 1 is expected instead.
const Case kAer[] = {
    {"Record", {"aer", "-i", "1"}, kAerRecord, 0, {aerRead(1)}},
    {"LongForm", {"aer", "--id=1"}, kAerRecord, 0, {aerRead(1)}},
    {"AbsentPd", {"aer", "-i", "5"}, "Fail:Invalid HD ID\n", 6, {aerRead(5)}},
    {"BadSign", {"aer", "-i", "1"}, "Fail:Failed\n", 1, {aerRead(1)}, "",
     serviceHost(R"([{"opc": "0xE2", "class": "0xE1", "sub": "0x0C", "bad_sign": true}])")},
    {"CommandFails", {"aer", "-i", "1"}, "Read aer failed.\n", 2, {aerRead(1)}, kInvalidField,
     serviceHost(R"([{"opc": "0xE2", "class": "0xE1", "sub": "0x0C", "sc": 2}])")},
    {"FailureWhoseLowByteIsZero", {"aer", "-i", "1"}, "Read aer failed.\n", 1, {aerRead(1)},
     "Completion Queue Invalid (Status Code: 0x100)\n",
     serviceHost(R"([{"opc": "0xE2", "class": "0xE1", "sub": "0x0C", "sct": 1, "sc": 0}])")},
    {"IdNotANumber", {"aer", "-i", "x"}, "-i : invalid pd id 'x'\n", 0, {}},
    {"IdBeyondThirtyTwoBits", {"aer", "-i", "4294967296"}, "-i : invalid pd id '4294967296'\n", 0, {}},
    {"IdNegative", {"aer", "-i", "-1"}, "-i : invalid pd id '-1'\n", 0, {}},
    {"MissingIdBeforeRepeats", {"aer", "extra"}, "aer: option -i is required\n", 0, {}},
    {"RepeatedId", {"aer", "-i", "1", "-i", "1"}, "Duplicated option specified.\n", 1, {}},
    {"LetterTShowsHelp", {"aer", "-t", "x"}, help(simple_aer_row), 0, {}},
    {"WordAlone", {"aer"}, help(simple_aer_row), 1, {}},
};
INSTANTIATE_TEST_SUITE_P(Aer, AerCommand, ::testing::ValuesIn(kAer), nameOf);

// Uses the absent PD 5 so that one run covers the command trace, the reply dump and the status
// lines of a failing reply.
TEST(AerTraces, DwordsDumpAndStatusWhileDebugging) {
    const ChildRun r = inChild(serviceHost(), run(simple_aer_row, {"aer", "-i", "5"}, true));
    const std::string trace = "CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x00000ce1\nCDW[14]: 0x00000005\n";
    // This has to be an ASSERT: the next check takes a substring starting at trace.size(), which
    // would throw if the stream were shorter than that.
    ASSERT_EQ(r.stream.substr(0, trace.size()), trace);
    // Thirty characters are the newline and offset label (6) plus eight dumped bytes of three
    // characters each. The 06 at offset 4 is the value that the status line later prints as 0x6.
    EXPECT_EQ(r.stream.substr(trace.size(), 30), "\n0000:51 54 5a 00 06 00 00 00 ");
    // The label 0100 shows that the dump stops after 256 bytes although the reply is 4096 bytes
    // long.
    const std::string end = "\n0100:End list\ncmd_status: 0x6\nFail, status:\nFail:Invalid HD ID\n";
    // The subtraction cannot wrap: the ASSERT above proved at least 80 characters, and this ending
    // has 64.
    EXPECT_EQ(r.stream.substr(r.stream.size() - end.size()), end);
}

// ---- cse --------------------------------------------------------------------

std::string cseWrite(unsigned cdw14, const std::vector<uint8_t> &list) {
    // The list travels as 16-bit little-endian words, the number of opcodes first and then the
    // opcodes. CDW14 carries the choice: bit 8 is set for on and bit 0 for VF, so "on" with "VF"
    // is 0x101 and "off" for the PF, which is also the default function, is 0. Example: one opcode
    // 1024 is sent as 1, 0, 0, 4.
    return line("vmhba2", 0xC7, 0, {0x3FF, 0, 0x16E0, 0, cdw14, 0}, 0, 4096) + dataText(list);
}
// Get Log Page (opcode 0x02) for log 0x05, Commands Supported and Effects. The upper half of CDW10
// holds the dword count less one, 0x3FF for 1024 dwords or 4096 bytes.
const std::string kEffectsLog = line("vmhba2", 0x02, 0xFFFFFFFF, {0x03FF0005, 0, 0, 0, 0, 0}, 1, 4096);

std::string manyOpcodes(unsigned n) {
    std::string text;
    // The values wrap at 256 to stay inside the accepted range, so a long list can be refused for
    // its length alone. For n = 3 the text is "0,1,2", with no comma at either end, since an empty
    // piece is an error of its own.
    for (unsigned i = 0; i < n; ++i) text += (i ? "," : "") + std::to_string(i % 256);
    return text;
}

class CseCommand : public ::testing::TestWithParam<Case> {};
TEST_P(CseCommand, Runs) { expectRun(simple_cse_row, GetParam()); }

// Opcodes up to 1024 are accepted, and 0x401 is the first one refused. One bad piece rejects the
// whole list before anything is sent. With an action given, --list has no effect, and -c or -l
// without an action is an error that returns 0.
const Case kCse[] = {
    {"AllowForVfs", {"cse", "-a", "on", "-c", "VF", "-l", "0xc2,0xc3,0xc7"}, "cse command success.\n", 0,
     {cseWrite(0x101, {3, 0, 0xC2, 0, 0xC3, 0, 0xC7, 0})}},
    {"DisallowForPfs", {"cse", "-a", "off", "-l", "9"}, "cse command success.\n", 0, {cseWrite(0, {1, 0, 9, 0})}},
    {"AllowNothing", {"cse", "--action=ON", "--ctl=pf"}, "cse command success.\n", 0, {cseWrite(0x100, {})}},
    {"LargestOpcode", {"cse", "-a", "on", "--opcode=1024"}, "cse command success.\n", 0,
     {cseWrite(0x100, {1, 0, 0, 4})}},
    {"ListIsNotActedOnWithAnAction", {"cse", "-a", "off", "-c", "vf", "-l", "1", "--list"}, "cse command success.\n",
     0, {cseWrite(1, {1, 0, 1, 0})}},
    {"Refused", {"cse", "-a", "on", "-l", "0xc2"}, "cse command failed.(error code: 0x02)\n", 2,
     {cseWrite(0x100, {1, 0, 0xC2, 0})}, kInvalidField,
     serviceHost(R"([{"opc": "0xC7", "class": "0xE0", "sub": "0x16", "sc": 2}])")},
    {"OpcodeOutOfRange", {"cse", "-a", "on", "-l", "0x401"}, "invalid OPcode '0x401', out of range\n", 0, {}},
    // Read in full: 65537 is not opcode 1.
    {"OpcodeBeyondSixteenBits", {"cse", "-a", "on", "-l", "1,65537"}, "invalid OPcode '65537', out of range\n", 0, {}},
    {"OpcodeNotANumber", {"cse", "-a", "on", "-l", "0xc2,c3"}, "-l : OPcode should be a number\n", 0, {}},
    {"EmptyPiece", {"cse", "-a", "on", "-l", "1,,2"}, "-l : OPcode should be a number\n", 0, {}},
    {"EmptyList", {"cse", "-a", "on", "-l", ""}, "-l : OPcode should be a number\n", 0, {}},
    {"TrailingComma", {"cse", "-a", "on", "-l", "1,"}, "-l : OPcode should be a number\n", 0, {}},
    {"AllTheListHolds", {"cse", "-a", "on", "-l", manyOpcodes(1023)}, "cse command success.\n", 0,
     {cseWrite(0x100, [] {
         // The count 1023 is 0x03FF, low byte first. With the 1023 two-byte opcodes after it the
         // data is 2 + 2046 = 2048 bytes.
         std::vector<uint8_t> b = {0xFF, 0x03};
         for (unsigned i = 0; i < 1023; ++i) {
             b.push_back(static_cast<uint8_t>(i % 256));
             // The high byte of the opcode, zero because the values stay below 256.
             b.push_back(0);
         }
         return b;
     }())}},
    {"TooManyOpcodes", {"cse", "-a", "on", "-l", manyOpcodes(1024)}, "-l : too many OPcodes, the maximum is 1023.\n",
     0, {}},
    {"BadAction", {"cse", "-a", "show"}, "-a : invalid action 'show'.\n", 0, {}},
    {"BadFunction", {"cse", "-c", "host"}, "-c : invalid action 'host'.\n", 0, {}},
    {"FunctionAloneWantsAnAction", {"cse", "-c", "VF"}, "cse: option -a is required\n", 0, {}},
    {"ListAloneWantsAnAction", {"cse", "-l", "1"}, "cse: option -a is required\n", 0, {}},
    {"RepeatedList", {"cse", "--list", "--list"}, "Duplicated option specified.\n", 1, {}},
    {"RepeatedOpcodes", {"cse", "-a", "on", "-l", "1", "-l", "2"}, "Duplicated option specified.\n", 1, {}},
    {"WordAlone", {"cse"}, help(simple_cse_row), 1, {}},
    {"Help", {"cse", "--help"}, help(simple_cse_row), 0, {}},
    {"LogReadFails", {"cse", "--list"}, "\nFailed to get commands supported and effects log.\n", 0, {kEffectsLog},
     "Invalid Log Page (Status Code: 0x109)\n", serviceHost(R"([{"opc": 2, "sct": 1, "sc": 9}])")},
};
INSTANTIATE_TEST_SUITE_P(Cse, CseCommand, ::testing::ValuesIn(kCse), nameOf);

// The view of the log the emulated controller reports, ten opcodes a line;
// the opcodes are read from the same log.
TEST(CseLog, ViewOfTheSupportedOpcodes) {
    // The child first reads the log directly and writes the supported opcodes between brackets,
    // then runs the command on the same host. The parent builds the expected view from the first
    // part, so the test holds no fixed opcode list that would have to follow the emulator.
    const ChildRun r = inChild(serviceHost(), [] {
        std::vector<QTZ_U8> log(4096);
        QTZ_U32 cdw10 = 0x03FF0005;
        QTZ_Adapter_Admin(0, 0x02, 0xFFFFFFFF, &cdw10, 1, NULL, 0, log.data(), 4096);
        fputs("[", stream);
        // The log has one 4-byte entry per opcode, 256 for admin commands and then 256 for I/O
        // commands. Bit 0 of an entry means the opcode is supported. A number of 256 or more would
        // therefore be an I/O opcode.
        for (unsigned opc = 0; opc < 512; ++opc)
            if (QTZ_GetLE32(log.data() + 4 * opc) & 1) fprintf(stream, "%u,", opc);
        fputs("]", stream);
        // The closure is called at once, inside the child, and its result becomes the child's
        // status. The -c option without an action does not disturb --list.
        return run(simple_cse_row, {"cse", "--list", "-c", "VF"})();
    });
    ASSERT_EQ(r.stream.substr(0, 1), "[");
    const size_t end = r.stream.find(']');
    std::vector<unsigned> opcodes;
    // Each number is followed by a comma, the last one too, so after the last step at stands on
    // the closing bracket and the loop ends.
    for (size_t at = 1; at < end;) {
        const size_t comma = r.stream.find(',', at);
        opcodes.push_back(static_cast<unsigned>(std::stoul(r.stream.substr(at, comma - at))));
        at = comma + 1;
    }
    // Eleven opcodes are needed to make the view wrap past its first line of ten. The check also
    // keeps back() from being called on an empty vector.
    ASSERT_GE(opcodes.size(), 11u);
    // The opcodes were collected in ascending order, so the last one is the largest and one
    // comparison covers the whole list.
    EXPECT_LT(opcodes.back(), 256u);  // no I/O opcodes
    std::string view = "Opcodes Supported List(hexadecimal):\n    Admin Opcodes:\n      ";
    for (size_t i = 0; i < opcodes.size(); ++i) {
        char one[8];
        snprintf(one, sizeof one, "0x%02x ", opcodes[i]);
        view += one;
        // The break follows the tenth opcode even when no more opcodes come after it, so a list of
        // exactly 20 would end with an indented blank line.
        if ((i + 1) % 10 == 0) view += "\n      ";
    }
    view += "\n    I/O Opcodes:\n      \n\nTotal # of support OPcode:    " + std::to_string(opcodes.size()) + "\n";
    EXPECT_EQ(r.stream.substr(end + 1), view);
    EXPECT_EQ(r.status, 0);
    // Two identical reads are expected: the direct one made by the test and the one made by the
    // command.
    EXPECT_EQ(r.sent, (std::vector<std::string>{kEffectsLog, kEffectsLog}));
}

TEST(CseTraces, DwordsAndTheListWhileDebugging) {
    // Decimal 2 and hexadecimal 0x10 are mixed on purpose of the dump: after the count they appear
    // as the words 02 00 and 10 00.
    const ChildRun r = inChild(serviceHost(), run(simple_cse_row, {"cse", "-a", "on", "-l", "2,0x10"}, true));
    std::string expected = "CDW[0] : 0x000000c7\nCDW[10]: 0x000003ff\nCDW[12]: 0x000016e0\nCDW[14]: 0x00000100\n"
                           "Total Cnt= 02\n\n0000:02 00 02 00 10 00 ";
    // The first six bytes, the count and two opcodes, are already in the text, so the zeros start
    // at 6. The dump covers 1024 bytes, a part of the 4096 sent.
    for (int j = 6; j < 1024; ++j) {
        expected += "00 ";
        // After the last byte of a line the label of the next offset is written, so j = 15 adds
        // "0010:". At j = 1023 this leaves "0400:" with no bytes behind it, and "End list" follows
        // on that same line.
        if ((j & 0xF) == 0xF) {
            char label[8];
            snprintf(label, sizeof label, "\n%04x:", j + 1);
            expected += label;
        }
    }
    expected += "End list\ncse command success.\n";
    EXPECT_EQ(r.stream, expected);
}

// ---- ioq and sbsms ----------------------------------------------------------

const std::string kIoqRead = vendorRead(0x24E0);

class IoqCommand : public ::testing::TestWithParam<Case> {};
TEST_P(IoqCommand, Runs) { expectRun(simple_ioq_row, GetParam()); }

std::string manyHosts() {
    std::string list = "4";
    // Host 0 has 4 queues and the other 1099 have 9, which makes 1100 hosts, more than one reply
    // can list. The different first value would expose entries read from a shifted position.
    for (int i = 1; i < 1100; ++i) list += ", 9";
    return serviceHost("[]", "[" + list + "]");
}

std::string hostLines(unsigned n) {
    // Host 0 is written unconditionally, so n must be at least 1; a host without any controllers
    // is expected as literal text in the table.
    std::string text = "HOST ID 0, IO queue number: 4\n";
    for (unsigned h = 1; h < n; ++h) text += "HOST ID " + std::to_string(h) + ", IO queue number: 9\n";
    return text;
}

// In contrast to qos and cse, a bad action returns 1 here. The line "Max Controllers" repeats the
// count reported in the reply, so it says 1100 even though 1021 host lines are printed. A failed
// read returns the low byte of its status, or 1 when that byte is zero, as with 0x100.
const Case kIoq[] = {
    {"Show", {"ioq", "-a", "show"},
     "HOST ID 0, IO queue number: 4\nHOST ID 1, IO queue number: 8\nHOST ID 2, IO queue number: 2\n"
     "Max Controllers: 3\n",
     0, {kIoqRead}},
    {"AnyOtherWordRunsTheQuery", {"ioq", "now"},
     "HOST ID 0, IO queue number: 4\nHOST ID 1, IO queue number: 8\nHOST ID 2, IO queue number: 2\n"
     "Max Controllers: 3\n",
     0, {kIoqRead}},
    {"NoHosts", {"ioq", "--action=SHOW"}, "Max Controllers: 0\n", 0, {kIoqRead}, "",
     serviceHost("[]", "[]")},
    // Only the hosts whose entries lie inside the reply are printed.
    {"MoreHostsThanTheReplyHolds", {"ioq", "-a", "show"}, hostLines(1021) + "Max Controllers: 1100\n", 0, {kIoqRead},
     "", manyHosts()},
    {"Fails", {"ioq", "-a", "show"}, "\nUnable to query IO queue number of controllers 0\n", 2, {kIoqRead},
     kInvalidField, serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x24", "sc": 2}])")},
    {"FailureWhoseLowByteIsZero", {"ioq", "-a", "show"}, "\nUnable to query IO queue number of controllers 0\n", 1,
     {kIoqRead}, "Completion Queue Invalid (Status Code: 0x100)\n",
     serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x24", "sct": 1, "sc": 0}])")},
    {"BadAction", {"ioq", "-a", "list"}, "-a : invalid action 'list'.\n", 1, {}},
    {"Repeated", {"ioq", "-a", "show", "-a", "show"}, "Duplicated option specified.\n", 1, {}},
    {"UnknownOption", {"ioq", "-q"}, "", 1, {}},
    {"WordAlone", {"ioq"}, help(simple_ioq_row), 1, {}},
    {"Help", {"ioq", "-h"}, help(simple_ioq_row), 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Ioq, IoqCommand, ::testing::ValuesIn(kIoq), nameOf);

TEST(SbsmsCommand, DoesNothing) {
    // A plausible request is used so that the empty output cannot be put down to missing options.
    const ChildRun r = inChild(serviceHost(), run(sbsms_row, {"sbsms", "-t", "read", "-m", "0"}));
    EXPECT_EQ(r.stream, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.sent.empty());
    EXPECT_STREQ(sbsms_row.cmdShortHelp, ":Read and write SB SMS Block.");
}

// ---- iomon --------------------------------------------------------------------

const std::string kCounters = line("vmhba2", 0xE2, 0, {0x3FF, 0, 0x1FE0, 0, 0, 0}, 1, 4096);
// An iomon run reads the counters (0x1FE0) first and these windows second. Neither command carries
// a namespace id: a run for one namespace and a run for all 32 send the same two lines, and the
// choice affects just what is printed.
const std::string kWindows = line("vmhba2", 0xE2, 0, {0x3FF, 0, 0x20E0, 0, 0, 0}, 1, 4096);

// These are the values of slot 1 in serviceHost. Slots count from 0 and namespaces from 1, so slot
// 1 is NS 2; a change to either place has to be made in both.
const std::string kNs2Counters =
    "        Read:\n"
    "          I/O count           :1843221\n"
    "          Sector count        :58983072\n"
    "          Success count       :1843219\n"
    "          Fail count          :2\n"
    "          I/O Ticks           :92161050(microseconds)\n"
    "\n"
    "        Write:\n"
    "          I/O count           :912377\n"
    "          Sector count        :29196064\n"
    "          Success count       :912376\n"
    "          Fail count          :1\n"
    "          I/O Ticks           :54742620(microseconds)\n"
    "\n"
    "        Inflight I/O          :3\n"
    "        Time in queue         :146903670(microseconds)\n\n";

// Expected for namespaces that have no slot in the host description.
const std::string kIdleCounters =
    "        Read:\n"
    "          I/O count           :0\n"
    "          Sector count        :0\n"
    "          Success count       :0\n"
    "          Fail count          :0\n"
    "          I/O Ticks           :0(microseconds)\n"
    "\n"
    "        Write:\n"
    "          I/O count           :0\n"
    "          Sector count        :0\n"
    "          Success count       :0\n"
    "          Fail count          :0\n"
    "          I/O Ticks           :0(microseconds)\n"
    "\n"
    "        Inflight I/O          :0\n"
    "        Time in queue         :0(microseconds)\n\n";

// The window lines of NS 2 with cursor 3: window 5 is being measured; an
// idle time above the window (1500000) shows 0.00%.
const std::string kNs2Windows =
    "        Busy time slide window  #1:75.00%\n"
    "        Busy time slide window  #2:100.00%\n"
    "        Busy time slide window  #3:0.00%\n"
    "        Busy time slide window  #4:0.00%\n"
    "        Busy time slide window  #5:Calculating\n"
    "        Busy time slide window  #6:20.95%\n"
    "        Busy time slide window  #7:15.48%\n"
    "        Busy time slide window  #8:34.50%\n"
    "        Busy time slide window  #9:29.88%\n"
    "        Busy time slide window #10:7.00%\n";

// The argument is a window number from 1 to 10, and 0 marks none. The marked window lies two past
// the cursor, wrapping after 10: cursor 3 marks window 5 and cursor 9 marks window 1. A cursor of
// 200 marks no window.
std::string idleWindows(int calculating) {
    std::string text;
    for (int k = 1; k <= 10; ++k) {
        char l[64];
        // The marked line has room for a one-digit number, so calculating should stay below 10;
        // the tables use 0, 1 and 5. The two formats in the other branch differ by one space,
        // which keeps the colons aligned when the number becomes 10.
        if (k == calculating)
            snprintf(l, sizeof l, "        Busy time slide window  #%d:Calculating\n", k);
        else
            snprintf(l, sizeof l, k < 10 ? "        Busy time slide window  #%d:0.00%%\n"
                                         : "        Busy time slide window #%d:0.00%%\n",
                     k);
        text += l;
    }
    return text;
}

std::string withCursor(const std::string &cursor) {
    std::string host = serviceHost();
    // The 11 is the length of the text "cursor": 3 with its quotes. If the spacing in serviceHost
    // changes, find returns npos and replace throws std::out_of_range instead of quietly testing
    // the old cursor.
    host.replace(host.find("\"cursor\": 3"), 11, "\"cursor\": " + cursor);
    return host;
}

// Joined from the two texts above during static initialisation, so it must stay below them. The
// busy share in the windows is the part of 1000000 microseconds that was not idle: 250000 idle
// gives 75.00%, and 790500 gives 20.95%.
const std::string kNs2Report = "  NS 2 Raw Data:\n" + kNs2Counters + "  NS Statistics Data:\n      NS 2:\n" +
                               kNs2Windows + "\n        Cursor      :3\n        Tag         :7\n";

std::string allNamespaces() {
    std::string text = "  NS Raw Data:\n";
    // The full report prints the counters of the 32 namespaces first and their windows afterwards,
    // rather than both per namespace.
    for (int n = 1; n <= 32; ++n) text += "      NS " + std::to_string(n) + ":\n" + (n == 2 ? kNs2Counters : kIdleCounters);
    text += "  NS Statistics Data:\n";
    // The idle namespaces also show window 5 as being measured, because the cursor is shared by
    // the whole report and not kept per namespace. For the same reason cursor and tag are printed
    // once, at the end.
    for (int n = 1; n <= 32; ++n)
        text += "      NS " + std::to_string(n) + ":\n" + (n == 2 ? kNs2Windows : idleWindows(5)) + "\n";
    return text + "        Cursor      :3\n        Tag         :7\n";
}

class IomonCommand : public ::testing::TestWithParam<Case> {};
TEST_P(IomonCommand, Runs) { expectRun(simple_iomon_row, GetParam()); }

// With -a show the whole report is printed even if -i is given. The two reads fail differently:
// after failed counters the windows are still read and the result is 0, while failed windows
// return the error code. Id 258 is listed because its low byte is 2, so a value cut to eight bits
// would pass as NS 2. An output file that cannot be opened stops the command before it sends
// anything.
const Case kIomon[] = {
    {"OneNamespace", {"iomon", "-i", "2"}, kNs2Report, 0, {kCounters, kWindows}},
    {"AllNamespaces", {"iomon", "-a", "SHOW", "-i", "5"}, allNamespaces(), 0, {kCounters, kWindows}},
    {"CursorNineMarksWindowOne", {"iomon", "--id=1"},
     "  NS 1 Raw Data:\n" + kIdleCounters + "  NS Statistics Data:\n      NS 1:\n" + idleWindows(1) +
         "\n        Cursor      :9\n        Tag         :7\n",
     0, {kCounters, kWindows}, "", withCursor("9")},
    {"CursorTwoHundredMarksNone", {"iomon", "-i", "1"},
     "  NS 1 Raw Data:\n" + kIdleCounters + "  NS Statistics Data:\n      NS 1:\n" + idleWindows(0) +
         "\n        Cursor      :200\n        Tag         :7\n",
     0, {kCounters, kWindows}, "", withCursor("200")},
    {"CountersFailTheWindowsFollow", {"iomon", "-i", "2"},
     "iomon command, get NS raw failed.(error code: 0x02)\n  NS Statistics Data:\n      NS 2:\n" + kNs2Windows +
         "\n        Cursor      :3\n        Tag         :7\n",
     0, {kCounters, kWindows}, kInvalidField,
     serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x1F", "sc": 2}])")},
    {"WindowsFail", {"iomon", "-i", "2"}, "  NS 2 Raw Data:\n" + kNs2Counters + "iomon command failed.(error code: 0x02)\n",
     2, {kCounters, kWindows}, kInvalidField,
     serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x20", "sc": 2}])")},
    {"IdZero", {"iomon", "-i", "0"}, "-i : invalid id range, it should from 1 to 32.\n", 0, {}},
    {"IdThirtyThree", {"iomon", "-i", "33"}, "-i : invalid id range, it should from 1 to 32.\n", 0, {}},
    {"IdBeyondEightBits", {"iomon", "-i", "258"}, "-i : invalid id range, it should from 1 to 32.\n", 0, {}},
    {"IdNotANumber", {"iomon", "-i", "1x"}, "-i : id should be a number\n", 0, {}},
    {"BadAction", {"iomon", "-a", "list"}, "-a : invalid action 'list'.\n", 0, {}},
    {"RepeatedId", {"iomon", "-i", "1", "-i", "2"}, "Duplicated option specified.\n", 1, {}},
    {"NeitherActionNorId", {"iomon", "--outputfile=/dev/null"}, "iomon: option -a is required\n", 0, {}},
    {"FileThatDoesNotOpen", {"iomon", "-i", "1", "--outputfile=/nonexistent/dir/log.txt"}, "File is not exist.\n", 1,
     {}},
    {"WordAlone", {"iomon"}, help(simple_iomon_row), 1, {}},
    {"Help", {"iomon", "-i", "1", "-h"}, help(simple_iomon_row), 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Iomon, IomonCommand, ::testing::ValuesIn(kIomon), nameOf);

TEST(IomonFile, OneNamespaceReportIsCopiedIntoTheFile) {
    // The directory object is declared first so that it outlives both the child's run and the
    // reading of the file.
    qtztest::TempDir dir;
    const std::string path = dir.file("log.txt");
    const ChildRun r = inChild(serviceHost(), run(simple_iomon_row, {"iomon", "-i", "2", "--outputfile=" + path}));
    // The same text is expected in the stream and in the file: the option adds a copy and does not
    // redirect the report.
    EXPECT_EQ(r.stream, kNs2Report);
    EXPECT_EQ(qtztest::readFile(path), kNs2Report);
}

// The quotes are part of the argument, since no shell is there to strip them. Reading the report
// back under the plain path shows that neither the quotes nor the trailing "rest" became part of
// the file name.
TEST(IomonFile, QuotedNameIsTakenUpToItsClosingQuote) {
    qtztest::TempDir dir;
    const std::string path = dir.file("log.txt");
    const ChildRun r =
        inChild(serviceHost(), run(simple_iomon_row, {"iomon", "-i", "2", "--outputfile=\"" + path + "\"rest"}));
    EXPECT_EQ(qtztest::readFile(path), kNs2Report);
}

// With failing counters the file starts at the statistics heading; the failure line that the
// stream gets is absent from it. The report over all namespaces goes to the stream alone.
TEST(IomonFile, FailureLinesAreNotCopiedAndAllNamespacesLeaveItEmpty) {
    qtztest::TempDir dir;
    const std::string path = dir.file("log.txt");
    inChild(serviceHost(R"([{"opc": "0xE2", "class": "0xE0", "sub": "0x1F", "sc": 2}])"),
            run(simple_iomon_row, {"iomon", "-i", "2", "--outputfile=" + path}));
    EXPECT_EQ(qtztest::readFile(path), "  NS Statistics Data:\n      NS 2:\n" + kNs2Windows +
                                           "\n        Cursor      :3\n        Tag         :7\n");
    const std::string all = dir.file("all.txt");
    inChild(serviceHost(), run(simple_iomon_row, {"iomon", "-a", "show", "--outputfile=" + all}));
    EXPECT_EQ(qtztest::readFile(all), "");
}

TEST(IomonTraces, DwordsAndDumpsWhileDebugging) {
    const ChildRun r = inChild(serviceHost(), run(simple_iomon_row, {"iomon", "-i", "2"}, true));
    const std::string trace = "CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x00001fe0\n\n0000:";
    ASSERT_EQ(r.stream.substr(0, trace.size()), trace);
    // The label 0100 directly before the end mark shows a dump of 256 bytes, and the report
    // follows it at once, so the dump belongs to the counters read.
    EXPECT_NE(r.stream.find("0100:End PRP list\n  NS 2 Raw Data:\n"), std::string::npos);
    // The second trace is searched for anywhere, because the report and its text lie between the
    // start of the stream and this point.
    EXPECT_NE(r.stream.find("CDW[0] : 0x000000e2\nCDW[10]: 0x000003ff\nCDW[12]: 0x000020e0\n"), std::string::npos);
}

// ---- test -------------------------------------------------------------------

// Two controllers: PD 0 of each answers, PD 1 of the second does not exist.
std::string twoControllers() {
    return R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"port_count": 1, "max_pd": 2, "features": "0x0E"},
       "pds": [{"id": 0, "model": "SSD A", "serial": "A0"}, {"id": 1, "model": "SSD B", "serial": "B1"}]},
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "info": {"port_count": 1, "max_pd": 1},
       "pds": [{"id": 0, "model": "SSD C", "serial": "C0"}]}]})";
}

// The controller view reads each controller's Identify data for its NQN line.
std::vector<std::string> onePass() {
    // The order is part of the expectation: first both controllers, each with its information read
    // and Identify, then PD ids 0 and 1 on each controller. PD 1 is asked for on vmhba3 as well,
    // although that controller has one PD, and this is the read that produces the error line.
    return {vendorRead(0xE0), arraytest::identify(1), vendorRead(0xE0, 0, "vmhba3"), arraytest::identify(1, 0, "vmhba3"),
            vendorRead(0xE1, 0), vendorRead(0xE1, 1),
            vendorRead(0xE1, 0, "vmhba3"), vendorRead(0xE1, 1, "vmhba3")};
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    // The search resumes one character after the previous match, so overlapping matches would be
    // counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TestCommand, TwoPassesOverTwoControllers) {
    const ChildRun r = inChild(twoControllers(), run(simple_test_row, {"test", "-t", "2"}));
    EXPECT_EQ(r.status, 0);
    // The progress headings go to out while the controller and PD views go to the stream, and
    // passes are numbered from 0.
    EXPECT_EQ(r.out, "[Time#0]\n=====Get all adapters====start\n=====Get all pds=====start\n"
                     "[Time#1]\n=====Get all adapters====start\n=====Get all pds=====start\n");
    // The second pass must repeat the full sequence of the first, which shows that nothing is
    // reused between passes.
    EXPECT_EQ(r.sent, arraytest::joined(onePass(), onePass()));
    EXPECT_EQ(count(r.stream, "Total # of HBA:      2\n"), 2u);
    // Each PD read goes to its own controller; the missing PD shows its status byte.
    EXPECT_EQ(count(r.stream, "Error code:0x6\n"), 2u);
    EXPECT_EQ(count(r.stream, "SSD A"), 2u);
    EXPECT_EQ(count(r.stream, "SSD C"), 2u);
    EXPECT_EQ(count(r.stream, "No physical disk is found.\n"), 0u);
}

TEST(TestCommand, PdWithABadSignShowsErrorOne) {
    const ChildRun r =
        inChild(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
                     "faults": [{"opc": "0xE2", "class": "0xE1", "sub": 0, "bad_sign": true}]}]})",
                run(simple_test_row, {"test", "-t", "1"}));
    // Two PD reads are refused for their sign and each prints error 1, the value used when the
    // reply cannot supply a status. Since no PD was shown, the closing line appears, which the
    // two-controller run must not print.
    const std::string pds = "\nError code:0x1\nError code:0x1\nNo physical disk is found.\n";
    EXPECT_EQ(r.stream.substr(r.stream.size() - pds.size()), pds);
}

// A missing count is an error with status 1 and its message goes to out. A count of 0 is accepted
// and runs no pass, and a count that is not a number is reported in the stream with status 0.
TEST(TestCommand, Options) {
    const ChildRun alone = inChild(twoControllers(), run(simple_test_row, {"test"}));
    EXPECT_EQ(alone.out, "please input what times you need\n");
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.sent.empty());
    const ChildRun zero = inChild(twoControllers(), run(simple_test_row, {"test", "-t", "0"}));
    EXPECT_EQ(zero.out, "");
    EXPECT_EQ(zero.status, 0);
    EXPECT_TRUE(zero.sent.empty());
    const ChildRun bad = inChild(twoControllers(), run(simple_test_row, {"test", "-t", "x"}));
    EXPECT_EQ(bad.stream, "-t : times should be a number\n");
    EXPECT_EQ(bad.status, 0);
    EXPECT_TRUE(bad.sent.empty());
    // A bad value ends the options: the good one before it counts.
    const ChildRun lastGood = inChild(twoControllers(), run(simple_test_row, {"test", "--times=1", "-t", "x", "-h"}));
    // One pass runs, so the -h after the bad value was not reached; otherwise the help text would
    // have been printed instead.
    EXPECT_EQ(lastGood.sent, onePass());
    const ChildRun help = inChild(twoControllers(), run(simple_test_row, {"test", "-h"}));
    // The text is spelled out because the local variable help hides the function of the same name
    // in this scope.
    EXPECT_EQ(help.stream, std::string("Description") + simple_test_sh + simple_test_help);
    EXPECT_EQ(help.status, 0);
}

TEST(UnregisteredServiceRows, WordsOfTheirUsageLines) {
    const Command_Info *rows[] = {&simple_qos_row, &simple_aer_row, &simple_cse_row, &simple_ioq_row,
                                  &sbsms_row,      &simple_iomon_row, &simple_test_row, &simple_oemdata_row};
    const char *words[] = {"qos", "aer", "cse", "ioq", "sbsms", "iomon", "test", "oemdata"};
    // The two arrays are matched by position and the bound is written out, so a new row needs an
    // entry in both and a larger bound.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_STREQ(rows[i]->cmd, words[i]);
        // The stored length counts the terminating null, so "qos" has a length of 4.
        EXPECT_EQ(rows[i]->cmdLen, static_cast<int>(strlen(words[i]) + 1));
        // The help output puts "Description" directly in front of this text, so the colon has to
        // come from the row.
        EXPECT_EQ(rows[i]->cmdShortHelp[0], ':');
    }
}

}  // namespace
