// The legacy create module: builds a VD create request from the options,
// checks the RAID member rules and each PD, names the VD, asks the
// controller for the size it would have, takes the namespace sizes (from
// -x or typed at a prompt) and creates it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_common.h"
#include "Functions/array/legacy_requests.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"

const char create_help[] =
    "\ncreate -d <physical disk id list> -r <0|1|10|JBOD> [-n <name>] [-i <quick|none>] [-b <128|256|512>] [-h]\n"
    "Options:\n    -r,  --raid mode <0|1|10|JBOD> RAID level.\n"
    "           Now just support raid 0, raid 1, raid 10 and JBOD.\n"
    "           The free PD cannot be seen as OS disk until it is created as JBOD.\n"
    "           The first name space of JBOD disk can be seen in OS.\n"
    "    -d,  --id <physical disk id list> Physical disk IDs used to create the VD.\n"
    "           separated by commas.\n    -n,  --name < virtual disk name> Name of virtual disk.\n"
    "           If not set, default is VD_{VD ID}.\n"
    "           VD ID: start from 0, if first detect VD ID is not exist, it will be used. (ex: If VD ID 0 is not "
    "exist, the name will be VD_0)\n"
    "           If blank character is in the name, <virtual disk name> has to be quoted.\n"
    "    -i,  --init <quick|none>\n           Initialization mode.(DEFAULT:quick).\n"
    "           Quick: The first 64KB space of the VD are filled with zero.\n"
    "    -b,  --strip block size <128|256|512>\n           (DEFAULT:128) stripe block size in KB unit.\n"
    "    -h,  --help\nExamples:\n    create -r 0 -d 0,1 -n \x22My VD\x22 \n"
    "    Create a RAID 0 VD named 'My VD' using disk 0, 1\n\n    create -r JBOD -d 0  \n"
    "    Create a JBOD VD using disk 0\n\n    create -r 1 -d 0,1  \n    Create a RAID 1 VD using disk 0, 1\n\n"
    "    create -r 10 -d 0,1,2,3  \n    Create a RAID 10 VD using disk 0, 1, 2, 3\n\n"
    "    create -r 1 -d 0,1 -b 512 \n    Create a RAID 1 VD using disk 0, 1 and strip block size is 512 KB\n\n"
    "    create -r 1 -d 0,1 -i none \n    Create a RAID 1 VD using disk 0, 1 and do not quick initialize\n";
const char create_sh[] = ":Create virtual disk.";

// The length counts the terminator too, so it is 7 for the six letters.
Command_Info create_row = {"create", static_cast<int>(sizeof "create"), doCreate, create_help, create_sh};

