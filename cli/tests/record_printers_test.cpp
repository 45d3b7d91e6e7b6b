// The record printers on fixture records, without a controller.
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "Functions/info/record_printers.h"
#include "common.h"
#include "stream_text.h"

namespace {

using clitest::printed;
using clitest::row;

// What a printer writes to stream.

template <size_t N>
void setText(QTZ_U8 (&field)[N], const std::string &text) {
    // Clearing the whole field first leaves zeros behind a shorter text: the six characters of "
    // 1.2.3" leave two in the eight bytes of FWVersion. A text of N bytes or more fills the field
    // without a closing NUL, and whatever goes beyond N is cut.
    memset(field, 0, N);
    memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

// Sets g_pAdInfos to one record for the test's lifetime.
class OneController {
public:
    // The initializer list saves the three globals before the body overwrites them. From then on
    // g_pAdInfos points into this object, so the object must stay in place until its destructor
    // has put the old values back.
    explicit OneController(QTZ_U32 features) : savedInfos_(g_pAdInfos), savedCount_(gNumAdaptersFound),
                                                savedCurrent_(gCurrentAdapter) {
        // With the rest of the record zeroed, Features is the one field that can influence a
        // printer.
        memset(&info_, 0, sizeof info_);
        info_.Features = features;
        g_pAdInfos = &info_;
        gNumAdaptersFound = 1;
        gCurrentAdapter = 0;
    }
    ~OneController() {
        g_pAdInfos = savedInfos_;
        gNumAdaptersFound = savedCount_;
        gCurrentAdapter = savedCurrent_;
    }
    NVME_Adapter_Info &info() { return info_; }

private:
    NVME_Adapter_Info info_;
    PNVME_Adapter_Info savedInfos_;
    QTZ_U8 savedCount_;
    QTZ_U8 savedCurrent_;
};

// ---- controller record ----------------------------------------------------

struct FakeSources {
    // The values that the fake sources hand out. They are static and keep their contents from one
    // test to the next, so a test sets those its expected text depends on before it prints.
    static std::string subnqn;
    static QTZ_U32 pdCount;
    static int pdCountCalls;
    static QTZ_U16 hostID;
    // The table is built once, but its functions read the static members when they are called, so
    // a test can change a value at any time before printing. The subnqn pointer is good only until
    // that string is next changed.
    static const AdapterPrintSources &get() {
        static const AdapterPrintSources sources = {
            [](QTZ_U16) -> const char * { return "03:00.0"; },
            [](QTZ_U16) -> const char * { return "vmhba2"; },
            [](QTZ_U16) -> const char * { return subnqn.c_str(); },
            [](QTZ_U16) -> QTZ_U32 {
                // Counting the calls lets a test show that the printer asks for the number of PDs
                // only when it needs it.
                ++pdCountCalls;
                return pdCount;
            },
            [](QTZ_U16) -> QTZ_U16 { return hostID; },
        };
        return sources;
    }
};
std::string FakeSources::subnqn;
QTZ_U32 FakeSources::pdCount;
int FakeSources::pdCountCalls;
QTZ_U16 FakeSources::hostID;

// A RAID controller with many fields filled in. Tests change a few fields of their own copy, so an
// edit here alters the expected text of several tests.
NVME_Adapter_Info raidController() {
    NVME_Adapter_Info info;
    memset(&info, 0, sizeof info);
    // The last part is printed with at least four digits: 39 becomes 0039, while 12345 keeps its
    // five.
    info.FirmwareVersion = {1, 0, 3, 39};
    info.VID = 0x1F9A;
    info.SVID = 0x1F9B;
    info.DID = 0x2A20;
    info.SDID = 0xAB;
    // Bit 4 gives the letter A and the low four bits the number, so 0x12 reads A2. SKUID 0 then
    // adds the V, which makes A2V.
    info.RevisionID = 0x12;
    info.SKUID = 0;
    info.PortCount = 4;
    info.MaxPDPerVD = 8;
    info.MaxVD = 4;
    info.MaxPD = 8;
    info.MaxNSPerVD = 16;
    info.MaxNS = 32;
    // The names are not printed in bit order. Bits 2 and 3 alone give "RAID10 JBOD", yet with all
    // bits set RAID5 and RAID6 come before RAID10, and JBOD comes last.
    info.SupportRAIDMode = 0xFF;
    info.Cache = 1;
    info.SupportBGAFeature = 0x1F;
    info.StripeSizeSupported = 0x07;
    // Bit 0x04 makes this a RAID controller and prints the word RAID; with the bit clear the line
    // says JBOF instead. Bit 0x08 stands for Namespace.
    info.Features = 0x3E;
    // The zeros left by memset would not end the list, because type 0 is an end point and would be
    // printed as one. Each entry is therefore marked as the end first, and the first two are then
    // filled in.
    for (NVME_PCIe_Info &link : info.PCIeInfo) link = {QTZ_PCIE_TYPE_END_OF_LIST, 0, 0, 0};
    // After the type come the link number, the speed code and the width: 3 is shown as 8Gb/s and 8
    // as 8x.
    info.PCIeInfo[0] = {QTZ_PCIE_TYPE_END_POINT, 0, 3, 8};
    info.PCIeInfo[1] = {QTZ_PCIE_TYPE_ROOT_COMPLEX, 2, 2, 4};
    return info;
}

TEST(AdapterPrinter, RaidControllerWholeRecord) {
    FakeSources::subnqn = "nqn.2026-01.example:ctrl0";
    FakeSources::hostID = 5;
    // The counter may hold calls from earlier tests, so it starts again from 0 for the check at
    // the end.
    FakeSources::pdCountCalls = 0;
    NVME_Adapter_Info info = raidController();
    const std::string out = printed([&] { Adapter_PrintRecord(&info, 1, FakeSources::get()); });
    EXPECT_EQ(out,
              "NVMe Controller ID:                  1\n"
              "Bus Device Fun:                      03:00.0\n"
              "Device:                              vmhba2\n"
              "SUBNQN:                              nqn.2026-01.example:ctrl0\n"
              "Firmware Version:                    1.0.3.0039\n"
              "VID:                                 0x1f9a\n"
              "SVID:                                0x1f9b\n"
              "DID:                                 0x2a20\n"
              "SDID:                                0xab\n"
              "RevisionID:                          A2V\n"
              "Port Count:                          4\n"
              "Max PD of Per VD:                    8\n"
              "Max VD:                              4\n"
              "Max PD:                              8\n"
              "Max NS of Per VD:                    16\n"
              "Max NS:                              32\n"
              "Host ID:                             5\n"
              "Supported RAID Mode:                 RAID0 RAID1 RAID5 RAID6 RAID10 RAID50 RAID60 JBOD \n"
              "Cache:                               On \n"
              "Supported BGA Features:              Initialization Rebuild Sync Migrate MediaPatrol \n"
              "Support Stripe Size:                 128KB 256KB 512KB \n"
              "Supported Features:                  Import RAID Namespace Dump NMIC \n"
              "End Point:                           0\n"
              "  Link width:                        8x\n"
              "  Max PCIe speed:                    8Gb/s\n"
              "Root Complex:                        2\n"
              "  Link width:                        4x\n"
              "  Max PCIe speed:                    5Gb/s\n");
    EXPECT_EQ(FakeSources::pdCountCalls, 0);  // the NQN was printable
}

TEST(AdapterPrinter, JbofControllerHasNoRaidLines) {
    FakeSources::subnqn = "nqn.x";
    FakeSources::hostID = 0;
    NVME_Adapter_Info info = raidController();
    // Bit 0x04 is now clear, so the VD limits, the background activities and the stripe sizes must
    // vanish although the record still holds values for them. The namespace limit is then labelled
    // per PD, and the RAID mode line reads "Not Support".
    info.Features = 0x08;  // namespace management, JBOF mode
    info.Cache = 0;
    info.RevisionID = 0;
    // The A expected below comes from SKUID 3. Revision 0 has neither letter bit set and adds
    // nothing.
    info.SKUID = 3;
    // An end mark in the first entry stops the list at once, so the root complex that is still in
    // the second entry is not printed.
    info.PCIeInfo[0].Type = QTZ_PCIE_TYPE_END_OF_LIST;
    const std::string out = printed([&] { Adapter_PrintRecord(&info, 0, FakeSources::get()); });
    const size_t w = 36;
    EXPECT_EQ(out, row(w, "NVMe Controller ID:", "0") + row(w, "Bus Device Fun:", "03:00.0") +
                       row(w, "Device:", "vmhba2") + row(w, "SUBNQN:", "nqn.x") +
                       row(w, "Firmware Version:", "1.0.3.0039") + row(w, "VID:", "0x1f9a") +
                       row(w, "SVID:", "0x1f9b") + row(w, "DID:", "0x2a20") + row(w, "SDID:", "0xab") +
                       row(w, "RevisionID:", "A") + row(w, "Port Count:", "4") + row(w, "Max PD:", "8") +
                       row(w, "Max NS of Per PD:", "16") + row(w, "Max NS:", "32") + row(w, "Host ID:", "0") +
                       row(w, "Supported RAID Mode:", "Not Support") + row(w, "Cache:", "Off ") +
                       row(w, "Supported Features:", "JBOF Namespace "));
}

// Single lines that depend on one field or one source.
struct AdapterLineCase {
    const char *name;
    // Edits a fresh raidController() record, so a row states just what differs from that one.
    void (*change)(NVME_Adapter_Info &);
    std::string subnqn;
    // Matters only where the NQN cannot be printed: with 0 PDs the line also advises to check that
    // an SSD is installed.
    QTZ_U32 pdCount;
    // Searched for within the whole output. The newline at its end makes sure that nothing follows
    // the value, so B0 would not match B0V.
    std::string expectedLine;
};
// Test listings name a row by its name.
void PrintTo(const AdapterLineCase &row, std::ostream *os) { *os << row.name; }

// Bit 4 of the revision gives A, bit 5 gives B, and A wins when both are set. SKUID 0 to 3 add V,
// D, B and A, and other values add nothing. So 0x3F with SKUID 2 reads A, 15, B, while 0x05 with
// SKUID 1 loses its number along with the letter and reads D. For the NQN the first character
// decides: NUL, 0x01 and 0x7f count as not found, a blank is printed.
const AdapterLineCase kAdapterLines[] = {
    {"RevisionB0UnknownSku", [](NVME_Adapter_Info &i) { i.RevisionID = 0x20; i.SKUID = 9; }, "n", 0,
     "RevisionID:                          B0\n"},
    {"RevisionAWinsOverB", [](NVME_Adapter_Info &i) { i.RevisionID = 0x3F; i.SKUID = 2; }, "n", 0,
     "RevisionID:                          A15B\n"},
    {"RevisionNoLetter", [](NVME_Adapter_Info &i) { i.RevisionID = 0x05; i.SKUID = 1; }, "n", 0,
     "RevisionID:                          D\n"},
    {"CacheUnknown", [](NVME_Adapter_Info &i) { i.Cache = 7; }, "n", 0,
     "Cache:                               Unknown\n"},
    {"NqnStartsWithNulSomePds", [](NVME_Adapter_Info &) {}, "", 2,
     "SUBNQN:                              Not found\n"},
    {"NqnControlCharNoPds", [](NVME_Adapter_Info &) {}, "\x01nqn", 0,
     "SUBNQN:                              Not found, make sure SSD is already installed\n"},
    {"NqnStartsWithDelete", [](NVME_Adapter_Info &) {}, "\x7fnqn", 1,
     "SUBNQN:                              Not found\n"},
    {"NqnStartsWithBlank", [](NVME_Adapter_Info &) {}, " nqn", 0,
     "SUBNQN:                               nqn\n"},
    {"NoRaidLevels", [](NVME_Adapter_Info &i) { i.SupportRAIDMode = 0; }, "n", 0,
     "Supported RAID Mode:                 \n"},
    {"RaidLevelOrder", [](NVME_Adapter_Info &i) { i.SupportRAIDMode = 0x0C; }, "n", 0,
     "Supported RAID Mode:                 RAID10 JBOD \n"},
    {"FeaturesWithoutImport", [](NVME_Adapter_Info &i) { i.Features = 0x04; }, "n", 0,
     "Supported Features:                  RAID \n"},
    {"FirmwareBuildWide", [](NVME_Adapter_Info &i) { i.FirmwareVersion = {2, 10, 0, 12345}; }, "n", 0,
     "Firmware Version:                    2.10.0.12345\n"},
};

class AdapterLine : public ::testing::TestWithParam<AdapterLineCase> {};

TEST_P(AdapterLine, PrintsTheLine) {
    const AdapterLineCase &c = GetParam();
    // These are set for each row, because the static members still hold the values of the row
    // before.
    FakeSources::subnqn = c.subnqn;
    FakeSources::pdCount = c.pdCount;
    NVME_Adapter_Info info = raidController();
    c.change(info);
    const std::string out = printed([&] { Adapter_PrintRecord(&info, 0, FakeSources::get()); });
    // The whole record is shown on failure, since the search alone would not tell which text was
    // printed instead.
    EXPECT_NE(out.find(c.expectedLine), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Printers, AdapterLine, ::testing::ValuesIn(kAdapterLines),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AdapterPrinter, LinkListWithoutEndHasSixteenEntriesAndSkipsOtherTypes) {
    FakeSources::subnqn = "n";
    NVME_Adapter_Info info = raidController();
    // The types run 0, 1, 2 over and over, so no entry marks the end and the printer has to stop
    // at the size of the array. Speed 9 and width 3 have no text and must read Unknown.
    for (int i = 0; i < QTZ_PCIE_INFO_COUNT; ++i)
        info.PCIeInfo[i] = {static_cast<QTZ_U8>(i % 3), static_cast<QTZ_U8>(i), 9, 3};
    const std::string out = printed([&] { Adapter_PrintRecord(&info, 0, FakeSources::get()); });
    std::string links;
    for (int i = 0; i < QTZ_PCIE_INFO_COUNT; ++i) {
        if (i % 3 == 2) continue;  // Type 2 prints nothing and the list goes on
        links += row(36, i % 3 == 0 ? "End Point:" : "Root Complex:", std::to_string(i));
        links += row(36, "  Link width:", "Unknown") + row(36, "  Max PCIe speed:", "Unknown");
    }
    // Comparing everything from the features line to the end of the output also catches an entry
    // printed beyond the last one.
    const std::string tail = out.substr(out.find("Supported Features:"));
    EXPECT_EQ(tail, row(36, "Supported Features:", "Import RAID Namespace Dump NMIC ") + links);
}

TEST(AdapterPrinter, LinkTexts) {
    // The width is the lane count itself and the speed a code from 1 to 3. Widths outside 1, 2, 4
    // and 8, such as 16, have no text.
    const std::vector<std::pair<QTZ_U8, std::string>> widths = {{1, "1x"}, {2, "2x"}, {4, "4x"}, {8, "8x"},
                                                                {0, "Unknown"}, {16, "Unknown"}};
    for (const auto &w : widths) EXPECT_EQ(AdapterPCIeWidth(w.first), w.second);
    const std::vector<std::pair<QTZ_U8, std::string>> speeds = {{1, "2.5Gb/s"}, {2, "5Gb/s"}, {3, "8Gb/s"},
                                                                {4, "Unknown"}, {0, "Unknown"}};
    for (const auto &s : speeds) EXPECT_EQ(AdapterPCIeSpeed(s.first), s.second);
}

// ---- PD record ------------------------------------------------------------

NVME_PD_Info pdRecord() {
    // An assigned PD that is otherwise idle. The texts start with blanks on purpose of the check:
    // the printer has to skip them.
    NVME_PD_Info pd;
    memset(&pd, 0, sizeof pd);
    pd.ID = 3;
    pd.Status = QTZ_PD_STATUS_ASSIGNED;
    setText(pd.Model, "  GENERIC NVME SSD 128G");
    setText(pd.SerialNo, "   X9Y8Z7W6V5U4T3S2");
    pd.SectorSize = 512;
    setText(pd.FWVersion, " 1.2.3");
    // 250069680 blocks of 512 bytes are 128035676160 bytes, about 119.2 GiB, and the fraction is
    // dropped.
    pd.LBA.value = 250069680;  // 119 GiB
    pd.SSDAdapterID = 2;
    pd.SSDNSID = 1;
    return pd;
}

std::string pdLines(const std::string &model, const std::string &serial, const std::string &fw,
                    const std::string &status, const std::string &assigned, const char *importable,
                    const std::string &warning) {
    const size_t w = 32;
    std::string text = row(w, "PD ID:", "3") + row(w, "Model:", model) + row(w, "Serial:", serial) +
                       row(w, "Sector Size:", "512 bytes") + row(w, "LBA:", "250069680") +
                       row(w, "Size:", "119 GB") + row(w, "SSD backend RC/Slot ID:", "2") +
                       row(w, "SSD backend Namespace ID:", "1") + row(w, "Firmware version:", fw) +
                       row(w, "Status:", status) + row(w, "Assigned:", assigned);
    // A null pointer means that the line must be missing altogether, which is the case for a RAID
    // controller.
    if (importable) text += row(w, "Importable:", importable);
    return text + row(w, "SMART Critical Warning:", warning);
}

struct PDCase {
    const char *name;
    // Changes a fresh pdRecord() before it is printed.
    void (*change)(NVME_PD_Info &);
    // Passed on to the printer; a value of 1 adds the Importable line.
    QTZ_U8 jbof;
    std::string expected;
};
// Test listings name a row by its name.
void PrintTo(const PDCase &row, std::ostream *os) { *os << row.name; }

// Status is a set of flags: with failed, media patrol and SMART warning together, Fail takes the
// status line and the warning still turns the last line to Yes. Leading blanks are skipped up to
// the sixteenth character at most, so a model behind 20 blanks keeps 20 - 15 = 5 of them. Fields
// filled to their last byte must be cut at 40, 20 and 8 characters, as no NUL ends them. A model
// such as "%s%n%d" has to come out literally.
const PDCase kPDCases[] = {
    {"AssignedRaid", [](NVME_PD_Info &) {}, 0,
     pdLines("GENERIC NVME SSD 128G", "X9Y8Z7W6V5U4T3S2", "1.2.3", "Idle", "Yes", nullptr, "No")},
    {"JbofShowsImportable", [](NVME_PD_Info &p) { p.Status = QTZ_PD_STATUS_IMPORTABLE; }, 1,
     pdLines("GENERIC NVME SSD 128G", "X9Y8Z7W6V5U4T3S2", "1.2.3", "Idle", "No", "Yes", "No")},
    {"FailWinsOverMediaPatrol",
     [](NVME_PD_Info &p) { p.Status = QTZ_PD_STATUS_FAILED | QTZ_PD_STATUS_MEDIA_PATROL | QTZ_PD_STATUS_SMART_WARNING; },
     1, pdLines("GENERIC NVME SSD 128G", "X9Y8Z7W6V5U4T3S2", "1.2.3", "Fail", "No", "No", "Yes")},
    {"MediaPatrol", [](NVME_PD_Info &p) { p.Status = QTZ_PD_STATUS_MEDIA_PATROL; }, 0,
     pdLines("GENERIC NVME SSD 128G", "X9Y8Z7W6V5U4T3S2", "1.2.3", "Media Patrol Executing", "No", nullptr, "No")},
    {"ModelStartsNoLaterThanSixteenth",
     [](NVME_PD_Info &p) { setText(p.Model, std::string(20, ' ') + "MODEL"); }, 0,
     pdLines("     MODEL", "X9Y8Z7W6V5U4T3S2", "1.2.3", "Idle", "Yes", nullptr, "No")},
    {"FullFieldsHaveNoNul",
     [](NVME_PD_Info &p) {
         memset(p.Model, 'M', sizeof p.Model);
         memset(p.SerialNo, 'S', sizeof p.SerialNo);
         memset(p.FWVersion, 'F', sizeof p.FWVersion);
     },
     0, pdLines(std::string(40, 'M'), std::string(20, 'S'), std::string(8, 'F'), "Idle", "Yes", nullptr, "No")},
    {"AllBlankSerial", [](NVME_PD_Info &p) { memset(p.SerialNo, ' ', sizeof p.SerialNo); }, 0,
     pdLines("GENERIC NVME SSD 128G", "", "1.2.3", "Idle", "Yes", nullptr, "No")},
    {"ControllerTextIsNotAFormat", [](NVME_PD_Info &p) { setText(p.Model, "%s%n%d"); }, 0,
     pdLines("%s%n%d", "X9Y8Z7W6V5U4T3S2", "1.2.3", "Idle", "Yes", nullptr, "No")},
};

class PDPrinter : public ::testing::TestWithParam<PDCase> {};

TEST_P(PDPrinter, WholeRecord) {
    const PDCase &c = GetParam();
    NVME_PD_Info pd = pdRecord();
    c.change(pd);
    // The complete output is compared, so an additional line or a changed order fails as well.
    EXPECT_EQ(printed([&] { HD_PrintInfo(&pd, c.jbof); }), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Printers, PDPrinter, ::testing::ValuesIn(kPDCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Sizes are whole GiB, rounded down, and never wrap.
TEST(SizeLine, WholeGibibytesWithoutWrap) {
    struct Case {
        QTZ_U32 sector;
        _QTZ_U64 blocks;
        std::string size;
        std::string lba;
    };
    // 2097152 blocks of 512 bytes are exactly 2^30 bytes, so 1 GB; 1000000 blocks stay below that
    // and give 0. The third row is just under 2^46 GiB and rounds down to 2^46 - 1. In the last
    // row even the number of GiB, close to 2^66, needs more than 64 bits, so neither the product
    // nor the quotient may be held in a 64-bit integer.
    const Case cases[] = {
        {512, 1000000, "0 GB", "1000000"},
        {512, 2097152, "1 GB", "2097152"},
        {4096, 0xFFFFFFFFFFFFFFFFull, "70368744177663 GB", "18446744073709551615"},
        {0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull, "73786976277658337276 GB", "18446744073709551615"},
    };
    for (const Case &c : cases) {
        NVME_PD_Info pd = pdRecord();
        pd.SectorSize = c.sector;
        pd.LBA.value = c.blocks;
        const std::string out = printed([&] { HD_PrintInfo(&pd, 0); });
        EXPECT_NE(out.find(row(32, "Size:", c.size)), std::string::npos) << out;
        EXPECT_NE(out.find(row(32, "LBA:", c.lba)), std::string::npos) << out;
    }
}

// The record read from bytes as the controller lays them out.
TEST(PDPrinter, ReadsLittleEndianFixtureBytes) {
    // The offsets pin down the record layout: the model at 12 takes 40 bytes, the serial at 52
    // takes 20, the sector size follows at 72 and the firmware at 76, and the LBA starts at 88.
    // Moving a field in the structure breaks this test.
    QTZ_U8 bytes[sizeof(NVME_PD_Info)] = {};
    bytes[0] = 0x34;  // ID 0x1234
    bytes[1] = 0x12;
    bytes[2] = 0x01;  // assigned
    memcpy(bytes + 12, "MDL", 3);
    memcpy(bytes + 52, "SER", 3);
    bytes[72] = 0x00;  // SectorSize 4096
    bytes[73] = 0x10;
    memcpy(bytes + 76, "FW1", 3);
    bytes[88] = 0x00;  // LBA 0x100000000 blocks
    // Byte 4 of the LBA has the weight 2^32, so the disk has 4294967296 blocks. At 4096 bytes each
    // that is 2^44 bytes, or 16384 GB.
    bytes[92] = 0x01;
    bytes[96] = 0x07;  // SSDAdapterID
    bytes[98] = 0x02;  // SSDNSID
    NVME_PD_Info pd;
    // The bytes are copied without swapping, so the numbers come out right on a host that stores
    // the low byte first.
    memcpy(&pd, bytes, sizeof pd);
    const size_t w = 32;
    EXPECT_EQ(printed([&] { HD_PrintInfo(&pd, 0); }),
              row(w, "PD ID:", "4660") + row(w, "Model:", "MDL") + row(w, "Serial:", "SER") +
                  row(w, "Sector Size:", "4096 bytes") + row(w, "LBA:", "4294967296") + row(w, "Size:", "16384 GB") +
                  row(w, "SSD backend RC/Slot ID:", "7") + row(w, "SSD backend Namespace ID:", "2") +
                  row(w, "Firmware version:", "FW1") + row(w, "Status:", "Idle") + row(w, "Assigned:", "Yes") +
                  row(w, "SMART Critical Warning:", "No"));
}

TEST(PDPrinter, MediaPatrolProgress) {
    // The second value is the activity, the fourth the percentage and the fifth the state.
    NVME_BGA_Status bga = {0, QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL, 1, 42, QTZ_NVME_BGA_STATUS_RUNNING, {0, 0, 0}};
    EXPECT_EQ(printed([&] { HD_PrintBGAStatus(&bga); }), row(23, "BGA progress:", "Media Patrol is running in 42%"));
    bga.BgaStatus = QTZ_NVME_BGA_STATUS_PAUSE;
    EXPECT_EQ(printed([&] { HD_PrintBGAStatus(&bga); }), row(23, "BGA progress:", "Media Patrol is pause in 42%"));
    // State 3 is neither running nor paused, and then the printer writes nothing at all, not even
    // the label.
    bga.BgaStatus = 3;
    EXPECT_EQ(printed([&] { HD_PrintBGAStatus(&bga); }), "");
}

// ---- VD record ------------------------------------------------------------

NVME_VD_Info vdRecord() {
    // A healthy RAID1 of PDs 0 and 3, the starting point for the VD rows.
    NVME_VD_Info vd;
    memset(&vd, 0, sizeof vd);
    vd.ID = 1;
    vd.Status = QTZ_VD_STATUS_FUNCTIONAL;
    vd.Importable = 0;
    vd.RaidMode = 0x01;
    vd.MemberCount = 2;
    vd.LBA.value = 4194304;  // 2 GiB of 512 bytes
    vd.PDIDs[0] = 0;
    vd.PDIDs[1] = 3;
    // Counted in blocks of 512 bytes: 256 of them are 128 KiB, shown as 128K.
    vd.StripBlockSize = 256;
    vd.SectorSize = 512;
    setText(vd.Name, "data");
    return vd;
}

std::string vdLines(const std::string &name, const std::string &status, const std::string &importable,
                    const std::string &raid, const std::string &size, const std::string &count,
                    const std::string &members, const char *parity, const std::string &stripe, const char *sector) {
    const size_t w = 20;
    std::string text = row(w, "VD ID:", "1") + row(w, "Name:", name) + row(w, "Status:", status) +
                       row(w, "Importable:", importable) + row(w, "RAID Mode:", raid) + row(w, "size:", size) +
                       row(w, "PD Count:", count) + row(w, "PDs:", members);
    // Null leaves the line out. In the rows below, RAID6 and RAID60 show it, while RAID1 and JBOD
    // do not.
    if (parity) text += row(w, "Parity Disk Number:", parity);
    text += row(w, "Stripe Block Size:", stripe);
    // Null goes with a sector size of 0, where the printer drops this line and shows the size as 0
    // GB.
    if (sector) text += row(w, "Sector Size:", sector);
    return text;
}

// Each id is followed by a blank, the last one too, just as the printer writes them.
std::string idList(unsigned count, unsigned first) {
    std::string text;
    for (unsigned i = 0; i < count; ++i) text += std::to_string(first + i) + " ";
    return text;
}

struct VDCase {
    const char *name;
    void (*change)(NVME_VD_Info &);
    std::string expected;
};
// Test listings name a row by its name.
void PrintTo(const VDCase &row, std::ostream *os) { *os << row.name; }

// The parity line depends on the RAID mode and not on the number, so RAID60 shows it with 0.
// Status 12 is the first code without a text and reads N/A. Importable counts as yes for 1, while
// 2 reads No. A missing member keeps its place in the list as "?". With a count of 200 the printer
// shows that count but must not read past the 32 ids in the record.
const VDCase kVDCases[] = {
    {"Raid1", [](NVME_VD_Info &) {}, vdLines("data", "Functional", "No", "RAID1", "2 GB", "2", "0 3 ", nullptr, "128K", "512 bytes")},
    {"NoMembers", [](NVME_VD_Info &v) { v.MemberCount = 0; }, vdLines("data", "Functional", "No", "RAID1", "2 GB", "0", "", nullptr, "128K", "512 bytes")},
    {"MissingMember", [](NVME_VD_Info &v) { v.PDIDs[1] = QTZ_VD_MEMBER_MISSING; }, vdLines("data", "Functional", "No", "RAID1", "2 GB", "2", "0 ? ", nullptr, "128K", "512 bytes")},
    {"Raid6ShowsParity",
     [](NVME_VD_Info &v) { v.RaidMode = 0x06; v.NumParityDisk = 2; v.StripBlockSize = 1024; v.Status = 10; v.Importable = 1; },
     vdLines("data", "Rebuilding", "Yes", "RAID6", "2 GB", "2", "0 3 ", "2", "512K", "512 bytes")},
    {"Raid60UnknownStatusStripeNoSector",
     [](NVME_VD_Info &v) { v.RaidMode = 0x60; v.Status = 12; v.StripBlockSize = 128; v.SectorSize = 0; v.Importable = 2; },
     vdLines("data", "N/A", "No", "RAID60", "0 GB", "2", "0 3 ", "0", "Unknown", nullptr)},
    {"FullNameHasNoNul", [](NVME_VD_Info &v) { memset(v.Name, 'N', sizeof v.Name); v.StripBlockSize = 512; v.RaidMode = 0x0F; },
     vdLines(std::string(16, 'N'), "Functional", "No", "JBOD", "2 GB", "2", "0 3 ", nullptr, "256K", "512 bytes")},
    // A count beyond the 32 members the record holds shows those 32 only.
    {"MemberCountBeyondRecord",
     [](NVME_VD_Info &v) { v.MemberCount = 200; for (unsigned i = 0; i < 32; ++i) v.PDIDs[i] = static_cast<QTZ_U16>(60000 + i); },
     vdLines("data", "Functional", "No", "RAID1", "2 GB", "200", idList(32, 60000), nullptr, "128K", "512 bytes")},
};

class VDPrinter : public ::testing::TestWithParam<VDCase> {};

TEST_P(VDPrinter, WholeRecord) {
    const VDCase &c = GetParam();
    NVME_VD_Info vd = vdRecord();
    c.change(vd);
    // As with the PD rows, the complete text has to match, which also proves that optional lines
    // are absent.
    EXPECT_EQ(printed([&] { LD_PrintInfo(&vd); }), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Printers, VDPrinter, ::testing::ValuesIn(kVDCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VDPrinter, StatusTexts) {
    // The position in the array is the status code, so the order must not change: code 1 is
    // Degrade and code 10 is Rebuilding.
    const char *const texts[] = {"Functional", "Degrade",        "Deleted",        "Missing",
                                 "Offline",    "Partially Optimal", "Foreign",     "Importable",
                                 "Not Importable", "Initialization", "Rebuilding", "Error Handling"};
    for (QTZ_U8 s = 0; s < 12; ++s) {
        NVME_VD_Info vd = vdRecord();
        vd.Status = s;
        EXPECT_NE(printed([&] { LD_PrintInfo(&vd); }).find(row(20, "Status:", texts[s])), std::string::npos);
    }
}

TEST(VDPrinter, BackgroundActivity) {
    struct Case {
        QTZ_U8 type;
        QTZ_U8 status;
        std::string expected;
    };
    // State 1 reads "is running" and 2 "is pause"; NONE and 9 print nothing, whatever the type.
    // The quick and the background initialization share one text. The media patrol type of a PD is
    // unknown to the VD printer, which still prints the line with a general text instead of
    // dropping it.
    const Case cases[] = {
        {QTZ_NVME_BGA_TYPE_VD_REBUILD, 1, row(20, "BGA progress:", "Rebuilding is running in 7%")},
        {QTZ_NVME_BGA_TYPE_VD_INIT_QUICK, 1, row(20, "BGA progress:", "Initializing is running in 7%")},
        {QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND, 2, row(20, "BGA progress:", "Initializing is pause in 7%")},
        {QTZ_NVME_BGA_TYPE_VD_SYNC, 1, row(20, "BGA progress:", "Synchronizing is running in 7%")},
        {QTZ_NVME_BGA_TYPE_VD_MIGRATE, 2, row(20, "BGA progress:", "Migrating is pause in 7%")},
        {QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL, 1, row(20, "BGA progress:", "Media Patrol is running in 7%")},
        {QTZ_NVME_BGA_TYPE_NONE, 1, row(20, "BGA progress:", "unknown BGA action is running in 7%")},
        {QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL, 1, row(20, "BGA progress:", "unknown BGA action is running in 7%")},
        {8, 2, row(20, "BGA progress:", "unknown BGA action is pause in 7%")},
        {QTZ_NVME_BGA_TYPE_VD_REBUILD, QTZ_NVME_BGA_STATUS_NONE, ""},
        {QTZ_NVME_BGA_TYPE_VD_REBUILD, 9, ""},
    };
    for (const Case &c : cases) {
        NVME_BGA_Status bga = {0, c.type, 1, 7, c.status, {0, 0, 0}};
        // The casts make a failure show numbers; an 8-bit value would otherwise be written as a
        // character.
        EXPECT_EQ(printed([&] { VD_PrintBGAStatus(&bga); }), c.expected) << int(c.type) << " " << int(c.status);
    }
}

// ---- namespace record -----------------------------------------------------

TEST(NSPrinter, RaidAndJbofViews) {
    // The same record is printed twice, for a RAID controller and for a JBOF one, to show that the
    // controller's Features choose the lines.
    NVME_NS_Info ns;
    memset(&ns, 0, sizeof ns);
    ns.NSID = 4;
    ns.ID = 1;
    ns.Status = QTZ_NS_STATUS_VALID | QTZ_NS_STATUS_ACTIVE;
    ns.VDStatus = QTZ_VD_STATUS_DEGRADE;
    ns.SectorSize = 4096;
    // 262144 blocks of 4096 bytes are exactly 1 GiB.
    ns.LBA.value = 262144 * 3;  // 3 GiB
    const size_t w = 20;
    {
        // NS_PrintInfo receives no controller, so the mode has to be in the globals while it runs.
        // The inner scope ends this object, which restores them before the second one is set up.
        OneController raid(QTZ_FEATURE_RAID_MODE);
        EXPECT_EQ(printed([&] { NS_PrintInfo(&ns); }),
                  row(w, "NS ID:", "4") + row(w, "Size:", "3 GB") + row(w, "Parent VD ID:", "1") +
                      row(w, "Valid:", "Yes") + row(w, "Active:", "Yes") + row(w, "VD status:", "Unhealthy") + "\n");
    }
    {
        OneController jbof(0);
        // This flag alone means neither valid nor active, so both lines turn to No. VDStatus still
        // says degraded, but without RAID mode there is no VD status line.
        ns.Status = QTZ_NS_STATUS_ATTACH_ON_CREATE;
        EXPECT_EQ(printed([&] { NS_PrintInfo(&ns); }),
                  row(w, "NS ID:", "4") + row(w, "Size:", "3 GB") + row(w, "Parent PD ID:", "1") +
                      row(w, "Valid:", "No") + row(w, "Active:", "No") + "\n");
    }
}

TEST(NSPrinter, VDStatusTexts) {
    // Covers each value a byte can have: 1 (Degrade) and 10 (Rebuilding) are unhealthy, and the
    // rest give Healthy, codes without a name included. The counter is wider than a byte, because
    // an 8-bit one would wrap at 255 and never end the loop.
    for (unsigned s = 0; s < 256; ++s)
        EXPECT_STREQ(VDStatusOfNS(static_cast<QTZ_U8>(s)), s == 1 || s == 10 ? "Unhealthy" : "Healthy") << s;
}

// ---- configuration records ------------------------------------------------

TEST(ConfigPrinters, ControllerConfiguration) {
    struct Case {
        QTZ_U8 autoRebuild;
        QTZ_U8 rate;
        std::string rebuildText;
        std::string rateText;
    };
    // Auto rebuild is on for 1 alone, so 2 reads off. The rate codes are not consecutive: 0 is
    // High, 2 Medium and 0x20 Low, while 1 is Unknown.
    const Case cases[] = {{1, 0, "on", "High"}, {0, 2, "off", "Medium"}, {2, 0x20, "off", "Low"}, {1, 1, "on", "Unknown"}};
    for (const Case &c : cases) {
        NVME_Adapter_Config config;
        memset(&config, 0, sizeof config);
        config.AutoRebuildOn = c.autoRebuild;
        config.BGARate = c.rate;
        EXPECT_EQ(printed([&] { hbaGet_printf(0, &config); }),
                  row(24, "Auto Rebuild:", c.rebuildText) + row(24, "BGA Rate:", c.rateText) + "\n");
    }
}

TEST(ConfigPrinters, VDConfiguration) {
    NVME_VD_Config config;
    memset(&config, 0, sizeof config);
    config.ID = 3;
    // A name without a closing NUL: the printer must stop after the 16 bytes of the field.
    memset(config.Name, 'v', sizeof config.Name);
    EXPECT_EQ(printed([&] { ldGet_printf(&config); }),
              row(24, "virtual disk id:", "3") + row(24, "Name:", std::string(16, 'v')) + "\n");
}

TEST(OneBaseMode, ShownIdsArePlusOne) {
    // The mode is a global that the other tests expect unchanged, so it is put back right after
    // printing, ahead of the checks.
    const QTZ_U8 saved = g_oneBaseMode;
    g_oneBaseMode = 1;
    NVME_VD_Info vd = vdRecord();
    vd.PDIDs[1] = QTZ_VD_MEMBER_MISSING;
    const std::string out = printed([&] { LD_PrintInfo(&vd); });
    g_oneBaseMode = saved;
    EXPECT_NE(out.find(row(20, "VD ID:", "2")), std::string::npos) << out;
    // PD 0 is shown as 1, but the mark for a missing member stays "?" and is not counted up.
    EXPECT_NE(out.find(row(20, "PDs:", "1 ? ")), std::string::npos) << out;
}

TEST(AdapterRecord, MissingRecordReadsAsEmptyJbofController) {
    const PNVME_Adapter_Info saved = g_pAdInfos;
    // Without a record table adapterInfoOf still has to return a readable record, one with zero
    // limits and no RAID mode, so callers can use the result directly.
    g_pAdInfos = nullptr;
    const NVME_Adapter_Info *info = adapterInfoOf(0);
    EXPECT_FALSE(adapterIsRaid(info));
    EXPECT_EQ(info->MaxPD, 0);
    EXPECT_EQ(info->MaxNS, 0);
    // This has to come before the next object is created: OneController saves the pointer it
    // finds, and its destructor would otherwise put the null pointer back for the tests that
    // follow.
    g_pAdInfos = saved;
    OneController one(QTZ_FEATURE_RAID_MODE);
    EXPECT_TRUE(adapterIsRaid(adapterInfoOf(0)));
    EXPECT_FALSE(adapterIsRaid(adapterInfoOf(1)));  // beyond the controllers found
}

}  // namespace
