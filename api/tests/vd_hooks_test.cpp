// The structured requests that change arrays, against the emulated
// controller, and the hooks around a VD create and delete that attach and
// detach its namespaces (the Namespace Attachment commands in the log).
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "api_test_support.h"
#include "function/sysnotify/common/qtz_sysnotify.h"
#include "qtz_requests.h"

namespace {

// A RAID controller with four PDs of 2 GiB and more, 0 and 1 assigned; `vds`,
// `namespaces` and `faults` are given by each test.
std::string host(const std::string &vds, const std::string &namespaces, const std::string &faults = "[]",
                 const std::string &maxNs = "8")
{
    // vds and namespaces are comma-separated objects without brackets and may be empty, while
    // faults is a whole array with its brackets. maxNs is pasted in as a JSON number.
    return R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"cntlid": 1},
   "info": {"port_count": 4, "max_pd": 4, "max_vd": 4, "max_pd_per_vd": 4, "max_ns_per_vd": 4, "max_ns": )" +
           maxNs + R"(,
            "support_raid_mode": "0xFF", "stripe_size_supported": 7, "features": "0x0E"},
   "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
           {"id": 2, "lba": 4194304}, {"id": 3, "lba": 8388608}],
   "vds": [)" + vds + R"(],
   "namespaces": [)" + namespaces + R"(],
   "faults": )" + faults + R"(}]})";
}

// A namespace attached to controller 1 (this one) as the hook attaches it,
// to the other controllers 0 and 2 to 33 too.
std::string attached(unsigned nsid)
{
    // Builds "0,2,3" and so on up to 33. These 33 ids and this controller's 1 are the 34 ids that
    // the hook's controller list names.
    std::string others = "0";
    for (unsigned id = 2; id < 34; id++)
        others += "," + std::to_string(id);
    return R"({"nsid": )" + std::to_string(nsid) + R"(, "parent": 0, "status": 5, "lba": 100, "controllers": [)" +
           others + "]}";
}

// One line per command: its opcode and, for Namespace Attachment, the
// namespace, the select and whether the controller list was 34, 0 .. 33.
std::string commands(const std::vector<qtzemu::testing::LoggedCommand> &log)
{
    // The controller list expected with an attachment: a two-byte count, then two-byte ids, low
    // byte first. Ids up to 33 fit the low byte, so the high ones stay 0. The comparison covers
    // 4096 bytes, so a stray byte after id 33 also turns the line into "other".
    std::vector<unsigned char> list(4096, 0);
    list[0] = 34;
    for (unsigned id = 0; id < 34; id++)
        list[2 + 2 * id] = (unsigned char)id;
    std::string text;
    char line[128];
    // The receive 0xCE that ends an exchange is left out, as its send already gives a line: CDW12
    // 0x000300E2 becomes "pair e2/3". Other opcodes print with their CDW12, such as "e2 e5" for
    // the namespace read.
    for (const auto &c : log) {
        if (c.opc == 0x15)
            snprintf(line, sizeof(line), "15 nsid=%u cdw10=%u list=%s\n", c.nsid, c.cdw[10],
                     c.data == list ? "34" : "other");
        else if (c.opc == 0xCB)
            snprintf(line, sizeof(line), "pair %x/%x\n", c.cdw[12] & 0xFFFF, c.cdw[12] >> 16);
        else if (c.opc == 0xCE)
            continue;
        else
            snprintf(line, sizeof(line), "%02x %x\n", c.opc, c.cdw[12]);
        text += line;
    }
    return text;
}

// Describes a mirror of PDs 2 and 3, which host() leaves unassigned, with one namespace per entry
// of sizes. A size of 0 takes what the others leave: {1024, 0} on 4194304 sectors gives 1024 and
// 4193280. An empty list sets NSCount to 0.
NVME_Create_VD mirror(std::vector<_QTZ_U64> sizes)
{
    NVME_Create_VD c;
    memset(&c, 0, sizeof(c));
    c.RAIDMode = 1;
    c.MemberCount = 2;
    c.PDIDs[0] = 2;
    c.PDIDs[1] = 3;
    c.StripeBlockSize = 256;
    memcpy(c.Name, "pair_vd", 7);
    c.NSCount = (QTZ_U16)sizes.size();
    for (size_t i = 0; i < sizes.size(); i++)
        c.NSSize[i].value = sizes[i];
    return c;
}

