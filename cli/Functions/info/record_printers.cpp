// Label/value printers of the controller records.
#include "Functions/info/record_printers.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "qtz_api.h"
#include "common.h"

namespace {

// Turns controller records into label and value lines on stream. Each printer takes one record and
// builds its lines from the small helpers, which pad the label to a width chosen per kind of
// record and translate codes and bit fields into words. Text fields pass through fieldText, since
// they may fill their array without a NUL, and adapter and disk ids pass through shownId, so users
// see one numbering. The printers return nothing and rely on the globals for the stream, the
// numbering mode and the adapter table.
constexpr int kAdapterWidth = 36;
constexpr int kPDWidth = 32;
constexpr int kPDBGAWidth = 23;
constexpr int kVDWidth = 20;
constexpr int kNSWidth = 20;
constexpr int kConfigWidth = 24;

void strLine(int width, const char *label, const char *value) { fprintf(stream, fmt_Str, width, label, value); }
void strLine(int width, const char *label, const std::string &value) { strLine(width, label, value.c_str()); }
// value is a long so that integers of any smaller type are widened by the call and reach the
// variadic fprintf as one type.
void numLine(int width, const char *label, long value) { fprintf(stream, fmt_Num, width, label, value); }
void yesNoLine(int width, const char *label, bool yes) { strLine(width, label, yes ? "Yes" : "No"); }

// A capacity in whole GiB, rounded down. The product is formed in 128 bits
// so that no reply can wrap it.
void sizeLine(int width, const char *label, QTZ_U32 sectorSize, _QTZ_U64 blocks) {
    // Shifting by 30 divides by 1073741824. For 512-byte sectors and 1953525168 blocks the product
    // is 1000204886016 bytes, which is shown as 931 GB.
    const unsigned __int128 gib = (static_cast<unsigned __int128>(sectorSize) * blocks) >> 30;
    // printf has no conversion for 128-bit values, so a result that fits goes out as long long. A
    // 32-bit size times a 64-bit count can stay above that even after the shift, just under 2 to
    // the power of 66.
    if (gib <= static_cast<unsigned __int128>(__LONG_LONG_MAX__)) {
        fprintf(stream, "%-*s %lld GB\n", width, label, static_cast<long long>(gib));
        return;
    }
    // Digits are written from the end of the buffer backwards, as the division yields the last one
    // first. Such a quotient has at most 20 digits, so 48 bytes leave ample room. It is above zero
    // here, so at least one digit is written.
    char digits[48];
    size_t at = sizeof digits;
    digits[--at] = '\0';
    for (unsigned __int128 rest = gib; rest != 0; rest /= 10) digits[--at] = static_cast<char>('0' + rest % 10);
    fprintf(stream, "%-*s %s GB\n", width, label, digits + at);
}

// A text field of the controller: up to its first NUL, never past its length.
std::string fieldText(const QTZ_U8 *field, size_t length) {
    const char *text = reinterpret_cast<const char *>(field);
    return std::string(text, strnlen(text, length));
}

// Leading blanks are dropped, but at most maxSkip of them.
std::string withoutLeadingBlanks(const std::string &text, size_t maxSkip) {
    size_t start = 0;
    while (start < text.size() && start < maxSkip && text[start] == ' ') ++start;
    // start never passes the end of the text, so substr cannot throw; a text of blanks alone
    // becomes empty if maxSkip allows it.
    return text.substr(start);
}

// Words of the set bits, in the order of the table.
struct BitWord {
    // A bit position, not a mask: 4 stands for the value 0x10.
    unsigned bit;
    const char *word;
};
// N is taken from the array itself, so a table can grow without a count to maintain. Words are
// joined as they stand, which is why the tables carry a trailing blank in each word, and set bits
// without an entry are dropped.
template <size_t N>
std::string bitWords(unsigned value, const BitWord (&words)[N]) {
    std::string text;
    for (const BitWord &w : words)
        if (value & (1u << w.bit)) text += w.word;
    return text;
}

// The low four bits are the number and the two bits above choose the letter, 0x10 for A before
// 0x20 for B. Revision 0x21 with sku 1 gives B1D. With neither letter bit set the number is left
// out and only the sku letter remains.
std::string revisionText(QTZ_U8 revision, QTZ_U8 sku) {
    std::string text;
    const unsigned number = revision & 0x0F;
    if (revision & 0x10)
        text = "A" + std::to_string(number);
    else if (revision & 0x20)
        text = "B" + std::to_string(number);
    static const char *const skuLetters[] = {"V", "D", "B", "A"};
    // Values past the table add nothing, which also keeps the index inside it.
    if (sku < sizeof skuLetters / sizeof skuLetters[0]) text += skuLetters[sku];
    return text;
}

// Passing a null pointer to a %s conversion is undefined, so a missing text is printed as an empty
// one.
const char *textOr(const char *text) { return text ? text : ""; }

// Looks at the first byte only and accepts 0x20 to 0x7E. An empty text starts with NUL and so
// fails just like a null pointer.
bool firstCharPrintable(const char *text) {
    return text && static_cast<unsigned char>(text[0]) >= 0x20 && static_cast<unsigned char>(text[0]) < 0x7F;
}

const char *vdStatusText(QTZ_U8 status) {
    // The status code is the index, so the order is fixed by the codes: a text inserted in the
    // middle would shift all those after it.
    static const char *const texts[] = {"Functional", "Degrade",        "Deleted",        "Missing",
                                        "Offline",    "Partially Optimal", "Foreign",     "Importable",
                                        "Not Importable", "Initialization", "Rebuilding", "Error Handling"};
    return status < sizeof texts / sizeof texts[0] ? texts[status] : "N/A";
}

const char *stripeText(QTZ_U16 blocks) {
    // The count is in blocks of 512 bytes whatever the sector size of the disk: 256 times 512
    // bytes is 128K.
    switch (blocks) {
    case 256: return "128K";
    case 512: return "256K";
    case 1024: return "512K";
    default: return "Unknown";
    }
}

// The shared form of both BGA progress lines.
void bgaProgressLine(int width, const char *activity, QTZ_U8 status, QTZ_U8 percentage) {
    // Stays null for any status but running and pause, and then no line is printed at all. Callers
    // can therefore pass each activity record on without looking at its status.
    const char *form = nullptr;
    if (status == QTZ_NVME_BGA_STATUS_RUNNING)
        form = "%s is running in %d%%";
    else if (status == QTZ_NVME_BGA_STATUS_PAUSE)
        form = "%s is pause in %d%%";
    if (!form) return;
    // snprintf cuts the text to this buffer. Media Patrol running at 40 gives "Media Patrol is
    // running in 40%".
    char text[80];
    snprintf(text, sizeof text, form, activity, percentage);
    strLine(width, "BGA progress:", text);
}

}  // namespace

