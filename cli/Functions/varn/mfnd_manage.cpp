// mfnd_manage: creates, updates, deletes or resets the child controllers of
// the current controller (vendor command D1h with one properties entry).
#include <string.h>

#include <memory>
#include <string>

#include "number_option.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "Functions/varn/mfnd_common.h"
#include "qtz_api.h"
#include "qtz_mfnd.h"

const char mfnd_manage_sh[] = ":For MFND management";
const char mfnd_manage_help[] =
    "\n"
    "mfnd_manage -s <SEL> [-i <CCID>] [-c <CPFC>] [-f <FLAG>] [-l <CCPEC>] [-k <SN>] [-z <IOQPC>] [-y <MMCC>]\n"
    "            [-x <NC>] [-w <SPUC>] [-v <QP>] [-u <PRBIM>] [-t <PWBIM>] [-r <LRBIM>] [-q <LWBIM>]\n"
    "            [-p <RRRI>] [-o <RRWI>] [-n <LRRI>] [-m <LRWI>] [-h]\n"
    "\n"
    "Select types (-s):\n"
    "    0: create a new child controller\n"
    "    1: update, provisioning resources and QoS to a child controller\n"
    "    2: delete existing child controller(s)\n"
    "    3: reset, deleting all child controllers and creating CPFC new ones\n"
    "Flags (-f):\n"
    "    0: set the child controller's properties to their defaults\n"
    "    1: the resource counts (-z, -y, -x, -w) are valid\n"
    "    2: the QoS values (-v to -m) are valid\n"
    "    3: both are valid\n"
    "\n"
    "Options:\n"
    "    -s,  --SEL.\n         select type\n"
    "    -i,  --CCID.\n         child controller id (0xFFFF: all child controllers)\n"
    "    -c,  --CPFC.\n         child controllers to create on reset\n"
    "    -f,  --FLAG.\n         which groups of the properties entry are valid\n"
    "    -l,  --CCPEC.\n         child controller id of the properties entry\n"
    "    -k,  --SN.\n         serial number (at most 36 characters)\n"
    "    -z,  --IOQPC.\n         I/O queue pair count\n"
    "    -y,  --MMCC.\n         MSI-X message count\n"
    "    -x,  --NC.\n         namespace count\n"
    "    -w,  --SPUC.\n         storage provision unit count\n"
    "    -v,  --QP.\n         QoS policy (0 reserve, 1 limit, 2 mix)\n"
    "    -u,  --PRBIM.\n         reserved read bandwidth in MB\n"
    "    -t,  --PWBIM.\n         reserved write bandwidth in MB\n"
    "    -r,  --LRBIM.\n         limit read bandwidth in MB\n"
    "    -q,  --LWBIM.\n         limit write bandwidth in MB\n"
    "    -p,  --RRRI.\n         reserved random read IOPS\n"
    "    -o,  --RRWI.\n         reserved random write IOPS\n"
    "    -n,  --LRRI.\n         limit random read IOPS\n"
    "    -m,  --LRWI.\n         limit random write IOPS\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    mfnd_manage -s 0 -f 0 -l 1 -k SerialNumber\n"
    "    create child controller 1 with serial number SerialNumber.\n"
    "\n"
    "    mfnd_manage -s 1 -i 1 -f 1 -l 1 -z 8 -y 8 -x 2 -w 100\n"
    "    provision resources to child controller 1.\n"
    "\n"
    "    mfnd_manage -s 2 -i 1\n"
    "    delete child controller 1.\n"
    "\n"
    "    mfnd_manage -s 3 -c 2\n"
    "    delete all child controllers and create 2 new ones.\n"
    "\n";

// cmdLen comes from sizeof, which includes the terminating zero: 11 + 1 = 12 for "mfnd_manage".
Command_Info mfnd_manage_row = {"mfnd_manage", static_cast<int>(sizeof "mfnd_manage"), doMFND_manage,
                                mfnd_manage_help, mfnd_manage_sh};

