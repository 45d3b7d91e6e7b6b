// The pcie command: the PCIe link and Advanced Error Reporting status of a
// backend device. The host cannot reach a backend device's configuration
// space, so each configuration read is one programmed-I/O transaction of
// the controller's PIO window, driven by register reads and writes of the
// device's PCIe core: started, polled for completion and tested for its
// PCIe completion status.

#include "Functions/simple/board.h"
#include "Functions/simple/simple_common.h"
#include "commands.h"

const char simple_pcie_help[] =
    "\n"
    "pcie -i <id> [-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --id\n"
    "         id means backend device id\n"
    "              device id 0\n"
    "              device id 1\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    pcie -i 0\n"
    "    Get backend device 0 information \n"
    "\n"
    "    pcie -i 1\n"
    "    Get backend device 1 information \n"
    "\n";
const char simple_pcie_sh[] = ":For get PCIe information from backend device";

namespace {

// The PIO window's registers.
constexpr QTZ_U32 kPioControl = 0xE2C00000;
constexpr QTZ_U32 kPioStatus = 0xE2C00004;
constexpr QTZ_U32 kPioTarget = 0xE2C00008;
constexpr QTZ_U32 kPioTargetHigh = 0xE2C0000C;
constexpr QTZ_U32 kPioData = 0xE2C00018;
constexpr QTZ_U32 kPioStart = 0xE2C0001C;
constexpr QTZ_U32 kPioInterrupt = 0xE2C00020;

// Completion status of the last transaction.
constexpr QTZ_U32 kPioCompletionTimeout = 0x80000000;
constexpr QTZ_U32 kPioUnsupportedRequest = 1;
constexpr QTZ_U32 kPioRetryStatus = 2;
constexpr QTZ_U32 kPioCompleterAbort = 4;

constexpr int kPioPolls = 100;

// Backend device d sits behind PCIe core d + 2.
QTZ_U8 coreOf(QTZ_U8 pcie_id) { return static_cast<QTZ_U8>((pcie_id + 2) & 0xFF); }

// The PCI Express capability and its Link Status (high half of the dword
// at 0x10), and the AER extended capability with its status registers.
constexpr QTZ_U32 kCapPciExpress = 0x10;
constexpr QTZ_U32 kPciExpressLink = 0x10;
constexpr QTZ_U32 kExtCapAer = 1;
constexpr QTZ_U32 kAerUncorrectable = 0x4;
constexpr QTZ_U32 kAerCorrectable = 0x10;

// The Link Status fields as the report names them: Current Link Speed in
// bits 16 to 19 of the dword, and the whole Negotiated Link Width field,
// bits 20 to 25, so that a x16 or x32 link is not taken for another width.
struct LinkValue {
    QTZ_U32 value;
    const char *text;
};
const LinkValue kLinkSpeeds[] = {
    {2, "Link Speed: Gen2 5.0 GT/s\n\r"},  {3, "Link Speed: Gen3 8.0 GT/s\n\r"},
    {4, "Link Speed: Gen4 16.0 GT/s\n\r"}, {5, "Link Speed: Gen5 32.0 GT/s\n\r"},
    {6, "Link Speed: Gen6 64.0 GT/s\n\r"},
};
const LinkValue kLinkWidths[] = {
    {2, "Link Width: x2\n\r"},   {4, "Link Width: x4\n\r"},   {8, "Link Width: x8\n\r"},
    {12, "Link Width: x12\n\r"}, {16, "Link Width: x16\n\r"}, {32, "Link Width: x32\n\r"},
};

// The line of a field's value; a value the table does not name gets `other`.
template <size_t N> const char *linkText(const LinkValue (&table)[N], QTZ_U32 value, const char *other) {
    for (const LinkValue &row : table)
        if (row.value == value) return row.text;
    return other;
}

const struct option kPcieOptions[] = {
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// One capability entry: its id and the offset of the next.
struct CapEntry {
    QTZ_U32 id;
    QTZ_U32 next;
};

// The walk of a capability list: at most `entries` entries from pos; each
// entry's id and next offset are taken by `split`.
template <class Split>
QTZ_U32 findCapability(QTZ_U8 link, QTZ_U32 pos, QTZ_U32 cap, int entries, Split split) {
    for (int entry = 0; entry < entries; ++entry) {
        QTZ_U32 dword = 0;
        if (!pio_CfgRd(link, pos, &dword)) return 0;
        const CapEntry e = split(dword);
        if (dbg_enable) fprintf(stream, "find cap 0x%x pos 0x%x next_pos 0x%x id 0x%x\n", cap, pos, dword, e.id);
        if (e.id == cap) {
            if (dbg_enable) fprintf(stream, "find cap 0x%x id 0x%x pos 0x%x\n", cap, cap, pos);
            return pos;
        }
        if (dbg_enable) fprintf(stream, "cap 0x%x is not match id 0x%x in pos 0x%x\n", cap, e.id, pos);
        if (e.next < 0x40 || e.id == 0xFF) return 0;
        pos = e.next & ~0x3u;
    }
    return 0;
}

}  // namespace

bool read_reg(QTZ_U8 pcie_id, QTZ_U32 address, QTZ_U32 *value) {
    if (readPCIeRegister(coreOf(pcie_id), address, value) != 0) return false;
    if (dbg_enable) fprintf(stream, "Data:0x%x, Address:0x%x\n", *value, address);
    return true;
}

bool write_reg(QTZ_U8 pcie_id, QTZ_U32 address, QTZ_U32 data) {
    return writePCIeRegister(coreOf(pcie_id), address, data) == 0;
}

QTZ_U8 pio_CfgRd(QTZ_U8 link, QTZ_U32 regaddr, QTZ_U32 *data) {
    // A window write that failed leaves a transaction that was not set up:
    // nothing it would read back is the device's.
    if (!write_reg(link, kPioControl, (static_cast<QTZ_U32>(link) + 0x90) << 24 | 4)) return 0;
    QTZ_U32 control = 0;
    read_reg(link, kPioControl, &control);  // read back only to let the write settle
    if (!write_reg(link, kPioTarget, (regaddr & 0xFFC) | 0x1000000) || !write_reg(link, kPioTargetHigh, 0) ||
        !write_reg(link, kPioStart, 1))
        return 0;

    // A poll read that failed is one more read that is not 1.
    QTZ_U32 interrupt = 0;
    int polls = 0;
    do {
        read_reg(link, kPioInterrupt, &interrupt);
    } while (interrupt != 1 && ++polls < kPioPolls);
    if (interrupt != 1) {
        puts("pulling pio ISR v !=0x1, pio read fail");
        return 0;
    }
    if (!write_reg(link, kPioInterrupt, 1)) return 0;

    QTZ_U32 status = 0;
    if (!read_reg(link, kPioStatus, &status)) return 0;
    if ((status & kPioCompletionTimeout) != 0) {
        puts("pio_CfgRd completion timeout");
        return 0;
    }
    switch (status >> 28) {
    case kPioRetryStatus:
        puts("pio_CfgRd completion retry status");
        return 0;
    case kPioUnsupportedRequest:
        puts("pio_CfgRd unsupport request");
        return 0;
    case kPioCompleterAbort:
        puts("pio_CfgRd completer abort");
        return 0;
    default:
        break;
    }
    if (!read_reg(link, kPioData, data)) return 0;
    if (dbg_enable) fprintf(stream, "CfgRd at %x read data is %x \n", regaddr, *data);
    return 1;
}

QTZ_U32 pci_find_cap(QTZ_U8 link, QTZ_U32 pos, QTZ_U32 cap) {
    return findCapability(link, pos, cap, 16, [](QTZ_U32 dword) { return CapEntry{dword & 0xFF, (dword >> 8) & 0xFF}; });
}

QTZ_U32 pci_find_exp_cap(QTZ_U8 link, QTZ_U32 pos, QTZ_U32 cap) {
    return findCapability(link, pos, cap, 72, [](QTZ_U32 dword) { return CapEntry{dword & 0xFFFF, dword >> 20}; });
}

void kpv_backend_PCIe_checking(QTZ_U8 device_id) {
    const QTZ_U32 pos = pci_find_cap(device_id, 0x40, kCapPciExpress);
    if (pos == 0) return;
    QTZ_U32 link = 0;
    if (!pio_CfgRd(device_id, pos + kPciExpressLink, &link)) return;

    fputs(linkText(kLinkSpeeds, (link >> 16) & 0xF, "Link Speed: Gen1 2.5GT/s\n\r"), stream);
    fputs(linkText(kLinkWidths, (link >> 20) & 0x3F, "Link Width: x1\n\r"), stream);

    const QTZ_U32 aer = pci_find_exp_cap(device_id, 0x100, kExtCapAer);
    if (aer == 0) return;
    QTZ_U32 uncorrectable = 0;
    QTZ_U32 correctable = 0;
    if (!pio_CfgRd(device_id, aer + kAerUncorrectable, &uncorrectable) ||
        !pio_CfgRd(device_id, aer + kAerCorrectable, &correctable))
        return;
    fprintf(stream, "Correctable errors: 0x%x\n\r", correctable);
    fprintf(stream, "Uncorrectable errors: 0x%x\n\r", uncorrectable);
}

int doSpcie(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:t:a:" CLI_OPT_OUTPUT_SHORT "h", kPcieOptions);
    QTZ_U8 device = 0;

    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i':
            // Only devices the window's control byte can name: a larger one
            // would select another device, and its core another core.
            if (!readNumberU8(options.value(), QTZ_NUM_DEC, static_cast<QTZ_U8>(kMaxBackendDevice), &device)) {
                fprintf(stream, "-i : invalid device id '%s'\n", options.value());
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("i", "i", 0)) return options.result();
    kpv_backend_PCIe_checking(device);
    return 0;
}
