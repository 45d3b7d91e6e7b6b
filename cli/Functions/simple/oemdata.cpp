// The OEM data block: the oemdata command (in no command table) writes a
// new block over the controller's OEM data area and refreshes the cached
// subsystem NQN; the hidden getoemdata command only checks its options; the
// getoemdata routine reads the area and judges its block.
#include <ctype.h>
#include <string.h>
#include <strings.h>

#include <vector>

#include "Functions/simple/oemdata.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"

const char simple_oemdata_help[] =
    "\n"
    "oemdata [-v <SubsystemVendor ID/SVID> -d <SubDevice ID/SDID> -s <Serial Number> -m <Model Number>] [-h]\n"
    "\n"
    "Options:\n"
    "    -v, --ssvid <SubsystemVendor ID/SVID>\n"
    "    -d, --sdid <SubDevice ID/SDID>\n"
    "    -s, --sn <Serial Number>\n"
    "    -m, --model <Model Number>\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    oemdata -v 0x1234 -d 0x5678 -s serialnumber -m model\n"
    "    Write Subvendor ID 0x1234, SubDevice ID 0x5678, serial number 'serialnumber' and model number 'model' into "
    "OEM data\n"
    "\n";

const char simple_oemdata_sh[] = ":For write OEM data.";

Command_Info simple_oemdata_row = {"oemdata", static_cast<int>(sizeof "oemdata"), doSOEMdata, simple_oemdata_help,
                                   simple_oemdata_sh};

const char simple_getoemdata_help[] =
    "\n"
    "getoemdata [-i <type> -n <Namespace ID>] [-h]\n"
    "\n"
    "Options:\n"
    "    -i, --type <Controller Type>\n"
    "    -n, --nid <Namespace ID>\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    getoemdata -i 0\n"
    "    Read PF oemdata\n"
    "    getoemdata -i 1 -n 1\n"
    "    Read namespace ID 1 oemdata\n"
    "\n";

const char simple_getoemdata_sh[] = ":For read OEM data.";

// Both defaults are padded with blanks because the fields of the block carry no NUL. The extra
// array element only makes room for the NUL of the literal.
const QTZ_U8 DEFAULT_SERIAL_NUMBER[QTZ_OEM_SN_LEN + 1] = "                    ";
const QTZ_U8 DEFAULT_MODEL_NAME[QTZ_OEM_MODEL_LEN + 1] = "Zelkora_NVMe_Controller                 ";

namespace {

// Used both as the stored data_length and as the span of the checksum, and the two must agree:
// getoemdata sums as many bytes as data_length says. It must also stay within QTZ_OEM_AREA_SIZE,
// or the block would be judged absent when read back.
constexpr QTZ_U16 kOemDataLength = 136;  // the block up to the end of the model
// Stored in the block and printed by getoemdata; the code here does not use it to find the fields.
constexpr QTZ_U8 kOemDataOffset = 12;
// The fourth character is a blank and counts in the comparison. It is an array of four characters
// without a NUL, so it must be handled with memcmp and memcpy, not as a string.
const QTZ_U8 kOemSign[4] = {'Q', 'T', 'Z', ' '};

// Reading and writing share this layout. The opcode set by vendorCommand is replaced through
// CDW[0], as the write needs nvme_admin_vendor_data_write where the read uses
// nvme_admin_vendor_op.
qtz_admin_command_format oemCommand(QTZ_U8 opcode, QTZ_U8 subOpcode) {
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, subOpcode, 0), 0x1401);
    cmd.CDW[0] = opcode;
    cmd.CDW[10] = 0x3FF;
    return cmd;
}

}  // namespace

// The caller must zero the zerochksum field of the block first, as the sum is defined with that
// field at zero; getoemdata and doSOEMdata both do so.
QTZ_U32 __checksumResult(const void *block, QTZ_U32 length, QTZ_U8 check) {
    return QTZ_OEMChecksum(block, length, check);
}