// Never returns null: without a table, or for an index past the adapters found, callers get a
// shared record of zeros. Its limits are 0, so loops over them do not run. The caller does not own
// the record.
const NVME_Adapter_Info *adapterInfoOf(unsigned index) {
    static const NVME_Adapter_Info none = {};
    if (!g_pAdInfos || index >= gNumAdaptersFound) return &none;
    return &g_pAdInfos[index];
}

// For display only. Internal ids start at 0, and one-based mode shows id 0 as 1, so the result
// must not go back into a request or an array index.
long shownId(long id) { return g_oneBaseMode == 1 ? id + 1 : id; }

const char *AdapterPCIeWidth(QTZ_U8 lanes) {
    switch (lanes) {
    case 1: return "1x";
    case 2: return "2x";
    case 4: return "4x";
    case 8: return "8x";
    default: return "Unknown";
    }
}

const char *AdapterPCIeSpeed(QTZ_U8 speed) {
    switch (speed) {
    case 1: return "2.5Gb/s";
    case 2: return "5Gb/s";
    case 3: return "8Gb/s";
    default: return "Unknown";
    }
}

const char *VDStatusOfNS(QTZ_U8 status) {
    return status == QTZ_VD_STATUS_DEGRADE || status == QTZ_VD_STATUS_REBUILDING ? "Unhealthy" : "Healthy";
}

// Collects the lookups that Adapter_PrintRecord needs besides the record, so that the printer
// itself is not tied to the calls to the controller. The static is built on the first call and
// stays valid for the whole run, which makes returning a reference possible.
const AdapterPrintSources &controllerPrintSources() {
    static const AdapterPrintSources sources = {
        [](QTZ_U16 index) -> const char * { return QTZ_Adapter_GetDeviceFun(index); },
        [](QTZ_U16 index) -> const char * { return QTZ_Adapter_GetDevicePath(index); },
        [](QTZ_U16 index) -> const char * { return QTZ_Adapter_GetDeviceSUBNQN(index); },
        getTotoalPDCnt,
        get_hostID,
    };
    return sources;
}

