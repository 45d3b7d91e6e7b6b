// The info command end to end: the real qtz_cli on emulated hosts, comparing
// stream, the status lines on standard output, the exit status and the
// commands that reached the controllers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "emulated_cli.h"

namespace {

using clitest::CliResult;
using clitest::EmulatedHost;
using clitest::row;
using qtzemu::testing::LoggedCommand;

// The maker's ids of the default build settings, which the emulated
// controllers report unless a host names others.
const char kMakerVid[] = "0x1f9a";
const char kChipDid[] = "0x2a20";

// A RAID controller and a JBOF controller. The RAID one reports MaxPD 0, so
// start-up takes its port count (2) and PD ids 0 to 3 are probed.
const char kTwoControllers[] = R"({
  "adapters": [
    {
      "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "pci": {"svid": "0x1F9B", "sdid": "0x0101", "revision": "0x12", "bus": "0x3b", "device": 0, "function": 0},
      "identify": {"cntlid": 1, "subnqn": "nqn.2026-01.example:raid"},
      "info": {
        "firmware_version": "1.0.2.1042", "port_count": 2, "max_pd_per_vd": 4, "max_vd": 4, "max_pd": 0,
        "max_ns_per_vd": 8, "max_ns": 4, "support_raid_mode": "0x0B", "cache": 1, "support_bga_feature": "0x13",
        "stripe_size_supported": "0x03", "skuid": 3, "features": "0x0E",
        "pcie": [{"type": 0, "id": 0, "speed": 3, "width": 8}, {"type": 1, "id": 1, "speed": 2, "width": 4}]
      },
      "pds": [
        {"id": 0, "status": 1, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 0},
        {"id": 1, "status": 17, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100437", "firmware": "EDA7302Q",
         "lba": 3750748848, "ssd_adapter_id": 1},
        {"id": 3, "status": 2, "model": "DC NVMe SSD 3840GB", "serial": "S5KNB0R200118", "firmware": "EDA7302Q",
         "lba": 7501476528, "ssd_adapter_id": 3, "ssd_nsid": 2}
      ],
      "vds": [
        {"id": 0, "status": 10, "raid_mode": 1, "members": [0, 1], "lba": 3750748160, "name": "OS_Mirror"}
      ],
      "bgas": [{"type": 3, "id": 0, "percentage": 40, "status": 1}],
      "namespaces": [
        {"nsid": 1, "device_type": 1, "parent": 0, "status": 5, "lba": 2097152},
        {"nsid": 7, "device_type": 1, "parent": 0, "status": 0, "lba": 2097152},
        {"nsid": 2, "device_type": 1, "parent": 0, "status": 1, "lba": 4194304, "sector_size": 4096},
        {"nsid": 5, "device_type": 1, "parent": 0, "status": 4, "lba": 2097152}
      ]
    },
    {
      "name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
      "pci": {"sdid": "0x0102", "revision": "0x20", "bus": "0x5e", "device": 0, "function": "0x0A"},
      "identify": {"cntlid": 2, "subnqn": "nqn.2026-01.example:jbof"},
      "info": {
        "firmware_version": "1.0.2.7", "port_count": 1, "max_pd": 2, "max_ns_per_vd": 2, "max_ns": 2,
        "cache": 0, "skuid": 1, "features": "0x08", "pcie": [{"type": 0, "id": 0, "speed": 1, "width": 1}]
      },
      "pds": [
        {"id": 0, "status": 8, "model": "DC NVMe SSD 960GB", "serial": "S5KMA0R300912", "firmware": "EDA7302Q",
         "lba": 1875385008, "ssd_adapter_id": 0}
      ],
      "namespaces": [
        {"nsid": 1, "device_type": 0, "parent": 0, "status": 5, "lba": 1875385008}
      ]
    }
  ]
})";

// The end of a text, as long as the expected end.
std::string ending(const std::string &text, const std::string &expected) {
    // A text shorter than the expected end is returned whole, because the unsigned subtraction
    // would wrap and substr would throw.
    return text.size() < expected.size() ? text : text.substr(text.size() - expected.size());
}

// The NQN as the registry keeps it: 60 characters, blank padded, then the
// decimal value of the byte that follows them.
std::string registryNqn(const std::string &nqn) { return nqn + std::string(60 - nqn.size(), ' ') + "0"; }

