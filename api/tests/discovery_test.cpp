// Discovery on emulated hosts: which adapters are accepted, in which order,
// and what their registry entries say.
#include <gtest/gtest.h>

#include <string>

#include "api_test_support.h"
#include "device/common/device_management.h"
#include "device/vmware/nvme_device.h"
#include "qtz_api.h"
#include "qtz_build_settings.h"

namespace {

// The registry after start-up: one line per controller.
std::string registryAfterInit(QTZ_U16 filter)
{
    *QTZ_Adapter_GetDeviceVID() = filter;
    // The filter has to be stored before this call, because discovery decides here which adapters
    // to accept. Running in a child process, each row starts with a registry that no earlier row
    // has touched.
    QTZ_Init();
    std::string text = "count=" + std::to_string(QTZ_Adapter_GetCount()) + "\n";
    PDeviceManagement dm = GetDeviceManagementInstance();
    for (QTZ_U16 i = 0; i < QTZ_Adapter_GetCount(); i++) {
        // The objects are C structs with function pointers, so each call passes its own object as
        // the first argument.
        PDevice nvme = dm->getDevice(dm, i)->getNVMEDevice(dm->getDevice(dm, i));
        // The fields are device path, PCI position, slot, subsystem NQN and lock name. A missing
        // lock is written as "no lock", so it shows as a difference in the text instead of a
        // crash.
        text += std::string(QTZ_Adapter_GetDevicePath(i)) + "|" + QTZ_Adapter_GetDeviceFun(i) + "|" +
                std::to_string(QTZ_Adapter_GetSlotID(i)) + "|" + QTZ_Adapter_GetDeviceSUBNQN(i) + "|" +
                (nvme->m_lock != nullptr ? nvme->m_lock->lockName : "no lock") + "\n";
    }
    QTZ_Final();
    // Counted again after QTZ_Final to show that it empties the registry; each row expects
    // after=0.
    text += "after=" + std::to_string(QTZ_Adapter_GetCount()) + "\n";
    return text;
}

// Builds the expected NQN text: the name cut or padded with spaces to 60 characters, then byte 828
// as a decimal number. "nqn.first" with 0 gives 9 characters, 51 spaces and "0".
std::string nqnText(const std::string &nqn, int byte828)
{
    std::string text = nqn.substr(0, 60);
    text.resize(60, ' ');
    return text + std::to_string(byte828);
}

// One emulated host with the outcome expected from it. A filter of 0 leaves the choice to the
// maker and chip tests; another value is compared with the adapter's vendor id. The registry is a
// std::string because most rows build it with nqnText.
struct DiscoveryRow {
    const char *name;
    const char *host;
    QTZ_U16 filter;
    std::string registry;
    const char *commands;  // "adapter opcode" per logged command
    const char *out;
};

void PrintTo(const DiscoveryRow &row, std::ostream *os) { *os << row.name; }

class Discovery : public ::testing::TestWithParam<DiscoveryRow> {};

// The whole of discovery, from filter to QTZ_Final, runs in the child. The parent then compares
// the registry text, and the log by adapter and opcode alone, so the order of commands counts but
// their dwords do not.
TEST_P(Discovery, AcceptsInDriverOrder)
{
    const DiscoveryRow &row = GetParam();
    apitest::EmulatedHost host(row.host);
    apitest::HostRun run = host.run([&] { return registryAfterInit(row.filter); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, row.registry);
    EXPECT_EQ(apitest::summary(host.log()), row.commands);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, "");
}

// The first and last adapters pass both tests, the second has another vendor id and the third
// another device id. Function 0x0A of the last one holds device 1 in its upper bits and function 2
// in the lower three, so with bus 0x5e its position reads 5e:01.02.
const char *const kFourAdapters = R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "pci": {"bus": "0x3b"},
   "identify": {"subnqn": "nqn.2021-06.com.qtz:nvme-raid:A1"}},
  {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "pci": {"vid": "0x8086", "bus": "0x17"},
   "identify": {"subnqn": "nqn.other:B"}},
  {"name": "vmhba4", "signature": "nvmeMgmt-vmhba4", "pci": {"did": "0x1234"},
   "identify": {"subnqn": "nqn.other-chip:C"}},
  {"name": "vmhba5", "signature": "nvmeMgmt-vmhba5", "pci": {"bus": "0x5e", "function": "0x0A"},
   "identify": {"subnqn": "nqn.2021-06.com.qtz:nvme-raid:D4", "subnqn_byte828": 7}}
]})";

