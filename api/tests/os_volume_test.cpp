// The boot-volume scan over the host tools, and the OS-volume check of a VD.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "api_test_support.h"
#include "function/systemdisk/common/qtz_system_disk.h"
#include "process.h"
#include "qtz_api.h"

namespace {

// Stand-ins on PATH that note each run in a trace file and then run the
// emulated host's own tool.
class ToolPath {
public:
    explicit ToolPath(const std::vector<std::string> &tools)
    {
        mkdir(dir_.file("bin").c_str(), 0700);
        for (const std::string &tool : tools) {
            std::string script = dir_.file("bin/" + tool);
            // The trace is opened for appending, so the lines keep the order of the runs. exec
            // hands the process over to the real tool, so its output and exit status reach the
            // caller unchanged, and "$@" keeps the arguments as they were split.
            qtztest::writeFile(script, "#!/bin/sh\necho \"" + tool + " $*\" >> " + trace() + "\nexec " +
                                           qtztest::buildPath("platform/tools/" + tool) + " \"$@\"\n");
            chmod(script.c_str(), 0700);
        }
    }
    std::string path() const { return dir_.file("bin"); }
    std::string trace() const { return dir_.file("trace"); }
    std::string runs() const
    {
        FILE *f = fopen(trace().c_str(), "r");
        if (f == nullptr)
            return "";
        fclose(f);
        return qtztest::readFile(trace());
    }

private:
    qtztest::TempDir dir_;
};

const std::vector<std::string> kAllTools = {"esxcfg-info", "esxcfg-scsidevs", "esxcli"};

// The arguments of one QTZ_VD_Has_OS call: the controller's index, the VD id and the number of
// namespace records to look at.
struct Query {
    QTZ_U8 adapter;
    QTZ_U16 vd;
    QTZ_U8 maxNS;
};

// One emulated host with the questions put to it and the exact text expected back. The strings are
// held as bare pointers, so whatever they point to must live until the tests have run.
struct ScanRow {
    const char *name;
    const char *host;
    std::vector<std::string> tools;  // on PATH
    // Vendor id written to the device filter before QTZ_Init; 0 in every row but the one with a
    // 0x8086 controller.
    QTZ_U16 filter;
    std::vector<Query> queries;
    // An answer of 0x100 means that the VD holds the boot volume, 0x0 that it does not, and 0x1
    // that a record could not be read.
    const char *result;  // records, then one answer per query
    const char *runs;    // the tools that ran, with their arguments
    const char *out;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of a dump of the
// struct's bytes.
void PrintTo(const ScanRow &row, std::ostream *os) { *os << row.name; }

std::string scanAndAsk(const ScanRow &row, const std::string &path)
{
    setenv("PATH", path.c_str(), 1);
    *QTZ_Adapter_GetDeviceVID() = row.filter;
    QTZ_Init();
    PNVMEDiskManagement manager = GetNVMEDiskManagementInstance();
    std::string text = "records=" + std::to_string(manager->m_os_count);
    for (QTZ_U8 i = 0; i < manager->m_os_count && i < 3; i++) {
        PQTZSystemDisk disk = manager->m_os_devs[i];
        text += " [" + std::to_string(disk->m_adapter) + ":" + std::to_string(disk->getNSID(disk, 0)) + "]";
    }
    for (const Query &q : row.queries) {
        char answer[16];
        snprintf(answer, sizeof(answer), " 0x%x", QTZ_VD_Has_OS(q.adapter, q.vd, q.maxNS));
        text += answer;
    }
    QTZ_Final();
    // Shut-down forgets the records and what the scan could not decide.
    const bool forgotten = NVMEDiskManagement_isDecided(manager, 0) && NVMEDiskManagement_isDecided(manager, 1);
    return text + " after=" + std::to_string(manager->m_os_count) + (forgotten ? "" : " still undecided");
}

class BootVolume : public ::testing::TestWithParam<ScanRow> {};

TEST_P(BootVolume, ScanAndCheck)
{
    const ScanRow &row = GetParam();
    ToolPath tools(row.tools);
    apitest::EmulatedHost host(row.host);
    apitest::HostRun run = host.run([&] { return scanAndAsk(row, tools.path() + ":/usr/bin:/bin"); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(tools.runs(), row.runs);
    EXPECT_EQ(run.out, row.out);
    // Nothing may reach stderr in any row, even when a tool is missing or fails.
    EXPECT_EQ(run.err, "");
}

// Two controllers of the maker with the same VD and namespace ids; the
// boot disk is on the controller that `boot` names. `extra` adds keys to
// the host (a tool that fails) or to the first controller (its faults).
std::string twoControllers(const char *bootAdapter, const std::string &extra = "",
                           const std::string &firstExtra = "")
{
    return std::string(R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
       "info": {"max_ns": 8, "max_vd": 4, "features": "0x0E"},
       "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1]}, {"id": 1, "raid_mode": 0, "members": [2]}],
       "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5},
                      {"nsid": 2, "device_type": 1, "parent": 1, "status": 5}])") + firstExtra + R"(},
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
       "info": {"max_ns": 8, "max_vd": 4, "features": "0x0E"},
       "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1]}],
       "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5}]}],
     "boot": {"adapter": ")" + bootAdapter + R"(", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"})" +
           extra + "}";
}

// A host tool that answers with `output` and then fails as `failure` says
// (an exit status or a signal), for the boot disk on the first controller.
std::string failingTool(const char *tool, const char *output, const char *failure, const char *adapter = nullptr)
{
    std::string entry = std::string(R"({"tool": ")") + tool + R"(", "output": ")" + output + "\", " + failure;
    if (adapter != nullptr)
        entry += std::string(R"(, "adapter": ")") + adapter + "\"";
    return twoControllers("vmhba2", R"(, "tool_output": [)" + entry + "}]");
}

const char kBootUuid[] = "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1\\n";

// The full scan in order: the boot volume's UUID, the list of volumes, then one namespace listing
// per controller.
const char *const kAllRuns =
    "esxcfg-info -b\nesxcfg-scsidevs -f\n"
    "esxcli nvme device namespace list -A vmhba2\nesxcli nvme device namespace list -A vmhba3\n";

// A host whose tools say what the row needs.
std::string toolHost(const std::string &adapters, const std::string &esxcli)
{
    // The boot UUID matches the second volume line, so the scan has to pick DISK1 and not the
    // first disk listed. The \n inside the raw string stays as two characters and becomes a line
    // break only when the JSON is parsed. The esxcli text continues the tool_output array, so it
    // must begin with a comma.
    return R"({"adapters": [)" + adapters + R"(],
      "boot": {"disk": "t10.NVMe____DISK1", "uuid": "5f3c8a2e-1b7d4c90-6e2a-3cfdfe1a2b30"},
      "tool_output": [
        {"tool": "esxcfg-scsidevs", "output": "t10.NVMe____DISK0:5  /vmfs/devices/disks/t10.NVMe____DISK0:5  0000  vfat\nt10.NVMe____DISK1:5  /vmfs/devices/disks/t10.NVMe____DISK1:5  5f3c8a2e-1b7d4c90-6e2a-3cfdfe1a2b30  vfat\n"})" +
           esxcli + "]}";
}

// Names start at vmhba2, so index 0 is vmhba2 and a count of 34 ends at vmhba35. The extra text
// goes inside each controller's object and must begin with a comma when it is not empty.
std::string adapters(int count, const char *extra = "")
{
    std::string text;
    for (int i = 0; i < count; i++) {
        std::string name = "vmhba" + std::to_string(i + 2);
        text += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "signature": "nvmeMgmt-)" + name +
                R"(", "info": {"max_ns": 8})" + extra + "}";
    }
    return text;
}

std::vector<ScanRow> scanRows()
{
    static const std::string onFirst = twoControllers("vmhba2");
    static const std::string onSecond = twoControllers("vmhba3");
    static const std::string noBoot = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})";
    static const std::string otherMaker = R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "pci": {"vid": "0x8086"},
       "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5}]}],
      "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}})";
    static const std::string cutAndWrapped = toolHost(
        adapters(2),
        R"(, {"tool": "esxcli", "adapter": "vmhba2", "output": "Namespace ID  Name\n300           t10.NVMe____DISK1\n"},
             {"tool": "esxcli", "adapter": "vmhba3", "output": "", "exit_status": 1})");
    static const std::string ownIds = toolHost(
        adapters(2),
        R"(, {"tool": "esxcli", "adapter": "vmhba2", "output": "1 t10.NVMe____DISK1\n"},
             {"tool": "esxcli", "adapter": "vmhba3", "output": "2 t10.NVMe____DISK1\n"})");
    static const std::string statusZero = toolHost(
        adapters(1, R"(, "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 0}])"),
        R"(, {"tool": "esxcli", "output": "1 t10.NVMe____DISK1\n"})");
    static const std::string many = toolHost(adapters(34), R"(, {"tool": "esxcli", "output": "1 t10.NVMe____DISK1\n"})");
    static const std::string noController = toolHost(R"({"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "pci": {"vid": "0x8086"}})",
                                                     R"(, {"tool": "esxcli", "output": "1 t10.NVMe____DISK1\n"})");
    static const std::string failingReads = std::string(R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "info": {"max_ns": 8},
       "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5}],
       "faults": [{"opc": "0xE2", "class": "0xE5", "sub": 0, "count": 1, "reply_status": 1},
                  {"opc": "0xE2", "class": "0xE5", "sub": 0, "skip": 1, "count": 1, "sc": 6},
                  {"opc": "0xE2", "class": "0xE0", "sub": 0, "skip": 2, "count": 1, "sc": 6}]}],
      "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}})");

    static const std::string infoFails = failingTool("esxcfg-info", kBootUuid, R"("exit_status": 1)");
    static const std::string infoKilled = failingTool("esxcfg-info", kBootUuid, R"("signal": 9)");
    static const std::string infoGarbage = failingTool("esxcfg-info", "#@!\\t~\\n", R"("exit_status": 0)");
    static const std::string infoSilent = failingTool("esxcfg-info", "", R"("exit_status": 0)");
    static const std::string scsidevsFails = failingTool("esxcfg-scsidevs", "", R"("exit_status": 2)");
    static const std::string scsidevsKilled = failingTool("esxcfg-scsidevs", "", R"("signal": 11)");
    static const std::string scsidevsGarbage = failingTool("esxcfg-scsidevs", "garbage\\n", R"("exit_status": 0)");
    static const std::string scsidevsNoDisk = failingTool(
        "esxcfg-scsidevs", ":5  /vmfs/devices/disks/:5  6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1  vfat\\n",
        R"("exit_status": 0)");
    static const std::string esxcliFailsOnSecond = failingTool("esxcli", "", R"("exit_status": 1)", "vmhba3");
    static const std::string esxcliKilledOnFirst = failingTool("esxcli", "", R"("signal": 9)", "vmhba2");
    static const std::string esxcliGarbageOnFirst = failingTool("esxcli", "garbage\\n", R"("exit_status": 0)", "vmhba2");
    // Discovery identifies the first controller twice; the third Identify is
    // the boot record's.
    static const std::string bootIdentifyFails =
        twoControllers("vmhba2", "", R"(, "faults": [{"opc": 6, "skip": 2, "count": 1, "sc": 6}])");
    const char *const infoOnly = "esxcfg-info -b\n";
    const char *const infoAndScsidevs = "esxcfg-info -b\nesxcfg-scsidevs -f\n";
    const std::vector<Query> everyVd = {{0, 0, 8}, {0, 1, 8}, {1, 0, 8}};

    std::string manyRuns = "esxcfg-info -b\nesxcfg-scsidevs -f\n";
    for (int i = 0; i < 34; i++)
        manyRuns += "esxcli nvme device namespace list -A vmhba" + std::to_string(i + 2) + "\n";
    static const std::string manyRunsText = manyRuns;

    return {
        // A boot record answers for its own controller only.
        {"BootVDOnFirstController", onFirst.c_str(), kAllTools, 0, {{0, 0, 8}, {0, 1, 8}, {1, 0, 8}},
         "records=1 [0:1] 0x100 0x0 0x0 after=0", kAllRuns, ""},
        // The first controller does not show the disk; the second is still asked.
        {"BootVDOnSecondController", onSecond.c_str(), kAllTools, 0, {{1, 0, 8}, {0, 0, 8}},
         "records=1 [1:1] 0x100 0x0 after=0", kAllRuns, ""},
        // Records beyond the controller's MaxNS are not compared.
        {"MaxNsBoundsTheComparison", onFirst.c_str(), kAllTools, 0, {{0, 0, 0}, {0, 0, 1}},
         "records=1 [0:1] 0x0 0x100 after=0", kAllRuns, ""},
        {"EmptyFirstLineEndsTheScan", noBoot.c_str(), kAllTools, 0, {{0, 0, 8}}, "records=0 0x0 after=0",
         "esxcfg-info -b\n", ""},
        // A tool that cannot be started decides nothing: every VD of every
        // controller is undecided.
        {"MissingToolEndsTheScan", onFirst.c_str(), {"esxcfg-info", "esxcli"}, 0, {{0, 0, 8}},
         "records=0 0x1 after=0", "esxcfg-info -b\n", ""},
        {"NoInfoToolNoScan", onFirst.c_str(), {"esxcfg-scsidevs", "esxcli"}, 0, {{0, 0, 8}, {1, 0, 8}},
         "records=0 0x1 0x1 after=0", "", ""},
        {"NoToolsOnPath", onFirst.c_str(), {}, 0, {{0, 0, 8}, {0, 1, 8}, {1, 0, 8}}, "records=0 0x1 0x1 0x1 after=0",
         "", ""},
        // The disk name ends at ':'; a namespace id keeps its low 8 bits; a
        // controller whose tool fails is passed over.
        {"DiskNameAndNamespaceId", cutAndWrapped.c_str(), kAllTools, 0, {}, "records=1 [0:44] after=0",
         kAllRuns, ""},
        {"EachControllerItsOwnId", ownIds.c_str(), kAllTools, 0, {}, "records=2 [0:1] [1:2] after=0", kAllRuns,
         ""},
        {"EmptyNamespaceSlotNeverCounts", statusZero.c_str(), kAllTools, 0, {{0, 0, 8}},
         "records=1 [0:1] 0x0 after=0", "esxcfg-info -b\nesxcfg-scsidevs -f\nesxcli nvme device namespace list -A vmhba2\n",
         ""},
        {"NoControllerNoNamespaceList", noController.c_str(), kAllTools, 0, {}, "records=0 after=0",
         "esxcfg-info -b\nesxcfg-scsidevs -f\n", ""},
        // A controller of another maker (accepted through the filter) is not recorded.
        {"OtherMakerNotRecorded", otherMaker.c_str(), kAllTools, 0x8086, {{0, 0, 8}}, "records=0 0x0 after=0",
         "esxcfg-info -b\nesxcfg-scsidevs -f\nesxcli nvme device namespace list -A vmhba2\n", ""},
        // The controllers beyond the 32 records hold the boot disk unguarded.
        {"AtMostThirtyTwoRecords", many.c_str(), kAllTools, 0, {{31, 0, 8}, {32, 0, 8}, {33, 0, 8}},
         "records=32 [0:1] [1:1] [2:1] 0x0 0x1 0x1 after=0",
         manyRunsText.c_str(), ""},
        // A tool that fails, is killed or names no disk leaves every
        // controller undecided (esxcli: the controller it was asked about).
        // Output that the tools ran to and that places the boot device on
        // none of the controllers decides: no VD holds it.
        {"InfoToolExitsNonZero", infoFails.c_str(), kAllTools, 0, everyVd, "records=0 0x1 0x1 0x1 after=0", infoOnly,
         ""},
        {"InfoToolKilled", infoKilled.c_str(), kAllTools, 0, everyVd, "records=0 0x1 0x1 0x1 after=0", infoOnly, ""},
        {"InfoToolPrintsGarbage", infoGarbage.c_str(), kAllTools, 0, everyVd, "records=0 0x0 0x0 0x0 after=0",
         infoAndScsidevs, ""},
        {"InfoToolPrintsNothing", infoSilent.c_str(), kAllTools, 0, everyVd, "records=0 0x0 0x0 0x0 after=0", infoOnly,
         ""},
        {"ScsidevsExitsNonZero", scsidevsFails.c_str(), kAllTools, 0, everyVd, "records=0 0x1 0x1 0x1 after=0",
         infoAndScsidevs, ""},
        {"ScsidevsKilled", scsidevsKilled.c_str(), kAllTools, 0, everyVd, "records=0 0x1 0x1 0x1 after=0",
         infoAndScsidevs, ""},
        {"ScsidevsPrintsGarbage", scsidevsGarbage.c_str(), kAllTools, 0, everyVd, "records=0 0x0 0x0 0x0 after=0",
         infoAndScsidevs, ""},
        {"ScsidevsLineNamesNoDisk", scsidevsNoDisk.c_str(), kAllTools, 0, everyVd, "records=0 0x1 0x1 0x1 after=0",
         infoAndScsidevs, ""},
        {"EsxcliFailsForTheOtherController", esxcliFailsOnSecond.c_str(), kAllTools, 0, everyVd,
         "records=1 [0:1] 0x100 0x0 0x1 after=0", kAllRuns, ""},
        {"EsxcliKilledForTheBootController", esxcliKilledOnFirst.c_str(), kAllTools, 0, everyVd,
         "records=0 0x1 0x1 0x0 after=0", kAllRuns, ""},
        {"EsxcliGarbageForTheBootController", esxcliGarbageOnFirst.c_str(), kAllTools, 0, everyVd,
         "records=0 0x0 0x0 0x0 after=0", kAllRuns, ""},
        // The boot record cannot be made: that controller is undecided.
        {"BootIdentifyFails", bootIdentifyFails.c_str(), kAllTools, 0, everyVd, "records=0 0x1 0x1 0x0 after=0",
         kAllRuns, ""},
        // A refused namespace read, a failed one (with its status line) and a
        // failed controller information read each give 1.
        {"UnreadableRecordsGiveOne", failingReads.c_str(), kAllTools, 0, {{0, 0, 8}, {0, 0, 8}, {0, 0, 8}, {0, 0, 8}},
         "records=1 [0:1] 0x1 0x1 0x1 0x100 after=0",
         "esxcfg-info -b\nesxcfg-scsidevs -f\nesxcli nvme device namespace list -A vmhba2\n",
         "Internal Error (Status Code: 0x6)\n"},
    };
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Hosts, BootVolume, ::testing::ValuesIn(scanRows()),
                         [](const ::testing::TestParamInfo<ScanRow> &info) { return info.param.name; });