// The record of vmhba2 as kTwoControllers describes it. Ids print in lower case without leading
// zeros, so svid 0x1F9B becomes 0x1f9b and sdid 0x0101 becomes 0x101. Masks print a name and a
// blank for each set bit: RAID mode 0x0B has bits 0, 1 and 3, hence "RAID0 RAID1 RAID10 ". Max PD
// shows the reported 0, not the port count that start-up uses in its place. Host ID is the cntlid
// of the identify data.
std::string raidControllerLines() {
    const size_t w = 36;
    return row(w, "NVMe Controller ID:", "0") + row(w, "Bus Device Fun:", "3b:00.00") + row(w, "Device:", "vmhba2") +
           row(w, "SUBNQN:", registryNqn("nqn.2026-01.example:raid")) + row(w, "Firmware Version:", "1.0.2.1042") +
           row(w, "VID:", kMakerVid) + row(w, "SVID:", "0x1f9b") + row(w, "DID:", kChipDid) + row(w, "SDID:", "0x101") +
           row(w, "RevisionID:", "A2A") + row(w, "Port Count:", "2") + row(w, "Max PD of Per VD:", "4") +
           row(w, "Max VD:", "4") + row(w, "Max PD:", "0") + row(w, "Max NS of Per VD:", "8") +
           row(w, "Max NS:", "4") + row(w, "Host ID:", "1") + row(w, "Supported RAID Mode:", "RAID0 RAID1 RAID10 ") +
           row(w, "Cache:", "On ") + row(w, "Supported BGA Features:", "Initialization Rebuild MediaPatrol ") +
           row(w, "Support Stripe Size:", "128KB 256KB ") + row(w, "Supported Features:", "Import RAID Namespace ") +
           row(w, "End Point:", "0") + row(w, "  Link width:", "8x") + row(w, "  Max PCIe speed:", "8Gb/s") +
           row(w, "Root Complex:", "1") + row(w, "  Link width:", "4x") + row(w, "  Max PCIe speed:", "5Gb/s");
}

// A JBOF has no lines for VD limits, background activities or stripe sizes, and its namespace
// limit is per PD. Function 0x0A is split into device and function, 10 = 1 * 8 + 2, which gives
// 5e:01.02. The last part of the firmware version is padded to four digits, 7 to 0007. This host
// names no svid, so the maker's id appears there too.
std::string jbofControllerLines() {
    const size_t w = 36;
    return row(w, "NVMe Controller ID:", "1") + row(w, "Bus Device Fun:", "5e:01.02") + row(w, "Device:", "vmhba3") +
           row(w, "SUBNQN:", registryNqn("nqn.2026-01.example:jbof")) + row(w, "Firmware Version:", "1.0.2.0007") +
           row(w, "VID:", kMakerVid) + row(w, "SVID:", kMakerVid) + row(w, "DID:", kChipDid) +
           row(w, "SDID:", "0x102") + row(w, "RevisionID:", "B0D") + row(w, "Port Count:", "1") +
           row(w, "Max PD:", "2") + row(w, "Max NS of Per PD:", "2") + row(w, "Max NS:", "2") +
           row(w, "Host ID:", "2") + row(w, "Supported RAID Mode:", "Not Support") + row(w, "Cache:", "Off ") +
           row(w, "Supported Features:", "JBOF Namespace ") + row(w, "End Point:", "0") +
           row(w, "  Link width:", "1x") + row(w, "  Max PCIe speed:", "2.5Gb/s");
}

// The text must not be longer than `length`: the difference is unsigned and would wrap to a huge
// count.
std::string padded(const std::string &text, size_t length) { return text + std::string(length - text.size(), ' '); }

// Builds one PD record from values that are already in printed form; nothing is converted here. A
// null `importable` leaves that line out, as on the RAID controller, while a JBOF prints it.
std::string pdLines(const std::string &id, const std::string &model, const std::string &serial,
                    const std::string &lba, const std::string &size, const std::string &backend,
                    const std::string &ssdNs, const std::string &status, const std::string &assigned,
                    const char *importable, const std::string &warning) {
    const size_t w = 32;
    // The controller pads its texts with blanks to their fields' lengths.
    std::string text = row(w, "PD ID:", id) + row(w, "Model:", padded(model, 40)) + row(w, "Serial:", padded(serial, 20)) +
                       row(w, "Sector Size:", "512 bytes") + row(w, "LBA:", lba) + row(w, "Size:", size) +
                       row(w, "SSD backend RC/Slot ID:", backend) + row(w, "SSD backend Namespace ID:", ssdNs) +
                       row(w, "Firmware version:", "EDA7302Q") + row(w, "Status:", status) +
                       row(w, "Assigned:", assigned);
    if (importable) text += row(w, "Importable:", importable);
    return text + row(w, "SMART Critical Warning:", warning);
}

const std::string kPd0 = pdLines("0", "DC NVMe SSD 1920GB", "S5KNA0R100421", "3750748848", "1788 GB", "0", "1",
                                 "Idle", "Yes", nullptr, "No");
// Status 17 is PD 0's status 1 plus 16 and shows as Fail; the PD stays assigned.
const std::string kPd1 = pdLines("1", "DC NVMe SSD 1920GB", "S5KNA0R100437", "3750748848", "1788 GB", "1", "1",
                                 "Fail", "Yes", nullptr, "No");
// Sizes are cut, not rounded: 7501476528 sectors of 512 bytes are about 3576.98 GB and print as
// 3576 GB. The ssd_nsid of 2 shows as the backend namespace, which is 1 for the PDs that name
// none.
const std::string kPd3 = pdLines("3", "DC NVMe SSD 3840GB", "S5KNB0R200118", "7501476528", "3576 GB", "3", "2",
                                 "Media Patrol Executing", "No", nullptr, "No");

const std::string kVd0 = row(20, "VD ID:", "0") + row(20, "Name:", "OS_Mirror") + row(20, "Status:", "Rebuilding") +
                         row(20, "Importable:", "No") + row(20, "RAID Mode:", "RAID1") + row(20, "size:", "1788 GB") +
                         row(20, "PD Count:", "2") + row(20, "PDs:", "0 1 ") +
                         row(20, "Stripe Block Size:", "128K") + row(20, "Sector Size:", "512 bytes");
