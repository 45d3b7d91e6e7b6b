// Both roads to one emulated controller in one session: a VD made by the
// legacy create (structured requests) is seen by the table's info, started
// by the table's mp, guarded and finally deleted by the legacy delete, and
// stopped by the legacy mp on the way.
#include <stdio.h>
#include <stdlib.h>

#include "legacy_run.h"
#include "zlsetup.h"

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"cntlid": 1},
  "info": {"port_count": 4, "max_pd": 4, "max_vd": 4, "max_pd_per_vd": 4, "max_ns_per_vd": 4, "max_ns": 8,
           "support_raid_mode": "0xFF", "stripe_size_supported": 7, "features": "0x0E"},
  "pds": [{"id": 0, "status": 1, "lba": 4194304}, {"id": 1, "status": 1, "lba": 4194304},
          {"id": 2, "lba": 4194304}, {"id": 3, "lba": 4194304}],
  "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 4194304, "name": "boot"}],
  "namespaces": [{"nsid": 1, "parent": 0, "lba": 4194304}]}],
  "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}})";

// One step: its words, run by the legacy row or else by the tables; what
// it printed on stream and its result, as "result|stream".
std::string step(Command_Info *legacyRow, const std::vector<std::string> &words) {
    char *text = NULL;
    size_t size = 0;
    FILE *saved = stream;
    stream = open_memstream(&text, &size);
    shelltest::Words w(words);
    const int result = legacyRow != nullptr ? legacyRow->cmdHandler(w.argc(), w.argv(), legacyRow)
                                            : cmdDispatcher(w.argc(), w.argv());
    fclose(stream);
    stream = saved;
    std::string out = std::to_string(result) + "|" + std::string(text, size);
    free(text);
    return out;
}

TEST(LegacyScenario, CreatedSeenStartedGuardedDeleted) {
    const arraytest::ChildRun r = arraytest::inChild(kHost, [] {
        pCmdTable = generalCmdTableV1;
        cmdTableSize = generalCmdTableV1Size();
        std::vector<std::string> steps = {
            step(&create_row, {"create", "-r", "1", "-d", "2,3", "-n", "scenario", "-i", "none", "-x", "0"}),
            step(nullptr, {"info", "-o", "vd", "-i", "1"}),
            step(nullptr, {"mp", "-a", "start", "-i", "1"}),
            step(&delete_row, {"delete", "-i", "1", "--waiveconfirmation"}),
            step(&delete_row, {"delete", "-i", "0", "--waiveconfirmation"}),
            step(&mp_row, {"mp", "-a", "stop", "-i", "1"}),
            step(&delete_row, {"delete", "-i", "1", "--waiveconfirmation"}),
            step(nullptr, {"info", "-o", "vd", "-i", "1"}),
        };
        for (const std::string &s : steps) fprintf(stream, "%s#\n", s.c_str());
        return 0;
    });
    const std::string vd1 = "VD ID:               1\nName:                scenario\nStatus:              Functional\n";
    std::vector<std::string> steps;
    size_t from = 0;
    for (size_t at; (at = r.stream.find("#\n", from)) != std::string::npos; from = at + 2)
        steps.push_back(r.stream.substr(from, at - from));
    ASSERT_EQ(steps.size(), 8u) << r.stream;
    EXPECT_EQ(steps[0], "0|Create virtual disk successfully.\n");
    EXPECT_EQ(steps[1].substr(0, 2 + vd1.size()), "0|" + vd1);
    EXPECT_NE(steps[1].find("RAID Mode:           RAID1\n"), std::string::npos) << steps[1];
    EXPECT_EQ(steps[2], "0|cmd success\n");
    EXPECT_EQ(steps[3], "1|\nUnable to delete VD 1. Because BGA is running.\n");
    EXPECT_EQ(steps[4], "1|\nUnable to delete VD 0. Because it is a OS volume.\n");
    EXPECT_EQ(steps[5], "0|Abort media patrol successfully\n");
    EXPECT_EQ(steps[6], "0|Delete VD 1 successfully.\n");
    EXPECT_NE(steps[7].find("Unable to get info of VD"), std::string::npos) << steps[7];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