// Prints one controller from two inputs: info holds the stored fields, while sources is asked by
// index for the device texts, the disk count and the host id. RAID support decides which lines
// appear and how some are labelled.
void Adapter_PrintRecord(const NVME_Adapter_Info *info, QTZ_U16 index, const AdapterPrintSources &sources) {
    const int w = kAdapterWidth;
    const bool raid = adapterIsRaid(info);

    numLine(w, "NVMe Controller ID:", shownId(index));
    strLine(w, "Bus Device Fun:", textOr(sources.busDeviceFunction(index)));
    strLine(w, "Device:", textOr(sources.devicePath(index)));
    const char *subnqn = sources.subnqn(index);
    // An SUBNQN that is missing or does not start with a printable character is not printed. The
    // replacement text depends on the disk count: with no disk present it adds the hint to check
    // that one is installed.
    if (firstCharPrintable(subnqn))
        strLine(w, "SUBNQN:", subnqn);
    else
        strLine(w, "SUBNQN:",
                sources.presentPDCount(index) != 0 ? "Not found" : "Not found, make sure SSD is already installed");

    char version[64];
    // Only the build number is padded: version 1.2.3 with build 45 reads 1.2.3.0045.
    snprintf(version, sizeof version, "%d.%d.%d.%04d", info->FirmwareVersion.MajorVersion,
             info->FirmwareVersion.MinorVersion, info->FirmwareVersion.OEMNumber, info->FirmwareVersion.BuildNumber);
    strLine(w, "Firmware Version:", version);
    const struct {
        const char *label;
        QTZ_U16 value;
    } ids[] = {{"VID:", info->VID}, {"SVID:", info->SVID}, {"DID:", info->DID}, {"SDID:", info->SDID}};
    for (const auto &id : ids) {
        char hex[16];
        snprintf(hex, sizeof hex, "0x%x", id.value);
        strLine(w, id.label, hex);
    }
    strLine(w, "RevisionID:", revisionText(info->RevisionID, info->SKUID));
    numLine(w, "Port Count:", info->PortCount);
    if (raid) {
        numLine(w, "Max PD of Per VD:", info->MaxPDPerVD);
        numLine(w, "Max VD:", info->MaxVD);
    }
    numLine(w, "Max PD:", info->MaxPD);
    // The same field carries either label: the limit applies to a virtual disk with RAID and to a
    // physical disk without it.
    numLine(w, raid ? "Max NS of Per VD:" : "Max NS of Per PD:", info->MaxNSPerVD);
    numLine(w, "Max NS:", info->MaxNS);
    numLine(w, "Host ID:", shownId(sources.hostID(index)));

    // Output follows the order of this table and not that of the bits. The value 0x1A has bits 1,
    // 3 and 4 set and reads RAID1 RAID5 RAID10.
    static const BitWord raidWords[] = {{0, "RAID0 "}, {1, "RAID1 "},  {4, "RAID5 "},  {6, "RAID6 "},
                                        {3, "RAID10 "}, {5, "RAID50 "}, {7, "RAID60 "}, {2, "JBOD "}};
    strLine(w, "Supported RAID Mode:", raid ? bitWords(info->SupportRAIDMode, raidWords) : std::string("Not Support"));
    strLine(w, "Cache:", info->Cache == 0 ? "Off " : info->Cache == 1 ? "On " : "Unknown");
    if (raid) {
        static const BitWord bgaWords[] = {
            {0, "Initialization "}, {1, "Rebuild "}, {2, "Sync "}, {3, "Migrate "}, {4, "MediaPatrol "}};
        static const BitWord stripeWords[] = {{0, "128KB "}, {1, "256KB "}, {2, "512KB "}};
        strLine(w, "Supported BGA Features:", bitWords(info->SupportBGAFeature, bgaWords));
        strLine(w, "Support Stripe Size:", bitWords(info->StripeSizeSupported, stripeWords));
    }
    // Put together in three steps to fix the order: import, then the mode word, which comes from
    // adapterIsRaid and not from this table of bits, then the remaining features.
    std::string features = (info->Features & QTZ_FEATURE_IMPORT) ? "Import " : "";
    features += raid ? "RAID " : "JBOF ";
    static const BitWord featureWords[] = {{3, "Namespace "}, {4, "Dump "}, {5, "NMIC "}};
    features += bitWords(info->Features, featureWords);
    strLine(w, "Supported Features:", features);

    // The list ends at its end marker or, if there is none, with the array.
    for (const NVME_PCIe_Info &link : info->PCIeInfo) {
        if (link.Type == QTZ_PCIE_TYPE_END_OF_LIST) break;
        // Entries of any other type are skipped whole, so the width and speed lines below always
        // follow the heading they belong to.
        if (link.Type == QTZ_PCIE_TYPE_END_POINT)
            numLine(w, "End Point:", link.Id);
        else if (link.Type == QTZ_PCIE_TYPE_ROOT_COMPLEX)
            numLine(w, "Root Complex:", link.Id);
        else
            continue;
        strLine(w, "  Link width:", AdapterPCIeWidth(link.LinkWidth));
        strLine(w, "  Max PCIe speed:", AdapterPCIeSpeed(link.Speed));
    }
}