// Kept apart from the record since it comes from a second read, CDW12 0x2E3, which can fail after
// the record is printed.
const std::string kVd0Bga = row(20, "BGA progress:", "Rebuilding is running in 40%");

// The parent id is 0 in every namespace of kTwoControllers and so is not a parameter. `vdStatus`
// is null on a JBOF, whose parent is a PD. Each record brings its own closing blank line, so the
// callers add none.
std::string nsLines(const std::string &nsid, const std::string &size, const std::string &parentLabel,
                    const std::string &valid, const std::string &active, const char *vdStatus) {
    std::string text = row(20, "NS ID:", nsid) + row(20, "Size:", size) + row(20, parentLabel, "0") +
                       row(20, "Valid:", valid) + row(20, "Active:", active);
    if (vdStatus) text += row(20, "VD status:", vdStatus);
    return text + "\n";
}

// Status 5 has bits 0 and 2 set, which print as Valid and Active; status 1 is valid only and
// status 4 active only.
const std::string kNs1 = nsLines("1", "1 GB", "Parent VD ID:", "Yes", "Yes", "Unhealthy");
// This one has 4096-byte sectors: 4194304 of them are 16 GB, where 512-byte sectors would give 2
// GB.
const std::string kNs2 = nsLines("2", "16 GB", "Parent VD ID:", "Yes", "No", "Unhealthy");
// Active but not valid: a used slot that the VD view does not list.
const std::string kNs5 = nsLines("5", "1 GB", "Parent VD ID:", "No", "Yes", "Unhealthy");

// The vendor reads of a run, as (CDW12, CDW14) on one adapter.
struct VendorRead {
    std::string adapter;
    // Command class in the low byte, sub-command in the next, so 0x2E3 is class 0xE3, sub 2. The
    // VD view of the namespaces adds the VD number from bit 16 up.
    uint32_t cdw12;
    // The PD or VD id asked for; 0 in reads that return a namespace table or the controller
    // record.
    uint32_t cdw14;
    // Needed to compare whole vectors, so that a test checks the order and number of the reads as
    // well as their content.
    bool operator==(const VendorRead &o) const {
        return adapter == o.adapter && cdw12 == o.cdw12 && cdw14 == o.cdw14;
    }
};
// Lets a failed comparison print the reads. The stream goes back to decimal at the end, as
// std::hex would otherwise stay in force.
std::ostream &operator<<(std::ostream &os, const VendorRead &r) {
    return os << r.adapter << " cdw12=0x" << std::hex << r.cdw12 << " cdw14=0x" << r.cdw14 << std::dec;
}

// Picks the vendor reads out of a run's log and, on the way, checks what they share: direction,
// 4096 bytes, namespace 0 and zero in dwords 10, 11, 13 and 15. The checks are EXPECT, since
// ASSERT needs a function that returns void; a read that fails them is reported and still listed.
std::vector<VendorRead> vendorReads(const std::vector<LoggedCommand> &commands) {
    std::vector<VendorRead> reads;
    for (const LoggedCommand &c : commands) {
        if (c.opc != 0xE2) continue;
        EXPECT_EQ(c.dir, 1) << c.adapter;
        EXPECT_EQ(c.len, 4096u) << c.adapter;
        EXPECT_EQ(c.nsid, 0u) << c.adapter;
        for (int d : {10, 11, 13, 15}) EXPECT_EQ(c.cdw[d], 0u) << "cdw" << d;
        reads.push_back({c.adapter, c.cdw[12], c.cdw[14]});
    }
    return reads;
}

// ---- controllers ----------------------------------------------------------

TEST(InfoHba, AllControllersWithTotal) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"info", "-o", "hba"});
    EXPECT_EQ(r.stream, raidControllerLines() + "\n" + jbofControllerLines() + "\n" + row(20, "Total # of HBA:", "2") + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // One read per controller: the log that run() returns leaves out the controller reads of
    // start-up.
    const std::vector<VendorRead> expected = {{"vmhba2", 0xE0, 0}, {"vmhba3", 0xE0, 0}};
    EXPECT_EQ(vendorReads(r.commands), expected);
    // Each record asks its own controller for its host id.
    std::vector<std::string> identifies;
    // Opcode 0x06 with 1 in CDW10 is Identify Controller, the source of the cntlid shown as Host
    // ID.
    for (const LoggedCommand &c : r.commands)
        if (c.opc == 0x06 && c.cdw[10] == 1) identifies.push_back(c.adapter);
    EXPECT_EQ(identifies, (std::vector<std::string>{"vmhba2", "vmhba3"}));
}

TEST(InfoHba, NamedAdapterShowsOnlyThatOne) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"1", "info", "-o", "hba"});
    EXPECT_EQ(r.stream, jbofControllerLines());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba3", 0xE0, 0}}));
}

