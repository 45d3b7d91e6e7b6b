// The gen command: writes "prp_data" (4096 bytes, in the working directory),
// the data of a Namespace Attachment (a controller list) or of a Namespace
// Management create (the namespace fields), for other commands to send.

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "Functions/passthru/option_file.h"
#include "Functions/simple/simple_common.h"
#include "commands.h"
#include "utility.h"

// Builds the two possible data blocks side by side in zeroed buffers while reading the options,
// then dumps one of them to the screen and writes it to the file. Because both are filled whatever
// the type, -t may come before or after the value options, and values meant for the other type are
// checked but do not reach the output. addIds fills the controller list, while kFields steers the
// namespace fields into place through putLittleEndian. The output file is opened only after all
// option checks, so a refused command does not touch an existing one.
const char gen_help[] =
    "\n"
    "gen -t [attachns --list=<identifier0, identifier1, ..> | createns --nsze=<nsze> --ncap=<ncap> --flbas=<flbas> "
    "--dps=<dps> --nmic=<nmic>] [-h]\n"
    "\n"
    "Options:\n"
    "    -t,  --type.\n"
    "         attachns, generate PRP data for attachment used\n"
    "         createns, generate PRP data for management used\n"
    "    --list <controller list>\n"
    "         List the controller id, it will output a prp_data which contain number of identifier and identifier id "
    "list.\n"
    "    --nsze <nsze>\n"
    "         NVMe specific field of namesapce create used\n"
    "    --ncap <ncap>\n"
    "         NVMe specific field of namesapce create used\n"
    "    --flbas <flbas>\n"
    "         NVMe specific field of namesapce create used\n"
    "    --dps <dps>\n"
    "         NVMe specific field of namesapce create used\n"
    "    --nmic <nmic>\n"
    "         NVMe specific field of namesapce create used\n"
    "    -h, --help\n"
    "Examples:\n"
    "    gen -t attachns --list=0,1\n"
    "    Generate PRP data which number of identifiers is 2 and identifier id are 0 and 1.\n"
    "\n"
    "    gen -t createns --nsze=2000 --ncap=2000 --flbas=1 --dps=0 --nmic=0\n"
    "    Generate PRP data which nsze is 2000, ncap is 2000, flbas is 1 , dps is zero and nmic is zero.\n"
    "\n"
    "\n";

const char gen_sh[] =
    ":Using for generate PRP data which file name is prp_data and size is 4K for nvme standard admin command";

