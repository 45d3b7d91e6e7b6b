// The blocks of the pair exchange, built and read without a controller.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "device/common/pair_device.h"

namespace {

// Checks the pair exchange in three steps: building the send block with its command dwords,
// building the receive dwords, and reading a reply block. The send and reply cases are tables of
// rows, each run by one parameterized test that works out the expected bytes itself. The buffers
// are filled with marker bytes first, so a byte that is wrongly left alone or wrongly written
// shows up.
struct SendRow {
    const char *name;
    std::vector<QTZ_U32> words;  // empty with nullWords: no words at all
    bool nullWords;
    std::vector<unsigned char> data;
    QTZ_U16 inLength;  // what the caller says
    QTZ_U32 cdw12;
    QTZ_U32 cdw13;
    // The number of words carried, at most 4: five words given still yield 4.
    QTZ_U8 cmdLength;
    // The low 16 bits of each word, so 0x1234E0 becomes 0x34E0.
    std::vector<QTZ_U16> vendorCmd;
    QTZ_U16 dataLength;
};

void PrintTo(const SendRow &row, std::ostream *os) { *os << row.name; }

class SendBlock : public ::testing::TestWithParam<SendRow> {};

TEST_P(SendBlock, CarriesTheRequest)
{
    const SendRow &row = GetParam();
    QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE];
    memset(block, 0xEE, sizeof(block));  // stale bytes of an earlier request
    QTZ_U32 cdws[QTZ_PAIR_CDWS];
    // A null pointer is passed only when the row has neither data nor a length. The row with one
    // byte and length 0 passes a real pointer, and its byte must not show up in CDW13.
    const void *in = row.data.empty() && row.inLength == 0 ? nullptr : row.data.data();
    QTZ_U16 carried = PairCMD_buildSend(block, cdws, row.nullWords ? nullptr : row.words.data(),
                                        (QTZ_U8)row.words.size(), in, row.inLength);
    EXPECT_EQ(carried, row.dataLength);
    const QTZ_U32 expectedCdws[QTZ_PAIR_CDWS] = {0x400, 0x524B4C5A, row.cdw12, row.cdw13, 0,
                                                 0x005A5451};
    for (int i = 0; i < QTZ_PAIR_CDWS; i++)
        EXPECT_EQ(cdws[i], expectedCdws[i]) << "CDW" << 10 + i;

    // Starts from zeros, so the comparison of the whole block also demands that byte 3, unused
    // word slots and the space behind the data are cleared.
    std::vector<unsigned char> expected(QTZ_PAIR_BLOCK_SIZE, 0);
    expected[0] = 'Q';
    expected[1] = 'T';
    expected[2] = 'Z';
    expected[4] = row.cmdLength;
    // The data starts at byte 16, after an 8-byte header and four 16-bit words; lengths and words
    // are stored low byte first.
    expected[5] = 16;
    expected[6] = row.dataLength & 0xFF;
    expected[7] = row.dataLength >> 8;
    for (size_t i = 0; i < row.vendorCmd.size(); i++) {
        expected[8 + 2 * i] = row.vendorCmd[i] & 0xFF;
        expected[9 + 2 * i] = row.vendorCmd[i] >> 8;
    }
    for (size_t i = 0; i < row.dataLength; i++)
        expected[16 + i] = row.data[i];
    EXPECT_EQ(std::vector<unsigned char>(block, block + QTZ_PAIR_BLOCK_SIZE), expected);
}

// Counts up from first and wraps after 255, so bytes(4096, 1) has 0 at index 255.
std::vector<unsigned char> bytes(size_t n, unsigned char first)
{
    std::vector<unsigned char> b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (unsigned char)(first + i);
    return b;
}

// CDW12 holds the first word in its low half and the second above it: 0xE3 and 0x04 give
// 0x000400E3. The data limit of 4080 is the 4096-byte block less the 16 bytes before the data.
INSTANTIATE_TEST_SUITE_P(
    Requests, SendBlock,
    ::testing::Values(
        SendRow{"ThreeWordsNoData", {0xE3, 0x04, 7}, false, {}, 0, 0x000400E3, 0, 3,
                {0xE3, 0x04, 0x07, 0}, 0},
        SendRow{"FiveWordsCarryFour", {0xE2, 0x01, 2, 3, 4}, false, {}, 0, 0x000100E2, 0, 4,
                {0xE2, 0x01, 2, 3}, 0},
        SendRow{"DataFirstByteInCdw13", {0xFE, 0x04}, false, bytes(8, 5), 8, 0x000400FE, 5u << 16,
                2, {0xFE, 0x04}, 8},
        SendRow{"OneWordSecondCountsZero", {0xE4}, false, {}, 0, 0x000000E4, 0, 1, {0xE4}, 0},
        SendRow{"NoWords", {}, true, {}, 0, 0, 0, 0, {}, 0},
        SendRow{"LowHalvesOnly", {0x1234E0, 0xABCD0001}, false, {}, 0, 0x000134E0, 0, 2,
                {0x34E0, 0x0001}, 0},
        SendRow{"EmptyDataLeavesCdw13Zero", {0xE0, 0x02}, false, {9}, 0, 0x000200E0, 0, 2,
                {0xE0, 0x02}, 0},
        SendRow{"LongDataCutTo4080", {0xE0, 0x02}, false, bytes(4096, 1), 4096, 0x000200E0,
                1u << 16, 2, {0xE0, 0x02}, 4080}));

