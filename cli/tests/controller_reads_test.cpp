// The readers behind the printers and the controller reads that take a
// controller index, run in this process on an emulated host: what they
// return and print, and the dwords that reached the controller.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Functions/info/record_printers.h"
#include "Functions/simple/info.h"
#include "common.h"
#include "emulated_cli.h"
#include "qtz_api.h"

namespace {

using clitest::row;
using qtzemu::testing::LoggedCommand;

// vmhba2: JBOF, no PD ids to probe. vmhba3: RAID with MaxPD 3 and PDs 0 and
// 2, no NQN at the start of its Identify data (a control character), and
// MaxPD and MaxFlashSize left 0 for start-up to fill in.
const char kHost[] = R"({
  "adapters": [
    {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"cntlid": 7, "subnqn": "nqn.a"},
     "info": {"port_count": 1, "max_pd": 4, "max_ns_per_vd": 0, "max_ns": 8, "max_flash_size": "0x1000"},
     "namespaces": [
       {"nsid": 3, "device_type": 0, "parent": 0, "eui64": "0011223344556677", "nmic": 0},
       {"nsid": 4, "device_type": 0, "parent": 0, "eui64": "8899AABBCCDDEEFF", "nmic": 1}
     ],
     "vds": [{"id": 1, "raid_mode": 0, "members": [0], "name": "vd1", "lba": 100}],
     "pds": [{"id": 3, "ssd_adapter_id": 2, "model": "BACKEND MODEL FORTY CHARACTERS LONG 1234",
              "serial": "SERIAL-TWENTY-CHARS!"}],
     "faults": [
       {"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 5, "bad_sign": true},
       {"opc": "0xE2", "class": "0xE2", "sub": 0, "cdw14": 9, "bad_sign": true},
       {"opc": "0xE2", "class": "0xE5", "sub": 5, "cdw12": "0x000905E5", "sc": 2},
       {"opc": 6, "nsid": 6, "sc": 11}
     ]},
    {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "identify": {"cntlid": 9, "subnqn": "\u0001x"},
     "info": {"port_count": 3, "max_pd": 0, "max_ns_per_vd": 1, "features": "0x04"},
     "pds": [{"id": 0}, {"id": 2}]}
  ]
})";

// The library started on the fixture host in this process, with g_pAdInfos
// filled as main fills it.
class ControllerReads : public ::testing::Test {
protected:
    // The emulator's variables and the PATH entry must be in place before QTZ_Init, since start-up
    // already looks for the controllers. The platform tools go in front of the old PATH so that
    // the emulated ones are found first.
    void SetUp() override {
        qtztest::writeFile(dir_.file("host.json"), kHost);
        const char *path = getenv("PATH");
        savedPath_ = path ? path : "/usr/bin:/bin";
        setenv("QTZEMU_HOST", dir_.file("host.json").c_str(), 1);
        setenv("QTZEMU_LOG", dir_.file("cmd.log").c_str(), 1);
        setenv("PATH", (qtztest::buildPath("platform/tools") + ":" + savedPath_).c_str(), 1);
        QTZ_Init();
        gNumAdaptersFound = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());
        // The vector gets its full size before any record is filled, because g_pAdInfos will point
        // into its storage; growing it later would leave that pointer dangling.
        infos_.assign(gNumAdaptersFound, NVME_Adapter_Info{});
        for (QTZ_U8 i = 0; i < gNumAdaptersFound; ++i) statuses_.push_back(QTZ_Adapter_GetSimpleInfo(i, &infos_[i]));
        g_pAdInfos = infos_.data();
        gCurrentAdapter = 0;
        // Start-up has sent commands of its own. Emptying the log here lets a test count just the
        // commands it causes.
        qtztest::writeFile(dir_.file("cmd.log"), "");
    }
    // The library's globals outlive the fixture, so they are put back by hand: g_pAdInfos must not
    // keep pointing into infos_, and a dbg_enable left on would add traces to the output the next
    // test compares.
    void TearDown() override {
        QTZ_Final();
        g_pAdInfos = nullptr;
        gNumAdaptersFound = 0;
        gCurrentAdapter = 0;
        dbg_enable = 0;
        unsetenv("QTZEMU_HOST");
        unsetenv("QTZEMU_LOG");
        setenv("PATH", savedPath_.c_str(), 1);
    }
    // The commands since the last call.
    std::vector<LoggedCommand> commands() {
        // Reading and then emptying the log lets a test check one call at a time. A test that
        // skips this call between two steps sees the commands of both together.
        std::vector<LoggedCommand> c = qtzemu::testing::readCommandLog(dir_.file("cmd.log"));
        qtztest::writeFile(dir_.file("cmd.log"), "");
        return c;
    }

    qtztest::TempDir dir_;
    std::string savedPath_;
    std::vector<NVME_Adapter_Info> infos_;
    std::vector<QTZ_U32> statuses_;
};