// Reads the area into buffer, which must hold QTZ_OEM_AREA_SIZE bytes, and judges the block at its
// start. A failed read and a damaged block both give kOEMBlockInvalid; only *readStatus tells them
// apart, so a caller that means to write must pass it. A nonzero print turns on the texts and also
// picks the other passthrough call.
QTZ_U8 getoemdata(QTZ_U8 print, QTZ_U8 *buffer, QTZ_U32 *readStatus) {
    memset(buffer, 0, QTZ_OEM_AREA_SIZE);
    qtz_admin_command_format cmd = oemCommand(nvme_admin_vendor_op, VendorOp_GetOEMData);
    traceCommand(cmd, {10, 12});
    const QTZ_U32 status =
        print ? QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, buffer, QTZ_OEM_AREA_SIZE)
              : QTZ_Adapter_PassthruAdmin_no_status_code(gCurrentAdapter, &cmd, NULL, 0, buffer, QTZ_OEM_AREA_SIZE);
    // Stored before any return, so the caller has the status on every path; NULL means it is not
    // wanted.
    if (readStatus != NULL) *readStatus = status;
    if (status != 0) {
        if (print) fprintf(stream, "Read OEM data failed.(error code: 0x%02x)\n", status);
        return kOEMBlockInvalid;
    }
    if (print) debugDump256(buffer);
    NVMEOEMData block;
    // A copy lets the fields be read whatever the alignment of buffer, and keeps the stored values
    // apart from the change made to buffer below.
    memcpy(&block, buffer, sizeof block);
    // Also the bound for the checksum: data_length comes from the controller, and a larger value
    // would make the sum run past the end of buffer.
    if (block.data_length == 0 || block.data_length > QTZ_OEM_AREA_SIZE) {
        if (print) printf("OEM raw data is not exist.\n");
        return kOEMBlockAbsent;
    }
    const QTZ_U32 stored = block.zerochksum;
    // The sum was made with this field at zero, so it is cleared before summing again. It stays
    // cleared in the caller's buffer, which then differs from the stored area in these bytes.
    memset(buffer + offsetof(NVMEOEMData, zerochksum), 0, sizeof block.zerochksum);
    const QTZ_U32 computed = __checksumResult(buffer, block.data_length, 0);
    // A wrong sign is reported ahead of a wrong checksum, so a block with both faults shows only
    // the sign text.
    if (memcmp(block.sign, kOemSign, sizeof kOemSign) != 0) {
        if (print)
            fprintf(stream, "Signature is incorrect, '0x%02x', '0x%02x', '0x%02x', '0x%02x'.\n", block.sign[0],
                    block.sign[1], block.sign[2], block.sign[3]);
        return kOEMBlockInvalid;
    }
    if (stored != computed) {
        if (print) fprintf(stream, "Zero checksumis 0x%x, it should be 0x%x\n", stored, computed);
        return kOEMBlockInvalid;
    }
    if (print) {
        printf("Signature: '%c' '%c' '%c' '%c'\n", block.sign[0], block.sign[1], block.sign[2], block.sign[3]);
        printf("Data length:%d\n", block.data_length);
        printf("Data offset:%d\n", block.data_offset);
        printf("Zero checksum:0x%x\n", stored);
        printf("Sub VID:0x%x\n", block.subsystemVID);
        printf("Sub Device ID:0x%x\n", block.subDevID);
        // The texts fill their fields without a NUL.
        printf("Serial Number:%.*s\n", static_cast<int>(sizeof block.SN), reinterpret_cast<const char *>(block.SN));
        printf("Model:%.*s\n", static_cast<int>(sizeof block.model), reinterpret_cast<const char *>(block.model));
    }
    return kOEMBlockValid;
}

// Fetches the Identify data again and has the cached NQN text rewritten in place through the
// pointer the library gives. When Identify fails, the old text stays and the caller is not told.
void reinit_API_Layrer_SUBNQN(void) {
    char *nqn = QTZ_Adapter_GetDeviceSUBNQN(gCurrentAdapter);
    // The size of the OEM area doubles as the length of this transfer, so changing that constant
    // changes the Identify read too. The NVMe Identify data structure is 4096 bytes long.
    std::vector<QTZ_U8> identify(QTZ_OEM_AREA_SIZE, 0);
    QTZ_U32 cdws[1] = {1};  // CNS 1: the controller
    if (QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_identify, 0, cdws, 1, NULL, 0, identify.data(),
                          static_cast<QTZ_U16>(identify.size())) != 0)
        return;
    QTZ_SUBNQNFromIdentify(identify.data(), nqn);
}

