// The smart command end to end: the log of the controller, of a backend SSD
// and of a namespace on an emulated host, what was sent for each, the
// failures and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "command_case.h"

namespace {

using clitest::CliResult;
using clitest::CommandCase;
using clitest::EmulatedHost;
using clitest::hexWord;
using qtzemu::testing::LoggedCommand;

// Builds the emulated host that the cases share; `faults` is pasted into the JSON array at the
// end, so it must be empty or valid JSON objects. PD 0 has no "smart" entry and so exercises the
// defaults, while PD 1 has extreme values and counters numbered 1 to 10 in print order, so that
// two swapped fields show up. Only namespace 1 exists. Changing a number here means changing the
// expected texts in smartRows().
std::string host(const std::string &faults = "") {
    return R"({"adapters": [{
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "identify": {"firmware": "1.0.1042"},
      "info": {"port_count": 2, "max_pd": 2, "max_ns": 8, "features": "0x0E"},
      "smart": {"critical_warning": 2, "temperature": 300, "avail_spare": 97, "spare_thresh": 10, "percent_used": 4,
                "data_units_read": 1000, "data_units_written": 1953125, "host_reads": 70001, "host_writes": 50003,
                "ctrl_busy_time": 12, "power_cycles": 9, "power_on_hours": 1234, "unsafe_shutdowns": 1,
                "media_errors": 0, "num_err_log_entries": 5, "warning_temp_time": 3, "critical_comp_time": 1},
      "pds": [
        {"id": 0, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 0, "temperature": 311},
        {"id": 1, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100437", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 1, "temperature": 313,
         "smart": {"critical_warning": 1, "temperature": 333, "avail_spare": 8, "spare_thresh": 10,
                   "percent_used": 103, "data_units_read": "0xFFFFFFFFFFFFFFFF", "data_units_written": 1,
                   "host_reads": 1, "host_writes": 2, "ctrl_busy_time": 3, "power_cycles": 4, "power_on_hours": 5,
                   "unsafe_shutdowns": 6, "media_errors": 7, "num_err_log_entries": 8, "warning_temp_time": 9,
                   "critical_comp_time": 10}}
      ],
      "namespaces": [
        {"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 2097152,
         "smart": {"temperature": 310, "avail_spare": 100, "spare_thresh": 5, "percent_used": 0,
                   "data_units_read": 500, "data_units_written": 250, "host_reads": 4000, "host_writes": 2000,
                   "ctrl_busy_time": 2, "power_cycles": 9, "power_on_hours": 1234, "unsafe_shutdowns": 1,
                   "media_errors": 0, "num_err_log_entries": 0}}
      ],
      "faults": [)" +
           faults + "]}]}";
}

// One report line, with the colon at column 54: "Critical Warning" has 16 characters and gets 38
// spaces. A label must not be longer than 54 characters, because the unsigned subtraction would
// wrap around.
std::string line(const std::string &label, const std::string &value) {
    std::string text = label;
    text.append(54 - label.size(), ' ');
    return text + ": " + value + "\n";
}

const std::string kHeader =
    "\nNVME SMART Information :\n"
    "Notice: Please refer to NVMe Specific v1.3, Get Log Page - SMART / Health Information Log definition\n\n";

// The five lines that start each successful report. Values are passed as finished text, units
// included, because the unit isn't constant: a temperature of 300 kelvin in the log prints as "27
// Celsius" (300 - 273), but a zero temperature prints as a bare "0".
std::string shortLines(const char *warning, const char *temperature, const char *spare, const char *threshold,
                       const char *used) {
    return line("Critical Warning", warning) + line("Composite Temperature", temperature) +
           line("Available Spare", spare) + line("Available Spare Threshold", threshold) +
           line("Percentage Used", used);
}

// The counters from Host Read Commands on, and the six signed figures.
std::string counterLines(const std::vector<const char *> &v) {
    static const char *const labels[] = {"Host Read Commands",
                                         "Host Write Commands",
                                         "Controller Busy Time",
                                         "Power Cycles",
                                         "Power On Hours",
                                         "Unsafe Shutdowns",
                                         "Media and Data Integrity Errors",
                                         "Num Err Log Entries",
                                         "Warning Composite Temperature Time",
                                         "Critical Composite Temperature Time",
                                         "Thermal Management Temperature 1 Transition Count",
                                         "Thermal Management Temperature 2 Transition Count",
                                         "Total Time For Thermal Management Temperature 1",
                                         "Total Time For Thermal Management Temperature 2"};
    std::string text;
    // Figures the caller leaves out are expected as "0", so the backend row passes ten values and
    // the last four lines read zero. An empty list gives fourteen zero lines.
    for (size_t i = 0; i < 14; ++i) text += line(labels[i], i < v.size() ? v[i] : "0");
    return text;
}

// Turns the command log into text, one line per command: opcode, nsid, CDW 10, 12, 14 and 15 in
// hex, then direction and length in decimal. An empty log gives an empty string, which is how the
// refusal rows demand that nothing was sent.
std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    for (const LoggedCommand &c : log)
        text += hexWord(c.opc) + " " + hexWord(c.nsid) + " " + hexWord(c.cdw[10]) + " " + hexWord(c.cdw[12]) + " " + hexWord(c.cdw[14]) +
                " " + hexWord(c.cdw[15]) + " dir=" + std::to_string(c.dir) + " len=" + std::to_string(c.len) + "\n";
    return text;
}

