// Faults that a host file injects come back to the program as specified.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// One row of the table below: the command to send and what the caller must get back. An empty head
// skips the look at the reply bytes, either because no data arrives or because the row leaves its
// content open.
struct FaultCase {
    const char *name;
    Cmd cmd;
    int invoke;
    uint32_t status;   // the usr_io status
    uint32_t comp3;    // completion dword 3
    bool touched;      // whether data reached the buffer
    std::string head;  // the reply's first five bytes, when data arrives
};

// Dword 10 carries the CNS value of Identify, and 0 asks for the namespace in nsid instead of the
// controller. The rest stays as identifyController() set it.
Cmd identifyNamespace(uint32_t nsid) {
    Cmd c = identifyController();
    c.cdw[10] = 0;
    c.nsid = nsid;
    return c;
}

// The phase tag, bit 16 of completion dword 3. A completion that arrived carries it even when its
// status is zero, which tells it from a dword left at 0, as in the FailedInvoke row.
const uint32_t kPhase = 1u << 16;

// Vendor reads pick their fault by the second argument, the Identify pair by namespace: 5 fails
// the invoke and 6 is served, so a rule has to match on nsid and not on the opcode alone.
std::vector<FaultCase> faultCases() {
    // The status field starts at bit 17, with the code in eight bits and the code type from bit
    // 25. NvmeStatus is thus code 0x0B, type 1, with bit 31 (do not retry) set: 0x82170000 with
    // the phase tag. Reply heads hold a zero byte, so their length of 5 is given; without it the
    // string would end after three letters.
    return {
        {"NvmeStatus", vendorRead(0xE1, 0), 0, 1, kPhase | 0x0Bu << 17 | 1u << 25 | 1u << 31, false, ""},
        {"ReplyStatus", vendorRead(0xE1, 1), 0, 0, kPhase, true, std::string("QTZ\0\x09", 5)},
        {"BadSign", vendorRead(0xE1, 2), 0, 0, kPhase, true, std::string("XQZ\0\0", 5)},
        {"DriverStatusWithCleanCompletion", vendorRead(0xE1, 3), 0, 0x0BAD0001, kPhase, false, ""},
        {"FailedInvoke", identifyNamespace(5), 0x0BAD0002, 0, 0, false, ""},
        {"NoData", vendorRead(0xE0), 0, 0, kPhase, false, ""},
        {"UnmatchedCommandIsServed", identifyNamespace(6), 0, 0, kPhase, true, ""},
    };
}

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

// The plain tests below share only the name: they run as suite Faults, the table as
// FaultHost/Faults.
class Faults : public ::testing::TestWithParam<FaultCase> {};

}  // namespace

TEST_P(Faults, ComeBackAsSpecified) {
    const FaultCase &c = GetParam();
    Host host("faults.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [&] { return admin("nvmeMgmt-vmhba2", c.cmd); });
    EXPECT_EQ(r.init, 0);
    EXPECT_EQ(r.invoke, c.invoke);
    EXPECT_EQ(r.destroy, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.comp[3], c.comp3);
    EXPECT_EQ(r.touched, c.touched);
    if (!c.head.empty()) {
        EXPECT_EQ(text(r.data, 5), c.head);
        // Byte 4 is the reply's status and the record starts at byte 8. ReplyStatus (9) gets this
        // check; BadSign has status 0 and keeps its record.
        if (c.head[4] != 0) {
            EXPECT_EQ(r.data[8], 0);  // nothing of the record behind a refused reply
        }
    }
    // The FailedInvoke row is held to this too: its command is logged although the call reports an
    // error.
    ASSERT_EQ(host.log().size(), 1u);  // every command reaching the driver is logged
}

INSTANTIATE_TEST_SUITE_P(FaultHost, Faults, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase> &i) { return i.param.name; });

// The table compares only the first five bytes of this reply. Here the status and two fields of
// the record are read, to show that a wrong signature is the sole damage.
TEST(Faults, BadSignKeepsTheRecord) {
    Host host("faults.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", vendorRead(0xE1, 2)); });
    EXPECT_EQ(r.data[4], 0);
    EXPECT_EQ(u16(r.data + 8), 2);
    EXPECT_EQ(u64(r.data + 8 + 88), 1000u);
}