namespace {

// The table holds more options than doSOEMdata has cases for: --nsid, --cid and --object, for
// example, reach its default case and show the help.
const struct option kOemLongOptions[] = {
    {"ssvid", required_argument, NULL, 'v'},
    {"sdid", required_argument, NULL, 'd'},
    {"sn", required_argument, NULL, 's'},
    {"model", required_argument, NULL, 'm'},
    {"nsid", required_argument, NULL, 'n'},
    {"cid", required_argument, NULL, 'c'},
    {"object", required_argument, NULL, 'o'},
    {"vid", required_argument, NULL, 'i'},
    {"did", required_argument, NULL, 'l'},
    {"fw", required_argument, NULL, 'f'},
    {"ieee", required_argument, NULL, 'e'},
    {"req", required_argument, NULL, 'r'},
    {"inputfile", required_argument, NULL, '1'},
    {"offset", required_argument, NULL, 'y'},
    {"len", required_argument, NULL, 'z'},
    {"nguid", required_argument, NULL, 'g'},
    {"eui64", required_argument, NULL, 'u'},
    {"type", required_argument, NULL, 't'},
    {"sku", required_argument, NULL, 'k'},
    {"pn", required_argument, NULL, 'p'},
    {"wwid", required_argument, NULL, 'w'},
    {"read", no_argument, NULL, 'R'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// A text option into its blank-filled field of `size` characters (one pair
// of enclosing double quotes dropped); false after the option's refusal.
bool textOption(int option, const char *value, QTZ_U8 *field, size_t size) {
    // Sized for the model, the longest field. A call with a size above QTZ_OEM_MODEL_LEN would let
    // the copy below run past it.
    char text[QTZ_OEM_MODEL_LEN + 1];
    // The limit is one more than the field, to leave room for the NUL in text; the field itself
    // does not get one.
    if (noQuoteStrncpy(text, value, size + 1) != 0) {
        // A value in single quotes has been refused there already.
        if (value[0] != '\'')
            fprintf(stream, "-%c : invalid length '%s', the maximum size is %u bytes.\n", option, value,
                    static_cast<unsigned>(size));
        return false;
    }
    // Blanks first, then the characters without their NUL: "abc" in a field of 10 becomes abc and
    // seven blanks. Blanks left by a shorter value are therefore part of what is stored.
    memset(field, ' ', size);
    memcpy(field, text, strlen(text));
    return true;
}

// A character that is no hexadecimal digit counts as 0 and is not refused: 'B' gives 11 and 'g'
// gives 0. The cast to unsigned char is needed because tolower is undefined for negative values
// other than EOF.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const int lower = tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 0;
}

// The -w bytes: two hexadecimal characters every third character (11:22:33),
// a last single character as its high nibble. At most eight are kept; each
// byte beyond them is refused with the option's text. Not sent.
void wwidOption(const char *value) {
    QTZ_U8 bytes[8];
    const size_t length = strlen(value);
    size_t count = 0;
    // "11:22:33" has 8 characters, so at takes 0, 3 and 6 and yields 0x11, 0x22 and 0x33. The
    // character between two pairs is stepped over without being checked.
    for (size_t at = 0; at < length; at += 3, ++count) {
        // The loop goes on after the text, so ten bytes print it twice. The test keeps the store
        // below within the array.
        if (count >= sizeof bytes) {
            fputs("-w : out off range, it only allow 8 bytes data\n", stream);
            continue;
        }
        // The last pair may lack its second character, as in "11:2", which ends in 0x20; the
        // length test avoids taking the NUL for a digit.
        const int low = at + 1 < length ? hexDigit(value[at + 1]) : 0;
        bytes[count] = static_cast<QTZ_U8>(hexDigit(value[at]) << 4 | low);
    }
    (void)bytes;
}

}  // namespace

// Works as read, change, write: the options are checked, the area is read, a new block is laid
// over its start and the whole area is written back. The two ids are always replaced, while serial
// and model change only when given or when the block read is not valid.
int doSOEMdata(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo,
                       "v:d:s:m:n:c:o:i:l:f:e:r:1:y:z:g:u:t:k:p:w:" CLI_OPT_OUTPUT_SHORT "h", kOemLongOptions);
    QTZ_U16 subVID = 0;
    QTZ_U16 subDevID = 0;
    QTZ_U8 serial[QTZ_OEM_SN_LEN];
    QTZ_U8 model[QTZ_OEM_MODEL_LEN];
    QTZ_U8 sku[10];
    QTZ_U8 partNumber[10];
    memset(serial, ' ', sizeof serial);
    memset(model, ' ', sizeof model);

    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'v':
            // Read in full: a value beyond the 16-bit field is refused, never cut.
            if (!readNumberU16(value, QTZ_NUM_HEX, 0xFFFF, &subVID)) {
                fprintf(stream, "-v : invalid sub vendor id '%s'\n", value);
                return 0;
            }
            break;
        case 'd':
            if (!readNumberU16(value, QTZ_NUM_HEX, 0xFFFF, &subDevID)) {
                fprintf(stream, "-d : invalid sub device id '%s'\n", value);
                return 0;
            }
            break;
        case 's':
            // textOption has already printed the refusal, so there is only the return left to do.
            if (!textOption('s', value, serial, sizeof serial)) return 0;
            break;
        case 'm':
            if (!textOption('m', value, model, sizeof model)) return 0;
            break;
        case 'k':
            if (!textOption('k', value, sku, sizeof sku)) return 0;
            break;
        case 'p':
            if (!textOption('p', value, partNumber, sizeof partNumber)) return 0;
            break;
        case 't':
            if (strcasecmp(value, "pf") != 0 && strcasecmp(value, "ns") != 0) {
                fprintf(stream, "-t : invalid option '%s'.\n", value);
                return 0;
            }
            break;
        case 'w':
            wwidOption(value);
            break;
        case 'R':
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // Both -v and -d are needed, because the new block takes its ids from them and not from the
    // block read; without this check a missing one would be written as 0.
    if (options.endChecks("vdsm", "vd", 0)) return options.result();

