// The emulated firmware: images staged by Firmware Image Download, checked by
// the SP commit and put into slots by Firmware Commit, of the controller and
// of its backend SSDs; the SMART and firmware slot logs; and the commands
// they refuse.
#include <gtest/gtest.h>

#include <cstring>

#include "../testing/firmware_image.h"
#include "client.h"

using namespace platformtest;

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "identify": {"firmware": "1.0.1042"},
  "pds": [{"id": 0, "model": "DC NVMe SSD 1920GB", "serial": "S5KNA0R100421", "firmware": "EDA7302Q",
           "lba": 1000, "ssd_adapter_id": 4, "temperature": 311}]}]})";

constexpr size_t kSteps = 8;

// What each command of a sequence answered, and the data of the last read.
struct Answers {
    uint16_t status[kSteps] = {};
    uint8_t data[4096] = {};
};

uint16_t statusOf(const AdminResult &r) { return static_cast<uint16_t>(r.sct() << 8 | r.sc()); }

// Runs the commands one after the other in one process, as a program would.
Answers runAll(const std::string &hostPath, const std::vector<Cmd> &cmds) {
    return inChild<Answers>({{"QTZEMU_HOST", hostPath}, {"QTZEMU_LOG", ""}}, [&] {
        Answers a;
        for (size_t i = 0; i < cmds.size() && i < kSteps; ++i) {
            const AdminResult r = admin("nvmeMgmt-vmhba2", cmds[i]);
            a.status[i] = statusOf(r);
            if (cmds[i].dir == 1) std::memcpy(a.data, r.data, sizeof a.data);
        }
        return a;
    });
}

Cmd download(const std::vector<uint8_t> &image, size_t offset, size_t length, uint8_t opc = 0x11,
             uint32_t backend = 0) {
    Cmd c;
    c.opc = opc;
    c.nsid = backend;
    c.dir = 0;
    c.len = static_cast<uint32_t>(length);
    c.in.assign(image.begin() + static_cast<long>(offset), image.begin() + static_cast<long>(offset + length));
    c.cdw[10] = static_cast<uint32_t>(length / 4 - 1);
    c.cdw[11] = static_cast<uint32_t>(offset / 4);
    if (opc == 0xC3) c.cdw[14] = 0x11;
    return c;
}

Cmd commit(uint32_t cdw10, uint8_t opc = 0x10, uint32_t backend = 0) {
    Cmd c;
    c.opc = opc;
    c.nsid = backend;
    c.len = 0;
    c.cdw[10] = cdw10;
    if (opc == 0xC3) c.cdw[14] = 0x10;
    return c;
}

// The SP commit, with a reply block so that its status byte can be read.
Cmd spCommit(uint32_t crc, uint32_t sign = 0x205A5451) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = 0x00010BE0;
    c.cdw[13] = sign;
    c.cdw[15] = crc;
    return c;
}

Cmd logPage(uint32_t cdw10, uint32_t nsid = 0xFFFFFFFF, uint8_t opc = 0x02, uint32_t backend = 0) {
    Cmd c;
    c.opc = opc;
    c.nsid = opc == 0x02 ? nsid : backend;
    c.len = 512;
    c.cdw[10] = cdw10;
    if (opc == 0xC2) {
        c.cdw[14] = 0x02;
        c.cdw[15] = nsid;
    }
    return c;
}

Cmd identifyController() {
    Cmd c;
    c.opc = 0x06;
    c.cdw[10] = 1;
    return c;
}

// The byte-reversed CRC register the host computes of a raw image.
uint32_t hostCrc(const std::vector<uint8_t> &image) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : image) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return __builtin_bswap32(crc);
}

std::vector<uint8_t> rawImage() {
    qtzemu::testing::ImageSpec spec{8192};
    spec.raw = true;
    spec.revision = "1.0.1046";
    return qtzemu::testing::firmwareImage(spec);
}

class EmulatedFirmware : public ::testing::Test {
protected:
    EmulatedFirmware() : path_(dir_.file("host.json")) { qtztest::writeFile(path_, kHost); }
    Answers run(const std::vector<Cmd> &cmds) { return runAll(path_, cmds); }
    qtztest::TempDir dir_;
    std::string path_;
};

