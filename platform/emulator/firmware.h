// Firmware of an emulated controller or backend SSD: images staged by Firmware
// Image Download, checked by the SP commit (raw images) and put into a slot by
// Firmware Commit, and the firmware slot log.
//
// An image starts with a header of its own: 8 bytes of magic ("QTZFWIMG" for
// an image of the controller or an SSD, "QTZRAWIM" for a raw controller image,
// which needs a good SP commit first), the 8-byte revision text, then the
// revision as four 16-bit little-endian numbers (major, minor, OEM, build).
// Anything else is an image the firmware refuses at commit.
//
// Staging lives in this process only (a flash runs within one process): the
// image is not kept, only its length, its CRC register and its header, so a
// large image costs no memory here.
#pragma once

#include <cstdint>
#include <string>

#include "model.h"
#include "request.h"

namespace qtzemu {

constexpr size_t kImageHeaderSize = 24;
constexpr uint8_t kFirmwareSlots = 3;  // what Identify reports in FRMW

// Status codes of the firmware commands (status code type 1).
constexpr NvmeStatus kInvalidFirmwareSlot = 0x106;
constexpr NvmeStatus kInvalidFirmwareImage = 0x107;
constexpr NvmeStatus kInvalidLogPage = 0x109;

// What a Firmware Image Download or Commit works on: the controller itself,
// or one backend SSD behind it.
struct FirmwareTarget {
    Controller &ctrl;
    Pd *ssd;  // none: the controller
};

// Firmware Image Download: the dwords of the command and its data.
NvmeStatus downloadFirmware(const FirmwareTarget &target, const Request &req);
// Firmware Commit with CDW10 (slot, action, boot partition); sets changed
// when the model changed.
NvmeStatus commitFirmware(FirmwareTarget target, uint32_t cdw10, bool &changed);
// The vendor SP commit of a raw image: the image type and the CRC the host
// computed. Returns the reply's status byte (0 when taken, else the code the
// command is refused with); a bad CRC also marks the staged image refused.
uint8_t spCommitFirmware(const Controller &c, uint8_t type, uint32_t sign, uint32_t crc);

// The firmware slot log (log 03h) of the target.
void firmwareSlotLog(const FirmwareTarget &target, uint8_t *out, size_t size);
// The revision the target runs (Identify FR).
std::string runningRevision(const FirmwareTarget &target);

}  // namespace qtzemu
