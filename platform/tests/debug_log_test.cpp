// The controller's text logs: the switch read and write, and the pages read
// one after the other from a cursor of the process, which starts again after
// the empty page and at every switch read.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// Log pages and switch states are read through vendor commands and reduced to short strings that
// the tests compare. The read position belongs to the process, so readInTurn sends a whole
// sequence within one child, while the switch test uses a new child per command to show that the
// value is stored in the host file. LogHost supplies two logs with known pages, and Pages carries
// the strings back.
Cmd logRead(uint32_t cdw12) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[10] = 0x3FF;
    c.cdw[12] = cdw12;
    return c;
}

// The new state goes in cdw14, and no data is moved.
Cmd switchWrite(uint32_t cdw12, uint32_t cdw14) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = cdw12;
    c.cdw[14] = cdw14;
    c.len = 0;
    return c;
}

// The fixture's content is replaced at once; only the directory and environment of Host are used.
// The second page states a length of 65539, far more than its text, to show that the length word
// is reported as given.
struct LogHost : Host {
    LogHost() : Host("minimal.json") {
        qtztest::writeFile(path, R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
            "spi_log": {"pages": [{"text": "one"}, {"text": "two", "length": 65539}]},
            "vdm_log": {"on": false, "pages": [{"text": "vdm"}]}}]})");
    }
};

// The texts of the pages read in turn, with their length words: "text/length".
struct Pages {
    char text[8][16] = {};
};

Pages readInTurn(const std::vector<uint32_t> &cdw12s) {
    Pages p;
    for (size_t i = 0; i < cdw12s.size() && i < 8; ++i) {
        const AdminResult r = admin("nvmeMgmt-vmhba2", logRead(cdw12s[i]));
        // The second byte of cdw12 tells the replies apart: 0x2FE and 0x8FE give 2 and 8, the
        // switch reads, whose state is at byte 8. A page has its length at byte 8 and its text
        // from byte 16.
        if ((cdw12s[i] >> 8 & 0xFF) == 0x02 || (cdw12s[i] >> 8 & 0xFF) == 0x08)
            snprintf(p.text[i], sizeof p.text[i], "%.3s switch %u", reinterpret_cast<const char *>(r.data), r.data[8]);
        else
            snprintf(p.text[i], sizeof p.text[i], "%.3s/%u", reinterpret_cast<const char *>(r.data + 16), u32(r.data + 8));
    }
    return p;
}

}  // namespace

// The switch read comes when page "two" would be next, so getting "one" afterwards proves the
// restart.
TEST(DebugLog, PagesInTurnEndingWithAnEmptyOne) {
    LogHost host;
    const Pages p = inChild<Pages>(host.env(), [] { return readInTurn({0xFE, 0xFE, 0xFE, 0xFE, 0x2FE, 0xFE}); });
    EXPECT_STREQ(p.text[0], "one/3");
    EXPECT_STREQ(p.text[1], "two/65539");
    EXPECT_STREQ(p.text[2], "/0");
    EXPECT_STREQ(p.text[3], "one/3");  // after the empty page
    EXPECT_STREQ(p.text[4], "QTZ switch 1");
    EXPECT_STREQ(p.text[5], "one/3");  // after the switch read
}

// The switch read of the second log leaves the first log's cursor alone, so its next page is
// "two". The second log's pages can be read although its switch is off.
TEST(DebugLog, TheTwoLogsHaveCursorsOfTheirOwn) {
    LogHost host;
    const Pages p = inChild<Pages>(host.env(), [] { return readInTurn({0xFE, 0x8FE, 0x6FE, 0xFE, 0x6FE}); });
    EXPECT_STREQ(p.text[0], "one/3");
    EXPECT_STREQ(p.text[1], "QTZ switch 0");
    EXPECT_STREQ(p.text[2], "vdm/3");
    EXPECT_STREQ(p.text[3], "two/65539");
    EXPECT_STREQ(p.text[4], "/0");
}

TEST(DebugLog, SwitchWriteIsKept) {
    LogHost host;
    // Write 0x3FE pairs with read 0x2FE, and 0x7FE with 0x8FE. The first log starts on and the
    // second off, so writing both 0 and 1 changes each of them at least once.
    for (uint32_t cdw12 : {0x3FEu, 0x7FEu}) {
        const uint32_t read = cdw12 == 0x3FE ? 0x2FE : 0x8FE;
        AdminResult w = inChild<AdminResult>(host.env(), [cdw12] { return admin("nvmeMgmt-vmhba2", switchWrite(cdw12, 0)); });
        EXPECT_EQ(w.status, 0u);
        EXPECT_EQ(inChild<AdminResult>(host.env(), [read] { return admin("nvmeMgmt-vmhba2", logRead(read)); }).data[8], 0);
        w = inChild<AdminResult>(host.env(), [cdw12] { return admin("nvmeMgmt-vmhba2", switchWrite(cdw12, 1)); });
        EXPECT_EQ(inChild<AdminResult>(host.env(), [read] { return admin("nvmeMgmt-vmhba2", logRead(read)); }).data[8], 1);
        // Only 0 and 1 are accepted as switch states.
        w = inChild<AdminResult>(host.env(), [cdw12] { return admin("nvmeMgmt-vmhba2", switchWrite(cdw12, 2)); });
        EXPECT_EQ(w.sct() << 8 | w.sc(), 0x704);
    }
}