TEST_F(ControllerReads, StartUpRecordsTakeTheirDefaults) {
    // Stops the test here if the count is wrong, since the lines below index both records.
    ASSERT_EQ(gNumAdaptersFound, 2);
    EXPECT_EQ(statuses_, (std::vector<QTZ_U32>{0, 0}));
    // vmhba2 brings its own values, 4 and 0x1000, and these are kept. vmhba3 reports 0 for both
    // fields, so the defaults replace them.
    EXPECT_EQ(infos_[0].MaxPD, 4);
    EXPECT_EQ(infos_[0].MaxFlashSize, 0x1000u);
    EXPECT_EQ(infos_[1].MaxPD, 3);                  // the port count
    EXPECT_EQ(infos_[1].MaxFlashSize, 0x800000u);  // 8 MiB
    EXPECT_EQ(infos_[1].Features, 0x04u);
}

TEST_F(ControllerReads, FailedControllerInformationLeavesTheRecord) {
    // An index without a controller answers the host refusal.
    NVME_Adapter_Info info;
    // The record is filled with a pattern rather than zeros, so that a failed call that cleared it
    // would be caught by the byte comparison as well as one that wrote to it.
    memset(&info, 0xA5, sizeof info);
    const NVME_Adapter_Info before = info;
    const shelltest::ShellOutput quiet = shelltest::capture([&] { return static_cast<int>(QTZ_Adapter_GetSimpleInfo(5, &info)); });
    EXPECT_EQ(quiet.result, 1);
    EXPECT_EQ(quiet.stream + quiet.out, "");  // silent but while debugging
    EXPECT_EQ(memcmp(&info, &before, sizeof info), 0);
    // The same call again with debugging on: the refusal now gives one line on stream, while the
    // output side stays empty.
    dbg_enable = 1;
    const shelltest::ShellOutput traced = shelltest::capture([&] { return static_cast<int>(QTZ_Adapter_GetSimpleInfo(5, &info)); });
    EXPECT_EQ(traced.stream, "\nUnable to get info of NVMe Controller \n");
    EXPECT_EQ(traced.out, "");
}

TEST_F(ControllerReads, ControllerInformationIsReadWithoutTraces) {
    // Debugging is on deliberately: it shows that this reader stays silent on success even when
    // other readers would trace their dwords.
    dbg_enable = 1;
    NVME_Adapter_Info info;
    const shelltest::ShellOutput r = shelltest::capture([&] { return static_cast<int>(QTZ_Adapter_GetSimpleInfo(1, &info)); });
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.stream + r.out, "");
    const std::vector<LoggedCommand> c = commands();
    // The size is asserted before c[0] is read; exactly one command also means that the reader
    // makes no second attempt or extra probe.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].adapter, "vmhba3");
    EXPECT_EQ(c[0].opc, 0xE2);
    EXPECT_EQ(c[0].cdw[12], 0xE0u);
    EXPECT_EQ(c[0].dir, 1);
    EXPECT_EQ(c[0].len, 4096u);
}

// An index the view cannot show is refused after the trace, and nothing is
// sent: one past the controllers, and "every controller" while a controller
// was named on the command line.
TEST_F(ControllerReads, ControllerViewRefusesIndexesItCannotShow) {
    struct Case {
        QTZ_U8 index;
        QTZ_U8 specific;
    };
    // With two controllers, 2 is the first index out of range and 254 the last one before the
    // special value 255. The flag of 1 makes 255 a refusal; it is the setting that says a
    // controller was named on the command line.
    const Case cases[] = {{2, 0}, {254, 0}, {255, 1}};
    // TearDown does not reset this flag, so the test restores it itself. The loop uses EXPECT
    // checks for that reason too: an ASSERT would return early and skip the restore.
    const QTZ_U8 savedFlag = gSpecificAdapterFlag;
    dbg_enable = 1;
    for (const Case &c : cases) {
        gSpecificAdapterFlag = c.specific;
        const shelltest::ShellOutput r = shelltest::capture([&] {
            getAdapterInfoSA(c.index);
            return 0;
        });
        EXPECT_EQ(r.stream, "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e0\n\nUnable to get info of NVMe Controller\n")
            << int(c.index);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(commands().empty()) << int(c.index);
    }
    gSpecificAdapterFlag = savedFlag;
}

