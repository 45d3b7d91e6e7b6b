// What the controllers of a host file answer: Identify, the vendor reads and
// the pair exchange's list requests, byte by byte where the program reads.
#include <gtest/gtest.h>

#include "client.h"

using namespace platformtest;

namespace {

// A field of the reply: a little-endian number of `len` bytes, or a text.
struct Field {
    // Counted from the pointer given to expectFields, which is the start of the received block,
    // head included.
    size_t off;
    size_t len;
    uint64_t value;
    std::string text;
};

// Leaves the text empty, which is how expectFields knows to compare a number.
Field num(size_t off, size_t len, uint64_t value) { return {off, len, value, {}}; }
// The length is taken before the string is moved from, since braced initializers run left to
// right. Zero bytes inside the string count towards it. An empty text would be treated as a
// number.
Field txt(size_t off, std::string text) { return {off, text.size(), 0, std::move(text)}; }

void expectFields(const uint8_t *data, const std::vector<Field> &fields) {
    for (const Field &f : fields) {
        if (!f.text.empty()) {
            EXPECT_EQ(text(data + f.off, f.len), f.text) << "at byte " << f.off;
            continue;
        }
        uint64_t v = 0;
        // Puts the lowest byte first: bytes 00 02 00 00 make 512. Since the result is 64 bits
        // wide, len must not exceed 8.
        for (size_t i = 0; i < f.len; ++i) v |= static_cast<uint64_t>(data[f.off + i]) << (8 * i);
        EXPECT_EQ(v, f.value) << "at byte " << f.off;
    }
}

// One command and what it must answer. A nonzero status goes with an empty field list, because a
// refused command returns no data to compare.
struct ReadCase {
    const char *name;
    Cmd cmd;
    uint16_t status;  // SCT << 8 | SC
    std::vector<Field> fields;
};

// Starts from the controller Identify and replaces the CNS value in dword 10 and the namespace id,
// keeping the rest of that command.
Cmd identify(uint32_t cns, uint32_t nsid) {
    Cmd c = identifyController();
    c.cdw[10] = cns;
    c.nsid = nsid;
    return c;
}

// The explicit length keeps the fourth, zero byte; built from the literal alone, the string would
// end after three letters.
const std::string kHeader = std::string("QTZ\0", 4);

// Vendor reads pack the request into one dword: 0x000201E5 is request 0xE5, sub-operation 1,
// argument 2. Absent objects answer with NVMe status 0 and a code in byte 4, such as 6 for a PD
// and 7 for a VD, while an unknown sub-operation fails in the NVMe status itself.
std::vector<ReadCase> readCases() {
    // In the namespace Identify, bytes 130 and 134 are block sizes as powers of two, 9 for 512 and
    // 12 for 4096. Byte 26 is 0, so the first format is in use.
    return {
        {"IdentifyNamespace", identify(0, 1), 0,
         {num(0, 8, 2097152), num(8, 8, 2097152), num(16, 8, 2097152), num(25, 1, 1), num(26, 1, 0),
          num(30, 1, 0), txt(120, std::string("\x00\xA0\xF1\x00\x00\xC0\xB4\x01", 8)), num(130, 1, 9),
          num(134, 1, 12)}},
        {"IdentifyNamespaceNotAttachedReadsZeros", identify(0, 2), 0, {num(0, 8, 0), num(30, 1, 0)}},
        {"IdentifyNamespaceZeroIsInvalid", identify(0, 0), 0x00B, {}},
        {"IdentifyActiveNamespaceList", identify(2, 0), 0, {num(0, 4, 1), num(4, 4, 0)}},
        {"IdentifyUnknownCns", identify(7, 0), 0x002, {}},
        {"PdInformation", vendorRead(0xE1, 1), 0,
         {txt(0, kHeader), num(4, 1, 0), num(8, 2, 1), num(10, 1, 1), txt(20, "DC NVMe SSD 1920GB    "),
          txt(60, "S5KNA0R100437       "), num(80, 4, 512), txt(84, "EDA7302Q"), num(96, 8, 3750748848),
          num(104, 2, 1), num(106, 2, 1), num(108, 2, 313)}},
        {"PdAbsent", vendorRead(0xE1, 9), 0, {txt(0, "QTZ"), num(4, 1, 6)}},
        {"VdInformation", vendorRead(0xE2, 0), 0,
         {num(4, 1, 0), num(8, 2, 0), num(10, 1, 0), num(12, 1, 1), num(13, 1, 2), num(16, 8, 3750748160),
          num(24, 2, 0), num(26, 2, 1), num(90, 2, 256), num(92, 4, 512), txt(96, std::string("OS_Mirror\0", 10)),
          num(112, 1, 1), num(113, 1, 2)}},
        {"VdAbsent", vendorRead(0xE2, 3), 0, {num(4, 1, 7)}},
        {"BgaStatusOfAnIdleVd", vendorRead(0x02E3, 0), 0, {num(4, 1, 0), num(9, 1, 0), num(10, 1, 0)}},
        {"BgaStatusOfAbsentVd", vendorRead(0x02E3, 5), 0, {num(4, 1, 7)}},
        {"NamespaceInformation", vendorRead(0xE5), 0,
         {num(4, 1, 0), num(8, 1, 1), num(9, 1, 1), num(10, 2, 0), num(12, 1, 5), num(13, 1, 0), num(15, 1, 9),
          num(16, 4, 512), num(24, 8, 2097152), num(104, 1, 2), num(108, 1, 1), num(112, 4, 4096),
          num(200, 8, 0)}},
        {"NamespacesOfVd0", vendorRead(0x000001E5), 0, {num(4, 1, 0), num(8, 1, 1), num(104, 1, 2)}},
        {"NamespacesOfAllVds", vendorRead(0x00FF01E5), 0, {num(4, 1, 0), num(8, 1, 1), num(104, 1, 2)}},
        {"NamespacesOfAbsentVd", vendorRead(0x000201E5), 0, {num(4, 1, 7)}},
        {"Nmic", vendorRead(0x000205E5), 0, {num(4, 1, 0), num(8, 1, 1), num(9, 1, 3)}},
        {"NmicOfAbsentNamespace", vendorRead(0x000905E5), 0, {num(4, 1, 4)}},
        {"UnknownVendorSubOperation", vendorRead(0x33E0), 0x002, {}},
    };
}

// GoogleTest finds this by the parameter's type, so it has to stay in the namespace of ReadCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class Reads : public ::testing::TestWithParam<ReadCase> {};

}  // namespace

