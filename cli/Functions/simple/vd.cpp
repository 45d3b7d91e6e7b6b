// The vd command: creates a VD from a list of PDs with a RAID level, a
// stripe size and a number of namespaces, or deletes a VD unless it holds
// the host's boot volume.
#include <string.h>

#include <string>

#include "Functions/info/record_printers.h"
#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "commands.h"

const char simple_vd_help[] =
    "\n"
    "vd <-a create -r <0|1|10|JBOD> -d <physical disk id list>  [-b <128|256|512>] [-n <number of namespaces>] | delete [-i vd id]>[-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --vd_id.\n"
    "    -a,  --action create and delete VD.\n"
    "           create, create VD with specific RAID mode and strip block size\n"
    "           delete, delete VD with specific VD id.\n"
    "    -r,  --raid mode <0|1|10|JBOD> RAID level.\n"
    "           Now just support raid 0, raid 1, raid 10 and JBOD.\n"
    "           The free PD cannot be seen as OS disk until it is created as JBOD.\n"
    "           The first name space of JBOD disk can be seen in OS.\n"
    "    -d,  --pdid <physical disk id list> Physical disk IDs used to create the VD.\n"
    "           separated by commas.\n"
    "    -b,  --stripe block size <128|256|512>\n"
    "           (DEFAULT:128) stripe block size in KB unit.\n"
    "    -n,  --namespace, number of namespace need create\n"
    "           If not specific, it will create one namespace\n"
    "           Size of namespaces will be average of namespace count in VD\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    vd -a create -r 0 -d 0,1 -n 4\n"
    "    Create a RAID0 VD using disk 0, 1 with creating 4 namespaces\n"
    "\n"
    "    vd -a create -r JBOD -d 0  \n"
    "    Create a JBOD VD using disk 0\n"
    "\n"
    "    vd -a create -r 1 -d 0,1  \n"
    "    Create a RAID 1 VD using disk 0, 1\n"
    "\n"
    "    vd -a create -r 10 -d 0,1,2,3  \n"
    "    Create a RAID 10 VD using disk 0, 1, 2, 3\n"
    "\n"
    "    vd -a create -r 1 -d 0,1 -b 512 \n"
    "    Create a RAID 1 VD using disk 0, 1 and strip block size is 512 KB\n"
    "\n"
    "    vd -a delete -i 0\n"
    "    delete VD id 0.\n"
    "\n";

const char simple_vd_sh[] = ":For VD create and delete";

namespace {

// PD ids a VD can name: its member bitmap in CDW13 has one bit for each.
constexpr QTZ_U32 kMaxPDId = 31;

// The -d list: decimal PD ids separated by commas, each 0 to 31. Each item
// must begin with a digit; what follows its digits up to the next comma is
// ignored. An id already in the list is dropped. Returns the bitmap, or
// false for a list that is refused.
bool readPDList(const char *text, QTZ_U32 *bitmap) {
    QTZ_U32 members = 0;
    for (const char *item = text;;) {
        if (*item < '0' || *item > '9') return false;
        // The whole run of digits is the number, however many leading zeros
        // it has; one beyond 31 is refused, never cut.
        const std::string number(item, strspn(item, "0123456789"));
        QTZ_U32 id;
        if (readTypedId(number.c_str(), kMaxPDId, true, &id) != kIdRead) return false;
        members |= 1u << id;
        const char *comma = strchr(item, ',');
        if (comma == NULL) break;
        item = comma + 1;
    }
    *bitmap = members;
    return true;
}

// A controller that holds one namespace per VD refuses more than one.
bool namespaceCountAllowed(QTZ_U8 count) {
    const NVME_Adapter_Info *info = adapterInfoOf(gCurrentAdapter);
    return !(info->SKUID == 2 && info->MaxNSPerVD == 1 && count >= 2);
}

enum VdAction { kNoAction, kCreate, kDelete };

const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    {"vd_id", required_argument, NULL, 'i'},
    {"raidmode", required_argument, NULL, 'r'},
    {"pdid", required_argument, NULL, 'd'},
    {"sbs", optional_argument, NULL, 'b'},
    {"namespace", optional_argument, NULL, 'n'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

int doSVD(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:i:r:d:b:n:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    VdAction action = kNoAction;
    QTZ_U8 raidMode = 0;
    QTZ_U32 members = 0;
    QTZ_U8 stripeCode = 0;
    QTZ_U8 namespaces = 0;
    QTZ_U32 vdId = 0;

    for (int c; (c = options.next()) != -1;) {
        const char *value = typedValue(options.value());
        switch (c) {
        case 'a': {
            const int word = actionOption(value, {"create", "delete"});
            if (word < 0) return 0;
            action = word == 0 ? kCreate : kDelete;
            break;
        }
        case 'r':
            if (!raidModeOption(value, &raidMode)) return 0;
            break;
        case 'd':
            if (!readPDList(value, &members)) {
                fprintf(stream, "-d : invalid PD ID '%s'\n", value);
                return 0;
            }
            break;
        case 'b':
            if (!stripeOption(value, &stripeCode)) return 0;
            break;
        case 'n':
            if (options.value() == NULL || !isNumber(value)) {
                fprintf(stream, "-n : invalid namespaces '%s'.\n", value);
                return 0;
            }
            // The count travels in 8 bits: a larger one is refused, never cut.
            if (!readNumberU8(value, QTZ_NUM_DEC, 0xFF, &namespaces) || !namespaceCountAllowed(namespaces)) {
                fprintf(stream, "-n : invalid number of namespace '%s'.\n", value);
                return 0;
            }
            break;
        case 'i':
            // The VD id travels in the 16 bits of CDW12 bits 16-31.
            switch (readTypedId(value, 0xFFFF, true, &vdId)) {
            case kIdRead:
                break;
            case kIdNotANumber:
                fprintf(stream, "-i : invalid vd id '%s'.\n", value);
                return 0;
            case kIdOutOfRange:
                fprintf(stream, "-i : invalid id '%s'\n", value);
                return 0;
            }
            break;
        case '?':
            return 0;
        default:
            return options.help();
        }
    }
    if (options.endChecks("iandb", "", 0)) return options.result();

    switch (action) {
    case kCreate: {
        if (options.endChecks("", "rd", 0)) return options.result();
        qtz_admin_command_format cmd = createVDCommand(raidMode, stripeCode, members, namespaces);
        return sendCreateVD(cmd);
    }
    case kDelete:
        if (options.endChecks("", "i", 0)) return options.result();
        return deleteVDUnlessOS(static_cast<QTZ_U16>(vdId), shownId(vdId), 0x7001, {12, 13, 14});
    case kNoAction:
        break;
    }
    fputs("Error action!\n", stream);
    return 1;
}