TEST_F(ControllerReads, HostIdOfEachController) {
    // The expected ids are the cntlid values of the fixture, 7 for vmhba2 and 9 for vmhba3.
    EXPECT_EQ(get_hostID(0), 7);
    EXPECT_EQ(get_hostID(1), 9);
    const std::vector<LoggedCommand> c = commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].adapter, "vmhba2");
    EXPECT_EQ(c[1].adapter, "vmhba3");
    for (const LoggedCommand &cmd : c) {
        // Opcode 0x06 with cdw10 set to 1 is the NVMe Identify command for the controller data,
        // which takes no namespace; hence nsid 0.
        EXPECT_EQ(cmd.opc, 0x06);
        EXPECT_EQ(cmd.nsid, 0u);
        EXPECT_EQ(cmd.cdw[10], 1u);
        EXPECT_EQ(cmd.len, 4096u);
    }
    // There is no controller 4. The call then answers 0, so the failure shows in the two messages,
    // one on stream and one on the output, and not in a special return value.
    const shelltest::ShellOutput failed = shelltest::capture([] { return static_cast<int>(get_hostID(4)); });
    EXPECT_EQ(failed.result, 0);
    EXPECT_EQ(failed.stream, "\nFailed to get controller.\n");
    EXPECT_EQ(failed.out, "Invalid Command Opcode (Status Code: 0x1)\n");
}

TEST_F(ControllerReads, PdPresence) {
    // The current controller is set to 1 while two of the cases ask index 0, which proves that the
    // index argument decides where the command goes.
    gCurrentAdapter = 1;
    struct Case {
        QTZ_U16 id;
        QTZ_U16 index;
        QTZ_U32 result;
    };
    // Each case is PD id, controller index, result. Result 0 means present: vmhba3 holds 0 and 2.
    // Result 6 means absent: id 1 there, and id 0 on vmhba2, whose one PD has id 3. Id 5 on vmhba2
    // meets the bad_sign fault for cdw14 5, and a reply without the sign answers 1.
    const Case cases[] = {{0, 1, 0}, {2, 1, 0}, {1, 1, 6}, {5, 0, 1}, {0, 0, 6}};
    for (const Case &c : cases) EXPECT_EQ(checkHDExist(c.id, c.index), c.result) << c.id << "@" << c.index;
    const std::vector<LoggedCommand> log = commands();
    // Five cases, five commands: absent PDs and the unsigned reply cost one command each as well,
    // with no retry.
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].adapter, cases[i].index ? "vmhba3" : "vmhba2");
        EXPECT_EQ(log[i].opc, 0xE2);
        EXPECT_EQ(log[i].cdw[12], 0xE1u);
        EXPECT_EQ(log[i].cdw[14], cases[i].id);
        EXPECT_EQ(log[i].dir, 1);
    }
    dbg_enable = 1;
    const shelltest::ShellOutput traced = shelltest::capture([] { return static_cast<int>(checkHDExist(5, 0)); });
    EXPECT_EQ(traced.stream, "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000005\n"
                             "receive sign get 0x58 0x51 0x5a expect 0x51 0x54 0x5a\n");  // the emulator's unsigned reply
}

// Each controller is probed with its own limits and mode, whichever is current.
TEST_F(ControllerReads, PresentPdCountUsesTheProbedControllersLimits) {
    gCurrentAdapter = 0;  // JBOF with no PD ids per PD
    // vmhba3 has MaxPD 3, filled in from its port count, so ids 0, 1 and 2 are probed; 0 and 2
    // answer, and the count is 2. Had the limits of the current controller been used, no id would
    // have been probed.
    EXPECT_EQ(getTotoalPDCnt(1), 2u);
    std::vector<uint32_t> ids;
    for (const LoggedCommand &c : commands()) {
        EXPECT_EQ(c.adapter, "vmhba3");
        ids.push_back(c.cdw[14]);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 2}));
    gCurrentAdapter = 1;
    // The count is 0 although vmhba2 does hold a PD with id 3: the limit of 0 ends the loop before
    // the first probe, and the log stays empty.
    EXPECT_EQ(getTotoalPDCnt(0), 0u);  // JBOF: MaxNSPerVD ids, none
    EXPECT_TRUE(commands().empty());
}

