// The host tools print what the host file says, as the boot-volume scan reads it.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// One run of a tool: the host file it sees, its command line and the exact output expected.
// argv[0] is the bare tool name, which the test body turns into a path. out and err are compared
// whole, so spaces and the final newline count.
struct ToolCase {
    const char *name;
    const char *fixture;
    std::vector<std::string> argv;
    std::string out;
    std::string err;
    // A tool ended by a signal is expected as 128 plus the signal number: 137 for signal 9 and 134
    // for signal 6.
    int status;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ToolCase. Without it a failing case would be shown as a dump of its bytes.
void PrintTo(const ToolCase &c, std::ostream *os) { *os << c.name; }

// The name is 68 characters long, and its length sets the width of the Name column in the listings
// that show it.
const std::string kDisk = "t10.NVMe____QTZ_NVMe_RAID_Controller________________00A0F10000C0B401";
const std::string kUuid = "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1";

// s must not be longer than width, because the subtraction is unsigned and would wrap to a huge
// count. pad("Name", 68) adds 64 spaces.
std::string pad(const std::string &s, size_t width) { return s + std::string(width - s.size(), ' '); }

// The namespace listing of one namespace of 1024 MB.
std::string listing(const std::string &nsid, const std::string &disk) {
    // The Name column is as wide as the disk's name, so disk needs at least the four characters of
    // the heading.
    const size_t w = disk.size();
    return "Namespace ID  Status  " + pad("Name", w) + "  Capacity     Block Size\n" + "------------  ------  " +
           std::string(w, '-') + "  -----------  ----------\n" + pad(nsid, 12) + "  Online  " + disk +
           "  1024 MB      512\n";
}

std::vector<ToolCase> toolCases() {
    const size_t w = kDisk.size();
    // With no namespace to list, the Name column is expected to shrink to its four-letter heading;
    // with one, it takes the width of the disk name.
    return {
        {"BootIdentifier", "full.json", {"esxcfg-info", "-b"}, kUuid + "\n", "", 0},
        {"NoBootDevice", "minimal.json", {"esxcfg-info", "-b"}, "\n", "", 0},
        {"InfoWithoutOption", "full.json", {"esxcfg-info"}, "",
         "Usage: esxcfg-info -b\n  -b, --boot   print the boot device identifier\n", 1},
        {"BootBanks", "full.json", {"esxcfg-scsidevs", "-f"},
         kDisk + ":5  /vmfs/devices/disks/" + kDisk + ":5  " + kUuid + "  vfat\n" + kDisk +
             ":6  /vmfs/devices/disks/" + kDisk + ":6  6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d2  vfat\n",
         "", 0},
        {"NoVfatWithoutBootDisk", "minimal.json", {"esxcfg-scsidevs", "-f"}, "", "", 0},
        {"NamespaceList", "full.json", {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba2"},
         "Namespace ID  Status  " + pad("Name", w) + "  Capacity     Block Size\n" +
             "------------  ------  " + std::string(w, '-') + "  -----------  ----------\n" +
             "1             Online  " + kDisk + "  1024 MB      512\n",
         "", 0},
        {"NamespaceListOfAdapterWithoutNamespaces", "full.json",
         {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba3"},
         "Namespace ID  Status  Name  Capacity     Block Size\n------------  ------  ----  -----------  ----------\n", "",
         0},
        {"NamespaceListOfUnknownAdapter", "full.json",
         {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba9"}, "", "Error: Adapter vmhba9 not found.\n",
         1},
        {"DeviceList", "full.json", {"esxcli", "nvme", "device", "list"},
         "HBA Name  Status  Signature\n--------  ------  ------------------------\n"
         "vmhba2    Online  nvmeMgmt-vmhba2\nvmhba3    Online  nvmeMgmt-vmhba3\n",
         "", 0},
        {"OverriddenScsidevs", "tool-output.json", {"esxcfg-scsidevs", "-f"},
         "t10.NVMe____DISK1:5  /vmfs/devices/disks/t10.NVMe____DISK1:5  5f3c8a2e-1b7d4c90-6e2a-3cfdfe1a2b30  vfat\n",
         "", 0},
        {"OverriddenEsxcliForOneAdapter", "tool-output.json",
         {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba2"},
         "Namespace ID  Name\n300           t10.NVMe____DISK1\n", "", 0},
        {"OverriddenExitStatus", "tool-output.json", {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba3"},
         "", "", 1},
        // A tool reads only the controller it prints: a fault in another does not stop it.
        {"NamespaceListBesideAFaultyAdapter", "tools-faulty-neighbour.json",
         {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba2"},
         listing("1", "t10.NVMe____QTZ_Disk" + std::string(32, '_') + "00A0F10000C0B401"), "", 0},
        // A file the quick walk does not follow is read whole, to the same listing.
        {"NamespaceListOfAnEscapedKey", "tools-escaped-key.json",
         {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba2"},
         listing("2", "t10.NVMe____" + std::string(40, '_') + "00A0F10000C0B402"), "", 0},
        {"BootDiskNamedByTheHost", "tool-output.json", {"esxcfg-info", "-b"}, "5f3c8a2e-1b7d4c90-6e2a-3cfdfe1a2b30\n", "",
         0},
        // The tool prints what the host file gives, then a signal ends it.
        {"KilledBySignalAfterItsOutput", "tool-killed.json", {"esxcfg-info", "-b"}, "5f3c8a2e-1b7d", "", 128 + 9},
        {"EsxcliKilledForItsAdapter", "tool-killed.json",
         {"esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba2"}, "garbage\n", "", 128 + 6},
    };
}

class HostTools : public ::testing::TestWithParam<ToolCase> {};

}  // namespace

TEST_P(HostTools, PrintWhatTheHostSays) {
    const ToolCase &c = GetParam();
    // The command line does not name the host file, so the environment taken from this Host is
    // what leads the tool to it.
    Host host(c.fixture);
    // GetParam() returns a const reference, so the tool's path is put into a copy.
    std::vector<std::string> argv = c.argv;
    argv[0] = qtztest::buildPath("platform/tools/" + argv[0]);
    const qtztest::RunResult r = qtztest::run(argv, host.env());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

// The case name becomes the end of the test name, as in
// Hosts/HostTools.PrintWhatTheHostSays/BootBanks. It must therefore be unique in the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hosts, HostTools, ::testing::ValuesIn(toolCases()),
                         [](const ::testing::TestParamInfo<ToolCase> &i) { return i.param.name; });