// Reads the namespaces back and lists those with a non-zero status as NSID, ID, status in hex and
// sectors, so "2:1:3:4194304" is namespace 2 of VD 1 in status 3. The read is a command itself and
// adds "e2 e5" to the log.
std::string nsLine(QTZ_U8 adapter)
{
    NVME_NS_Info ns[8];
    memset(ns, 0, sizeof(ns));
    std::string text = "ns";
    if (QTZ_NS_GetInfo(adapter, ns, 8) != 0)
        return "ns failed";
    char item[64];
    for (const auto &r : ns)
        if (r.Status != 0) {
            snprintf(item, sizeof(item), " %u:%u:%x:%llu", r.NSID, r.ID, r.Status, (unsigned long long)r.LBA.value);
            text += item;
        }
    return text;
}

// A VD created over the pair exchange as the only VD: its namespaces wait
// to be attached, and the hook attaches each of them.
TEST(VdHooks, CreateOfTheOnlyVdAttachesItsNamespaces)
{
    apitest::EmulatedHost emu(host("", ""));
    apitest::HostRun run = emu.run([] {
        QTZ_Init();
        unlink(getenv("QTZEMU_LOG"));
        NVME_Create_VD create = mirror({1024, 0});
        NVME_PreCreate_VD size;
        memset(&size, 0, sizeof(size));
        // The query marks the record as a size query and the create clears the mark, so the same
        // record serves both calls.
        QTZ_U32 query = QTZ_VD_QuerySize(0, &create, &size);
        char text[128];
        snprintf(text, sizeof(text), "query %u %u %llu\n", query, size.SectorSize,
                 (unsigned long long)size.LBA.value);
        std::string out = text;
        out += "create " + std::to_string(QTZ_VD_Create(0, &create)) + "\n";
        out += nsLine(0) + "\n";
        NVME_VD_Config_Request names;
        memset(&names, 0, sizeof(names));
        names.header.requestType = QTZ_REQUEST_TYPE;
        names.header.numRequested = 1;
        QTZ_U32 r = QTZ_VD_GetConfig(0, &names);
        snprintf(text, sizeof(text), "name %u %u %.16s\n", r, names.vd_config[0].ID,
                 (const char *)names.vd_config[0].Name);
        out += text;
        QTZ_Final();
        return out;
    });
    ASSERT_TRUE(run.finished);
    // Mirrored members of 4194304 sectors keep one member's worth.
    EXPECT_EQ(run.result,
              "query 0 512 4194304\n"
              "create 0\n"
              "ns 1:0:5:1024 2:0:5:4193280\n"
              "name 0 0 pair_vd\n");
    EXPECT_EQ(run.out, "");
    // The query and the create share their command words and so log the same line. After the two
    // attachments, the last "e2 e5" is nsLine and "pair e2/1" the name read.
    EXPECT_EQ(commands(emu.log()),
              "pair e2/3\n"        // the size query
              "pair e2/3\n"        // the create
              "pair e0/0\n"        // the hook: controller information,
              "e2 e5\n"            // namespaces,
              "pair e2/0\npair e2/0\npair e2/0\npair e2/0\n"  // the VDs 0 to 3
              "15 nsid=1 cdw10=0 list=34\n"
              "15 nsid=2 cdw10=0 list=34\n"
              "e2 e5\n"
              "pair e2/1\n");
}

// One case with a host of its own. The pointers result, out and commands are stored as they are,
// so the strings behind them must outlive the table; host is a copy.
struct HookRow {
    const char *name;
    std::string host;
    QTZ_U32 (*call)();
    const char *result;
    const char *out;  // standard output: the status lines of refused attachments
    const char *commands;
};

void PrintTo(const HookRow &row, std::ostream *os) { *os << row.name; }

class Hook : public ::testing::TestWithParam<HookRow> {};