TEST_F(ControllerReads, AdapterRecordNotFoundTextFollowsThePdCount) {
    gCurrentAdapter = 0;
    // Controller 1 is printed while controller 0 is current. Its subnqn starts with a control
    // character, hence the not-found text, and Host ID 9 is its own cntlid, where the current
    // controller would give 7.
    const std::string out = clitest::printed([&] { Adapter_PrintInfo(&infos_[1], 1); });
    EXPECT_NE(out.find(row(36, "SUBNQN:", "Not found")), std::string::npos) << out;
    EXPECT_NE(out.find(row(36, "Host ID:", "9")), std::string::npos) << out;
}

TEST_F(ControllerReads, Eui64OfANamespace) {
    QTZ_U8 eui[8];
    // The 0xEE filling tells bytes that were written from bytes that were left alone; it serves
    // the success check here and the failure check below.
    memset(eui, 0xEE, sizeof eui);
    get_EUI64(0x103, eui);  // namespace ids are 8-bit: 0x103 asks for 3
    const QTZ_U8 expected[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(memcmp(eui, expected, 8), 0);
    std::vector<LoggedCommand> c = commands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].opc, 0x06);
    EXPECT_EQ(c[0].nsid, 3u);
    // With cdw10 set to 0, Identify returns namespace data, so the namespace id has to be in nsid,
    // here already reduced to 3.
    EXPECT_EQ(c[0].cdw[10], 0u);
    memset(eui, 0xEE, sizeof eui);
    const shelltest::ShellOutput failed = shelltest::capture([&] {
        // Namespace 6 has a fault with code 11, which prints as 0xb. The buffer was refilled just
        // before, so the loop at the end can prove that no byte of it was touched.
        get_EUI64(6, eui);
        return 0;
    });
    EXPECT_EQ(failed.stream, "\nFailed to get primary controller.\n");
    EXPECT_EQ(failed.out, "Invalid Namespace or Format (Status Code: 0xb)\n");
    for (QTZ_U8 b : eui) EXPECT_EQ(b, 0xEE);
}