    std::vector<QTZ_U8> area(QTZ_OEM_AREA_SIZE, 0xFF);
    QTZ_U32 readStatus = 0;
    // Called without printing, so the text for a failed read is printed below instead.
    const QTZ_U8 verdict = getoemdata(0, area.data(), &readStatus);
    // A read that failed is no answer about the block: writing defaults over
    // it could replace a valid serial and model and zero the rest of the area.
    if (readStatus != 0) {
        fprintf(stream, "Read OEM data failed.(error code: 0x%02x)\n", readStatus);
        return resultOfStatus(readStatus);
    }
    NVMEOEMData block;
    memset(&block, 0, sizeof block);
    // A valid block keeps its serial and model. An absent or damaged one gets the defaults, so
    // that nothing from a block that failed its checks is carried into the new one.
    if (verdict == kOEMBlockValid) {
        memcpy(block.SN, area.data() + offsetof(NVMEOEMData, SN), sizeof block.SN);
        memcpy(block.model, area.data() + offsetof(NVMEOEMData, model), sizeof block.model);
    } else {
        memcpy(block.SN, DEFAULT_SERIAL_NUMBER, sizeof block.SN);
        memcpy(block.model, DEFAULT_MODEL_NAME, sizeof block.model);
    }
    memcpy(block.sign, kOemSign, sizeof kOemSign);
    block.subsystemVID = subVID;
    block.subDevID = subDevID;
    // Must follow the choice above, so that a given -s or -m wins over both the kept text and the
    // default.
    if (options.count('s') != 0) memcpy(block.SN, serial, sizeof block.SN);
    if (options.count('m') != 0) memcpy(block.model, model, sizeof block.model);
    block.data_offset = kOemDataOffset;
    block.data_length = kOemDataLength;
    // The field has to be zero while the sum is made, as getoemdata zeroes it before it sums. The
    // sum covers the first kOemDataLength bytes, so every other field in that span must be set
    // before this.
    block.zerochksum = 0;
    block.zerochksum = __checksumResult(&block, kOemDataLength, 0);
    // Only the start of the area is replaced; the bytes after the block go back as they were read.
    // The write below covers the whole area, so this is what preserves them.
    memcpy(area.data(), &block, sizeof block);

    qtz_admin_command_format cmd = oemCommand(nvme_admin_vendor_data_write, VendorOp_SetOEMData);
    traceCommand(cmd, {10, 12});
    debugDump256(area.data());
    const QTZ_U32 status =
        QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, area.data(), QTZ_OEM_AREA_SIZE, NULL, 0);
    if (status != 0) {
        fprintf(stream, "Set OEM data failed.(error code: 0x%02x)\n", status);
        return resultOfStatus(status);
    }
    fputs("Set OEM data success.\n", stream);
    // Runs only after a successful write, so a failed one leaves the cached NQN alone. Its own
    // failure does not change the result, as the data has been written by then.
    reinit_API_Layrer_SUBNQN();
    return 0;
}

namespace {

// Here --type stands for -i, while in the table of the oemdata command it stands for -t.
const struct option kGetLongOptions[] = {
    {"type", required_argument, NULL, 'i'},
    {"nid", required_argument, NULL, 'n'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// Only -i is required; without -n the namespace id stays 0. A refused value returns 0 at once,
// before the command is put together.
int doSGetOEMdata(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "i:n:" CLI_OPT_OUTPUT_SHORT "h", kGetLongOptions);
    QTZ_U8 type = 0;
    QTZ_U8 nsid = 0;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i':
            // Both go into 8 bits: a larger value is refused, never cut.
            if (!readNumberU8(options.value(), QTZ_NUM_HEX, 0xFF, &type)) {
                fprintf(stream, "-i : invalid id '%s'\n", options.value());
                return 0;
            }
            break;
        case 'n':
            if (!readNumberU8(options.value(), QTZ_NUM_HEX, 0xFF, &nsid)) {
                fprintf(stream, "-n : invalid namespace id '%s'\n", options.value());
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // Repeats are not looked for: the last value counts.
    if (options.endChecks("", "i", 0)) return options.result();
    qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetOEMData, type), 0);
    cmd.CDW[10] = 0x3FF;
    // With "-i 1 -n 1" the type 1 is the parameter in CDW12 and the namespace id 1 is in CDW13.
    // The command is handed to the trace and not sent, so the result is 0 whatever the controller
    // holds.
    cmd.CDW[13] = nsid;
    traceCommand(cmd, {10, 12, 13});
    return 0;
}