void Adapter_PrintInfo(PNVME_Adapter_Info info, QTZ_U16 index) {
    Adapter_PrintRecord(info, index, controllerPrintSources());
}

void HD_PrintInfo(PNVME_PD_Info info, QTZ_U8 jbof) {
    const int w = kPDWidth;
    numLine(w, "PD ID:", shownId(info->ID));
    // The model keeps its place in the field: it never starts later than
    // its 16th character.
    strLine(w, "Model:", withoutLeadingBlanks(fieldText(info->Model, sizeof info->Model), 15));
    // The limit is the full field, so all leading blanks go, unlike the model above.
    strLine(w, "Serial:", withoutLeadingBlanks(fieldText(info->SerialNo, sizeof info->SerialNo), sizeof info->SerialNo));
    char sector[32];
    snprintf(sector, sizeof sector, "%u bytes", info->SectorSize);
    strLine(w, "Sector Size:", sector);
    fprintf(stream, fmt_Num64, w, "LBA:", static_cast<unsigned long>(info->LBA.value));
    sizeLine(w, "Size:", info->SectorSize, info->LBA.value);
    numLine(w, "SSD backend RC/Slot ID:", shownId(info->SSDAdapterID));
    numLine(w, "SSD backend Namespace ID:", info->SSDNSID);
    strLine(w, "Firmware version:",
            withoutLeadingBlanks(fieldText(info->FWVersion, sizeof info->FWVersion), sizeof info->FWVersion));
    // Failure outranks a running patrol: with both bits set the state is Fail, and Idle means that
    // neither is set.
    const char *state = (info->Status & QTZ_PD_STATUS_FAILED)         ? "Fail"
                        : (info->Status & QTZ_PD_STATUS_MEDIA_PATROL) ? "Media Patrol Executing"
                                                                      : "Idle";
    strLine(w, "Status:", state);
    yesNoLine(w, "Assigned:", info->Status & QTZ_PD_STATUS_ASSIGNED);
    if (jbof) yesNoLine(w, "Importable:", info->Status & QTZ_PD_STATUS_IMPORTABLE);
    yesNoLine(w, "SMART Critical Warning:", info->Status & QTZ_PD_STATUS_SMART_WARNING);
}

// The word is fixed: BgaType is not consulted for a physical disk, whereas VD_PrintBGAStatus
// chooses its word by it.
void HD_PrintBGAStatus(PNVME_BGA_Status status) {
    bgaProgressLine(kPDBGAWidth, "Media Patrol", status->BgaStatus, status->Percentage);
}