// A length of 16 with a null buffer counts as no data: nothing is carried and CDW13 stays 0.
TEST(SendBlock, DataWithoutBufferIsNotRead)
{
    QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE];
    QTZ_U32 cdws[QTZ_PAIR_CDWS];
    QTZ_U32 words[2] = {0xE0, 0x02};
    EXPECT_EQ(PairCMD_buildSend(block, cdws, words, 2, nullptr, 16), 0);
    EXPECT_EQ(cdws[3], 0u);
}

TEST(ReceiveBlock, CommandDwordsCarryOnlyTheSign)
{
    QTZ_U32 cdws[QTZ_PAIR_CDWS];
    // Filled with ones so that a dword the builder forgets to set cannot pass as 0.
    memset(cdws, 0xFF, sizeof(cdws));
    PairCMD_buildReceive(cdws);
    const QTZ_U32 expected[QTZ_PAIR_CDWS] = {0, 0, 0, 0, 0, 0x005A5451};
    for (int i = 0; i < QTZ_PAIR_CDWS; i++)
        EXPECT_EQ(cdws[i], expected[i]);
}

struct ReplyRow {
    const char *name;
    const char *sign;
    QTZ_U8 status;
    QTZ_U16 outLength;
    QTZ_U32 result;
    // Bytes expected in the caller's buffer; 0 whenever the result is not 0.
    size_t copied;
};

void PrintTo(const ReplyRow &row, std::ostream *os) { *os << row.name; }

class ReceiveReply : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(ReceiveReply, ResultAndCopy)
{
    const ReplyRow &row = GetParam();
    QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE];
    // A running pattern makes a copy from the wrong offset visible; the sign and status then
    // overwrite its first five bytes.
    for (size_t i = 0; i < sizeof(block); i++)
        block[i] = (QTZ_U8)(i * 3);
    // Three-letter signs bring their terminating zero as the fourth byte. The row with 0x7f there
    // still succeeds, so only three bytes are compared.
    memcpy(block, row.sign, 4);
    block[4] = row.status;
    // Larger than the longest copy of 4088 bytes, so a write past the limit lands on a marker byte
    // and is caught.
    std::vector<unsigned char> out(5000, 0xAB);
    EXPECT_EQ(PairCMD_readReply(block, out.data(), row.outLength), row.result);
    for (size_t i = 0; i < out.size(); i++) {
        unsigned char want = i < row.copied ? block[8 + i] : 0xAB;
        ASSERT_EQ(out[i], want) << "byte " << i;
    }
}

// The reply's data starts at byte 8, which leaves 4096 - 8 = 4088 bytes to copy. A wrong sign
// gives 1, and a controller status such as 0x33 is returned as it is.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReceiveReply,
    ::testing::Values(ReplyRow{"Success", "QTZ\x7f", 0, 160, 0, 160},
                      ReplyRow{"SuccessNoCopyWanted", "QTZ", 0, 0, 0, 0},
                      ReplyRow{"CopyCutTo4088", "QTZ", 0, 4096, 0, 4088},
                      ReplyRow{"ControllerRefused", "QTZ", 0x33, 160, 0x33, 0},
                      ReplyRow{"OtherSign", "ABC", 0, 160, 1, 0},
                      ReplyRow{"SignInOtherCase", "qtz", 0, 160, 1, 0}));

// A good reply still gives 0 when there is nowhere to copy its data, even with a length of 100.
TEST(ReceiveReply, NoOutputBuffer)
{
    QTZ_U8 block[QTZ_PAIR_BLOCK_SIZE] = {'Q', 'T', 'Z', 0, 0};
    EXPECT_EQ(PairCMD_readReply(block, nullptr, 100), 0u);
}

}  // namespace