TEST_F(EmulatedFirmware, RawImageNeedsItsCrcBeforeTheCommit) {
    const std::vector<uint8_t> image = rawImage();
    // The right CRC: the SP commit's status byte 0, then the commit runs it.
    Answers good = run({download(image, 0, 4096), download(image, 4096, 4096), spCommit(hostCrc(image)),
                        commit(0x0A), logPage(0x7F0003)});
    EXPECT_EQ(good.status[2], 0);
    EXPECT_EQ(good.status[3], 0);
    EXPECT_EQ(good.data[0], 0x02);  // active slot 2, nothing pending
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(good.data + 16), 8), "1.0.1046");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(good.data + 8), 8), "1.0.1042");

    // Another CRC: status byte 4, and the image is refused at the commit.
    // Another CRC: refused at the SP commit (status code type 7, the
    // controller's code 4), and the image stays refused should a commit follow.
    Answers bad = run({download(image, 0, 4096), download(image, 4096, 4096), spCommit(hostCrc(image) ^ 1),
                       commit(0x0B)});
    EXPECT_EQ(bad.status[2], 0x704);
    EXPECT_EQ(bad.status[3], 0x107);
    Answers unsigned_ = run({download(image, 0, 4096), download(image, 4096, 4096), spCommit(hostCrc(image), 0)});
    EXPECT_EQ(unsigned_.status[2], 0x704);
    EXPECT_EQ(unsigned_.data[4], 4);
    // No SP commit at all.
    Answers none = run({download(image, 0, 4096), download(image, 4096, 4096), commit(0x0B)});
    EXPECT_EQ(none.status[2], 0x107);
    // Nothing downloaded.
    Answers empty = run({spCommit(0)});
    EXPECT_EQ(empty.status[0], 0x703);
    EXPECT_EQ(empty.data[4], 3);
}

TEST_F(EmulatedFirmware, SpCommitRefusalInCompletionAndStatusByte) {
    const std::vector<uint8_t> image = rawImage();
    // With a reply block the refusal is in both; without one, as the flash
    // engine sends it, the completion alone tells it.
    Answers a = run({download(image, 0, 4096), download(image, 4096, 4096), spCommit(hostCrc(image) ^ 1)});
    EXPECT_EQ(a.status[2], 0x704);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(a.data), 3), "QTZ");
    EXPECT_EQ(a.data[4], 4);
    Cmd bare = spCommit(hostCrc(image) ^ 1);
    bare.len = 0;
    bare.dir = 0;
    Answers b = run({download(image, 0, 4096), download(image, 4096, 4096), bare});
    EXPECT_EQ(b.status[2], 0x704);
    Cmd good = spCommit(hostCrc(image));
    good.len = 0;
    good.dir = 0;
    Answers c = run({download(image, 0, 4096), download(image, 4096, 4096), good, commit(0x0A)});
    EXPECT_EQ(c.status[2], 0);
    EXPECT_EQ(c.status[3], 0);
}

TEST_F(EmulatedFirmware, CommitMakesTheRevisionRunAndItIsKept) {
    const std::vector<uint8_t> image = qtzemu::testing::firmwareImage(qtzemu::testing::ImageSpec{4096});
    Answers a = run({download(image, 0, 4096), commit(0x0B), identifyController()});
    EXPECT_EQ(a.status[1], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(a.data + 64), 8), "1.0.1045");
    // The next process finds slot 3 running.
    Answers later = run({logPage(0x7F0003)});
    EXPECT_EQ(later.data[0], 0x03);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(later.data + 24), 8), "1.0.1045");
    // Slot 2 is empty: nothing to activate there.
    EXPECT_EQ(run({commit(0x12)}).status[0], 0x107);
    // Back to slot 1, which still holds the first revision.
    Answers back = run({commit(0x11), identifyController()});
    EXPECT_EQ(back.status[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(back.data + 64), 8), "1.0.1042");
}

struct RefusedCase {
    const char *name;
    std::vector<Cmd> cmds;
    size_t step;      // the command whose answer is checked
    uint16_t status;  // SCT << 8 | SC
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class EmulatedFirmwareRefusal : public EmulatedFirmware, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EmulatedFirmwareRefusal, Status) {
    const RefusedCase &c = GetParam();
    EXPECT_EQ(run(c.cmds).status[c.step], c.status);
}

std::vector<uint8_t> plainImage() { return qtzemu::testing::firmwareImage(qtzemu::testing::ImageSpec{12288}); }

Cmd withInner(Cmd c, uint32_t cdw14) {
    c.cdw[14] = cdw14;
    return c;
}

