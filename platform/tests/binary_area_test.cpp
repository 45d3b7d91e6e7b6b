// Binary areas of a controller: kept in the host file as hexadecimal text,
// written by the vendor data write (C7h), read by a vendor log page.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// The low byte of CDW10 is the log page id, and the upper half is the number of dwords less one:
// 0x03FF asks for 1024 dwords, or 4096 bytes.
Cmd spiRead(uint32_t cdw10 = 0x03FF00C0) {
    Cmd c;
    c.opc = 0x02;
    c.cdw[10] = cdw10;
    return c;
}

// Here CDW10 is a plain dword count, not one less: 0x400 stands for 4096 bytes. It stays fixed
// whatever the size of `data`, so a test that wants another count sets it afterwards. The length
// is taken before the vector is moved from.
Cmd vendorDataWrite(uint32_t cdw12, std::vector<uint8_t> data) {
    Cmd c;
    c.opc = 0xC7;
    c.dir = 0;
    c.cdw[10] = 0x400;
    c.cdw[12] = cdw12;
    c.len = static_cast<uint32_t>(data.size());
    c.in = std::move(data);
    return c;
}

// Starts 1, 8, 15, 22, which is 01 08 0f 16 in hexadecimal. The values repeat after 256 bytes.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

}  // namespace

TEST(SpiArea, AbsentAreaReadsAsErasedFlash) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", spiRead()); });
    ASSERT_EQ(r.status, 0u);
    for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(r.data[i], 0xFF) << "at byte " << i;
}

TEST(SpiArea, WriteIsKeptInTheHostFileAndReadBack) {
    Host host("full.json");
    const std::vector<uint8_t> bytes = pattern(4096);
    const AdminResult w =
        inChild<AdminResult>(host.env(), [&] { return admin("nvmeMgmt-vmhba2", vendorDataWrite(0x08E0, bytes)); });
    ASSERT_EQ(w.status, 0u);
    // The first four bytes of the pattern are enough to show that the area is stored as lowercase
    // hexadecimal text.
    EXPECT_NE(qtztest::readFile(host.path).find("\"spi_area\": \"01080f16"), std::string::npos);
    // A later process reads what the write left, and a shorter read gets the first bytes.
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", spiRead()); });
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + 4096), bytes);
    const AdminResult part = inChild<AdminResult>(host.env(), [] {
        // The dword count and the buffer length are lowered together: 0x0003 means four dwords,
        // hence 16 bytes.
        Cmd c = spiRead(0x000300C0);  // four dwords
        c.len = 16;
        return admin("nvmeMgmt-vmhba2", c);
    });
    EXPECT_EQ(std::vector<uint8_t>(part.data, part.data + 16), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
}

// The pattern begins with 1, so a first byte of 0xFF shows that the write to vmhba2 did not reach
// vmhba3.
TEST(SpiArea, ReadOfTheOtherControllerIsItsOwn) {
    Host host("full.json");
    inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", vendorDataWrite(0x08E0, pattern(4096))); });
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba3", spiRead()); });
    EXPECT_EQ(r.data[0], 0xFF);
}

TEST(SpiArea, VpdWriteTakesTheFirst256BytesAndTheVpdReadSeesThem) {
    Host host("full.json");
    // More than the 256 bytes the request takes, so that a write running past the VPD would show
    // up in the last check of this test.
    const std::vector<uint8_t> bytes = pattern(300);
    const AdminResult w = inChild<AdminResult>(host.env(), [&] {
        Cmd c = vendorDataWrite(0, bytes);
        // 0x40 dwords are 256 bytes, while the command's length stays at 300.
        c.cdw[10] = 0x40;
        return admin("nvmeMgmt-vmhba2", c);
    });
    ASSERT_EQ(w.status, 0u);
    const AdminResult r = inChild<AdminResult>(host.env(), [] {
        Cmd c = spiRead(0x003F00C0);  // 64 dwords
        c.len = 256;
        return admin("nvmeMgmt-vmhba2", c);
    });
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + 256), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 256));
    // Beyond the VPD the area keeps what it held.
    const AdminResult all = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", spiRead()); });
    for (size_t i = 256; i < 4096; ++i) ASSERT_EQ(all.data[i], 0xFF) << "at byte " << i;
}

