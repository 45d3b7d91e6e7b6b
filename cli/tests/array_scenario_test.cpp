// An administrator's session on the default host, as a person runs it: build
// a mirror of the two free PDs, see it and its namespace, run media patrol
// on it and stop it, delete it, and find the PDs free again. It runs on a
// copy of the default host, never on the per-user one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "array_cli.h"

namespace {

using arraytest::kBgaStatus;
using arraytest::lines;
using arraytest::vendorRead;
using arraytest::vendorSend;
using clitest::CliResult;
using clitest::EmulatedHost;
using clitest::row;

// The default host as qtzemu-reset writes it.
std::string defaultHost() {
    qtztest::TempDir dir;
    const std::string path = dir.file("host.json");
    const qtztest::RunResult reset =
        qtztest::run({qtztest::buildPath("platform/tools/qtzemu-reset")}, {{"QTZEMU_HOST", path}}, "");
    EXPECT_EQ(reset.status, 0) << reset.err;
    return qtztest::readFile(path);
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

const std::string kNewVd = row(20, "VD ID:", "1") + row(20, "Name:", "") + row(20, "Status:", "Functional") +
                           row(20, "Importable:", "No") + row(20, "RAID Mode:", "RAID1") + row(20, "size:", "1788 GB") +
                           row(20, "PD Count:", "2") + row(20, "PDs:", "2 3 ") +
                           row(20, "Stripe Block Size:", "128K") + row(20, "Sector Size:", "512 bytes");

std::string nsLines(const char *nsid, const char *parent) {
    return row(20, "NS ID:", nsid) + row(20, "Size:", "1788 GB") + row(20, "Parent VD ID:", parent) +
           row(20, "Valid:", "Yes") + row(20, "Active:", "Yes") + row(20, "VD status:", "Healthy") + "\n";
}

TEST(ArrayScenario, MirrorOnTheDefaultHost) {
    EmulatedHost host(defaultHost());
    for (const char *pd : {"2", "3"})
        EXPECT_TRUE(contains(host.run({"info", "-o", "pd", "-i", pd}).stream, row(32, "Assigned:", "No"))) << pd;

    // The VD that holds the boot disk stays.
    EXPECT_EQ(host.run({"vd", "-a", "delete", "-i", "0"}).stream,
              "\nUnable to delete VD 0. Because it contains a OS volume.\n");

    const CliResult created = host.run({"vd", "-a", "create", "-r", "1", "-d", "2,3"});
    EXPECT_EQ(created.stream, "cmd success\n");
    EXPECT_EQ(created.status, 0);
    EXPECT_EQ(lines(created.commands), std::vector<std::string>{vendorSend(0x010003E2, 0xC)});

    // The new VD initializes first; its namespace is there at once.
    const std::string initializing = host.run({"info", "-o", "vd", "-i", "1"}).stream;
    EXPECT_EQ(initializing.substr(0, kNewVd.size()), kNewVd);
    EXPECT_TRUE(initializing == kNewVd || contains(initializing, "BGA progress:        Initializing is running in "))
        << initializing;
    EXPECT_EQ(host.run({"info", "-o", "ns"}).stream,
              nsLines("1", "0") + nsLines("2", "1") + row(20, "Total # of NS:", "2") + "\n");

    // Media patrol waits for the initialization, as on a controller.
    std::string vd = initializing;
    for (int tries = 0; vd != kNewVd && tries < 300; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        vd = host.run({"info", "-o", "vd", "-i", "1"}).stream;
    }
    ASSERT_EQ(vd, kNewVd);

    const CliResult started = host.run({"mp", "-a", "start", "-i", "1"});
    EXPECT_EQ(started.stream, "cmd success\n");
    EXPECT_EQ(lines(started.commands), std::vector<std::string>{vendorSend(0x00000AE3, 0, 1)});
    const std::string patrolling = host.run({"info", "-o", "vd", "-i", "1"}).stream;
    EXPECT_TRUE(contains(patrolling, kNewVd + "BGA progress:        Media Patrol is running in ")) << patrolling;

    const CliResult stopped = host.run({"mp", "-a", "stop", "-i", "1"});
    EXPECT_EQ(stopped.stream, "cmd success\n");
    EXPECT_EQ(lines(stopped.commands),
              (std::vector<std::string>{vendorRead(kBgaStatus, 1), vendorSend(0x000004E3, 0, 0x00030001)}));
    EXPECT_EQ(host.run({"info", "-o", "vd", "-i", "1"}).stream, kNewVd);

    const CliResult deleted = host.run({"vd", "-a", "delete", "-i", "1"});
    EXPECT_EQ(deleted.stream, "cmd success\n");
    EXPECT_EQ(deleted.status, 0);
    for (const char *pd : {"2", "3"})
        EXPECT_TRUE(contains(host.run({"info", "-o", "pd", "-i", pd}).stream, row(32, "Assigned:", "No"))) << pd;
    const std::string vds = host.run({"info", "-o", "vd"}).stream;
    EXPECT_TRUE(contains(vds, row(20, "Total # of VD:", "1"))) << vds;
    EXPECT_EQ(host.run({"info", "-o", "ns"}).stream, nsLines("1", "0") + row(20, "Total # of NS:", "1") + "\n");
}

}  // namespace