TEST(InfoHba, FailedControllerIsNamedAndCounted) {
    // Three controllers; the second answers its information read with an
    // error once start-up (discovery and the g_pAdInfos read) is through.
    std::string json = R"({"adapters": [
      {"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "identify": {"subnqn": "nqn.a"}},
      {"name": "vmhba3", "signature": "nvmeMgmt-vmhba3", "identify": {"subnqn": "nqn.b"},
       "faults": [{"opc": "0xE2", "class": "0xE0", "sub": 0, "sc": 2, "skip": SKIP}]},
      {"name": "vmhba4", "signature": "nvmeMgmt-vmhba4", "identify": {"subnqn": "nqn.c"}}
    ]})";
    // The number of matching reads that start-up sends to vmhba3 is measured, not assumed, since
    // the fault has to let exactly those through.
    size_t startupReads = 0;
    {
        std::string probe = json;
        // A skip of 1000 keeps the fault quiet while the reads are counted.
        probe.replace(probe.find("SKIP"), 4, "1000");
        EmulatedHost counting(probe);
        // runRaw keeps the start-up commands in its log. The mask leaves class and sub-command,
        // the same pair that the fault rule matches.
        for (const LoggedCommand &c : counting.runRaw({"version"}).commands)
            if (c.adapter == "vmhba3" && c.opc == 0xE2 && (c.cdw[12] & 0xFFFF) == 0xE0) ++startupReads;
    }
    // A count of 0 would mean that the filter above matched nothing, and the skip worked out below
    // would have no basis.
    ASSERT_GT(startupReads, 0u);
    // The host's own start-up run (in EmulatedHost) and the command's each
    // read the controller first.
    // The records of the controllers that answer, as each shows alone on
    // the same host without the fault.
    std::string healthy = json;
    healthy.replace(healthy.find("SKIP"), 4, "1000000");
    EmulatedHost reference(healthy);
    const std::string first = reference.run({"0", "info", "-o", "hba"}).stream;
    const std::string third = reference.run({"2", "info", "-o", "hba"}).stream;
    // Both texts must be real records before they serve as the expected output; an error message
    // would otherwise be compared with the same error message and pass.
    ASSERT_NE(first.find(row(36, "Device:", "vmhba2")), std::string::npos) << first;
    ASSERT_NE(third.find(row(36, "Device:", "vmhba4")), std::string::npos) << third;

    // If start-up reads the controller once, the skip is 2: one read for the host's own run, one
    // for the start-up of the command, and the third, made by info itself, fails.
    json.replace(json.find("SKIP"), 4, std::to_string(2 * startupReads));
    EmulatedHost host(json);
    const CliResult r = host.run({"info", "-o", "hba"});
    // The error takes the record's place and the list goes on. No blank line follows it, the
    // failed controller still counts in the total of 3, and the exit status stays 0.
    EXPECT_EQ(r.stream, first + "\n" + "\nUnable to get info of NVMe Controller 1\n" + third + "\n" +
                            row(20, "Total # of HBA:", "3") + "\n");
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    EXPECT_EQ(r.status, 0);
}

// ---- PDs ------------------------------------------------------------------

TEST(InfoPd, AllPdsOfPortCountTimesMaxPd) {
    // The port count of 2 stands in for MaxPD as well, so 2 * 2 ids are probed. PD 2 does not
    // exist: it is read, skipped without a message in the stream, and left out of the total.
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"info", "-o", "pd"});
    EXPECT_EQ(r.stream, "\n" + kPd0 + "\n" + kPd1 + "\n" + kPd3 + "\n" + row(23, "Total # of PD:", "3") + "\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<VendorRead> expected = {
        {"vmhba2", 0xE1, 0}, {"vmhba2", 0xE1, 1}, {"vmhba2", 0xE1, 2}, {"vmhba2", 0xE1, 3}};
    EXPECT_EQ(vendorReads(r.commands), expected);
}

// HD is another word for the object pd. Status 8 shows as Idle with Importable set to Yes, a line
// that the RAID controller's PDs lack.
TEST(InfoPd, JbofControllerShowsImportable) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"1", "info", "-o", "HD", "-i", "0"});
    EXPECT_EQ(r.stream, pdLines("0", "DC NVMe SSD 960GB", "S5KMA0R300912", "1875385008", "894 GB", "0", "1", "Idle",
                                "No", "Yes", "No"));
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba3", 0xE1, 0}}));
}

// PD 1 of the RAID controller, answered in each way an absent PD can answer.
struct AbsentCase {
    const char *name;
    const char *fault;  // fault rule answering the read of PD 1
    // Expected on standard output. Empty when the command itself completed and only the reply was
    // unusable.
    const char *statusLine;
};
// Test listings name a row by its name.
void PrintTo(const AbsentCase &row, std::ostream *os) { *os << row.name; }

// A PD counts as absent if the reply carries a failing status byte, if its sign is wrong or if the
// command fails; only the last leaves a completion status to print. The cdw14 of 1 keeps each rule
// off the other PDs.
const AbsentCase kAbsent[] = {
    {"StatusByte", R"({"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 1, "reply_status": 6})", ""},
    {"BadSign", R"({"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 1, "bad_sign": true})", ""},
    {"CompletionError", R"({"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 1, "sct": 0, "sc": 2})",
     "Invalid Field in Command (Status Code: 0x2)\n"},
};

class InfoPdAbsent : public ::testing::TestWithParam<AbsentCase> {};

// Puts the fault list in front of "bgas", a key that only vmhba2 has, so the rule belongs to the
// RAID controller. If that key is renamed in kTwoControllers, find returns npos and insert throws.
std::string withFault(const char *fault) {
    std::string json = kTwoControllers;
    const std::string anchor = "\"bgas\":";
    json.insert(json.find(anchor), std::string("\"faults\": [") + fault + "],\n      ");
    return json;
}