std::vector<RefusedCase> refusedCases() {
    const std::vector<uint8_t> image = plainImage();
    Cmd shortData = download(image, 0, 2048);
    shortData.cdw[10] = 0x3FF;  // says 4096 bytes
    Cmd backendIdentify = logPage(1, 0, 0xC2, 4);
    backendIdentify.cdw[14] = 0x06;
    backendIdentify.len = 4096;
    return {
        {"GapBetweenPieces", {download(image, 0, 4096), download(image, 8192, 4096)}, 1, 0x002},
        {"PieceBeforeTheFirst", {download(image, 4096, 4096)}, 0, 0x002},
        {"LengthNotTheDwords", {shortData}, 0, 0x002},
        {"SlotBeyondThree", {download(image, 0, 4096), commit(0x0C)}, 1, 0x106},
        {"BootPartitionAction", {download(image, 0, 4096), commit(0x31)}, 1, 0x002},
        {"ReplaceWithoutImage", {commit(0x09)}, 0, 0x107},
        {"UnknownLog", {logPage(0x7F00AB)}, 0, 0x109},
        {"SmartOfOneNamespace", {logPage(0x7F0002, 1)}, 0, 0x002},
        {"BackendUnknown", {logPage(0x7F0002, 0xFFFFFFFF, 0xC2, 9)}, 0, 0x002},
        // A slot that holds no SSD answers nothing in either direction.
        {"BackendIdentifyOfAnEmptySlot", {withInner(logPage(1, 0, 0xC2, 9), 0x06)}, 0, 0x002},
        {"BackendDownloadToAnEmptySlot", {download(image, 0, 4096, 0xC3, 9)}, 0, 0x002},
        {"BackendCommitToAnEmptySlot", {commit(0x09, 0xC3, 9)}, 0, 0x002},
        {"BackendFormatOfAnEmptySlot", {withInner(commit(0, 0xC3, 9), 0x80)}, 0, 0x002},
        {"BackendReadOfAWrite", {withInner(logPage(0x7F0002, 0xFFFFFFFF, 0xC2, 4), 0x11)}, 0, 0x002},
        {"BackendWriteOfARead", {withInner(commit(0, 0xC3, 4), 0x06)}, 0, 0x002},
        {"BackendFusedBits", {withInner(logPage(0x7F0002, 0xFFFFFFFF, 0xC2, 4), 0x0102)}, 0, 0x002},
        {"BackendOtherOpcode", {withInner(logPage(0x7F0002, 0xFFFFFFFF, 0xC2, 4), 0x09)}, 0, 0x001},
        {"BackendRawImageRefused",
         {download(rawImage(), 0, 4096, 0xC3, 4), download(rawImage(), 4096, 4096, 0xC3, 4), commit(0x09, 0xC3, 4)},
         2, 0x107},
        {"BackendIdentifyAnswers", {backendIdentify}, 0, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, EmulatedFirmwareRefusal, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST_F(EmulatedFirmware, BackendSsdLogsAndFirmware) {
    const std::vector<uint8_t> image = [] {
        qtzemu::testing::ImageSpec spec{6000};
        spec.revision = "EDA7401Q";
        return qtzemu::testing::firmwareImage(spec);
    }();
    Answers smart = run({logPage(0x7F0002, 0xFFFFFFFF, 0xC2, 4)});
    EXPECT_EQ(smart.status[0], 0);
    EXPECT_EQ(smart.data[1] | smart.data[2] << 8, 311);  // the PD's temperature
    EXPECT_EQ(smart.data[3], 100);                       // available spare
    Answers a = run({download(image, 0, 4096, 0xC3, 4), download(image, 4096, 1904, 0xC3, 4), commit(0x0A, 0xC3, 4),
                     logPage(0x7F0003, 0xFFFFFFFF, 0xC2, 4)});
    EXPECT_EQ(a.status[0], 0);
    EXPECT_EQ(a.status[1], 0);
    EXPECT_EQ(a.status[2], 0);
    EXPECT_EQ(a.data[0], 0x02);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(a.data + 16), 8), "EDA7401Q");
    // The controller's own slots did not move.
    EXPECT_EQ(run({logPage(0x7F0003)}).data[0], 0x01);
}

// The image tool writes what the emulated firmware takes, and says so only
// when the file was written.
TEST(EmulatedFirmwareImageTool, WritesTheImageOrFails) {
    qtztest::TempDir dir;
    const std::string tool = qtztest::buildPath("platform/tools/qtzemu-image");
    const std::string path = dir.file("raw.bin");
    qtztest::RunResult r = qtztest::run({tool, "--raw", "--size", "5000", "--revision", "1.0.1046", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path + ": 8192 bytes, revision 1.0.1046\n");
    EXPECT_EQ(r.err, "");
    qtzemu::testing::ImageSpec spec{8192};
    spec.raw = true;
    spec.revision = "1.0.1046";
    const std::vector<uint8_t> expected = qtzemu::testing::firmwareImage(spec);
    EXPECT_EQ(qtztest::readFile(path), std::string(expected.begin(), expected.end()));

    const std::string nowhere = dir.file("missing/raw.bin");
    r = qtztest::run({tool, nowhere});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qtzemu-image: cannot write " + nowhere + "\n");
}

}  // namespace
