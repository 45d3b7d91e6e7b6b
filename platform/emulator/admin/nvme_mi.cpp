// The controller's management endpoint in band: NVMe-MI Send (1Dh) brings a
// message, which runs at once and stages its response; NVMe-MI Receive (1Eh)
// takes the response away. NVMe-MI commands read and write the VPD; NVMe
// admin commands run against the controller's own state.
#include <algorithm>
#include <cstring>
#include <vector>

#include "nvme_mi.h"
#include "records.h"
#include "request.h"

namespace qtzemu {

namespace {

constexpr NvmeStatus kCommandSequenceError = 0x00C;
constexpr uint8_t kRorResponse = 0x80;
// The admin commands a message may carry: they only read.
constexpr uint8_t kBackendPassthruRead = 0xC2;
constexpr uint8_t kCarriedAdmin[] = {0x02, 0x06, kBackendPassthruRead};
// A status value of 0x001 becomes 0x00020000 in the dword, which leaves the bits below 17 clear.
constexpr unsigned kCompletionStatusShift = 17;  // completion dword 3: status field from bit 17

// A VPD Read or Write must lie within the VPD.
bool withinVpd(uint32_t offset, uint32_t length) { return offset <= kVpdSize && length <= kVpdSize - offset; }

void runMiCommand(Ctx &ctx, const std::vector<uint8_t> &message, MiResponse &r) {
    nvmemi_command_request_message request;
    // The fixed part must be there before it is copied. This check also keeps the size subtraction
    // in the write case from wrapping below zero.
    if (message.size() < NVMEMI_COMMAND_DATA_OFFSET) {
        r.status = NVMEMI_STATUS_INVALID_COMMAND_SIZE;
        return;
    }
    // Copies the fixed part alone, so the rest of the struct stays uninitialised and must not be
    // read. Write data is taken from the message itself.
    std::memcpy(&request, message.data(), NVMEMI_COMMAND_DATA_OFFSET);
    const uint32_t offset = request.Request_DW0, length = request.Request_DW1;
    switch (request.Opcode) {
    case NVMEMI_OPCODE_VPD_READ: {
        // The range is checked before any iterator is formed from it. Comparing length with the
        // room left, not adding it to offset, means that offset 0xFFFFFFFF with length 2 is
        // refused where a 32-bit sum would wrap to 1.
        if (!withinVpd(offset, length)) {
            r.status = NVMEMI_STATUS_INVALID_PARAMETER;
            return;
        }
        const std::vector<uint8_t> vpd = areaOf(ctx.ctrl.vpd, kVpdSize, kErasedVpd);
        r.data.assign(vpd.begin() + offset, vpd.begin() + offset + length);
        return;
    }
    case NVMEMI_OPCODE_VPD_WRITE: {
        if (!withinVpd(offset, length)) {
            r.status = NVMEMI_STATUS_INVALID_PARAMETER;
            return;
        }
        // The length is the host's claim. It is held against the bytes that really arrived, or the
        // copy would read past the end of the message.
        if (length > message.size() - NVMEMI_COMMAND_DATA_OFFSET) {
            r.status = NVMEMI_STATUS_INVALID_INPUT_DATA_SIZE;
            return;
        }
        // The change is made on a copy of the whole area, so bytes outside the written range keep
        // their values. The iterators rely on that copy holding kVpdSize bytes.
        std::vector<uint8_t> vpd = areaOf(ctx.ctrl.vpd, kVpdSize, kErasedVpd);
        std::copy_n(message.begin() + NVMEMI_COMMAND_DATA_OFFSET, length, vpd.begin() + offset);
        ctx.ctrl.vpd = HexBytes{std::move(vpd)};
        // Set by a write alone: a read, or a refused write, returns without marking the state as
        // changed.
        ctx.changed = true;
        return;
    }
    default:
        r.status = NVMEMI_STATUS_INVALID_OPCODE;
        return;
    }
}

// Returns the status of the Send itself: not success when the message
// cannot be delivered, and then no response is staged.
NvmeStatus runAdminCommand(Ctx &ctx, const std::vector<uint8_t> &message, MiResponse &r) {
    nvmemi_admin_command_request_message request;
    std::memset(&request, 0, sizeof request);
    if (message.size() < NVMEMI_ADMIN_REQUEST_DATA_OFFSET) {
        r.status = NVMEMI_STATUS_INVALID_COMMAND_SIZE;
        return kSuccess;
    }
    std::memcpy(&request, message.data(), std::min(message.size(), sizeof request));
    // A backend pass-through goes to the SSD on the RC/Slot of SQE dword 1.
    // With no SSD there the endpoint has nowhere to deliver it: the Send
    // fails as the pass-through itself does, rather than stage a response
    // of zero data that reads as an answer.
    if (request.Opcode == kBackendPassthruRead && ctx.ctrl.ssdOn(request.Submission_Queue_Entry_Dword1) == nullptr)
        return kInvalidField;
    uint8_t data[NVMEMI_ADMIN_DATA_SIZE] = {};
    NvmeStatus status = kInvalidOpcode;
    Request inner;
    const uint8_t *const carried = std::find(std::begin(kCarriedAdmin), std::end(kCarriedAdmin), request.Opcode);
    if (carried != std::end(kCarriedAdmin)) {
        inner.opc = request.Opcode;
        inner.nsid = request.Submission_Queue_Entry_Dword1;
        inner.cdw2 = request.Submission_Queue_Entry_Dword2;
        inner.cdw[1] = request.Submission_Queue_Entry_Dword1;
        inner.cdw[2] = request.Submission_Queue_Entry_Dword2;
        inner.cdw[3] = request.Submission_Queue_Entry_Dword3;
        inner.cdw[4] = request.Submission_Queue_Entry_Dword4;
        inner.cdw[5] = request.Submission_Queue_Entry_Dword5;
        inner.cdw[8] = request.Submission_Queue_Entry_Dword8;
        inner.cdw[9] = request.Submission_Queue_Entry_Dword9;
        inner.cdw[10] = request.Submission_Queue_Entry_Dword10;
        inner.cdw[11] = request.Submission_Queue_Entry_Dword11;
        inner.cdw[12] = request.Submission_Queue_Entry_Dword12;
        inner.cdw[13] = request.Submission_Queue_Entry_Dword13;
        inner.cdw[14] = request.Submission_Queue_Entry_Dword14;
        inner.cdw[15] = request.Submission_Queue_Entry_Dword15;
        inner.direction = 1;
        inner.data = data;
        inner.length = sizeof data;
        status = findAdmin(inner.opc)->handler(ctx, inner);
    }
    // The endpoint delivered the command: its own outcome is in the completion.
    r.completion[0] = inner.result;
    r.completion[2] = static_cast<uint32_t>(status) << kCompletionStatusShift;
    const uint32_t wanted = request.Data_Length;
    const size_t staged = wanted == 0 || wanted > sizeof data ? sizeof data : wanted;
    r.data.assign(data, data + staged);
    return kSuccess;
}

}  // namespace

NvmeStatus miSend(Ctx &ctx, Request &req) {
    if (req.direction != 0) return kInvalidField;
    // A response staged by an earlier Send answers no later message.
    ctx.rt.miResponse.reset();
    // The message is the transfer, of its own length: CDW11 rounds it down.
    std::vector<uint8_t> message(req.length);
    message.resize(req.fromHost(message.data(), message.size()));
    if (message.size() < sizeof(nvmemi_message_header)) return kInvalidField;
    nvmemi_message_header header;
    std::memcpy(&header, message.data(), sizeof header);
    MiResponse r;
    r.header[0] = header.Byte0;
    r.header[1] = static_cast<uint8_t>(header.Byte1 | kRorResponse);
    switch (nvmemi_msg_type(&header)) {
    case NVMEMI_MSG_TYPE_MI_COMMAND:
        runMiCommand(ctx, message, r);
        break;
    case NVMEMI_MSG_TYPE_ADMIN_COMMAND:
        if (const NvmeStatus refused = runAdminCommand(ctx, message, r)) return refused;
        break;
    default:
        r.status = NVMEMI_STATUS_INVALID_PARAMETER;
        break;
    }
    ctx.rt.miResponse = std::move(r);
    return kSuccess;
}

// Takes the staged response once. A wrong direction is refused before the slot is touched, so the
// response can still be fetched afterwards.
NvmeStatus miReceive(Ctx &ctx, Request &req) {
    if (req.direction != 1) return kInvalidField;
    if (!ctx.rt.miResponse) return kCommandSequenceError;
    const MiResponse r = std::move(*ctx.rt.miResponse);
    // Moving out of an optional does not empty it. Without the reset a second Receive would find a
    // moved-from response and not the sequence error.
    ctx.rt.miResponse.reset();
    // The Receive's length tells the layout: an admin response or a command response.
    const bool admin = req.length >= NVMEMI_ADMIN_RECEIVE_SIZE;
    const size_t dataOffset = admin ? NVMEMI_ADMIN_RESPONSE_DATA_OFFSET : NVMEMI_RESPONSE_DATA_OFFSET;
    // Never smaller than the data offset, even for a short Receive, so that the room for data
    // computed below cannot wrap below zero.
    std::vector<uint8_t> block(std::max<size_t>(req.length, dataOffset), 0);
    std::memcpy(block.data(), r.header, sizeof r.header);
    block[offsetof(nvmemi_command_response_message, Status_Response)] = r.status;
    if (admin) {
        put32(block.data() + offsetof(nvmemi_admin_command_response_message, Completion_Queue_Entry_Dword0),
              r.completion[0]);
        put32(block.data() + offsetof(nvmemi_admin_command_response_message, Completion_Queue_Entry_Dword1),
              r.completion[1]);
        put32(block.data() + offsetof(nvmemi_admin_command_response_message, Completion_Queue_Entry_Dword3),
              r.completion[2]);
    }
    // Data beyond the block is cut off, and a block longer than the data keeps its zeros at the
    // end.
    std::copy_n(r.data.begin(), std::min(r.data.size(), block.size() - dataOffset), block.begin() + dataOffset);
    req.toHost(block.data(), block.size());
    return kSuccess;
}

}  // namespace qtzemu
