// The pair exchange: CBh brings a send block holding a structured request,
// which runs at once; CEh takes its receive block back.
#include <cstring>

#include "request.h"

namespace qtzemu {

namespace {

constexpr uint32_t kSendLength = 0x400;      // CDW10 of CBh
constexpr uint32_t kSendMagic = 0x524B4C5A;  // CDW11 of CBh: "ZLKR"
constexpr uint32_t kPairMagic = 0x005A5451;  // CDW15 of both: "QTZ\0"
constexpr size_t kDataOffset = 16;
constexpr size_t kMaxData = kBlockSize - kDataOffset;

// Reads a little-endian value byte by byte, so p needs no alignment: bytes 34 12 give 0x1234.
uint16_t get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Fills call from the block. call.data points into block, so the caller must keep block alive as
// long as it uses call.
bool parseSendBlock(const Request &req, PairCall &call, uint8_t (&block)[kBlockSize]) {
    std::memset(block, 0, sizeof block);
    const size_t n = req.fromHost(block, sizeof block);
    if (n < kDataOffset || std::memcmp(block, "QTZ", 3) != 0 || block[5] != kDataOffset) return false;
    call.wordCount = block[4] < 4 ? block[4] : 4;
    // All four words are read whatever the count says; those not sent are whatever the block holds
    // there.
    for (int i = 0; i < 4; ++i) call.words[i] = get16(block + 8 + 2 * i);
    size_t length = get16(block + 6);
    if (length > kMaxData) length = kMaxData;
    // The length is also held to what arrived: with 100 bytes received and a length of 200, 84
    // bytes of data remain after the 16-byte header.
    if (length > n - kDataOffset) length = n - kDataOffset;
    call.data = block + kDataOffset;
    call.dataLength = static_cast<uint16_t>(length);
    return true;
}

NvmeStatus pairSend(Ctx &ctx, Request &req) {
    if (req.cdw[10] != kSendLength || req.cdw[11] != kSendMagic || req.cdw[15] != kPairMagic) return kInvalidField;
    PairCall call;
    uint8_t block[kBlockSize];
    Reply reply;
    if (!parseSendBlock(req, call, block)) {
        // A malformed block does not fail the command: the error waits in the reply, and CBh
        // itself completes with success.
        reply.setStatus(kReplyInvalidParameter);
    } else {
        reply.cls = call.words[0];
        reply.sub = call.words[1];
        const PairRow *row = findPair(call.words[0], call.words[1]);
        reply.setStatus(row != nullptr ? row->handler(ctx, call, reply) : kReplyNotSupported);
    }
    reply.applyFault(req.replyFault);
    // Overwrites a reply that was not yet fetched.
    ctx.rt.pending = reply;
    return kSuccess;
}

NvmeStatus pairReceive(Ctx &ctx, Request &req) {
    if (req.cdw[15] != kPairMagic) return kInvalidField;
    Reply reply;
    if (ctx.rt.pending) {
        reply = *ctx.rt.pending;
        // A reply is handed out once; another CEh without a new CBh gets kReplyInvalidRequest.
        ctx.rt.pending.reset();
    } else {
        reply.setStatus(kReplyInvalidRequest);  // nothing was sent
    }
    // The Receive's own fault is applied on top of the one the Send may already have put into the
    // stored reply.
    reply.applyFault(req.replyFault);
    req.toHost(reply.block, sizeof reply.block);
    return kSuccess;
}

}  // namespace qtzemu