TEST_P(Reads, AnswerFromTheModel) {
    const ReadCase &c = GetParam();
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [&] { return admin("nvmeMgmt-vmhba2", c.cmd); });
    ASSERT_EQ(r.invoke, 0);
    // Type and code are joined as in the table: type 0 with code 0x0B gives 0x00B.
    EXPECT_EQ(r.sct() << 8 | r.sc(), c.status);
    EXPECT_EQ(r.status != 0, c.status != 0);
    if (c.status != 0) {
        // A refused command must leave the caller's buffer as it was.
        EXPECT_FALSE(r.touched);
    }
    expectFields(r.data, c.fields);
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(FullHost, Reads, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase> &i) { return i.param.name; });

namespace {

// There is no status member because both halves of the exchange must succeed; a refusal is
// expected as a code in byte 4 of the block.
struct PairCase {
    const char *name;
    std::vector<uint16_t> words;
    std::vector<uint8_t> data;
    std::vector<Field> fields;  // of the receive block
};

// A list request header: first id, records asked for, and room for them.
std::vector<uint8_t> listRequest(uint16_t start, uint8_t count, size_t recordSize) {
    // A 16-byte header plus room for the records: two PDs of 104 bytes make 224. The start id is
    // stored low byte first.
    std::vector<uint8_t> d(16 + count * recordSize, 0);
    d[2] = 2;
    d[4] = static_cast<uint8_t>(start);
    d[5] = static_cast<uint8_t>(start >> 8);
    d[6] = count;
    return d;
}

// List replies have their own 16-byte header after the 8-byte head, so records start at byte 24
// and the second PD is at 24 + 104. Byte 8 + 7 is the number returned and 8 + 8 the next id:
// asking for four from id 2 returns one, with 3 as the next id.
std::vector<PairCase> pairCases() {
    return {
        {"ControllerInformation", {0xE0, 0}, {}, {txt(0, "QTZ"), num(4, 1, 0), num(8 + 25, 1, 4), num(164, 1, 0x0A)}},
        {"PdList", {0xE1, 0}, listRequest(0, 2, 104),
         {num(4, 1, 0), num(8 + 4, 2, 0), num(8 + 6, 1, 2), num(8 + 7, 1, 2), num(8 + 8, 2, 2), num(24, 2, 0),
          num(24 + 104, 2, 1)}},
        {"PdListStopsAtTheLastPd", {0xE1, 0}, listRequest(2, 4, 104),
         {num(4, 1, 0), num(8 + 7, 1, 1), num(8 + 8, 2, 3), num(24, 2, 2)}},
        {"PdListOfAbsentPd", {0xE1, 0}, listRequest(7, 1, 104), {num(4, 1, 6)}},
        {"VdList", {0xE2, 0}, listRequest(0, 1, 176), {num(4, 1, 0), num(8 + 7, 1, 1), num(24 + 5, 1, 2)}},
        {"VdListOfAbsentVd", {0xE2, 0}, listRequest(1, 1, 176), {num(4, 1, 7)}},
        {"VdBgaList", {0xE3, 2}, listRequest(0, 1, 8), {num(4, 1, 0), num(8 + 7, 1, 1), num(24 + 1, 1, 0)}},
        {"NamespacesOfVd", {0xE5, 1, 0}, {}, {num(4, 1, 0), num(8, 1, 1), num(104, 1, 2)}},
        {"ListWithoutHeader", {0xE1, 0}, {}, {num(4, 1, 4)}},
        {"UnknownRequest", {0xE0, 0x55}, {}, {txt(0, "QTZ"), num(4, 1, 5)}},
    };
}

void PrintTo(const PairCase &c, std::ostream *os) { *os << c.name; }

class PairRequests : public ::testing::TestWithParam<PairCase> {};

}  // namespace