class SmartCommand : public ::testing::TestWithParam<CommandCase> {};

// Each row gets a host of its own making, with the row's faults built in; wire() turns the
// commands logged there into the text that is compared with the row's last column.
TEST_P(SmartCommand, StreamStatusAndWire) { clitest::expectCase(host(GetParam().faults), "smart", GetParam(), wire); }

// The standard NVMe Get Log Page, opcode 2. The low half of CDW 10 is log 2, SMART; the upper half
// is the length in dwords less one: 512 / 4 - 1 = 127 = 0x7f. The nsid ffffffff asks for the whole
// controller.
const char kControllerRead[] = "2 ffffffff 7f0002 0 0 0 dir=1 len=512\n";
// The same CDW 10 under opcode c2, with the id from -i in the nsid field: 1 here, 0 and 7 in the
// rows that write the line out.
const char kBackend1Read[] = "c2 1 7f0002 0 2 ffffffff dir=1 len=512\n";

// The page is taken from the command's own help function, so a change to its wording needs no
// change here.
std::string helpPage() { return clitest::helpPageOf(smart_sh, smart_help); }

// Columns are name, faults, arguments, report, the status text of a failed command, exit status
// and wire log. Data units count 512,000 bytes each, so 18254732 units print as 9346 GB and a
// single unit as 0 GB; the all-ones count would overflow 64 bits if multiplied out first.
// Namespace reports show the units without GB, and the controller report stops after the five
// short lines. A failed command exits with its status code, except that 0x100 (type 1, code 0)
// becomes 1. Refusals exit with 0, repeated options with 1.
std::vector<CommandCase> smartRows() {
    return {
        {"Controller", "", {"-o", "hba"}, kHeader + shortLines("0x02", "27 Celsius", "97%", "10%", "4%") + "\n", "", 0,
         kControllerRead},
        {"ControllerAnyCase", "", {"--object", "HBA"},
         kHeader + shortLines("0x02", "27 Celsius", "97%", "10%", "4%") + "\n", "", 0, kControllerRead},
        {"Backend", "", {"-i", "1"},
         kHeader + shortLines("0x01", "60 Celsius", "8%", "10%", "103%") +
             line("Data Units Read", "18446744073709551615 (9444732965739290 GB)") +
             line("Data Units Written", "1 (0 GB)") +
             counterLines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) + "\n",
         "", 0, kBackend1Read},
        // A backend without a log of its own: defaults, its PD's temperature.
        {"BackendDefaults", "", {"--pd_id=0"},
         kHeader + shortLines("0x00", "38 Celsius", "100%", "10%", "2%") +
             line("Data Units Read", "18254732 (9346 GB)") + line("Data Units Written", "9127366 (4673 GB)") +
             counterLines({"402915873", "219774310", "1893", "57", "8761", "4", "0", "0"}) + "\n",
         "", 0, "c2 0 7f0002 0 2 ffffffff dir=1 len=512\n"},
        {"Namespace", "", {"-o", "ns", "-n", "1"},
         kHeader + shortLines("0x00", "37 Celsius", "100%", "5%", "0%") + line("Data Units Read", "500") +
             line("Data Units Written", "250") + counterLines({"4000", "2000", "2", "9", "1234", "1"}) + "\n",
         "", 0, "e2 0 7f 108e5 0 0 dir=1 len=512\n"},
        // A namespace the controller does not have reads as zeros.
        {"NamespaceAbsent", "", {"-o", "ns", "-n", "9"},
         kHeader + shortLines("0x00", "0", "0%", "0%", "0%") + line("Data Units Read", "0") +
             line("Data Units Written", "0") + counterLines({}) + "\n",
         "", 0, "e2 0 7f 908e5 0 0 dir=1 len=512\n"},
        {"ControllerFails", R"({"opc": 2, "sct": 0, "sc": 2})", {"-o", "hba"}, "get smart info failed.\n",
         "Invalid Field in Command (Status Code: 0x2)\n", 2, kControllerRead},
        // A failure whose low byte is 0 must not exit as success.
        {"BackendFailsWithZeroLowByte", R"({"opc": "0xC2", "sct": 1, "sc": 0})", {"-i", "1"},
         "get smart info failed.\n", "Completion Queue Invalid (Status Code: 0x100)\n", 1, kBackend1Read},
        {"NoSuchBackend", "", {"-i", "7"}, "get smart info failed.\n", "Invalid Field in Command (Status Code: 0x2)\n",
         2, "c2 7 7f0002 0 2 ffffffff dir=1 len=512\n"},
        // Refusals: nothing is sent.
        {"IdWithObject", "", {"-i", "0", "-o", "hba"}, "smart: option -i is not required\n", "", 0, ""},
        // Both together are refused before any repeat is.
        {"IdWithObjectBeforeRepeat", "", {"-i", "0", "-i", "1", "-o", "hba"}, "smart: option -i is not required\n", "",
         0, ""},
        {"NamespaceIdAlone", "", {"-n", "3"}, "smart: option -i is required\n", "", 0, ""},
        {"ObjectTwice", "", {"-o", "hba", "-o", "ns"}, "Duplicated option specified.\n", "", 1, ""},
        {"IdTwice", "", {"-i", "0", "-i", "1"}, "Duplicated option specified.\n", "", 1, ""},
        {"NamespaceWithoutId", "", {"-o", "ns"}, "smart: option -n is required\n", "", 0, ""},
        {"NamespaceIdZero", "", {"-o", "ns", "-n", "0"}, "-n : invalid namespace id '0'\n", "", 0, ""},
        {"NamespaceIdTooLarge", "", {"-o", "ns", "-n", "65536"}, "-n : invalid namespace id '65536'\n", "", 0, ""},
        {"IdNotANumber", "", {"-i", "1a"}, "-i : invalid NVMe Controller id '1a'\n", "", 0, ""},
        {"IdTooLarge", "", {"-i", "65536"}, "-i : invalid NVMe Controller id '65536'\n", "", 0, ""},
        {"BadObject", "", {"-o", "pd"}, "-o : invalid object 'pd'\n", "", 0, ""},
        {"Help", "", {"-h"}, helpPage(), "", 0, ""},
        {"UOption", "", {"-u", "x"}, helpPage(), "", 0, ""},
    };
}

