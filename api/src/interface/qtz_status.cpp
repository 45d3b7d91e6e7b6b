/* The one line printed for a non-zero status word. */
#include <stdio.h>

#include "qtz_api.h"

namespace {

// Indexed directly by status code, so a text's position is its code: the first entry is 00h and
// the last 1Fh. The nullptr holds the place of 17h; without it each later text would move down by
// one, and 18h would print the keep-alive text.
const char *const kGeneric[] = {
    "Successful Completion",
    "Invalid Command Opcode",
    "Invalid Field in Command",
    "Command ID Conflict",
    "Data Transfer Error",
    "Commands Aborted due to Power Loss Notification",
    "Internal Error",
    "Command Abort Requested",
    "Command Aborted due to SQ Deletion",
    "Command Aborted due to Failed Fused Command",
    "Command Aborted due to Missing Fused Command",
    "Invalid Namespace or Format",
    "Command Sequence Error",
    "Invalid SGL Segment Descriptor",
    "Invalid Number of SGL Descriptors",
    "Data SGL Length Invalid",
    "Metadata SGL Length Invalid",
    "SGL Descriptor Type Invalid",
    "Invalid Use of Controller Memory Buffer",
    "PRP Offset Invalid",
    "Atomic Write Unit Exceeded",
    "Operation Denied",
    "SGL Offset Invalid",
    nullptr, /* 17h reserved */
    "Host Identifier Inconsistent Format",
    "Keep Alive Timeout Expired",
    "Keep Alive Timeout Invalid",
    "Command Aborted due to Preempt and Abort",
    "Sanitize Failed",
    "Sanitize In Progress",
    "SGL Data Block Granularity Invalid",
    "Command Not Supported for Queue in CMB",
};

// Carries on the generic codes from 80h, so entry 0 is 80h and entry 4 is 84h. As a separate table
// it spares kGeneric 96 empty entries between 1Fh and 80h.
const char *const kNvmGeneric[] = {
    "LBA Out of Range",
    "Capacity Exceeded",
    "Namespace Not Ready",
    "Reservation Conflict",
    "Format In Progress",
};

// Indexed by the low byte of the status word, from 00h to 22h. The reserved codes keep a nullptr
// so that the texts after them stay at their own code.
const char *const kCommandSpecific[] = {
    "Completion Queue Invalid",
    "Invalid Queue Identifier",
    "Invalid Queue Size",
    "Abort Command Limit Exceeded",
    nullptr, /* 04h reserved */
    "Asynchronous Event Request Limit Exceeded",
    "Invalid Firmware Slot",
    "Invalid Firmware Image",
    "Invalid Interrupt Vector",
    "Invalid Log Page",
    "Invalid Format",
    "Firmware Activation Requires Conventional Reset",
    "Invalid Queue Deletion",
    "Feature Identifier Not Saveable",
    "Feature Not Changeable",
    "Feature Not Namespace Specific",
    "Firmware Activation Requires NVM Subsystem Reset",
    "Firmware Activation Requires Reset",
    "Firmware Activation Requires Maximum Time Violation",
    "Firmware Activation Prohibited",
    "Overlapping Range",
    "Namespace Insufficient Capacity",
    "Namespace Identifier Unavailable",
    nullptr, /* 17h reserved */
    "Namespace Already Attached",
    "Namespace Is Private",
    "Namespace Not Attached",
    "Thin Provisioning Not Supported",
    "Controller List Invalid",
    "Device Self-test In Progress",
    "Boot Partition Write Prohibited",
    "Invalid Controller Identifier",
    "Invalid Secondary Controller State",
    "Invalid Number of Controller Resources",
    "Invalid Resource Identifier",
};

struct VendorText {
    QTZ_U8 code;
    const char *text;
};

// The codes are decimal and have gaps, such as 2 and 10 to 50, so each row carries its code and
// the table is searched instead of indexed.
const VendorText kVendor[] = {
    {0, "No error"},
    {1, "Failed"},
    {3, "Invalid request"},
    {4, "Invalid parameter"},
    {5, "Not supported"},
    {6, "Invalid HD ID"},
    {7, "Invalid LD ID"},
    {8, "No resource"},
    {9, "Operation in progress"},
    {51, "LD is not redundant"},
    {52, "LD is not fully inited"},
    {53, "LD is not functional"},
    {54, "LD is functional"},
    {55, "PD size is too small"},
    {56, "Import no table"},
    {57, "Import already in table"},
    {58, "Import foreign"},
    {59, "HD is assigned"},
    {60, "Invalid RAID mode"},
    {61, "Invalid HD count"},
    {62, "Invalid SBS"},
    {63, "No available ID"},
    {64, "HD sector size mismatch"},
    {65, "Create namespace cap out of range"},
    {66, "LD has BGA"},
    {67, "No BGA activity"},
    {68, "Invalid BGA action"},
    {69, "BGA is running"},
    {70, "BGA is not running"},
    {71, "Rebuild source fail."},
    {72, "Rebuild target is too small"},
    {73, "Media patrol is running"},
    {74, "Invalid Namespace count"},
};

template <size_t N>
const char *lookup(const char *const (&table)[N], QTZ_U32 index, const char *fallback)
{
    // N comes from the array itself, so the bound follows when a table grows. The range test has
    // to come first, because table[index] past the end must not be read; a reserved nullptr also
    // gives the fallback, so the result is fit for %s.
    return index < N && table[index] != nullptr ? table[index] : fallback;
}

/* Looked up by the whole word, so any status code type other than 0 is
 * unknown here. */
const char *genericMessage(QTZ_U32 status)
{
    // 82h becomes index 2, Namespace Not Ready. Codes 20h to 7Fh take the other path and lie past
    // the end of kGeneric, while a large word such as 0xbad0001 lies past the end of kNvmGeneric.
    if (status >= 0x80)
        return lookup(kNvmGeneric, status - 0x80, "Unknown Status");
    return lookup(kGeneric, status, "Unknown Status");
}

}  // namespace

const char *_vcErrorMessage(QTZ_U32 code)
{
    // Narrowing drops the bits above the code: 0x73b becomes 0x3b, decimal 59, which is "HD is
    // assigned".
    QTZ_U8 low = (QTZ_U8)code;
    for (const VendorText &row : kVendor) {
        if (row.code == low)
            return row.text;
    }
    return "Unknown error";
}

const char *_cssErrorMessage(QTZ_U32 code)
{
    return lookup(kCommandSpecific, code & 0xFF, "Unknown error");
}

void _showStatusCode(QTZ_U32 status)
{
    if (status == 0)
        return;
    const char *text;
    // Has to come before the 0x100 test, since 0x700 contains that bit and vendor words would
    // otherwise be looked up in kCommandSpecific. 0xffffffea has all three bits set too, so it
    // lands here, and its low byte 0xEA is in no row.
    if ((status & 0x700) == 0x700)
        text = _vcErrorMessage(status);
    else if (status & 0x100)
        text = _cssErrorMessage(status);
    else
        text = genericMessage(status);
    // Prints the whole word, so a fallback text still tells which status it was.
    printf("%s (Status Code: 0x%x)\n", text, status);
    fflush(stdout);
}