TEST_P(InfoPdAbsent, OnePdFails) {
    EmulatedHost host(withFault(GetParam().fault));
    const CliResult r = host.run({"info", "-o", "pd", "-i", "1"});
    EXPECT_EQ(r.stream, "\nUnable to get info of PD\n");
    EXPECT_EQ(r.out, GetParam().statusLine);
    EXPECT_EQ(r.status, 0);
}

TEST_P(InfoPdAbsent, AllPdsSkipTheAbsentOne) {
    EmulatedHost host(withFault(GetParam().fault));
    // 255 as an id asks for all PDs, just as leaving out -i does. PD 1 is skipped like the missing
    // PD 2, which adds nothing to standard output.
    const CliResult r = host.run({"info", "-o", "pd", "-i", "255"});
    EXPECT_EQ(r.stream, "\n" + kPd0 + "\n" + kPd3 + "\n" + row(23, "Total # of PD:", "2") + "\n");
    EXPECT_EQ(r.out, GetParam().statusLine);
}

INSTANTIATE_TEST_SUITE_P(Info, InfoPdAbsent, ::testing::ValuesIn(kAbsent),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(InfoPd, AllPdsOfWideControllerNeitherWrapNorStopShort) {
    // 16 ports of 16 PDs: 256 ids, every one present. An 8-bit product would
    // probe none and an 8-bit count would report none.
    std::string pds;
    for (int id = 0; id < 256; ++id)
        pds += (id ? ", " : "") + std::string("{\"id\": ") + std::to_string(id) + ", \"lba\": 2097152}";
    const std::string json = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"port_count": 16, "max_pd": 16, "features": "0x0E"}, "pds": [)" + pds + "]}]}";
    EmulatedHost host(json);
    const CliResult r = host.run({"info", "-o", "pd"});
    EXPECT_EQ(ending(r.stream, row(23, "Total # of PD:", "256") + "\n"), row(23, "Total # of PD:", "256") + "\n");
    const std::vector<VendorRead> reads = vendorReads(r.commands);
    // An assertion, because the loop below indexes 256 entries. Each id is read once, in rising
    // order.
    ASSERT_EQ(reads.size(), 256u);
    for (unsigned id = 0; id < 256; ++id) EXPECT_EQ(reads[id].cdw14, id);
}

TEST(InfoPd, NoPortsNoProbe) {
    // With no info section the controller reports no ports, so the number of ids to probe is 0.
    EmulatedHost host(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})");
    const CliResult r = host.run({"info", "-o", "pd"});
    EXPECT_EQ(r.stream, "\nNo physical disk is found.\n");
    EXPECT_TRUE(vendorReads(r.commands).empty());
}

// ---- VDs ------------------------------------------------------------------

TEST(InfoVd, AllVdsOfPortCountWithActivity) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"info", "-o", "vd"});
    EXPECT_EQ(r.stream, "\n" + kVd0 + kVd0Bga + "\n" + row(20, "Total # of VD:", "1") + "\n");
    EXPECT_EQ(r.status, 0);
    // VD ids 0 to PortCount - 1; the activity is read for the VD shown.
    const std::vector<VendorRead> expected = {{"vmhba2", 0xE2, 0}, {"vmhba2", 0x2E3, 0}, {"vmhba2", 0xE2, 1}};
    // The max_vd of 4 plays no part, and the absent VD 1 gets no activity read.
    EXPECT_EQ(vendorReads(r.commands), expected);
}

TEST(InfoVd, FailedActivityReadAfterTheRecord) {
    // Sub 2 of class 0xE3 is the activity read. The failure sits in the status of the reply, so no
    // completion status is printed.
    EmulatedHost host(withFault(R"({"opc": "0xE2", "class": "0xE3", "sub": 2, "reply_status": 67})"));
    const CliResult r = host.run({"info", "-o", "LD", "-i", "0"});
    // The record went out before the activity was asked for, so it stays and the error follows it.
    EXPECT_EQ(r.stream, kVd0 + "\nUnable to get info of VD\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

TEST(InfoVd, AbsentVd) {
    EmulatedHost host(kTwoControllers);
    // A single id is not held to the port count of 2: VD 3 is asked of the controller, which has
    // none.
    const CliResult r = host.run({"info", "-o", "vd", "-i", "3"});
    EXPECT_EQ(r.stream, "\nUnable to get info of VD\n");
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba2", 0xE2, 3}}));
}

TEST(InfoVd, NoVdFound) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"1", "info", "-o", "vd"});
    EXPECT_EQ(r.stream, "\nNo virtual disk is found.\n");
}

// ---- namespaces -----------------------------------------------------------

TEST(InfoNs, HostViewSkipsEmptySlots) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"info", "-o", "ns"});
    // One read brings the whole table. NS 7 has status 0 and is skipped; NS 5 is not valid but its
    // slot is in use, so it is listed and counted.
    EXPECT_EQ(r.stream, kNs1 + kNs2 + kNs5 + row(20, "Total # of NS:", "3") + "\n");
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba2", 0xE5, 0}}));
}

