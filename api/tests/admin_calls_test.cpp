// The calls through which commands reach a controller, seen from the
// emulated driver's command log.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "api_test_support.h"
#include "device/vmware/nvme_device.h"
#include "qtz_api.h"

namespace {

// Each fault picks its command by opcode, and the Identify ones also by dword 10, so a test
// selects an outcome through cdw10. The expected word is the status code type shifted left by 8
// plus the code: sct 1 with sc 0x0B gives 0x10b, sct 7 with sc 0x3B gives 0x73b. The last two
// faults hit their opcode whatever its dwords are.
const char *const kOneController = R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
   "faults": [
     {"opc": 6, "cdw10": "0x21", "sct": 1, "sc": "0x0B"},
     {"opc": 6, "cdw10": "0x22", "driver_status": "0x0BAD0001"},
     {"opc": 6, "cdw10": "0x23", "invoke_fail": "0x0BAD0002"},
     {"opc": 6, "cdw10": "0x24", "sct": 7, "sc": "0x3B"},
     {"opc": "0x10", "sc": 2},
     {"opc": "0x09", "sc": 2}
   ]}]})";

// Start-up, then a fresh command log for what the test itself sends.
void initWithFreshLog()
{
    QTZ_Init();
    // Discovery has logged its own commands by now; without this they would precede the expected
    // lines. QTZEMU_LOG is set by EmulatedHost::run in the child, so this helper belongs inside a
    // run body.
    unlink(getenv("QTZEMU_LOG"));
}

std::string hex(QTZ_U32 v)
{
    // Room for "0x", eight digits and the terminating NUL, 11 characters at most for a 32-bit
    // value.
    char text[16];
    snprintf(text, sizeof(text), "0x%x", v);
    return text;
}

// Filled in the child process, so what a command reads into it does not reach the parent's copy.
QTZ_U8 g_buffer[4096];

// Sends Identify to controller 0 with one dword, whose value selects the fault in kOneController:
// 0x21 to 0x24 fail, each in a different way.
QTZ_U32 identify(QTZ_U32 cdw10)
{
    return QTZ_Adapter_Admin(0, nvme_admin_identify, 0, &cdw10, 1, nullptr, 0, g_buffer,
                             sizeof(g_buffer));
}

qtz_admin_command_format record(QTZ_U32 opcode)
{
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof(cmd));
    // Each dword holds 0x100 plus its own index, so a log line shows where a value came from:
    // nsid=101 is CDW[1], cdw2=102 is CDW[2] and 10a is CDW[10].
    for (int i = 0; i < 18; i++)
        cmd.CDW[i] = 0x100 + i;
    // The bits above the opcode are filled to show that the low byte alone decides the logged
    // opcode, e2 for the vendor command.
    cmd.CDW[0] = 0xABCD00 | opcode;
    cmd.CDW[12] = 0xE0;
    // Non-zero here so that a test can clear both fields and compare the two log lines.
    cmd.cdw_flag = 0xFFFF;
    cmd.control_id = 0x55;
    return cmd;
}

// One case of ControllerCall. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. An empty log means that no command reached the driver.
struct CallRow {
    const char *name;
    std::function<std::string()> call;  // returns the results it wants compared
    std::string result;
    const char *log;  // summary with dwords
    const char *out;
};

// Found by googletest through the argument's namespace; failure messages then show the row's name
// instead of its bytes.
void PrintTo(const CallRow &row, std::ostream *os) { *os << row.name; }

class ControllerCall : public ::testing::TestWithParam<CallRow> {};

// The call runs in a forked child and hands its results back as text, because a failed expectation
// inside the child would not be counted here. The row captured by reference is still valid there,
// since fork copies the memory.
TEST_P(ControllerCall, ReachesTheDriverAsExpected)
{
    const CallRow &row = GetParam();
    apitest::EmulatedHost host(kOneController);
    apitest::HostRun run = host.run([&] {
        initWithFreshLog();
        std::string result = row.call();
        QTZ_Final();
        return result;
    });
    // Stops the test if the child crashed or failed, since the comparisons below would then say
    // nothing about the call.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(apitest::summary(host.log(), true), row.log);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, "");
}