namespace {

// Leaves room for (4096 - 2) / 2 = 2047 ids, the last of them in bytes 4094 and 4095.
constexpr size_t kDataSize = 4096;
// The count takes the first two bytes, each id two more.
constexpr size_t kMaxIds = (kDataSize - 2) / 2;

// Offsets of the Namespace Management create fields.
constexpr size_t kNsze = 0;
constexpr size_t kNcap = 8;
constexpr size_t kFlbas = 26;
constexpr size_t kDps = 29;
constexpr size_t kNmic = 30;

const struct option kGenOptions[] = {
    {"type", required_argument, NULL, 't'},
    {"list", required_argument, NULL, '0'},
    {"nsze", required_argument, NULL, '1'},
    {"ncap", required_argument, NULL, '2'},
    {"flbas", required_argument, NULL, '3'},
    {"dps", required_argument, NULL, '4'},
    {"nmic", required_argument, NULL, '5'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Ties an option to its place in the create data. A further field also needs its entry in
// kGenOptions, the short option string, the case labels and the repeat check of doGen.
struct Field {
    int option;
    size_t offset;
    size_t width;  // bytes
    const char *refusal;
};

const Field kFields[] = {
    {'1', kNsze, 8, "--nsze : invalid nsze value '%s'\n"},
    {'2', kNcap, 8, "--ncap : invalid ncap value '%s'\n"},
    {'3', kFlbas, 1, "--flbas : invalid flbas value '%s'\n"},
    {'4', kDps, 1, "--dps : invalid dps value '%s'\n"},
    {'5', kNmic, 1, "--nmic : invalid nmic value '%s'\n"},
};

// Writes the lowest byte first, whatever the byte order of the host: 0x1234 with width 2 becomes
// 34 12. The width must not exceed 8, as a shift by 64 bits or more is undefined.
void putLittleEndian(QTZ_U8 *at, _QTZ_U64 value, size_t width) {
    for (size_t i = 0; i < width; ++i) at[i] = static_cast<QTZ_U8>(value >> (8 * i));
}

// The ids of a comma-separated list after those already in the data;
// empty items are skipped. False when an item is not a 16-bit decimal id or
// the list holds more ids than fit.
bool addIds(const char *list, QTZ_U8 *data) {
    // The running count is kept in the data itself, low byte first, so a zeroed buffer starts an
    // empty list.
    size_t count = static_cast<size_t>(data[0] | data[1] << 8);
    std::string rest = list;
    size_t at = 0;
    // at may equal the size, after a trailing comma or for an empty list. That last item is empty
    // and skipped, and at then passes the size, which ends the loop.
    while (at <= rest.size()) {
        size_t end = rest.find(',', at);
        if (end == std::string::npos) end = rest.size();
        const std::string item = rest.substr(at, end - at);
        at = end + 1;
        if (item.empty()) continue;
        _QTZ_U64 id = 0;
        // The room is checked before the id is stored, so item 2048 is refused and not written
        // past the buffer. On this return the stored count is still the old one, and doGen gives
        // up.
        if (!readNumber(item.c_str(), QTZ_NUM_DEC, 0xFFFF, &id) || count >= kMaxIds) return false;
        putLittleEndian(data + 2 + 2 * count, id, 2);
        ++count;
    }
    // "0,1" leaves 02 00 00 00 01 00 at the start of the data.
    putLittleEndian(data, count, 2);
    return true;
}

}  // namespace

int doGen(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "t:0:1:2:3:4:5:" CLI_OPT_OUTPUT_SHORT "h", kGenOptions);
    QTZ_U8 attach[kDataSize] = {};
    QTZ_U8 create[kDataSize] = {};
    bool attachKind = false;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 't':
            if (strcasecmp(value, "attachns") == 0) {
                attachKind = true;
            } else if (strcasecmp(value, "createns") == 0) {
                attachKind = false;
            } else {
                fprintf(stream, "-t : invalid type '%s'\n", value);
                return 0;
            }
            break;
        case '0':
            if (!addIds(value, attach)) {
                fputs("--list : controller ids should be a number\n", stream);
                return 0;
            }
            break;
        case '1':
        case '2':
        case '3':
        case '4':
        case '5': {
            const Field *field = NULL;
            // A row is always found, because the five case labels are exactly the options in
            // kFields.
            for (const Field &f : kFields)
                if (f.option == c) field = &f;
            // Only the widths 8 and 1 occur. The limit of 0xFF makes a value too big for a
            // one-byte field an error, where putLittleEndian would silently cut it.
            const _QTZ_U64 max = field->width == 8 ? ~static_cast<_QTZ_U64>(0) : 0xFF;
            _QTZ_U64 number = 0;
            if (!readNumber(value, QTZ_NUM_HEX, max, &number)) {
                fprintf(stream, field->refusal, value);
                return 0;
            }
            putLittleEndian(create + field->offset, number, field->width);
            break;
        }
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    // Repeats are looked for once the loop is over, so a refused value is reported first and ends
    // with 0, while a repeat ends with 1.
    for (const char *counted = "t012345"; *counted; ++counted) {
        if (options.count(*counted) > 1) {
            fputs(ErrorDuplicate, stream);
            return 1;
        }
    }
    if (options.count('t') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 't');
        return 0;
    }
    OptionFile data;
    data.open("prp_data", "wb");
    if (!data.opened()) {
        fputs("File is not exist.\n", stream);
        return 1;
    }
    const QTZ_U8 *chosen = attachKind ? attach : create;
    _showRAWData(chosen, kDataSize);
    data.write(chosen, kDataSize);
    return data.closeOutput();
}