// The rule's remaining count lives in the host file, so the second process sees what the first one
// used up.
TEST(Faults, CountedRuleBitesOnlyItsTimesAcrossProcesses) {
    Host host("faults.json");
    const auto first = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", identifyController()); });
    const auto second = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", identifyController()); });
    EXPECT_EQ(first.sc(), 2);
    EXPECT_NE(first.status, 0u);
    EXPECT_EQ(second.sc(), 0);
    EXPECT_EQ(second.status, 0u);
    EXPECT_NE(qtztest::readFile(host.path).find("\"count\": 0"), std::string::npos);
}

// Of three equal commands only the middle one is refused: the first is let through, the second
// gets status 1, and by the third the rule is spent.
TEST(Faults, SkippedCommandsPassBeforeTheRuleBites) {
    Host host("faults.json");
    struct Three {
        AdminResult r[3];
    };
    const Three t = inChild<Three>(host.env(), [] {
        Three out;
        for (auto &r : out.r) r = admin("nvmeMgmt-vmhba2", vendorRead(0xE5));
        return out;
    });
    EXPECT_EQ(t.r[0].data[4], 0);
    EXPECT_EQ(t.r[1].data[4], 1);
    EXPECT_EQ(t.r[2].data[4], 0);
}

TEST(Faults, PairReceiveAndSendRules) {
    Host host("faults.json");
    struct Two {
        PairResult info, pd;
    };
    // Braced initialisers are evaluated left to right, so the 0xE0 pair is done before the 0xE1
    // pair starts.
    const Two t = inChild<Two>(host.env(), [] {
        return Two{pair("nvmeMgmt-vmhba2", {0xE0, 0}),
                   pair("nvmeMgmt-vmhba2", {0xE1, 0}, std::vector<uint8_t>(120, 0))};
    });
    EXPECT_EQ(t.info.send.status, 0u);
    EXPECT_EQ(text(t.info.receive.data, 5), std::string("QTZ\0\x08", 5));
    // Here the send itself fails with code 4, whereas the first pair has a good send and the
    // fault, status 8, in the received reply.
    EXPECT_EQ(t.pd.send.sc(), 4);
    EXPECT_NE(t.pd.send.status, 0u);
    EXPECT_EQ(t.pd.receive.data[4], 3);  // nothing pending after a failed send
}

TEST(Faults, RefusedOpens) {
    Host host("faults.json");
    struct Opens {
        AdminResult refused, first, second, unknown;
    };
    const Opens o = inChild<Opens>(host.env(), [] {
        // The order matters for vmhba4: its first open must succeed and its second be refused, and
        // the left-to-right evaluation of the braces ensures that first is the earlier one.
        return Opens{admin("nvmeMgmt-vmhba3", identifyController()), admin("nvmeMgmt-vmhba4", identifyController()),
                     admin("nvmeMgmt-vmhba4", identifyController()), admin("nvmeMgmt-vmhba9", identifyController())};
    });
    EXPECT_NE(o.refused.init, 0);
    EXPECT_EQ(o.first.init, 0);
    EXPECT_EQ(o.first.status, 0u);
    EXPECT_NE(o.second.init, 0);
    EXPECT_NE(o.unknown.init, 0);
    const auto log = host.log();
    ASSERT_EQ(log.size(), 1u);  // refused opens send nothing
    EXPECT_EQ(log[0].adapter, "vmhba4");
}

namespace {

struct ListFaultCase {
    const char *fixture;
    bool initFails;
    bool invokeFails;
};

void PrintTo(const ListFaultCase &c, std::ostream *os) { *os << c.fixture; }

class ListFaults : public ::testing::TestWithParam<ListFaultCase> {};

}  // namespace

TEST_P(ListFaults, AdapterList) {
    const ListFaultCase &c = GetParam();
    Host host(c.fixture);
    const ListResult r = inChild<ListResult>(host.env(), [] { return listAdapters(); });
    EXPECT_EQ(r.init != 0, c.initFails);
    // Without a successful init the remaining fields say nothing about the list.
    if (c.initFails) return;
    EXPECT_EQ(r.invoke != 0, c.invokeFails);
    EXPECT_EQ(r.destroy, 0);
    // A failed invoke and a host without adapters must look alike here: count 0 and an empty first
    // name, so a caller finds no stale entry.
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(r.entries[0].name[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Hosts, ListFaults,
                         ::testing::Values(ListFaultCase{"list-init-fails.json", true, false},
                                           ListFaultCase{"list-invoke-fails.json", false, true},
                                           ListFaultCase{"list-empty.json", false, false}));