namespace {

// The letters returned here are also the keys of kNumbers and of the values in doMFND_manage.
// Except for -k, which is text, a new option that carries a number needs a row in both tables and
// a place in the short option string.
const struct option kLongOptions[] = {
    {"SEL", required_argument, NULL, 's'},   {"CCID", required_argument, NULL, 'i'},
    {"CPFC", required_argument, NULL, 'c'},  {"FLAG", required_argument, NULL, 'f'},
    {"IOQPC", required_argument, NULL, 'z'}, {"MMCC", required_argument, NULL, 'y'},
    {"NC", required_argument, NULL, 'x'},    {"SPUC", required_argument, NULL, 'w'},
    {"QP", required_argument, NULL, 'v'},    {"PRBIM", required_argument, NULL, 'u'},
    {"PWBIM", required_argument, NULL, 't'}, {"LRBIM", required_argument, NULL, 'r'},
    {"LWBIM", required_argument, NULL, 'q'}, {"RRRI", required_argument, NULL, 'p'},
    {"RRWI", required_argument, NULL, 'o'},  {"LRRI", required_argument, NULL, 'n'},
    {"LRWI", required_argument, NULL, 'm'},  {"CCPEC", required_argument, NULL, 'l'},
    {"SN", required_argument, NULL, 'k'},    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,                           CLI_LONG_END,
};

// Builds a row from a bare letter: #letter turns z into "z", whose first character becomes the key
// 'z', and the same string is joined into the message "-z : it should be a number".
#define MFND_PARAMETER(letter, max)                                                                   \
    {(#letter)[0], max, false, "-" #letter " : it should be a number\n", "invalid parameter '%s'\n", \
     "invalid parameter '%s', out of range\n"}

// The maxima follow the width each value is later stored in: 0xFFFF for the fields cast to QTZ_U16
// (z, y, x, l, f), 0xFF for the QTZ_U8 policy v, and 32 bits for the rest of the entry. A larger
// maximum for a narrow field would let the cast drop high bits.
const MfndNumber kNumbers[] = {
    {'s', 0xF, false, "-s : SEL should be a number\n", "invalid SEL '%s'\n", "invalid SEL '%s', out of range\n"},
    {'i', 0xFFFF, true, "-i : CCID should be a number\n", "invalid CCID '%s'\n", "invalid CCID '%s', out of range\n"},
    {'c', 0xFFFF, false, "-c : CPFC should be a number\n", "invalid CPFC '%s'\n", "invalid CPFC '%s', out of range\n"},
    {'f', 0xFFFF, false, "-f : flag should be a number\n", "invalid flag '%s'\n", "invalid flag '%s', out of range\n"},
    MFND_PARAMETER(z, 0xFFFF),     MFND_PARAMETER(y, 0xFFFF),     MFND_PARAMETER(x, 0xFFFF),
    MFND_PARAMETER(w, 0xFFFFFFFF), MFND_PARAMETER(v, 0xFF),       MFND_PARAMETER(u, 0xFFFFFFFF),
    MFND_PARAMETER(t, 0xFFFFFFFF), MFND_PARAMETER(r, 0xFFFFFFFF), MFND_PARAMETER(q, 0xFFFFFFFF),
    MFND_PARAMETER(p, 0xFFFFFFFF), MFND_PARAMETER(o, 0xFFFFFFFF), MFND_PARAMETER(n, 0xFFFFFFFF),
    MFND_PARAMETER(m, 0xFFFFFFFF), MFND_PARAMETER(l, 0xFFFF),
};

// Rows of sixteen bytes labelled with their offset, each followed by its
// bytes as text without the zero bytes, closed by "End list".
void debugDumpBlock(const QTZ_U8 *bytes, size_t length) {
    // The first label is printed here and each later one after a full row, so the closing text
    // follows a label as well. For 32 bytes the labels are 0000, 0010 and 0020, with "End list"
    // behind the last.
    fprintf(stream, "\n%04x:", 0);
    std::string line;
    for (size_t i = 0; i < length; ++i) {
        fprintf(stream, "%02x ", bytes[i]);
        // Zero bytes are left out because the text is printed through c_str() with %s, which would
        // stop at the first zero and lose the rest of the row.
        if (bytes[i] != 0) line += static_cast<char>(bytes[i]);
        // Text is printed only when a row is full, so a length that is not a multiple of 16 would
        // show its last bytes in hex alone.
        if ((i + 1) % 16 == 0) {
            fprintf(stream, "          %s", line.c_str());
            fprintf(stream, "\n%04zx:", i + 1);
            line.clear();
        }
    }
    fprintf(stream, "%s\n", "End list");
}

}  // namespace

// Options are first gathered into values, keyed by letter, and into sn. They are then checked
// against the select type, and only after that packed into the command words and one properties
// entry that is sent to the controller. The checks written out here return 0 and leave the
// controller untouched.
int doMFND_manage(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "s:i:c:f:z:y:x:w:v:u:t:r:q:p:o:n:m:l:k:l:" CLI_OPT_OUTPUT_SHORT "h",
                       kLongOptions);
    OptionValues<> values;
    // One byte longer than the field and zeroed, so a serial number of full length still ends in a
    // zero. The strlen before the copy into the entry depends on that.
    char sn[QTZ_MFND_SN_SIZE + 1] = {};

    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 0;
        // The serial number is the one text option and has no row in kNumbers, so it must be
        // handled before the lookup, which would otherwise end in the help page.
        if (c == 'k') {
            const char *value = options.value();
            if (value[0] == '\'') {
                noQuoteStrncpy(sn, value, sizeof sn);  // says to use double quotes
                return 0;
            }
            if (noQuoteStrncpy(sn, value, sizeof sn) != 0) {
                fprintf(stream, "-k : invalid length '%s', the maximum size is 36 bytes.\n", value);
                return 0;
            }
            continue;
        }
        const MfndNumber *number = findMfndNumber(kNumbers, c);
        // A letter without a row, such as h, ends the command with the help page.
        if (number == NULL) return options.help();
        if (!readMfndNumber(*number, options.value(), &values[c])) return 0;
    }
    if (options.endChecks("sicfzyxwvutrqponm", "s", 0)) return options.result();
    const QTZ_U32 sel = values['s'];
    // Update and delete act on a child controller that already exists, so its id must be typed.
    // Testing the count instead of the value keeps a typed id 0 apart from a missing one.
    if ((sel == QTZ_MFND_SEL_UPDATE || sel == QTZ_MFND_SEL_DELETE) && options.count('i') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
        return 0;
    }
    // Reset needs the number of controllers to create; -i is not demanded for it.
    if (sel == QTZ_MFND_SEL_RESET && options.count('c') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'c');
        return 0;
    }
    // The number table accepts select values up to 0xF, so those above reset are stopped here,
    // before a command is built. stream is flushed first because this message goes to stdout.
    if (sel > QTZ_MFND_SEL_RESET) {
        fflush(stream);
        printf("SEL is not support, sel=0x%x\n", sel);
        fflush(stdout);
        return 0;
    }

    // The select type starts at bit 24, the child id fills bits 8 to 23 and the code takes the low
    // bits. With -s 1 -i 1 the first two give 0x01000100. The largest id, 0xFFFF, becomes 0xFFFF00
    // and so does not reach the select bits.
    qtz_admin_command_format cmd =
        mfndCommand(nvme_admin_mfnd_manage, sel << 24 | values['i'] << 8 | QTZ_MFND_MANAGE_CODE, 0x401);
    // CPFC travels in all 16 bits of CDW11.
    if (sel == QTZ_MFND_SEL_RESET) cmd.CDW[11] = values['c'];
    // The trace lists CDW11 only for reset, the one select type that sets it here.
    if (sel == QTZ_MFND_SEL_RESET)
        traceCommand(cmd, {10, 11});
    else
        traceCommand(cmd, {10});

    // The whole block is sent for every select type, delete included. Zeroing it keeps stray heap
    // contents out of the bytes behind the entry.
    std::unique_ptr<QTZ_U8[]> block(new QTZ_U8[QTZ_MFND_BLOCK_SIZE]());
    QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY entry;
    // Clears padding and every field that the flag leaves out, so an unselected group travels as
    // zeros.
    memset(&entry, 0, sizeof entry);
    // This is the id from -l, stored inside the entry. The id from -i goes into the command word
    // instead, and the two are not compared.
    entry.ccid = static_cast<QTZ_U16>(values['l']);
    // Copies the characters without a terminator. A shorter serial number is followed by the zeros
    // from the memset, and one of full length fills the field.
    memcpy(entry.sn, sn, strlen(sn));
    const QTZ_U16 flag = static_cast<QTZ_U16>(values['f']);
    entry.flags = flag;
    // The flag is compared as a whole number, not bit by bit: 1 and 3 take the counts, 2 and 3 the
    // QoS values. Under any other flag, typed values are dropped, so -f 0 -z 8 sends a queue pair
    // count of 0.
    if (flag == 1 || flag == 3) {
        entry.IO_queue_pair_cnt = static_cast<QTZ_U16>(values['z']);
        entry.MSI_X_msg_cnt = static_cast<QTZ_U16>(values['y']);
        entry.ns_cnt = static_cast<QTZ_U16>(values['x']);
        entry.storage_provision_unit_cnt = values['w'];
    }
    // Separate from the test above, not an else branch, because flag 3 must fill both groups.
    if (flag == 2 || flag == 3) {
        entry.QOS.qos_policy = static_cast<QTZ_U8>(values['v']);
        entry.QOS.reserved_read_bandwidth_in_MB = values['u'];
        entry.QOS.reserved_write_bandwidth_in_MB = values['t'];
        entry.QOS.limit_read_bandwidth_in_MB = values['r'];
        entry.QOS.limit_write_bandwidth_in_MB = values['q'];
        entry.QOS.reserve_radnom_read_iops = values['p'];
        entry.QOS.reserve_random_write_iops = values['o'];
        entry.QOS.limit_random_read_iops = values['n'];
        entry.QOS.limit_random_write_iops = values['m'];
    }
    // The entry sits at offset 0 of the block. The copy must follow the last assignment to entry,
    // since later changes would not reach the block.
    memcpy(block.get(), &entry, sizeof entry);
    // Dumped before the command goes out, so the sent bytes are on record even when the command
    // fails.
    if (dbg_enable) debugDumpBlock(block.get(), QTZ_MFND_BLOCK_SIZE);

    // The block is passed in the first buffer and the second is empty, the reverse of
    // doMFND_identify, which only receives.
    const QTZ_U32 status =
        QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, block.get(), QTZ_MFND_BLOCK_SIZE, NULL, 0);
    if (status != 0) {
        fprintf(stream, "mfnd_manage command failed.(error code: 0x%02x)\n", status);
        return resultOfStatus(status);
    }
    fputs("mfnd_manage command success.\n", stream);
    return 0;
}