TEST_P(PairRequests, ReceiveBlockFromTheModel) {
    const PairCase &c = GetParam();
    Host host("full.json");
    const PairResult r = inChild<PairResult>(host.env(), [&] { return pair("nvmeMgmt-vmhba2", c.words, c.data); });
    // Both statuses are asserted first, since the block is worth comparing only after a completed
    // exchange.
    ASSERT_EQ(r.send.status, 0u);
    ASSERT_EQ(r.receive.status, 0u);
    expectFields(r.receive.data, c.fields);
}

INSTANTIATE_TEST_SUITE_P(FullHost, PairRequests, ::testing::ValuesIn(pairCases()),
                         [](const ::testing::TestParamInfo<PairCase> &i) { return i.param.name; });

TEST(PairExchange, SendBlockWithBadDwordsIsRefused) {
    Host host("full.json");
    const AdminResult r = inChild<AdminResult>(host.env(), [] {
        // Starts from a valid send block and clears just dword 11, so the refusal can be put down
        // to that dword.
        Cmd send = pairSendCmd({0xE0, 0});
        send.cdw[11] = 0;
        return admin("nvmeMgmt-vmhba2", send);
    });
    EXPECT_EQ(r.sct() << 8 | r.sc(), 0x002);
    EXPECT_NE(r.status, 0u);
}

TEST(PairExchange, ReceiveTakesTheReplyOnce) {
    Host host("full.json");
    const PairResult r = inChild<PairResult>(host.env(), [] {
        PairResult out;
        // pair() already collects the reply, and its Receive is stored under send. The Receive
        // after it finds nothing left and answers 3, as if no send had been made.
        out.send = pair("nvmeMgmt-vmhba2", {0xE0, 0}).receive;
        out.receive = admin("nvmeMgmt-vmhba2", pairReceiveCmd());
        return out;
    });
    EXPECT_EQ(r.send.data[4], 0);
    EXPECT_EQ(r.receive.data[4], 3);
}
