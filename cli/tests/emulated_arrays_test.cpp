// What the emulated controller answers to the array commands beyond what the
// commands themselves send: pausing and resuming an activity, operations it
// refuses, an activity that runs to its end, and Controller Lists it
// refuses. Sent through the access library as the commands send them.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "qtz_records.h"

namespace {

using arraytest::inChild;
using clitest::row;

// VD 0: a functional mirror of PDs 0 and 1 running a (static) media patrol;
// VD 1: a degraded mirror missing one member, VD 2 an offline mirror. PD 2
// is free. A rebuild runs for 300 ms; namespace 1 belongs to VD 0.
const char kHost[] = R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"cntlid": 1},
  "info": {"port_count": 3, "max_vd": 3, "max_pd": 1, "max_ns": 4, "features": "0x0E"},
  "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
          {"id": 2, "lba": 4194304}],
  "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304},
          {"id": 1, "status": 1, "raid_mode": 1, "members": [65535, 1], "lba": 4194304},
          {"id": 2, "status": 4, "raid_mode": 1, "members": [0, 1], "lba": 4194304}],
  "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 4194304}],
  "bgas": [{"type": 7, "id": 0, "percentage": 30, "status": 1}],
  "bga_duration_ms": {"rebuild": 300}
}]})";

// A vendor command that moves no data; its status word.
QTZ_U32 vendor(QTZ_U32 cdw12, QTZ_U32 cdw14) {
    qtz_admin_command_format cmd = {};
    cmd.CDW[0] = 0xE2;
    cmd.CDW[12] = cdw12;
    cmd.CDW[14] = cdw14;
    return QTZ_Adapter_PassthruAdmin_no_status_code(0, &cmd, NULL, 0, NULL, 0);
}

// The statuses of a run of commands, one per line.
std::string statuses(const std::vector<QTZ_U32> &words) {
    std::string text;
    for (QTZ_U32 w : words) text += std::to_string(w) + "\n";
    return text;
}

struct Step {
    QTZ_U32 cdw12;
    QTZ_U32 cdw14;
    QTZ_U32 status;
};

void expectSteps(const std::vector<Step> &steps) {
    const arraytest::ChildRun r = inChild(kHost, [&steps] {
        std::vector<QTZ_U32> words;
        for (const Step &s : steps) words.push_back(vendor(s.cdw12, s.cdw14));
        fputs(statuses(words).c_str(), stream);
        return 0;
    });
    std::vector<QTZ_U32> expected;
    for (const Step &s : steps) expected.push_back(s.status);
    EXPECT_EQ(r.stream, statuses(expected));
}

constexpr QTZ_U32 kControl = 0x000004E3;

TEST(EmulatedActivities, PauseResumeAndAbort) {
    expectSteps({
        {kControl, 0x00010000, 0},      // pause
        {kControl, 0x00010000, 0x746},  // BGA is not running
        {kControl, 0x00020000, 0},      // resume
        {kControl, 0x00020000, 0x745},  // BGA is running
        {kControl, 0x00000000, 0x744},  // start is no control: Invalid BGA action
        {kControl, 0x00030000, 0},      // abort
        {kControl, 0x00030000, 0x743},  // No BGA activity
        {kControl, 0x00030007, 0x707},  // no VD 7: Invalid LD ID
    });
}

TEST(EmulatedActivities, InitializationKindsAndStates) {
    expectSteps({
        {0x000006E3, 0x00030001, 0x704},  // kind 3: Invalid parameter
        {0x000006E3, 0x00010002, 0x735},  // an offline VD: LD is not functional
        {0x000006E3, 0x00010000, 0x742},  // VD 0 runs media patrol: LD has BGA
        {0x00000AE3, 0x00000002, 0x735},  // media patrol of an offline VD
        {0x000007E3, 0x00020002, 0x735},  // rebuild of an offline VD
    });
}

TEST(EmulatedActivities, RebuildRunsToItsEnd) {
    const arraytest::ChildRun r = inChild(kHost, [] {
        const QTZ_U32 started = vendor(0x000007E3, 0x00020001);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        NVME_VD_Info vd = {};
        qtz_admin_command_format cmd = {};
        cmd.CDW[0] = 0xE2;
        cmd.CDW[12] = 0x000002E3;
        cmd.CDW[14] = 1;
        QTZ_U8 reply[4096] = {};
        QTZ_Adapter_PassthruAdmin_no_status_code(0, &cmd, NULL, 0, reply, sizeof reply);
        cmd.CDW[12] = 0x000000E2;
        QTZ_U8 record[4096] = {};
        QTZ_Adapter_PassthruAdmin_no_status_code(0, &cmd, NULL, 0, record, sizeof record);
        memcpy(&vd, record + 8, sizeof vd);
        fprintf(stream, "%u type=%u status=%u members=%u,%u", started, reply[9], vd.Status, vd.PDIDs[0], vd.PDIDs[1]);
        return 0;
    });
    // Done: no activity, the VD functional with PD 2 in the missing place.
    EXPECT_EQ(r.stream, "0 type=0 status=0 members=2,1");
}

// A host file whose degraded RAID 6 VD lists no more members than its
// parity takes: a rebuild onto a free PD is answered, not a crash.
TEST(EmulatedActivities, RebuildOfAVdWithOnlyParityMembers) {
    const char host[] = R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"cntlid": 1},
  "info": {"port_count": 3, "max_vd": 1, "max_pd": 1, "max_ns": 4, "features": "0x0E"},
  "pds": [{"id": 0, "lba": 4194304}],
  "vds": [{"id": 0, "status": 1, "raid_mode": 6, "members": [65535, 65535], "lba": 4194304}],
  "bga_duration_ms": {"rebuild": 3600000}
}]})";
    const arraytest::ChildRun r = inChild(host, [] {
        fputs(statuses({vendor(0x000007E3, 0x00000000)}).c_str(), stream);
        return 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stream, statuses({0}));
}

// Namespace Attachment with a Controller List of the ids given (the count
// as given).
QTZ_U32 attachment(QTZ_U32 nsid, QTZ_U32 select, QTZ_U16 count, const std::vector<QTZ_U16> &ids) {
    QTZ_U8 list[4096] = {};
    list[0] = static_cast<QTZ_U8>(count);
    list[1] = static_cast<QTZ_U8>(count >> 8);
    for (size_t i = 0; i < ids.size(); ++i) {
        list[2 + 2 * i] = static_cast<QTZ_U8>(ids[i]);
        list[3 + 2 * i] = static_cast<QTZ_U8>(ids[i] >> 8);
    }
    return QTZ_Adapter_Admin(0, 0x15, nsid, &select, 1, list, sizeof list, NULL, 0);
}

TEST(EmulatedNamespaceAttachment, ListsItRefuses) {
    const arraytest::ChildRun r = inChild(kHost, [] {
        const std::vector<QTZ_U32> words = {
            attachment(1, 0, 0, {}),         // an empty list
            attachment(1, 0, 2, {5, 5}),     // a repeated id
            attachment(1, 2, 1, {5}),        // select 2
            attachment(1, 1, 1, {5}),        // detach from one it is not attached to
            attachment(1, 0, 1, {5}),        // attach to another controller
            attachment(1, 1, 2, {5, 1}),     // detach from both
            attachment(1, 1, 1, {1}),        // again: not attached
            attachment(9, 0, 1, {1}),        // no namespace 9
        };
        fputs(statuses(words).c_str(), stream);
        return 0;
    });
    EXPECT_EQ(r.stream, statuses({0x11C, 0x11C, 0x2, 0x11A, 0, 0, 0x11A, 0xB}));
}

}  // namespace