TEST_F(ControllerReads, BackendSerialAndModelReadTheBackendSsd) {
    // One byte longer than the 20-character serial and the 40-character model. The extra byte
    // keeps its fill letter and shows that neither reader writes past its field, not even a
    // terminator; callers must end the strings themselves.
    char serial[21];
    char model[41];
    memset(serial, 's', sizeof serial);
    memset(model, 'm', sizeof model);
    const shelltest::ShellOutput r = shelltest::capture([&] {
        // The argument 2 is the ssd_adapter_id of the fixture's PD, not its PD id, which is 3.
        get_SN_from_backend_PD(2, serial);
        get_MN_from_backend_PD(2, model);
        return 0;
    });
    EXPECT_EQ(r.stream + r.out, "");
    // Whole fields, without a NUL after them.
    EXPECT_EQ(std::string(serial, 21), "SERIAL-TWENTY-CHARS!s");
    EXPECT_EQ(std::string(model, 41), "BACKEND MODEL FORTY CHARACTERS LONG 1234m");
    const std::vector<LoggedCommand> c = commands();
    // Serial and model each cost a read of their own; nothing is kept from the first for the
    // second.
    ASSERT_EQ(c.size(), 2u);
    for (const LoggedCommand &cmd : c) {
        EXPECT_EQ(cmd.adapter, "vmhba2");
        EXPECT_EQ(cmd.opc, 0xC2);
        EXPECT_EQ(cmd.nsid, 2u);  // the backend RC/Slot id
        EXPECT_EQ(cmd.cdw[10], 1u);
        EXPECT_EQ(cmd.cdw[14], 6u);
        EXPECT_EQ(cmd.dir, 1);
        EXPECT_EQ(cmd.len, 4096u);
    }
    // No SSD behind that id: the buffers stay as they were.
    memset(serial, 's', sizeof serial);
    memset(model, 'm', sizeof model);
    const shelltest::ShellOutput failed = shelltest::capture([&] {
        get_SN_from_backend_PD(9, serial);
        get_MN_from_backend_PD(9, model);
        return 0;
    });
    EXPECT_EQ(failed.stream, "");
    // The status text comes twice, once for each reader. Neither has a message of its own on
    // stream.
    EXPECT_EQ(failed.out, "Invalid Field in Command (Status Code: 0x2)\nInvalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(std::string(serial, 21), std::string(21, 's'));
    EXPECT_EQ(std::string(model, 41), std::string(41, 'm'));
}

TEST_F(ControllerReads, VdRecordByIndex) {
    NVME_VD_Info vd;
    memset(&vd, 0, sizeof vd);
    // The arguments are controller 0 and VD 1. The member list [0] holds one entry, hence the
    // member count of 1 below.
    EXPECT_EQ(QTZ_Adapter_GetSimpleVDInfo(0, 1, &vd), 0u);
    EXPECT_EQ(vd.ID, 1);
    EXPECT_EQ(vd.MemberCount, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(vd.Name), 3), "vd1");
    // Refilled with a pattern before the two failing calls, so one comparison after both shows
    // that neither changed the record.
    memset(&vd, 0x5A, sizeof vd);
    const NVME_VD_Info before = vd;
    // No VD has id 2, and the controller says so in a signed reply whose status is passed on. Id 9
    // meets the bad_sign fault, so its reply is dropped before any status is taken from it, and
    // the result is 1.
    EXPECT_EQ(QTZ_Adapter_GetSimpleVDInfo(0, 2, &vd), 7u);  // the reply's status byte
    EXPECT_EQ(QTZ_Adapter_GetSimpleVDInfo(0, 9, &vd), 1u);  // no sign
    EXPECT_EQ(memcmp(&vd, &before, sizeof vd), 0);
    const std::vector<LoggedCommand> c = commands();
    ASSERT_EQ(c.size(), 3u);
    for (const LoggedCommand &cmd : c) {
        EXPECT_EQ(cmd.adapter, "vmhba2");
        EXPECT_EQ(cmd.cdw[12], 0xE2u);
    }
    EXPECT_EQ(c[1].cdw[14], 2u);
    // Its dwords are traced; a reply without the sign is not.
    dbg_enable = 1;
    const shelltest::ShellOutput traced =
        shelltest::capture([&] { return static_cast<int>(QTZ_Adapter_GetSimpleVDInfo(0, 9, &vd)); });
    EXPECT_EQ(traced.result, 1);
    EXPECT_EQ(traced.stream, "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e2\nCDW[14]: 0x00000009\n");
}

TEST_F(ControllerReads, Nmic) {
    struct Case {
        QTZ_U8 index;
        QTZ_U8 nsid;
        std::string stream;
        std::string out;
        uint32_t cdw12;
    };
    // In cdw12 the low byte 0xE5 is the class, the next byte 5 the sub-command and the third the
    // namespace id: namespace 3 gives 0x000305E5. The fixture gives namespace 3 an nmic of 0, so
    // it is private and the row names the owning controller by its cntlid, 7. The fault is set for
    // namespace 9.
    const Case cases[] = {
        {0, 3, row(20, "Private for controller ID:", "7") + "\n\n", "", 0x000305E5},
        {0, 4, "", "", 0x000405E5},  // shared: nothing to say
        {0, 9, "Unable to get NMIC\n\n", "Invalid Field in Command (Status Code: 0x2)\n", 0x000905E5},
    };
    for (const Case &c : cases) {
        const shelltest::ShellOutput r = shelltest::capture([&] {
            getNMIC(c.index, c.nsid);
            return 0;
        });
        EXPECT_EQ(r.stream, c.stream) << int(c.nsid);
        EXPECT_EQ(r.out, c.out) << int(c.nsid);
        const std::vector<LoggedCommand> log = commands();
        // One command per call, even where the controller id is printed: that id does not cost a
        // further command here.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].opc, 0xE2);
        EXPECT_EQ(log[0].cdw[12], c.cdw12);
        EXPECT_EQ(log[0].cdw[14], 0u);
    }
    // A controller that is not there prints the host refusal.
    const shelltest::ShellOutput r = shelltest::capture([] {
        getNMIC(3, 1);
        return 0;
    });
    EXPECT_EQ(r.stream, "Unable to get NMIC\n\n");
    dbg_enable = 1;
    // Namespace 4 is shared and prints nothing itself, so the text compared is the trace alone.
    EXPECT_EQ(clitest::printed([] { getNMIC(0, 4); }), "CDW[0] : 0x000000e2\nCDW[12]: 0x000405e5\n");
}

}  // namespace