TEST_P(Hook, AttachmentsAndResult)
{
    const HookRow &row = GetParam();
    apitest::EmulatedHost emu(row.host);
    apitest::HostRun run = emu.run([&] {
        QTZ_Init();
        unlink(getenv("QTZEMU_LOG"));
        QTZ_U32 result = row.call();
        std::string text = std::to_string(result) + " " + nsLine(0);
        QTZ_Final();
        return text;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(run.out, row.out);
    std::string log = commands(emu.log());
    // The namespace read of nsLine closes every log.
    EXPECT_EQ(log, std::string(row.commands) + "e2 e5\n");
}

// One read for each VD index 0 to 3, following the max_vd of 4 that host() reports, whether or not
// a VD exists there.
const char *const kVdReads = "pair e2/0\npair e2/0\npair e2/0\npair e2/0\n";

std::vector<HookRow> hookRows()
{
    // These strings are static because the rows keep c_str() pointers into them; locals would be
    // gone once the function returns. This one is the hook's reading phase: controller
    // information, namespaces, VDs.
    static std::string one = std::string("pair e0/0\ne2 e5\n") + kVdReads;
    // The third attachment is still sent after the second is refused. Namespace 4 belongs to a PD
    // and gets no command.
    static std::string refused = one + "15 nsid=1 cdw10=0 list=34\n15 nsid=2 cdw10=0 list=34\n15 nsid=3 cdw10=0 list=34\n";
    static std::string twoVds = std::string("pair e2/3\npair e0/0\ne2 e5\n") + kVdReads;
    // No "e2 e5" from the hook here, as it skips the namespace read when the controller reports
    // room for none.
    static std::string noNs = std::string("pair e0/0\n") + kVdReads;
    // Select 1 detaches. Namespace 2 is in status 3, not attached, so just 1 and 3 are named, and
    // the delete follows them.
    static std::string detach = one + "15 nsid=1 cdw10=1 list=34\n15 nsid=3 cdw10=1 list=34\npair e2/4\n";
    static std::string detachTwo = std::string("pair e0/0\ne2 e5\n") + kVdReads + "pair e2/4\n";
    // A failed namespace read ends the hook before the VD reads. The fault's count of 1 lets
    // nsLine's later read succeed, so the row can still show the namespaces.
    static std::string unreadable = "pair e0/0\ne2 e5\n";
    static std::string deleteUnreadable = "pair e0/0\ne2 e5\npair e2/4\n";
    const std::string vd0 = R"({"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304})";
    const std::string vd1 = R"({"id": 1, "raid_mode": 0, "members": [3], "lba": 8388608})";
    // The result text starts with the call's return value: 280 is 0x118, the status in the printed
    // line. Attached namespaces go from status 3 to 5, and the refused one keeps its 7.
    return {
        // The second of three attachments is refused: its status word is the
        // result though the third succeeds; the PD namespace is skipped.
        {"RefusedAttachmentAmongGoodOnes",
         host(vd0,
              R"({"nsid": 1, "parent": 0, "status": 3, "lba": 100}, {"nsid": 2, "parent": 0, "status": 7, "lba": 100},
                 {"nsid": 3, "parent": 0, "status": 3, "lba": 100}, {"nsid": 4, "device_type": 0, "parent": 3, "status": 3, "lba": 100})"),
         [] { return after_create_vd(0); }, "280 ns 1:0:5:100 2:0:7:100 3:0:5:100 4:3:3:100",
         "Namespace Already Attached (Status Code: 0x118)\n", refused.c_str()},
        // A second VD: nothing is attached and the create gives 0.
        {"TwoVdsAttachNothing", host(vd0, R"({"nsid": 1, "parent": 0, "status": 5, "lba": 100})"),
         [] {
             NVME_Create_VD c = mirror({});
             c.RAIDMode = 0x0F;
             c.MemberCount = 1;
             // PD 2 belongs to no VD yet. The new array becomes VD 1, and its namespace 2 stays in
             // status 3 because nothing attaches it.
             c.PDIDs[0] = 2;
             return QTZ_VD_Create(0, &c);
         },
         "0 ns 1:0:5:100 2:1:3:4194304", "", twoVds.c_str()},
        // MaxNS 0: no namespace is read; the VDs are still counted.
        {"NoNamespaces", host(vd0, "", "[]", "0"), [] { return after_create_vd(0); }, "0 ns", "", noNs.c_str()},
        // The namespace records cannot be read: the create fails with 1.
        {"NamespacesUnreadable",
         host(vd0, R"({"nsid": 1, "parent": 0, "status": 3, "lba": 100})",
              R"([{"opc": "0xE2", "class": "0xE5", "sub": 0, "reply_status": 9, "count": 1}])"),
         [] { return after_create_vd(0); }, "1 ns 1:0:3:100", "", unreadable.c_str()},
        // Before the delete, the attached namespaces of the only VD are
        // detached, whichever VD the delete names.
        {"DetachBeforeDelete",
         host(vd0, attached(1) + R"(, {"nsid": 2, "parent": 0, "status": 3, "lba": 100}, )" + attached(3)),
         [] { return QTZ_VD_Delete(0, 0); }, "0 ns", "", detach.c_str()},
        {"DeleteOneOfTwoDetachesNothing",
         host(vd0 + "," + vd1, R"({"nsid": 1, "parent": 0, "status": 5, "lba": 100}, {"nsid": 2, "parent": 1, "status": 5, "lba": 100})"),
         [] { return QTZ_VD_Delete(0, 1); }, "0 ns 1:0:5:100", "", detachTwo.c_str()},
        // Unreadable namespace records do not stop the delete.
        {"DeleteWithUnreadableNamespaces",
         host(vd0, R"({"nsid": 1, "parent": 0, "status": 5, "lba": 100})",
              R"([{"opc": "0xE2", "class": "0xE5", "sub": 0, "reply_status": 9, "count": 1}])"),
         [] { return QTZ_VD_Delete(0, 0); }, "0 ns", "", deleteUnreadable.c_str()},
    };
}