// The expected commands show how far each adapter got. Without a filter an accepted one takes
// four: Identify, e2 for the chip test, e2 for the PCI position and Identify again for the NQN.
// Another maker ends after the first command, another chip after the second. With a filter the
// chip test is left out, so an accepted adapter takes three.
std::vector<DiscoveryRow> discoveryRows()
{
    // Lock names count accepted adapters, not listed ones: vmhba5 has qtzd01 in the first row but
    // qtzd02 once the filter also lets vmhba4 in. A refused open leaves no command in the log. In
    // the row with failing reads, skip 1 and count 1 hit just the second e2 and the second
    // Identify, so the adapter is still accepted. A failing adapter list prints a message without
    // a line end, while an empty one is no error and prints nothing.
    return {
        {"MakerAndChipWithoutFilter", kFourAdapters, 0,
         "count=2\n"
         "vmhba2|3b:00.00|-1|" + nqnText("nqn.2021-06.com.qtz:nvme-raid:A1", 0) + "|qtzd00\n"
         "vmhba5|5e:01.02|-1|" + nqnText("nqn.2021-06.com.qtz:nvme-raid:D4", 7) + "|qtzd01\n"
         "after=0\n",
         "vmhba2 06\nvmhba2 e2\nvmhba2 e2\nvmhba2 06\n"
         "vmhba3 06\n"
         "vmhba4 06\nvmhba4 e2\n"
         "vmhba5 06\nvmhba5 e2\nvmhba5 e2\nvmhba5 06\n",
         ""},
        // A filter accepts by the Identify vendor id alone, without the chip test.
        {"FilterAcceptsOtherMaker", kFourAdapters, 0x8086,
         "count=1\n"
         "vmhba3|17:00.00|-1|" + nqnText("nqn.other:B", 0) + "|qtzd00\n"
         "after=0\n",
         "vmhba2 06\n"
         "vmhba3 06\nvmhba3 e2\nvmhba3 06\n"
         "vmhba4 06\n"
         "vmhba5 06\n",
         ""},
        {"FilterOfTheMakerSkipsChipTest", kFourAdapters, QTZ_MAKER_PCI_VID,
         "count=3\n"
         "vmhba2|3b:00.00|-1|" + nqnText("nqn.2021-06.com.qtz:nvme-raid:A1", 0) + "|qtzd00\n"
         "vmhba4|00:00.00|-1|" + nqnText("nqn.other-chip:C", 0) + "|qtzd01\n"
         "vmhba5|5e:01.02|-1|" + nqnText("nqn.2021-06.com.qtz:nvme-raid:D4", 7) + "|qtzd02\n"
         "after=0\n",
         "vmhba2 06\nvmhba2 e2\nvmhba2 06\n"
         "vmhba3 06\n"
         "vmhba4 06\nvmhba4 e2\nvmhba4 06\n"
         "vmhba5 06\nvmhba5 e2\nvmhba5 06\n",
         ""},
        // The refused middle adapter takes no slot; the third gets slot 1.
        {"RefusedInTheMiddle", R"({"adapters": [
           {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"subnqn": "nqn.first"}},
           {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "faults": [{"opc": 6, "sc": 2}]},
           {"name": "vmhba4", "signature": "nvmeMgmt-vmhba4", "identify": {"subnqn": "nqn.third"}}]})",
         0,
         "count=2\n"
         "vmhba2|00:00.00|-1|" + nqnText("nqn.first", 0) + "|qtzd00\n"
         "vmhba4|00:00.00|-1|" + nqnText("nqn.third", 0) + "|qtzd01\n"
         "after=0\n",
         "vmhba2 06\nvmhba2 e2\nvmhba2 e2\nvmhba2 06\n"
         "vmhba3 06\n"
         "vmhba4 06\nvmhba4 e2\nvmhba4 e2\nvmhba4 06\n",
         ""},
        {"RefusedOpenIsLeftOut", R"({"adapters": [
           {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "refuse_open": true},
           {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "identify": {"subnqn": "nqn.b"}}]})",
         0,
         "count=1\nvmhba3|00:00.00|-1|" + nqnText("nqn.b", 0) + "|qtzd00\nafter=0\n",
         "vmhba3 06\nvmhba3 e2\nvmhba3 e2\nvmhba3 06\n", ""},
        // Failed position and NQN reads leave empty texts and no slot.
        {"PositionAndNqnReadsFail", R"({"adapters": [
           {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "pci": {"bus": "0x3b"},
            "identify": {"subnqn": "nqn.never-read"},
            "faults": [{"opc": "0xE2", "class": "0xE0", "sub": 0, "skip": 1, "count": 1, "sc": 6},
                       {"opc": 6, "skip": 1, "count": 1, "sc": 6}]}]})",
         0, "count=1\nvmhba2||-1||qtzd00\nafter=0\n",
         "vmhba2 06\nvmhba2 e2\nvmhba2 e2\nvmhba2 06\n", ""},
        {"NqnWithNulsAndByte828", R"({"adapters": [
           {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
            "identify": {"subnqn": "nqn.2021-06.com.qtz:raid-controller-0001", "subnqn_byte828": 200}}]})",
         0,
         "count=1\nvmhba2|00:00.00|-1|nqn.2021-06.com.qtz:raid-controller-0001" + std::string(20, ' ') +
             "200|qtzd00\nafter=0\n",
         "vmhba2 06\nvmhba2 e2\nvmhba2 e2\nvmhba2 06\n", ""},
        {"AdapterListOpenFails", R"({"adapter_list_fault": "init",
           "adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})",
         0, "count=0\nafter=0\n", "", "Failed to initialize NVMe."},
        {"AdapterListCallFails", R"({"adapter_list_fault": "invoke",
           "adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})",
         0, "count=0\nafter=0\n", "", "Failed to initialize NVMe."},
        {"EmptyAdapterList", R"({"adapter_list_fault": "empty",
           "adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})",
         0, "count=0\nafter=0\n", "", ""},
    };
}

// The row's name serves as the test name, so a single host can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Hosts, Discovery, ::testing::ValuesIn(discoveryRows()),
                         [](const ::testing::TestParamInfo<DiscoveryRow> &info) { return info.param.name; });

}  // namespace