TEST(InfoNs, OneNamespace) {
    EmulatedHost host(kTwoControllers);
    EXPECT_EQ(host.run({"info", "-o", "ns", "-i", "2"}).stream, kNs2);
    // A slot whose status is 0 is empty whatever its other fields hold.
    EXPECT_EQ(host.run({"info", "-o", "ns", "-i", "7"}).stream, "\nUnable to get info of NS\n");
    EXPECT_EQ(host.run({"info", "-o", "ns", "-i", "9"}).stream, "\nUnable to get info of NS\n");
}

TEST(InfoNs, VdIdWithoutVdTypeReadsTheHostView) {
    EmulatedHost host(kTwoControllers);
    // -v takes effect only with the VD type: CDW12 stays 0xE5 and does not carry the 3.
    const CliResult r = host.run({"info", "-o", "ns", "-v", "3"});
    EXPECT_EQ(r.stream, kNs1 + kNs2 + kNs5 + row(20, "Total # of NS:", "3") + "\n");
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba2", 0xE5, 0}}));
}

TEST(InfoNs, JbofView) {
    EmulatedHost host(kTwoControllers);
    const CliResult r = host.run({"1", "info", "-o", "ns", "-t", "host", "-v", "3"});
    EXPECT_EQ(r.stream, nsLines("1", "894 GB", "Parent PD ID:", "Yes", "Yes", nullptr) +
                            row(20, "Total # of NS:", "1") + "\n");
}

TEST(InfoNs, VdViewAllAndOneVd) {
    EmulatedHost host(kTwoControllers);
    CliResult r = host.run({"info", "-o", "ns", "-t", "VD"});
    // Only valid records are listed in this view.
    EXPECT_EQ(r.stream, kNs1 + kNs2 + row(20, "Total # of NS:", "2") + "\n");
    // Sub 1 is the VD view. Without -v, bits 16 to 23 hold 0xFF for all VDs; the -v 3 below puts 3
    // there, which gives 0x000301E5.
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba2", 0x00FF01E5, 0}}));
    // One id is looked for among every used slot, valid or not.
    r = host.run({"info", "-o", "ns", "-t", "vd", "-i", "5"});
    // NS 5 is missing from the list above because it is not valid, but a lookup by id finds it.
    // Slot 7, with status 0, stays hidden even from a lookup.
    EXPECT_EQ(r.stream, kNs5);
    EXPECT_EQ(host.run({"info", "-o", "ns", "-t", "vd", "-i", "7"}).stream, "\nUnable to get info of NS\n");
    r = host.run({"info", "-o", "ns", "-t", "ld", "-v", "3", "-i", "1"});
    EXPECT_EQ(vendorReads(r.commands), (std::vector<VendorRead>{{"vmhba2", 0x000301E5, 0}}));
    // The namespace id is not sent: it is looked for in the reply, so CDW14 stays 0 even with -i
    // 1.
    for (const LoggedCommand &c : r.commands) {
        if (c.opc == 0xE2) {
            EXPECT_EQ(c.cdw[14], 0u);
        }
    }
}

TEST(InfoNs, NoNamespaceLimitSendsNothing) {
    EmulatedHost host(R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})");
    // No info section means that no namespace limit is reported. The host view stops before it
    // sends a read, and the VD view has a message of its own for the same condition.
    CliResult r = host.run({"info", "-o", "ns"});
    EXPECT_EQ(r.stream, "Get MaxNS from adapter info fail.\n");
    EXPECT_TRUE(vendorReads(r.commands).empty());
    r = host.run({"info", "-o", "ns", "-t", "vd"});
    EXPECT_EQ(r.stream, "No Namespace Info Exist.\n");
}

TEST(InfoNs, FailedReadAndBadSign) {
    // The rule gives no sub-command and so strikes both views, sub 0 and sub 1, in each of the
    // runs.
    EmulatedHost failing(withFault(R"({"opc": "0xE2", "class": "0xE5", "sc": 2})"));
    CliResult r = failing.run({"info", "-o", "ns"});
    EXPECT_EQ(r.stream, "\nUnable to get info of NS\n");
    EXPECT_EQ(r.out, "Invalid Field in Command (Status Code: 0x2)\n");
    r = failing.run({"info", "-o", "ns", "-t", "vd"});
    // In the VD view the message names the VD, although the object asked for is ns.
    EXPECT_EQ(r.stream, "\nUnable to get info of VD\n");
    EmulatedHost unsigned_(withFault(R"({"opc": "0xE2", "class": "0xE5", "bad_sign": true})"));
    EXPECT_EQ(unsigned_.run({"info", "-o", "ns"}).stream, "\nUnable to get info of NS\n");
    EXPECT_EQ(unsigned_.run({"info", "-o", "ns", "-t", "vd"}).stream, "\nUnable to get info of VD\n");
}

TEST(InfoNs, AtMostTheRecordsOfOneReply) {
    // MaxNS 60, but a reply holds 42 records: the 43rd is never looked at.
    std::string namespaces;
    for (int n = 1; n <= 60; ++n)
        namespaces += (n > 1 ? ", " : "") + std::string("{\"nsid\": ") + std::to_string(n) + ", \"lba\": 2097152}";
    const std::string json = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
      "info": {"max_ns": 60, "features": "0x0E"}, "namespaces": [)" + namespaces + "]}]}";
    EmulatedHost host(json);
    const CliResult r = host.run({"info", "-o", "ns"});
    EXPECT_EQ(ending(r.stream, row(20, "Total # of NS:", "42") + "\n"), row(20, "Total # of NS:", "42") + "\n");
    // The 4096-byte reply ends the table at 42 records, so NS 43 is reported as missing although
    // the controller has it.
    EXPECT_EQ(host.run({"info", "-o", "ns", "-i", "43"}).stream, "\nUnable to get info of NS\n");
}