std::vector<CallRow> callRows()
{
    // Results of several calls are joined without a separator, so "0x00x0" is two times 0x0. The
    // first row expects a refusal with status 1 and an empty log, even though kOneController has a
    // fault for that opcode that would give 2.
    return {
        {"RefusedOpcodeSendsNothing",
         [] { return hex(QTZ_Adapter_Admin(0, nvme_admin_set_features, 0, nullptr, 0, nullptr, 0, nullptr, 0)); },
         "0x1", "", "Invalid Command Opcode (Status Code: 0x1)\n"},
        {"NoDataIsAReadOfZeroBytes",
         [] {
             // With neither buffer given, the command is still logged, as dir=1 with len=0, and
             // the namespace id 7 arrives unchanged.
             QTZ_U32 cdw10 = 1;
             return hex(QTZ_Adapter_Admin(0, nvme_admin_identify, 7, &cdw10, 1, nullptr, 0, nullptr, 0));
         },
         "0x0", "vmhba2 06 nsid=7 cdw2=0 1 0 0 0 0 0 dir=1 len=0 timeout=100000000\n", ""},
        {"AtMostSixDwordsFromCdw10",
         [] {
             // Eight dwords are offered, but the log ends at 6: the values fill dwords 10 to 15,
             // and 7 and 8 are dropped without an error.
             QTZ_U32 cdws[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             return hex(QTZ_Adapter_Admin(0, nvme_admin_identify, 0, cdws, 8, nullptr, 0, g_buffer, 4096));
         },
         "0x0", "vmhba2 06 nsid=0 cdw2=0 1 2 3 4 5 6 dir=1 len=4096 timeout=100000000\n", ""},
        {"CommitWaitsLonger",
         [] {
             // The logged time-out is 200000000 instead of 100000000. The status is left out of
             // the result; the printed line shows that the command failed with 2 through its
             // fault.
             QTZ_U32 cdw10 = 0x09;
             QTZ_Adapter_Admin(0, nvme_admin_activate_fw, 0, &cdw10, 1, nullptr, 0, nullptr, 0);
             return std::string();
         },
         "", "vmhba2 10 nsid=0 cdw2=0 9 0 0 0 0 0 dir=1 len=0 timeout=200000000\n",
         "Invalid Field in Command (Status Code: 0x2)\n"},
        {"RecordByTheForwardingRule",
         [] {
             // The two records differ in cdw_flag and control_id alone, and both log lines are the
             // same, so neither field changes the dwords that are sent.
             qtz_admin_command_format flagged = record(nvme_admin_vendor_op);
             qtz_admin_command_format bare = flagged;
             bare.cdw_flag = 0;
             bare.control_id = 0;
             QTZ_U32 a = QTZ_Adapter_PassthruAdmin(0, &flagged, nullptr, 0, g_buffer, 4096);
             QTZ_U32 b = QTZ_Adapter_PassthruAdmin(0, &bare, nullptr, 0, g_buffer, 4096);
             return hex(a) + hex(b);
         },
         "0x00x0",
         "vmhba2 e2 nsid=101 cdw2=102 10a 10b e0 10d 10e 10f dir=1 len=4096 timeout=100000000\n"
         "vmhba2 e2 nsid=101 cdw2=102 10a 10b e0 10d 10e 10f dir=1 len=4096 timeout=100000000\n",
         ""},
        {"RecordOfAnyOpcodeIsSent",
         [] {
             // Set Features is refused with status 1 by QTZ_Adapter_Admin but goes out as a record
             // and meets its fault. Firmware Commit keeps the ordinary time-out of 100000000 on
             // this path. Both calls return 2 and one line is printed, since the second call is
             // the silent one.
             qtz_admin_command_format set = record(nvme_admin_set_features);
             qtz_admin_command_format commit = record(nvme_admin_activate_fw);
             QTZ_U32 a = QTZ_Adapter_PassthruAdmin(0, &set, nullptr, 0, nullptr, 0);
             QTZ_U32 b = QTZ_Adapter_PassthruAdmin_no_status_code(0, &commit, nullptr, 0, nullptr, 0);
             return hex(a) + hex(b);
         },
         "0x20x2",
         "vmhba2 09 nsid=101 cdw2=102 10a 10b e0 10d 10e 10f dir=1 len=0 timeout=100000000\n"
         "vmhba2 10 nsid=101 cdw2=102 10a 10b e0 10d 10e 10f dir=1 len=0 timeout=100000000\n",
         "Invalid Field in Command (Status Code: 0x2)\n"},
        {"CompletionStatusIsTheWord", [] { return hex(identify(0x21)); }, "0x10b",
         "vmhba2 06 nsid=0 cdw2=0 21 0 0 0 0 0 dir=1 len=4096 timeout=100000000\n",
         "Firmware Activation Requires Conventional Reset (Status Code: 0x10b)\n"},
        {"SilentCallPrintsNothing",
         [] {
             // Zeroed except for opcode and dword 10, so the log line and the status 0x10b match
             // those of identify(0x21); what differs is that nothing is printed.
             qtz_admin_command_format cmd;
             memset(&cmd, 0, sizeof(cmd));
             cmd.CDW[0] = nvme_admin_identify;
             cmd.CDW[10] = 0x21;
             return hex(QTZ_Adapter_PassthruAdmin_no_status_code(0, &cmd, nullptr, 0, g_buffer, 4096));
         },
         "0x10b", "vmhba2 06 nsid=0 cdw2=0 21 0 0 0 0 0 dir=1 len=4096 timeout=100000000\n", ""},
        // A failed request never reads as success, even with a clean completion.
        {"DriverStatusWithoutCompletionStatus", [] { return hex(identify(0x22)); }, "0xbad0001",
         "vmhba2 06 nsid=0 cdw2=0 22 0 0 0 0 0 dir=1 len=4096 timeout=100000000\n",
         "Unknown Status (Status Code: 0xbad0001)\n"},
        {"FailedInvoke", [] { return hex(identify(0x23)); }, "0xbad0002",
         "vmhba2 06 nsid=0 cdw2=0 23 0 0 0 0 0 dir=1 len=4096 timeout=100000000\n",
         "Unknown Status (Status Code: 0xbad0002)\n"},
        {"VendorSpecificStatus", [] { return hex(identify(0x24)); }, "0x73b",
         "vmhba2 06 nsid=0 cdw2=0 24 0 0 0 0 0 dir=1 len=4096 timeout=100000000\n",
         "HD is assigned (Status Code: 0x73b)\n"},
        {"IndexWithoutController",
         [] {
             // The host has one adapter, at index 0, so index 1 has no controller. All three calls
             // return 1 and send nothing, but the output holds two lines: the NVM call reports its
             // failure by the return value alone.
             QTZ_U32 cdw10 = 1;
             qtz_admin_command_format cmd = record(nvme_admin_identify);
             return hex(QTZ_Adapter_Admin(1, nvme_admin_identify, 0, &cdw10, 1, nullptr, 0, g_buffer, 4096)) +
                    hex(QTZ_Adapter_PassthruAdmin(1, &cmd, nullptr, 0, g_buffer, 4096)) +
                    hex(QTZ_Adapter_NVM(1, nvme_cmd_read, 1, nullptr, 0, nullptr, 0, g_buffer, 512));
         },
         "0x10x10x1", "",
         "Invalid Command Opcode (Status Code: 0x1)\nInvalid Command Opcode (Status Code: 0x1)\n"},
        {"NvmCommandsStayOnTheHost",
         [] {
             // The write returns 0 although the log stays empty, so success here does not mean
             // that data reached the device. Opcode 0x09 returns 1, and neither call prints
             // anything.
             return hex(QTZ_Adapter_NVM(0, nvme_cmd_write, 1, nullptr, 0, g_buffer, 512, nullptr, 0)) +
                    hex(QTZ_Adapter_NVM(0, 0x09, 1, nullptr, 0, nullptr, 0, nullptr, 0));
         },
         "0x00x1", "", ""},
    };
}

INSTANTIATE_TEST_SUITE_P(Calls, ControllerCall, ::testing::ValuesIn(callRows()),
                         [](const ::testing::TestParamInfo<CallRow> &info) { return info.param.name; });

// Only the opcodes of the filter reach the driver; the pair opcodes are
// renamed; Firmware Commit alone waits 200 seconds.
TEST(OpcodeFilter, OnlyTheListedOpcodesAreSent)
{
    apitest::EmulatedHost host(kOneController);
    apitest::HostRun run = host.run([] {
        initWithFreshLog();
        // 0xFB and 0xFC are listed, but 0xCB and 0xCE, the opcodes they are sent as, are not:
        // given directly, those must be refused like the rest.
        const std::set<int> allowed = {0x02, 0x06, 0x0D, 0x10, 0x11, 0x15, 0x1D, 0x1E, 0x80, 0xC7, 0xFB, 0xFC};
        std::string wrong;
        // An int counter, since an 8-bit one would wrap from 255 to 0 and the loop would not end.
        for (int opcode = 0; opcode < 256; opcode++) {
            QTZ_U32 status = QTZ_Adapter_Admin(0, (QTZ_U8)opcode, 0, nullptr, 0, nullptr, 0, nullptr, 0);
            // The status of a listed opcode is not checked, because the fault on 0x10 makes it
            // return 2. What the listed ones do is checked through the log.
            if (!allowed.count(opcode) && status != 1)
                wrong += hex(opcode) + " ";
        }
        QTZ_Final();
        return wrong;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "");
    std::string sent;
    // Each command is written as opcode/time-out/direction/length, so one string comparison covers
    // the number of commands, their order and their fields.
    for (const auto &c : host.log()) {
        char line[64];
        snprintf(line, sizeof(line), "%02x/%llu/%d/%u ", c.opc, (unsigned long long)c.timeout, c.dir, c.len);
        sent += line;
    }
    // The log follows the ascending loop, so cb and ce at the end are the renamed 0xFB and 0xFC.
    EXPECT_EQ(sent, "02/100000000/1/0 06/100000000/1/0 0d/100000000/1/0 10/200000000/1/0 "
                    "11/100000000/1/0 15/100000000/1/0 1d/100000000/1/0 1e/100000000/1/0 "
                    "80/100000000/1/0 c7/100000000/1/0 cb/100000000/1/0 ce/100000000/1/0 ");
}

TEST(OpcodeFilter, PairOpcodeCarriesItsBlockToTheController)
{
    apitest::EmulatedHost host(kOneController);
    std::vector<unsigned char> block(4096);
    // The pattern goes through all 256 byte values before it repeats (index 20 gives 260, stored
    // as 4), so shifted or missing data would show in the comparison.
    for (size_t i = 0; i < block.size(); i++)
        block[i] = (unsigned char)(i * 13);
    apitest::HostRun run = host.run([&] {
        initWithFreshLog();
        // Both a write and a read buffer are passed; the log must show the write direction, dir 0,
        // with the block as data.
        QTZ_U32 status = QTZ_Adapter_Admin(0, QTZ_PAIR_SEND_OPCODE, 0, nullptr, 0, block.data(), 4096,
                                           g_buffer, 4096);
        QTZ_Final();
        return hex(status);
    });
    ASSERT_TRUE(run.finished);
    auto log = host.log();
    // Has to stop the test on a mismatch, as log[0] is read next.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].opc, 0xCB);
    EXPECT_EQ(log[0].dir, 0);
    EXPECT_EQ(log[0].len, 4096u);
    EXPECT_EQ(log[0].data, block);
}

// The adapter vanished after discovery: the record call says so without a
// line end, then the status line follows; the dword call only prints the
// status line.
TEST(VanishedAdapter, HandleThatNoLongerOpens)
{
    // The first four opens succeed, which discovery uses up, and later ones fail. If discovery
    // opened the adapter more or fewer times, the skip would have to change with it.
    apitest::EmulatedHost host(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "faults": [{"on": "open", "skip": 4}]}]})");
    apitest::HostRun run = host.run([] {
        // The log is kept here, unlike in the other tests, because its size at the end proves that
        // the three calls added nothing.
        QTZ_Init();
        // The count is still 1: the controller stays registered, so index 0 is valid and the
        // failure comes from the open.
        std::string result = std::to_string(QTZ_Adapter_GetCount());
        qtz_admin_command_format cmd = record(nvme_admin_vendor_op);
        QTZ_U32 cdw10 = 1;
        // The bracketed marks split the output, so the expected text shows which call printed
        // what. The silent call, after [3], leaves out the status line but still prints the
        // invalid argument text.
        printf("[1]");
        result += " " + hex(QTZ_Adapter_PassthruAdmin(0, &cmd, nullptr, 0, g_buffer, 4096));
        printf("[2]");
        result += " " + hex(QTZ_Adapter_Admin(0, nvme_admin_identify, 0, &cdw10, 1, nullptr, 0, g_buffer, 4096));
        printf("[3]");
        result += " " + hex(QTZ_Adapter_PassthruAdmin_no_status_code(0, &cmd, nullptr, 0, g_buffer, 4096));
        printf("[4]");
        QTZ_Final();
        return result;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "1 0xffffffea 0xffffffea 0xffffffea");
    EXPECT_EQ(run.out,
              "[1]Invalid argument: vmhba not found or vmhba not an NVM Express controller."
              "Unknown error (Status Code: 0xffffffea)\n"
              "[2]Unknown error (Status Code: 0xffffffea)\n"
              "[3]Invalid argument: vmhba not found or vmhba not an NVM Express controller.[4]");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(host.log().size(), 4u);  // discovery's four commands only
}

}  // namespace