INSTANTIATE_TEST_SUITE_P(Hooks, Hook, ::testing::ValuesIn(hookRows()),
                         [](const ::testing::TestParamInfo<HookRow> &info) { return info.param.name; });

// The array requests answer from the state the vendor commands use, with
// their refusal codes.
TEST(ArrayRequests, ChangesAndRefusals)
{
    // The steps below share one emulated state and depend on their order. VD 0 is a mirror with
    // both members; VD 2 is a mirror holding PD 3 alone and is importable; PD 2 belongs to no VD.
    apitest::EmulatedHost emu(host(R"({"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304},
                                      {"id": 2, "raid_mode": 1, "members": [3], "lba": 4194304, "status": 1, "importable": 1})",
                                   R"({"nsid": 1, "parent": 0, "status": 5, "lba": 4194304})"));
    apitest::HostRun run = emu.run([] {
        QTZ_Init();
        std::string out;
        auto step = [&out](const char *what, QTZ_U32 r) { out += std::string(what) + "=" + std::to_string(r) + " "; };
        NVME_Create_VD c = mirror({});
        c.PDIDs[0] = 0;  // assigned to VD 0
        step("assigned", QTZ_VD_Create(0, &c));
        c = mirror({});
        c.StripeBlockSize = 100;
        step("stripe", QTZ_VD_Create(0, &c));
        // Two namespaces of 3000000 sectors make 6000000, more than the 4194304 the mirror has,
        // hence 65.
        c = mirror({3000000, 3000000});
        step("toolarge", QTZ_VD_Create(0, &c));
        // A size of 0 takes the rest, which just one namespace can do; two zeros are refused with
        // 4.
        c = mirror({0, 0});
        step("tworests", QTZ_VD_Create(0, &c));
        // Starts an activity on VD 0, seen below as type 7. While it runs a second start is
        // refused with 69, and once the abort has ended it another abort finds nothing and gives
        // 67.
        step("mp", QTZ_VD_MP(0, 0));
        step("mpagain", QTZ_VD_MP(0, 0));
        NVME_BGA_REQUEST bga;
        memset(&bga, 0, sizeof(bga));
        bga.header.requestType = QTZ_REQUEST_TYPE;
        bga.header.numRequested = 1;
        step("bga", QTZ_VD_GetBGAStatus(0, &bga));
        step("type", bga.data[0].BgaType);
        step("pause", QTZ_VD_BGAControl(0, 0, QTZ_NVME_BGA_OPERATION_PAUSE));
        step("abort", QTZ_VD_BGAControl(0, 0, QTZ_NVME_BGA_OPERATION_ABORT));
        step("none", QTZ_VD_BGAControl(0, 0, QTZ_NVME_BGA_OPERATION_ABORT));
        // Accepted because the abort above left VD 0 idle. The type 5 passed next is refused with
        // 4.
        step("init", QTZ_VD_Init(0, 0, QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND));
        step("badinit", QTZ_VD_Init(0, 0, 5));
        // Both ids are 2: VD 2, which lacks a member, is rebuilt onto PD 2. The status read that
        // follows shows type 3.
        NVME_Rebuild rebuild = {2, 2, {0}};
        step("rebuild", QTZ_VD_Rebuild(0, &rebuild));
        bga.header.start = 2;
        QTZ_VD_GetBGAStatus(0, &bga);
        step("rebuilding", bga.data[0].BgaType);
        RequestHeader h;
        memset(&h, 0, sizeof(h));
        h.requestType = QTZ_REQUEST_TYPE;
        h.start = 2;
        h.numRequested = 1;
        // After the first import VD 2 is no longer importable, so the second is refused with 57.
        step("import", QTZ_VD_Import(0, &h));
        step("importagain", QTZ_VD_Import(0, &h));
        step("delete", QTZ_VD_Delete(0, 3));
        bga.header.start = 1;
        step("pdbga", QTZ_PD_GetBGAStatus(0, &bga));
        // An absent PD gives 6, where an absent VD gives 7.
        bga.header.start = 9;
        step("nopd", QTZ_PD_GetBGAStatus(0, &bga));
        NVME_VD_Config_Request names;
        memset(&names, 0, sizeof(names));
        names.header.requestType = QTZ_REQUEST_TYPE;
        names.header.numRequested = 1;
        // The rename goes by the ID in the record: header.start is still 0, yet VD 2 gets the
        // name. The read after it selects by start instead.
        names.vd_config[0].ID = 2;
        memcpy(names.vd_config[0].Name, "sixteen_chars_ab", 16);
        step("rename", QTZ_VD_SetConfig(0, &names));
        names.header.start = 2;
        memset(names.vd_config, 0, sizeof(names.vd_config));
        step("names", QTZ_VD_GetConfig(0, &names));
        // A 16-character name fills the field and leaves no terminator, so the length is given.
        out += std::string((const char *)names.vd_config[0].Name, 16) + " ";
        names.vd_config[0].ID = 7;
        step("renameabsent", QTZ_VD_SetConfig(0, &names));
        NVME_Adapter_Config config;
        memset(&config, 0, sizeof(config));
        step("config", QTZ_Adapter_GetConfig(0, &config));
        step("auto", config.AutoRebuildOn);
        step("rate", config.BGARate);
        config.AutoRebuildOn = 0;
        config.BGARate = 0x20;
        step("set", QTZ_Adapter_SetConfig(0, &config));
        // Filled with 0xFF so that the 0 and 32 printed next must come from the reply and not from
        // the values just set.
        memset(&config, 0xFF, sizeof(config));
        QTZ_Adapter_GetConfig(0, &config);
        step("auto", config.AutoRebuildOn);
        step("rate", config.BGARate);
        QTZ_Final();
        return out;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result,
              "assigned=59 stripe=62 toolarge=65 tworests=4 mp=0 mpagain=69 bga=0 type=7 pause=0 abort=0 none=67 "
              "init=0 badinit=4 rebuild=0 rebuilding=3 import=0 importagain=57 delete=7 pdbga=0 nopd=6 rename=0 "
              "names=0 sixteen_chars_ab renameabsent=7 config=0 auto=1 rate=2 set=0 auto=0 rate=32 ");
    EXPECT_EQ(run.out, "");
}

}  // namespace