namespace {

// The values stored in RAIDMode. Two-digit levels are written as hexadecimal digits, so RAID 10 is
// 0x10, which is 16 and not 10.
enum : QTZ_U8 {
    kRaid0 = 0x00,
    kRaid1 = 0x01,
    kRaid5 = 0x05,
    kRaid6 = 0x06,
    kJbod = 0x0F,
    kRaid10 = 0x10,
    kRaid50 = 0x50,
    kRaid60 = 0x60,
};
constexpr QTZ_U8 kInitQuick = 0;
constexpr QTZ_U8 kInitNone = 3;
// Counted in 512-byte blocks: 256 of them make the 128 KB that the help text names as the default.
constexpr QTZ_U16 kDefaultStripeBlocks = 256;
constexpr size_t kMaxCreateNamespaces = 32;
// The longest line the size prompt takes, without its newline.
constexpr size_t kMaxListLine = 2047;
// A bit of the PD's status byte, tested with a mask because other bits may be set beside it.
constexpr QTZ_U8 kPDAssigned = 0x01;
constexpr QTZ_U8 kPDHasBGA = 0x02;
constexpr QTZ_U8 kSkuSingleNamespace = 2;

const struct option kLongOptions[] = {
    {"name", required_argument, NULL, 'n'},
    {"raidmode", required_argument, NULL, 'r'},
    {"paritydisks", required_argument, NULL, 'p'},
    {"pdid", required_argument, NULL, 'd'},
    {"init", required_argument, NULL, 'i'},
    {"stripblocksize", required_argument, NULL, 'b'},
    {"xsize", required_argument, NULL, 'x'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

const char kSizeListHelp[] =
    "        \n        e.g.\n            Create two namespace which are 20GB and 30GB\n            20,30\n\n"
    "            Create two namespace and last one use all remaining size of VD\n            20,0\n\n"
    "            Create one namespace and use all of VD\n            0\n\n"
    "            or type enter directly without any character.\n";

// The PD list of -d: distinct ids in the order first named. False when an
// item does not begin with a digit, names an id beyond 16 bits (or below 0
// after the one-base step), or would be a 33rd distinct PD.
bool readPDList(const char *text, PNVME_Create_VD create) {
    // Ids are appended at MemberCount, so the caller clears the count and the array first. The
    // list "3,1,3" stores 3 and 1 and leaves a count of 2.
    const char *p = text;
    for (;;) {
        // This also refuses an empty item: in "1,,2" or "1," the character after the comma is not
        // a digit.
        if (*p < '0' || *p > '9') return false;
        unsigned long id = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            id = id * 10 + static_cast<unsigned long>(*p - '0');
            // Testing after every digit stops the number long before it could overflow. In
            // one-base mode the limit is one higher, since 65536 becomes 65535 after the step
            // below.
            if (id > 0xFFFFul + g_oneBaseMode) return false;
        }
        // Refuses a typed 0 in one-base mode, where the subtraction would wrap to a huge id.
        if (id < g_oneBaseMode) return false;
        id -= g_oneBaseMode;
        bool known = false;
        for (unsigned i = 0; i < create->MemberCount; ++i) known = known || create->PDIDs[i] == id;
        if (!known) {
            // The limit applies to new ids alone, so repeating a stored PD is still accepted when
            // the list is full.
            if (create->MemberCount == QTZ_VD_MAX_MEMBERS) return false;
            create->PDIDs[create->MemberCount++] = static_cast<QTZ_U16>(id);
        }
        // Text after the digits is ignored up to the next comma.
        const char *comma = strchr(p, ',');
        if (comma == NULL) return true;
        p = comma + 1;
    }
}

bool even(unsigned n) { return n % 2 == 0; }

// The member rules of the RAID level; false after printing the refusal.
bool membersFit(PNVME_Create_VD create, bool parityGiven) {
    const QTZ_U8 mode = create->RAIDMode;
    const unsigned n = create->MemberCount;
    const unsigned p = create->NumParityDisk;
    // parityGiven tells a typed -p from the default that doCreate fills in. The text shows NA for
    // RAID 5 and 50, which RaidModeStrInCreate does not name.
    if (parityGiven && mode != kRaid6 && mode != kRaid60) {
        fprintf(stream, "RAID mode %s don't support the setting of parity disks.\n", RaidModeStrInCreate(mode));
        return false;
    }
    switch (mode) {
    case kJbod:
        // The comma operator prints the refusal and then returns false; the cases below use the
        // same form.
        if (n != 1) return fputs("JBOD only support 1 PD.\n", stream), false;
        break;
    case kRaid0:
        if (n < 2) return fprintf(stream, "RAID0 needs at least %d PD.\n", 2), false;
        break;
    case kRaid1:
        if (n != 2) return fputs("RAID1 needs exactly 2 PDs.\n", stream), false;
        break;
    case kRaid10:
        if (!even(n) || n < 4) return fputs("RAID10 needs at least 4 or more even number of PDs.\n", stream), false;
        break;
    case kRaid5:
        if (n < 3) return fputs("RAID5 needs at least 3 PDs.\n", stream), false;
        break;
    case kRaid50:
        if (!even(n) || n < 6) return fputs("RAID50 needs least 6 or more even number of PDs.\n", stream), false;
        break;
    case kRaid6:
        if (n < 3) return fputs("RAID6 needs least 3 PDs.\n", stream), false;
        // At least one disk must be left for data: with 5 members 2, 3 or 4 parity disks pass. The
        // default of 2 needs no test, because n is at least 3 here.
        if (parityGiven && (p < 2 || p >= n)) {
            fprintf(stream, "Number of parity disks should be at least 2 and less than %d.\n", n);
            return false;
        }
        break;
    case kRaid60:
        if (!even(n) || n < 6) return fputs("RAID60 needs least 6 or more even number of PDs.\n", stream), false;
        // The count must be even as well: 8 members allow 4 or 6, and 6 members allow just 4. The
        // default of 4 is below the smallest n that gets this far.
        if (parityGiven && (!even(p) || p < 4 || p >= n)) {
            fprintf(stream, "RAID60 need even number of parity disks between 4 and %d.\n", n);
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

// Each listed PD must answer and be free of VDs and activities.
bool pdsUsable(const NVME_Create_VD &create) {
    // One request is sent for each PD in list order, and the first unusable one ends the check, so
    // a single refusal is printed.
    for (unsigned i = 0; i < create.MemberCount; ++i) {
        const QTZ_U16 id = create.PDIDs[i];
        NVME_PD_Info_Request request = oneRecordRequest<NVME_PD_Info_Request>(id);
        // The low byte alone decides: a result whose low byte is zero counts as an answer whatever
        // its higher bits hold.
        if ((QTZ_PD_GetInfo(gCurrentAdapter, &request) & 0xFF) != 0) {
            fprintf(stream, "Failed to get status for PD %ld\n", shownId(id));
            return false;
        }
        const QTZ_U8 status = request.pd_info[0].Status;
        if ((status & kPDAssigned) != 0) {
            fprintf(stream, "assigned disk %ld can not be used to create VD.\n", shownId(id));
            return false;
        }
        if ((status & kPDHasBGA) != 0) {
            fprintf(stream, "Has BGA disk %ld can not be used to create VD.\n", shownId(id));
            return false;
        }
    }
    return true;
}

// "VD_" and the first VD id the controller does not answer for.
void defaultName(PNVME_Create_VD create) {
    // This value stays when each id below MaxVD answers, and the name is then VD_65535.
    long id = 65535;
    for (unsigned j = 0; j < adapterInfoOf(gCurrentAdapter)->MaxVD; ++j) {
        NVME_VD_Info_Request request = oneRecordRequest<NVME_VD_Info_Request>(static_cast<QTZ_U16>(j));
        // A failed request is taken as a free id, whatever the reason for the failure. The search
        // stops there, so with VDs 0 and 1 answering and 2 failing, 2 is the id used.
        if ((QTZ_VD_GetInfo(gCurrentAdapter, &request) & 0xFF) != 0) {
            id = shownId(static_cast<long>(j));
            break;
        }
    }
    char name[QTZ_VD_NAME_LENGTH + 1];
    snprintf(name, sizeof name, "VD_%ld", id);
    // The terminator is not copied. The rest of Name is zero because doCreate cleared the whole
    // record beforehand.
    memcpy(create->Name, name, strlen(name));
}

// A decimal size in GB, read in full; values beyond what a long holds stay
// at its largest value, which no VD reaches.
long sizeValue(const std::string &item) {
    const unsigned long long cap = 0x7FFFFFFFFFFFFFFFull;
    unsigned long long v = 0;
    for (char c : item) {
        v = v * 10 + static_cast<unsigned long long>(c - '0');
        if (v > cap) return static_cast<long>(cap);
    }
    return static_cast<long>(v);
}

// Refused means that the reason has been printed and another list may be tried;
// assignNamespaceList then prompts again.
enum class ListRead { Stored, Refused };

// Parses one size list into the record; availableGB is the VD's size.
ListRead parseSizeList(const char *list, PNVME_Create_VD create, QTZ_U32 sectorSize, long availableGB) {
    // A refused list may have stored some sizes already, so a new attempt starts from a cleared
    // array and count.
    memset(create->NSSize, 0, sizeof create->NSSize);
    create->NSCount = 0;
    size_t count = 0;
    long sum = 0;
    unsigned zeros = 0;
    const char *p = list;
    while (*p != '\0') {
        const char *end = strchr(p, ',');
        const std::string item = end != NULL ? std::string(p, end) : std::string(p);
        p = end != NULL ? end + 1 : p + item.size();
        // Empty items take no position: "20,,30" reads like "20,30", and an empty list ends with a
        // count of 0.
        if (item.empty()) continue;
        if (!isNumber(item.c_str())) {
            // strtol prints the leading digits of the bad item, so "12x" is reported as 12 GB and
            // "abc" as 0 GB.
            fprintf(stream, "The namespace size is wrong(%ld GB), please type again.\n", strtol(item.c_str(), NULL, 10));
            return ListRead::Refused;
        }
        const long gb = sizeValue(item);
        // The position is taken before the zero test, so a 0 is counted as a namespace while its
        // entry keeps the zero from the clearing above.
        const size_t at = count++;
        if (gb == 0) {
            ++zeros;
            continue;
        }
        // The sum stops at the largest long instead of overflowing, which would be undefined and
        // could let an oversized list pass the comparison below.
        sum = gb > 0x7FFFFFFFFFFFFFFFl - sum ? 0x7FFFFFFFFFFFFFFFl : sum + gb;
        if (at >= QTZ_CREATE_VD_MAX_NS) continue;  // counted, never stored
        // Whole sectors, rounded down; a size beyond the VD is refused below.
        const unsigned __int128 bytes = static_cast<unsigned __int128>(gb) << 30;
        // The 128-bit type has room for the shift by 30 even at the largest long. With 512-byte
        // sectors, 20 GB becomes 41943040 sectors.
        const unsigned __int128 sectors = bytes / sectorSize;
        create->NSSize[at].value = sectors > 0xFFFFFFFFFFFFFFFFull ? 0xFFFFFFFFFFFFFFFFull : static_cast<_QTZ_U64>(sectors);
        // Moves the zero behind the sizes, one place per item: "0,20,30" becomes 20,0 and then
        // 20,30,0. The entry that takes the remaining space thus ends up last, whatever place it
        // was typed in.
        if (at > 0 && create->NSSize[at - 1].value == 0) {
            create->NSSize[at - 1].value = create->NSSize[at].value;
            create->NSSize[at].value = 0;
        }
    }
    // One zero at most is accepted, as it stands for all the remaining space. The test waits for
    // the end of the list; what was stored until then is cleared by the next attempt.
    if (zeros > 1) {
        fputs("The namespace size is wrong, it contain more than  two '0', please type again.\n", stream);
        return ListRead::Refused;
    }
    // Zeros add nothing to the sum, and an exact fit passes: "20,30" is accepted on a VD of 50 GB.
    if (sum > availableGB) {
        fprintf(stream, "The namespace size is wrong(%ld GB), please type again.\n", sum);
        return ListRead::Refused;
    }
    // More than 32 are refused afterwards; the count never wraps below that.
    create->NSCount = static_cast<QTZ_U16>(count < 0xFFFF ? count : 0xFFFF);
    return ListRead::Stored;
}

// One line of standard input without its newline; false at the end of
// input. A line longer than the prompt takes is refused (read to its end
// and dropped) and the prompt comes back.
bool promptLine(std::string *line) {
    for (;;) {
        fputs("Please type namespace size list:", stream);
        // The prompt has no newline, so it is flushed to be visible before getline waits for
        // input.
        fflush(stream);
        char *text = NULL;
        size_t size = 0;
        const ssize_t n = getline(&text, &size, stdin);
        // getline may have allocated the buffer even when it fails, so it is freed on this path as
        // well.
        if (n < 0) {
            free(text);
            return false;
        }
        size_t length = static_cast<size_t>(n);
        // The last line of the input can end without a newline, so a character is dropped just
        // when it is one.
        if (length > 0 && text[length - 1] == '\n') --length;
        const bool fits = length <= kMaxListLine;
        // The copy into line must come before the buffer is freed. A line that is too long leaves
        // line untouched.
        if (fits) line->assign(text, length);
        free(text);
        if (fits) return true;
    }
}

}  // namespace

const char *RaidModeStrInCreate(QTZ_U8 mode) {
    switch (mode) {
    case kRaid0: return "R0";
    case kRaid1: return "R1";
    case kRaid10: return "R10";
    case kJbod: return "JBOD";
    default: return "NA";
    }
}

// Returns 0 with the sizes stored in create, or 1 when the input ended before a list was accepted.
// A NULL list means that -x was not given. SectorSize must not be zero, as the sizes are divided
// by it.
int assignNamespaceList(PNVME_Create_VD create, PNVME_PreCreate_VD size, const char *list) {
    // The product is formed in 128 bits so that a large VD cannot overflow it. 209715200 sectors
    // of 512 bytes give 100 GB, and a remainder below 1 GB is dropped.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(size->SectorSize) * size->LBA.value;
    const unsigned __int128 gb = bytes >> 30;
    const long availableGB = gb > 0x7FFFFFFFFFFFFFFFull ? 0x7FFFFFFFFFFFFFFFl : static_cast<long>(gb);
    std::string typed;
    if (list == NULL) {
        const NVME_Adapter_Info *info = adapterInfoOf(gCurrentAdapter);
        // A controller limited to one namespace per VD leaves nothing to ask, so the prompt is
        // skipped and NSCount stays 0.
        if (info->SKUID == kSkuSingleNamespace && info->MaxNSPerVD == 1) {
            parseSizeList("", create, 1, 0);  // no namespace size at all
            return 0;
        }
        fputs(kSizeListHelp, stream);
        fprintf(stream, "\nAvailable Size of VD for creating namespace : %ld GB\n", availableGB);
        if (!promptLine(&typed)) return 1;
        list = typed.c_str();
    }
    // A refused -x list leads to the prompt too, so a command with -x can still wait for input.
    // list points into typed and is set again after each line, because reading a new one may move
    // the text.
    while (parseSizeList(list, create, size->SectorSize, availableGB) != ListRead::Stored) {
        if (!promptLine(&typed)) return 1;
        list = typed.c_str();
    }
    return 0;
}

int doCreate(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "n:r:p:d:i:b:x:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    NVME_Create_VD create;
    // Later steps rely on the zeros: the name is copied without a terminator, and fields that no
    // option sets are sent as 0.
    memset(&create, 0, sizeof create);
    create.StripeBlockSize = kDefaultStripeBlocks;
    create.InitializationOption = kInitQuick;
    char name[QTZ_VD_NAME_LENGTH + 1] = "";
    const char *sizeList = NULL;
    for (int c; (c = options.next()) != -1;) {
        const char *value = options.value();
        switch (c) {
        case 'r':
            create.RAIDMode = chooseRaidMode(value);
            if (create.RAIDMode == 0xFF) {
                fprintf(stream, "-r : invalid raid mode %s\n", value);
                return 1;
            }
            break;
        case 'd':
            // readPDList appends, so the members are reset first.
            create.MemberCount = 0;
            memset(create.PDIDs, 0, sizeof create.PDIDs);
            if (!readPDList(value, &create)) {
                fprintf(stream, "-d : invalid PD ID '%s'\n", value);
                return 1;
            }
            break;
        case 'p':
            if (!readNumberU8(value, QTZ_NUM_DEC, 0xFF, &create.NumParityDisk)) {
                fprintf(stream, "-p : invalid number of parity disks '%s'\n", value);
                return 1;
            }
            break;
        case 'i':
            if (strcasecmp(value, "quick") == 0) {
                create.InitializationOption = kInitQuick;
            } else if (strcasecmp(value, "none") == 0) {
                create.InitializationOption = kInitNone;
            } else {
                fprintf(stream, "-i : invalid initialization mode '%s'\n", value);
                return 1;
            }
            break;
        case 'b':
            // The typed KB are doubled into 512-byte blocks, so 128 is stored as 256. The
            // comparison is with the exact text, which refuses "0128" or "128K".
            if (strcmp(value, "128") == 0) create.StripeBlockSize = 256;
            else if (strcmp(value, "256") == 0) create.StripeBlockSize = 512;
            else if (strcmp(value, "512") == 0) create.StripeBlockSize = 1024;
            else {
                fprintf(stream, "-b : invalid stripe block size '%s'.\n", value);
                return 1;
            }
            break;
        case 'n':
            if (!copyVdName(value, name)) return 1;
            break;
        case 'x':
            sizeList = value;  // a repeated -x replaces the list
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    // A bare command shows the help but ends with 1, so a caller can tell that nothing was
    // created.
    if (argc == 1) {
        options.help();
        return 1;
    }
    if (refusedInJbof()) return 1;
    // These options may appear once each. x is left out because a later size list is meant to
    // replace the earlier one.
    for (const char *o = "rpdnib"; *o; ++o) {
        if (options.count(*o) > 1) {
            fputs(ErrorDuplicate, stream);
            return 1;
        }
    }
    // Both options are tested separately so that a command missing the two names both before it
    // ends.
    if (options.count('r') == 0 || options.count('d') == 0) {
        if (options.count('r') == 0) fprintf(stream, OptionRequired, cmdInfo->cmd, 'r');
        if (options.count('d') == 0) fprintf(stream, OptionRequired, cmdInfo->cmd, 'd');
        return 1;
    }
    const bool named = options.count('n') != 0;
    if (named && !vdNameCharactersValid(name)) {
        fprintf(stream, "-n, name must be numeric, character, space or underline. Now is %s\n", name);
        return 1;
    }
    const bool parityGiven = options.count('p') != 0;
    // Must run before membersFit and the requests: RAID 6 gets 2 parity disks, RAID 60 gets 4 and
    // the other levels 0.
    if (!parityGiven) create.NumParityDisk = create.RAIDMode == kRaid6 ? 2 : create.RAIDMode == kRaid60 ? 4 : 0;
    // The member rules need no request, so they come first; the PDs are queried only when the
    // number of members is right.
    if (!membersFit(&create, parityGiven) || !pdsUsable(create)) return 1;
    // name has one byte more than the field for its terminator, which is left out here, so a name
    // of full length still fits.
    if (named) memcpy(create.Name, name, strlen(name));
    else defaultName(&create);

    NVME_PreCreate_VD size;
    memset(&size, 0, sizeof size);
    // A size answer without a sector size holds no size to divide by.
    if (QTZ_VD_QuerySize(gCurrentAdapter, &create, &size) != 0 || size.SectorSize == 0) {
        fputs("\nFailed to pre-create virtual disk.\n", stream);
        return 0;
    }
    if (assignNamespaceList(&create, &size, sizeList) != 0) return 1;
    // parseSizeList counts items beyond the array without storing them, so this check must precede
    // the create request. A list of 33 sizes of 1 GB on a large enough VD is accepted by the
    // parser and stops here.
    if (create.NSCount > kMaxCreateNamespaces) {
        fputs("\nFailed to create virtual disk, total namespace cannot over than 32.\n", stream);
        return 0;
    }
    // The record now holds the members, the name and the namespace sizes, the last being filled in
    // after the size query. The same record served that query, so both requests describe the same
    // VD.
    const QTZ_U32 result = QTZ_VD_Create(gCurrentAdapter, &create);
    fputs(result == 0 ? "Create virtual disk successfully.\n" : "\nFailed to create virtual disk.\n", stream);
    return resultOfStatus(result);
}