void LD_PrintInfo(PNVME_VD_Info info) {
    const int w = kVDWidth;
    numLine(w, "VD ID:", shownId(info->ID));
    strLine(w, "Name:", fieldText(info->Name, sizeof info->Name));
    strLine(w, "Status:", vdStatusText(info->Status));
    yesNoLine(w, "Importable:", info->Importable == 1);
    strLine(w, "RAID Mode:", RaidModeStr(info->RaidMode));
    sizeLine(w, "size:", info->SectorSize, info->LBA.value);
    numLine(w, "PD Count:", info->MemberCount);
    // The record holds 32 members whatever MemberCount claims.
    std::string members;
    const unsigned count = info->MemberCount < QTZ_VD_MAX_MEMBERS ? info->MemberCount : QTZ_VD_MAX_MEMBERS;
    for (unsigned i = 0; i < count; ++i) {
        const QTZ_U16 id = info->PDIDs[i];
        // The missing marker is tested before shownId is applied, so it is never shown as a
        // number. The question mark keeps the member's place: 0, missing, 2 is printed as 0 ? 2,
        // or as 1 ? 3 with one-based ids.
        members += id == QTZ_VD_MEMBER_MISSING ? std::string("?") : std::to_string(shownId(id));
        members += ' ';
    }
    strLine(w, "PDs:", members);
    // The parity count is printed for these two mode codes only.
    if (info->RaidMode == 0x06 || info->RaidMode == 0x60) numLine(w, "Parity Disk Number:", info->NumParityDisk);
    strLine(w, "Stripe Block Size:", stripeText(info->StripBlockSize));
    // A sector size of 0 is treated as not reported and the line is left out; the size line above
    // then shows 0 GB.
    if (info->SectorSize != 0) {
        char sector[32];
        snprintf(sector, sizeof sector, "%u bytes", info->SectorSize);
        strLine(w, "Sector Size:", sector);
    }
}

// Chooses only the word for the activity; whether a line appears is left to bgaProgressLine. Both
// kinds of initialization share one word, and an unlisted type still gets a progress line.
void VD_PrintBGAStatus(PNVME_BGA_Status status) {
    const char *activity;
    switch (status->BgaType) {
    case QTZ_NVME_BGA_TYPE_VD_REBUILD: activity = "Rebuilding"; break;
    case QTZ_NVME_BGA_TYPE_VD_INIT_QUICK:
    case QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND: activity = "Initializing"; break;
    case QTZ_NVME_BGA_TYPE_VD_SYNC: activity = "Synchronizing"; break;
    case QTZ_NVME_BGA_TYPE_VD_MIGRATE: activity = "Migrating"; break;
    case QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL: activity = "Media Patrol"; break;
    default: activity = "unknown BGA action"; break;
    }
    bgaProgressLine(kVDWidth, activity, status->BgaStatus, status->Percentage);
}

void NS_PrintInfo(PNVME_NS_Info info) {
    const int w = kNSWidth;
    // The mode is taken from gCurrentAdapter, so the labels are right only for a record read from
    // that adapter. It decides whether the parent is called a VD or a PD and whether the VD status
    // is shown.
    const bool raid = adapterIsRaid(adapterInfoOf(gCurrentAdapter));
    numLine(w, "NS ID:", info->NSID);
    sizeLine(w, "Size:", info->SectorSize, info->LBA.value);
    numLine(w, raid ? "Parent VD ID:" : "Parent PD ID:", shownId(info->ID));
    yesNoLine(w, "Valid:", info->Status & QTZ_NS_STATUS_VALID);
    yesNoLine(w, "Active:", info->Status & QTZ_NS_STATUS_ACTIVE);
    if (raid) strLine(w, "VD status:", VDStatusOfNS(info->VDStatus));
    fputs("\n", stream);
}

// The adapter index passed first is unnamed and unused, so the printed lines do not say which
// controller they belong to.
void hbaGet_printf(QTZ_U8, PNVME_Adapter_Config config) {
    const int w = kConfigWidth;
    strLine(w, "Auto Rebuild:", config->AutoRebuildOn == 1 ? "on" : "off");
    // Decodes the values that doSet writes for -r; any other value is shown as Unknown.
    const char *rate = config->BGARate == 0 ? "High" : config->BGARate == 2 ? "Medium" : config->BGARate == 0x20 ? "Low" : "Unknown";
    strLine(w, "BGA Rate:", rate);
    fputs("\n", stream);
}

void ldGet_printf(PNVME_VD_Config config) {
    const int w = kConfigWidth;
    numLine(w, "virtual disk id:", shownId(config->ID));
    // fieldText stops at the field's length, so a name that fills it completely is still printed
    // correctly.
    strLine(w, "Name:", fieldText(config->Name, sizeof config->Name));
    fputs("\n", stream);
}