namespace {

// The namespace table of a JBOF PD over the pair exchange, as the vendor
// command imports it.
TEST(ArrayRequests, PdTableImport)
{
    // PD 1 has no namespace until the import gives it namespace 2 with its 2000 sectors.
    apitest::EmulatedHost emu(R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
   "info": {"port_count": 2, "max_pd": 2, "max_ns": 8, "max_ns_per_vd": 4, "features": "0x0A"},
   "pds": [{"id": 0, "status": 1, "lba": 1000}, {"id": 1, "status": 8, "lba": 2000}],
   "namespaces": [{"nsid": 1, "device_type": 0, "parent": 0, "lba": 1000}]}]})");
    apitest::HostRun run = emu.run([] {
        QTZ_Init();
        RequestHeader h;
        memset(&h, 0, sizeof(h));
        h.requestType = QTZ_REQUEST_TYPE;
        h.start = 1;
        h.numRequested = 1;
        std::string out = std::to_string(QTZ_PD_Import(0, &h)) + " ";
        // A second import of the same PD is refused with 56, and the absent PD 5 gives 6; neither
        // adds to the table that nsLine prints.
        out += std::to_string(QTZ_PD_Import(0, &h)) + " ";
        h.start = 5;
        out += std::to_string(QTZ_PD_Import(0, &h)) + " " + nsLine(0);
        QTZ_Final();
        return out;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "0 56 6 ns 1:0:5:1000 2:1:5:2000");
}

}  // namespace