// One reply holds 42 namespace records; the caller's records past them stay
// as they were.
TEST(NamespaceRecords, AtMostOneReplyIsCopied)
{
    apitest::EmulatedHost host(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5},
                       {"nsid": 7, "device_type": 0, "parent": 3, "status": 1}]}]})");
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        std::vector<NVME_NS_Info> records(64);
        // The fill byte 0xAB reads back as 171. Record 41, the last one in the reply, must come
        // back as 0, while record 42 must still show 171.
        memset(records.data(), 0xAB, records.size() * sizeof(NVME_NS_Info));
        QTZ_U32 result = QTZ_NS_GetInfo(0, records.data(), 64);
        std::string text = std::to_string(result) + " ns0=" + std::to_string(records[0].NSID) +
                           " ns1=" + std::to_string(records[1].NSID) + "/" + std::to_string(records[1].ID) +
                           " ns41=" + std::to_string(records[41].Status) + " ns42=" + std::to_string(records[42].Status);
        QTZ_Final();
        return text;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "0 ns0=1 ns1=7/3 ns41=0 ns42=171");
    // The log's last entry has to be the namespace read, so QTZ_Final must not send a command
    // after it. Its length stays at 4096 bytes although 64 records were asked for.
    auto log = host.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().opc, 0xE2);
    EXPECT_EQ(log.back().cdw[12], 0xE5u);
    EXPECT_EQ(log.back().len, 4096u);
}

}  // namespace
