// The aer command, in no command table: the PCIe Advanced Error Reporting
// registers of one backend PD, every bit field on its own line.
#include <string.h>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"
#include "qtz_service_records.h"

// Reads the AER registers of one backend PD with a vendor command and prints them field by field.
// doSaer takes the PD id from -i and passes it to get_pd_aer, which sends the command, checks the
// reply in two stages and hands the record to printAER. The printing is driven by tables:
// registers with wider fields use Field rows, and the error registers pair a list of bit positions
// with a list of names. A new field therefore means a new table entry, not new code.
const char simple_aer_help[] =
    "\n"
    "aer -i <id> [-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --id\n"
    "         id means backend PD id\n"
    "              PD id 0\n"
    "              PD id 1\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    aer -i 0\n"
    "    Get backend PD ID 0  aer information \n"
    "\n"
    "\n";

const char simple_aer_sh[] = ":For get PCIe advanced error reporting from backend PD";

// sizeof counts the closing NUL, so the length stored for the name is 4.
Command_Info simple_aer_row = {"aer", static_cast<int>(sizeof "aer"), doSaer, simple_aer_help, simple_aer_sh};

namespace {

const struct option kLongOptions[] = {
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// One bit field of a register: its name and its lowest bit and width.
struct Field {
    const char *name;
    QTZ_U8 shift;
    // Must stay below 32, because the mask in fields() is made by shifting 1u by this width; the
    // widest field here has 16 bits.
    QTZ_U8 width;
};

// The uncorrectable error bits; the status, mask and severity registers
// name them with their own suffixes.
const QTZ_U8 kUncorrectableBits[] = {4, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
// Matched to kUncorrectableBits by position: bit 4 is DLPES, bit 12 is PTS and bit 25 is TPBES.
// The mask and severity lists below follow the same order, so a bit added or moved must change in
// all four.
const char *const kUncorrectableStatus[] = {"DLPES", "PTS", "FCPES", "CTS", "CAS", "UCS", "ROS", "MTS",
                                            "ECRCES", "URES", "ACSVS", "UIES", "MCBTS", "AOEBS", "TPBES"};
const char *const kUncorrectableMask[] = {"DLPEM", "PTM", "FCPEM", "CTM", "CAM", "UCM", "ROM", "MTM",
                                          "ECRCEM", "UREM", "ACSVM", "UIEM", "MCBTM", "AOEBM", "TPBEM"};
const char *const kUncorrectableSeverity[] = {"DLPESEV", "PTSEV", "FCPESEV", "CTSEV", "CASEV",
                                              "UCSEV", "ROSEV", "MTSEV", "ECRCESEV", "URESEV",
                                              "ACSVSEV", "UIESEV", "MCBTSEV", "AOEBSEV", "TPBESEV"};
const QTZ_U8 kCorrectableBits[] = {0, 6, 7, 8, 12, 13, 14, 15};
// Paired by index with kCorrectableBits, where the gaps matter: RES is bit 0, BTS bit 6 and HLOS
// bit 15.
const char *const kCorrectableStatus[] = {"RES", "BTS", "BDS", "RRS", "RTS", "ANFES", "CIES", "HLOS"};
const char *const kCorrectableMask[] = {"REM", "BTM", "BDM", "RRM", "RTM", "ANFEM", "CIEM", "HLOM"};

// Together the three fields cover all 32 bits: 0x14820001 splits into CID 0x1, CVER 0x2 and NEXT
// 0x148.
const Field kCapabilityId[] = {{"CID", 0, 16}, {"CVER", 16, 4}, {"NEXT", 20, 12}};
const Field kControl[] = {{"FEP", 0, 5}, {"EGC", 5, 1},  {"EGE", 6, 1},  {"ECC", 7, 1},
                          {"ECE", 8, 1}, {"MHRC", 9, 1}, {"MHRE", 10, 1}, {"TPLP", 11, 1}};

void fieldLine(const char *name, QTZ_U32 value) { fprintf(stream, "   %-8s: 0x%x\n", name, value); }

void fields(const char *title, QTZ_U32 reg, const Field *f, size_t n) {
    fputs(title, stream);
    // Shifts the field down to bit 0 and masks it to its width: FEP of 0xA5 is 0xA5 & 0x1F = 0x5,
    // and ECC is (0xA5 >> 7) & 1 = 1.
    for (size_t i = 0; i < n; ++i) fieldLine(f[i].name, (reg >> f[i].shift) & ((1u << f[i].width) - 1));
}

// Both arrays share the one N, so a name list with an entry too few or too many does not compile.
template <size_t N>
void bits(const char *title, QTZ_U32 reg, const QTZ_U8 (&positions)[N], const char *const (&names)[N]) {
    fputs(title, stream);
    for (size_t i = 0; i < N; ++i) fieldLine(names[i], (reg >> positions[i]) & 1u);
}

// A 16-byte log, byte by byte in the record's order; the bytes of each
// dword are named from its highest down (HB3, HB2, HB1, HB0, HB7, ...).
void logBytes(const char *title, const QTZ_U8 *log, const char *prefix, bool numbered) {
    fputs(title, stream);
    char name[16];
    for (int i = 0; i < 16; ++i) {
        const int dw = i / 4;
        // Runs 3, 2, 1, 0 within each dword. Byte 5 has dw 1 and b 2, so it prints as HB6 in the
        // plain form and as TPL2B2 in the numbered one.
        const int b = 3 - i % 4;
        if (numbered)
            snprintf(name, sizeof name, "%s%dB%d", prefix, dw + 1, b);
        else
            snprintf(name, sizeof name, "%s%d", prefix, dw * 4 + b);
        fieldLine(name, log[i]);
    }
}

void printAER(const AER_Data &a) {
    // The row count is passed by hand here and for kControl, so it must change together with the
    // table.
    fields(" AER Capability ID\n", a.AERID, kCapabilityId, 3);
    bits(" AER Uncorrectable Error Status Register\n", a.AERUCES, kUncorrectableBits, kUncorrectableStatus);
    bits(" AER Uncorrectable Error Mask Register\n", a.AERUCEM, kUncorrectableBits, kUncorrectableMask);
    bits(" AER Uncorrectable Error Severity Register\n", a.AERUCESEV, kUncorrectableBits, kUncorrectableSeverity);
    bits(" AER Correctable Error Status Register\n", a.AERCS, kCorrectableBits, kCorrectableStatus);
    bits(" AER Correctable Error Mask Register\n", a.AERCEM, kCorrectableBits, kCorrectableMask);
    fields(" AER Capabilities and Control Register\n", a.AERCC, kControl, 8);
    logBytes(" AER Header Log Register\n", a.AERHL, "HB", false);
    logBytes(" AER TLP Prefix Log Register\n", a.AERTLP, "TPL", true);
}

}  // namespace

int get_pd_aer(int pdId) {
    // Bits 10, 12 and 14 of 0x5401 stand for the dwords traced below; CDW12 comes from
    // vendorCommand, the other two are set here.
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_PD, VendorOp_GetPDAER, 0), 0x5401);
    cmd.CDW[10] = 0x3FF;
    cmd.CDW[14] = static_cast<QTZ_U32>(pdId);
    traceCommand(cmd, {10, 12, 14});
    ReplyBlock reply;
    const QTZ_U32 status = vendorRead(gCurrentAdapter, cmd, reply);
    // This status tells whether the command itself went through; the reply's own status is looked
    // at only after that.
    if (status != 0) {
        fputs("Read aer failed.\n", stream);
        return resultOfStatus(status);
    }
    debugDump256(reply.bytes());
    traceCmdStatus(reply.header());
    QTZ_U32 failure = reply.status();
    // A reply without the sign counts as failure 1 whatever status it carries, so its bytes are
    // never printed as registers.
    if (!reply.hasSign()) {
        traceSign(reply.header());
        failure = 1;
    }
    if (failure == 0) {
        printAER(reply.record<AER_Data>());
        return 0;
    }
    if (dbg_enable) fputs("Fail, status:\n", stream);
    fprintf(stream, "Fail:%s\n", _vcErrorMessage(failure));
    return static_cast<int>(failure);
}

int doSaer(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:t:a:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    // The 0 never serves as a default id, since a call without -i ends at the checks below.
    int pdId = 0;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i':
            // Read in full into the signed 32-bit id: nothing wraps.
            if (!readNumberInt(options.value(), QTZ_NUM_DEC, 0x7FFFFFFF, &pdId)) {
                fprintf(stream, "-i : invalid pd id '%s'\n", options.value());
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // The missing -i is told before a repeat.
    if (options.endChecks("", "i", 0)) return options.result();
    if (options.endChecks("i", "", 0)) return options.result();
    return get_pd_aer(pdId);
}