// ---- debug traces ---------------------------------------------------------

TEST(InfoTraces, DwordsAndStatusWhileDebugging) {
    EmulatedHost host(kTwoControllers);
    // The shell keeps the debug switch for the commands typed after it; its
    // stream goes to the file (a vendor-id word opens the shell).
    const std::string streamFile = host.host() + ".out";
    // The second argument is what the shell reads, one command per line; the debug switch has to
    // come first to cover both info commands.
    const CliResult r = host.runRaw({"--vid=0x1F9A", "-output", streamFile},
                                    "--debug\ninfo -o pd -i 1\ninfo -o ns -i 2\nexit\n");
    const std::string stream = qtztest::readFile(streamFile);
    const std::string pdTrace =
        "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000001\ncmd_status: 0x0\n";
    // Trace and record are searched as one string, which proves that the trace comes directly
    // before the record.
    EXPECT_NE(stream.find(pdTrace + kPd1), std::string::npos) << stream;
    const std::string nsTrace = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e5\ncmd_status: 0x0\n";
    EXPECT_NE(stream.find(nsTrace + kNs2), std::string::npos) << stream;
    EXPECT_EQ(r.status, 0);
}

// Each reader's traces, in place, in a shell that switched debugging on: the
// whole stream of the run.
struct TraceCase {
    const char *name;
    const char *line;
    const char *fault;  // a fault rule of the RAID controller, or none
    std::string trace;  // what the command writes to stream
};
// Test listings name a row by its name.
void PrintTo(const TraceCase &row, std::ostream *os) { *os << row.name; }

// The VD reader's trace ends here, with no cmd_status line.
const std::string kVdTrace = "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e2\nCDW[14]: 0x00000000\n";
// Expected from the PD and namespace readers after their trace and before the error message.
const std::string kBadSign = "receive sign get 0x58 0x51 0x5a expect 0x51 0x54 0x5a\n";

// The rows differ where the readers do: which dwords are traced, whether cmd_status follows, and
// whether a missing sign is reported. In the Controllers row the two trace lines appear once,
// ahead of both records, not once per controller.
const TraceCase kTraceCases[] = {
    // The activity read traces its CDW12 only.
    {"VdAndActivity", "info -o vd -i 0", nullptr,
     kVdTrace + kVd0 + "CDW[0] : 0x000000e2\nCDW[12]: 0x000002e3\n" + kVd0Bga},
    // The VD reader says nothing of a reply without the sign.
    {"VdWithoutSign", "info -o vd -i 0", R"({"opc": "0xE2", "class": "0xE2", "sub": 0, "bad_sign": true})",
     kVdTrace + "\nUnable to get info of VD\n"},
    {"Controllers", "info -o hba", nullptr,
     "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e0\n" + raidControllerLines() + "\n" + jbofControllerLines() + "\n" +
         row(20, "Total # of HBA:", "2") + "\n"},
    {"PdWithoutSign", "info -o pd -i 1",
     R"({"opc": "0xE2", "class": "0xE1", "sub": 0, "cdw14": 1, "bad_sign": true})",
     "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e1\nCDW[14]: 0x00000001\ncmd_status: 0x0\n" + kBadSign +
         "\nUnable to get info of PD\n"},
    {"NamespacesOfVds", "info -o ns -t vd -i 2", nullptr,
     "CDW[0] : 0x000000e2\nCDW[12]: 0x00ff01e5\ncmd_status: 0x0\n" + kNs2},
    {"NamespacesWithoutSign", "info -o ns", R"({"opc": "0xE2", "class": "0xE5", "bad_sign": true})",
     "CDW[0] : 0x000000e2\nCDW[12]: 0x000000e5\ncmd_status: 0x0\n" + kBadSign + "\nUnable to get info of NS\n"},
    {"NamespacesOfVdsWithoutSign", "info -o ns -t vd", R"({"opc": "0xE2", "class": "0xE5", "bad_sign": true})",
     "CDW[0] : 0x000000e2\nCDW[12]: 0x00ff01e5\ncmd_status: 0x0\n" + kBadSign + "\nUnable to get info of VD\n"},
};

class InfoTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(InfoTrace, WholeStream) {
    const TraceCase &c = GetParam();
    // A row without a fault takes the host as it is; a null pointer cannot go through withFault,
    // which joins it to a string.
    EmulatedHost host(c.fault ? withFault(c.fault) : std::string(kTwoControllers));
    const std::string streamFile = host.host() + ".out";
    const CliResult r = host.runRaw({"--vid=0x1F9A", "-output", streamFile}, std::string("--debug\n") + c.line + "\nexit\n");
    // The whole file is compared, so the opening lines of the shell and the answer to --debug are
    // part of the expected text, and one extra trace line fails the row.
    EXPECT_EQ(qtztest::readFile(streamFile),
              "CLI Version: 1.0.0.1041\nWelcome to NVMe Command Line Interface.\n\nSet debug mode to enable\n" + c.trace);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Info, InfoTrace, ::testing::ValuesIn(kTraceCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- options --------------------------------------------------------------

const std::string kHelpPage = std::string("Description") + simple_info_sh + simple_info_help;

struct OptionCase {
    const char *name;
    std::vector<std::string> words;
    std::string stream;
    // Exit status: 0 for help that was asked for, 1 for the bare word and for options that are
    // refused.
    int status;
    bool sends;  // whether any info read reaches a controller
    bool asTyped = false;  // the words must stay as typed: stream is standard output
};
// Test listings name a row by its name.
void PrintTo(const OptionCase &row, std::ostream *os) { *os << row.name; }

// Options are checked before the first read, so the refused rows send nothing. PD and NS ids have
// 16 bits, VD ids 32 and -v 8; just past the limit a cut value would reach something real, as
// 65537 would become NS 1. A bad value does not end the parsing, so BadIdThenMissingObject prints
// two errors, while a repeated option hides the missing one. An empty id counts as 0. WordAlone
// and MissingValue run as typed, since a word added after -o would become its value.
const OptionCase kOptionCases[] = {
    {"WordAlone", {"info"}, kHelpPage, 1, false, true},
    {"Help", {"info", "-h"}, kHelpPage, 0, false},
    {"HelpAfterObject", {"info", "-o", "pd", "--help"}, kHelpPage, 0, false},
    {"LetterUShowsHelp", {"info", "-u", "1", "-o", "pd"}, kHelpPage, 0, false},
    {"MissingObject", {"info", "-i", "1"}, "info: option -o is required\n", 1, false},
    {"BadObject", {"info", "-o", "xyz"}, "-o : invalid object 'xyz'\n", 1, false},
    {"BadIdThenMissingObject", {"info", "-i", "3x"}, "-i : id should be a number\ninfo: option -o is required\n", 1, false},
    {"NegativeLookingId", {"info", "-o", "pd", "-i", "-1"}, "-i : id should be a number\n", 1, false},
    {"RepeatedObject", {"info", "-o", "pd", "-o", "vd"}, "Duplicated option specified.\n", 1, false},
    {"RepeatedId", {"info", "-o", "pd", "-i", "1", "--id=2"}, "Duplicated option specified.\n", 1, false},
    {"RepeatedType", {"info", "-o", "ns", "-t", "vd", "-t", "vd"}, "Duplicated option specified.\n", 1, false},
    {"RepeatedVd", {"info", "-o", "ns", "-v", "1", "-v", "2"}, "Duplicated option specified.\n", 1, false},
    {"RepeatBeatsMissing", {"info", "-i", "1", "-i", "2"}, "Duplicated option specified.\n", 1, false},
    {"BadType", {"info", "-o", "ns", "-t", "pd"}, "-t : invalid type 'pd'\n", 1, false},
    {"BadVd", {"info", "-o", "ns", "-t", "vd", "-v", "x"}, "-v : VD id should be a number\n", 1, false},
    {"VdBeyondEightBits", {"info", "-o", "ns", "-t", "vd", "-v", "256"}, "-v : VD id should be a number\n", 1, false},
    {"HbaWithId", {"info", "-o", "hba", "-i", "0"}, "\n'info -o hba' does not support '-i' action\n", 1, false},
    {"PdIdBeyondSixteenBits", {"info", "-o", "pd", "-i", "65536"}, "-i : id should be a number\n", 1, false},
    {"VdIdBeyondThirtyTwoBits", {"info", "-o", "vd", "-i", "4294967296"}, "-i : id should be a number\n", 1, false},
    {"NsIdBeyondSixteenBits", {"info", "-o", "ns", "-i", "65537"}, "-i : id should be a number\n", 1, false},
    {"ParserError", {"info", "-o", "pd", "-q"}, "", 1, false},
    {"MissingValue", {"info", "-o"}, "info: option -o is required\n", 1, false, true},
    {"ObjectInAnyCase", {"info", "-o", "Pd", "-i", "3"}, kPd3, 0, true},
    {"LongNames", {"info", "--object=NS", "--id", "1"}, kNs1, 0, true},
    {"EmptyIdIsZero", {"info", "-o", "pd", "-i", ""}, kPd0, 0, true},
    {"OperandsAreIgnored", {"info", "extra", "-o", "vd", "-i", "0"}, kVd0 + kVd0Bga, 0, true},
};

class InfoOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(InfoOptions, Handles) {
    // One host serves all the rows run in a process, so it is set up once; the rows only read from
    // it and do not depend on their order.
    static EmulatedHost host(kTwoControllers);
    const OptionCase &c = GetParam();
    const CliResult r = c.asTyped ? host.runAsTyped(c.words) : host.run(c.words);
    EXPECT_EQ(c.asTyped ? r.out : r.stream, c.stream);
    EXPECT_EQ(r.status, c.status);
    // Start-up reads are not in the log, so an empty list means that the command itself sent no
    // vendor read.
    EXPECT_EQ(!vendorReads(r.commands).empty(), c.sends);
}

INSTANTIATE_TEST_SUITE_P(Info, InfoOptions, ::testing::ValuesIn(kOptionCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