// GoogleTest calls smartRows() from InitGoogleTest, when namespace-scope strings such as kHeader
// have already been constructed.
INSTANTIATE_TEST_SUITE_P(Rows, SmartCommand, ::testing::ValuesIn(smartRows()), clitest::caseName);

TEST(SmartCommandWord, AloneShowsTheHelpPage) { clitest::expectWordAlone(host(), "smart", helpPage(), wire); }

// Namespace 2 is not on the host, yet the command succeeds, so the traces can be checked without
// any configured log.
TEST(SmartCommandWord, NamespaceDebugTraces) {
    EmulatedHost h(host());
    CliResult r = h.runRaw({}, "--debug\nsmart -o ns -n 2\nexit\n");
    // The text is searched for as one piece, so the traces must come right after the debug message
    // and right before the report. CDW 9 holds the length, 0x200 = 512 bytes. CDW 12 carries the
    // namespace id from bit 16 up: 2 gives 0x000208e5, just as 1 and 9 give 108e5 and 908e5 in the
    // rows above.
    EXPECT_NE(r.out.find("Set debug mode to enable\n"
                         "CDW[0]  : 0x000000e2\nCDW[9]  : 0x00000200\nCDW[10] : 0x0000007f\nCDW[12] : 0x000208e5\n"
                         "\nNVME SMART Information :\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 0);
}

}  // namespace