TEST(VendorDataWrite, UnknownRequestIsInvalidFieldAndChangesNothing) {
    Host host("full.json");
    const std::string before = qtztest::readFile(host.path);
    const AdminResult r =
        inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", vendorDataWrite(0x55E0, pattern(64))); });
    // Status code type and status code joined into one number: type 0, code 2 is the NVMe status
    // Invalid Field in Command.
    EXPECT_EQ(r.sct() << 8 | r.sc(), 0x002);
    EXPECT_EQ(qtztest::readFile(host.path), before);
}

namespace {

// `value` is inserted into the JSON as it stands, so text cases bring their own quotes and a bare
// number can be tried as well.
struct AreaCase {
    const char *name;
    std::string value;  // JSON value of spi_area
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures, so it
// has to stay in the namespace of AreaCase.
void PrintTo(const AreaCase &c, std::ostream *os) { *os << c.name; }

class HexArea : public ::testing::TestWithParam<AreaCase> {};

// The smallest host these cases need: one adapter, with the area as its last member.
std::string hostWithArea(const std::string &value) {
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2", "spi_area": )" + value + "}]}";
}

}  // namespace

TEST_P(HexArea, ReadByTheHostFileReader) {
    const AreaCase &c = GetParam();
    qtztest::TempDir dir;
    const std::string path = dir.file("host.json");
    qtztest::writeFile(path, hostWithArea(c.value));
    const AdminResult r = inChild<AdminResult>({{"QTZEMU_HOST", path}}, [] { return admin("nvmeMgmt-vmhba2", spiRead()); });
    // A host file that is refused shows up as a failure to open the handle, before any command is
    // sent, so `init` is compared and not the command's status.
    EXPECT_EQ(r.init == 0, c.accepted);
}

// 8192 digits make exactly the 4096 bytes of the area, and 8194 are one byte too many. "Signed"
// guards against number parsing that would accept a minus sign. The last argument names each test
// after its case, so case names must be valid in GoogleTest names, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Texts, HexArea,
    ::testing::Values(AreaCase{"Empty", "\"\"", true}, AreaCase{"MixedCase", "\"0aFf\"", true},
                      AreaCase{"Whole", "\"" + std::string(8192, 'e') + "\"", true},
                      AreaCase{"OddLength", "\"abc\"", false}, AreaCase{"NotHex", "\"0g\"", false},
                      AreaCase{"Signed", "\"-1\"", false}, AreaCase{"NotText", "12", false},
                      AreaCase{"TooLong", "\"" + std::string(8194, '0') + "\"", false}),
    [](const ::testing::TestParamInfo<AreaCase> &i) { return i.param.name; });

TEST(HexArea, ShortAreaIsPaddedAndWrittenBackAsHex) {
    Host host("full.json");
    // An area of three bytes: the rest reads as erased flash.
    std::string text = qtztest::readFile(host.path);
    // Has to match the text in full.json exactly; if it is not found, replace throws
    // std::out_of_range and the test fails.
    const std::string key = "\"signature\": \"nvmeMgmt-vmhba2\",";
    text.replace(text.find(key), key.size(), key + " \"spi_area\": \"00ff7A\",");
    qtztest::writeFile(host.path, text);
    const AdminResult r = inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", spiRead()); });
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + 5), (std::vector<uint8_t>{0x00, 0xFF, 0x7A, 0xFF, 0xFF}));
    // Two bytes overwrite the start and the third keeps its 7A. The file then holds abcd7a
    // followed by ff padding, with the digits that were written in upper case now in lower case.
    inChild<AdminResult>(host.env(), [] { return admin("nvmeMgmt-vmhba2", vendorDataWrite(0x08E0, {0xAB, 0xCD})); });
    EXPECT_NE(qtztest::readFile(host.path).find("\"spi_area\": \"abcd7aff"), std::string::npos);
}
