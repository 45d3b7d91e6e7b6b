// The passthrough call that also hands back completion dword 0: the answer
// of a successful command, 0 for a failed one or one that never reached a
// driver.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "api_test_support.h"
#include "qtz_api.h"

namespace {

const char *const kHost = R"({"adapters": [
  {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
   "mfnd": {"privilege": 1, "mode": 1},
   "faults": [{"opc": "0x0A", "cdw10": "0xD2", "sc": 2}]}]})";

// Get Features of a feature identifier, its status, dword 0 and the bytes
// of the command log's last line.
std::string getFeature(QTZ_U8 index, QTZ_U32 fid)
{
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof(cmd));
    cmd.CDW[0] = nvme_admin_get_features;
    cmd.CDW[10] = fid;
    QTZ_U32 dw0 = 0xDEADBEEF;
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin_dw0(index, &cmd, nullptr, 0, nullptr, 0, &dw0);
    return std::to_string(status) + ":" + std::to_string(dw0);
}

TEST(CompletionDword, AnswerOfASuccessfulCommand)
{
    apitest::EmulatedHost host(kHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        const std::string result = getFeature(0, 0xD1);
        QTZ_Final();
        return result;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "0:3");  // privilege admin (bit 0), mode multiple (bit 1)
    EXPECT_EQ(run.out, "");
}

TEST(CompletionDword, FailedCommandHasNoAnswer)
{
    apitest::EmulatedHost host(kHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        const std::string failed = getFeature(0, 0xD2);
        // No controller at index 5: the registry's default device answers.
        const std::string absent = getFeature(5, 0xD1);
        QTZ_Final();
        return failed + " " + absent;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, "2:0 1:0");
    EXPECT_EQ(run.out, "Invalid Field in Command (Status Code: 0x2)\nInvalid Command Opcode (Status Code: 0x1)\n");
}

}  // namespace
