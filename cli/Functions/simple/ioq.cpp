// The ioq command, in no command table: how many I/O queues the controller
// grants each of its hosts, and how many hosts it serves. Beside it, sbsms:
// the handler of a planned SMBus block command, which does nothing yet.
#include <strings.h>

#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"
#include "qtz_service_records.h"

const char simple_ioq_help[] = "\nNo help exist.\n";

const char simple_ioq_sh[] =
    ":Show the I/O queue number of each host. This command supports only the configuration of one OEM "
    "customer (customer code OEM-Q1); please contact the developer for any other configuration.";

// The length field is the sizeof of the word, so it counts the terminating NUL: 4 for "ioq". Keep
// the literal in both places the same.
Command_Info simple_ioq_row = {"ioq", static_cast<int>(sizeof "ioq"), doIOQ, simple_ioq_help, simple_ioq_sh};

const char sbsms_help[] =
    "\n"
    "sbsms <-t [read|write]> -m <cmd> -c <ctrl id> -f <function set> -s <size> -a <addr> [-x <input value>]"
    "[--outputfile <outputfile>][--inputfile <inputfile>][-h]\n"
    "\n"
    "Options:\n"
    "    -t, --type <read|write>\n"
    "        read or write the SB SMBus block data.\n"
    "    -m, --cmd <cmd>\n"
    "        SMBus command.\n"
    "    -c, --ctrl <ctrl id>\n"
    "        SB SMBus controller, 0 is the first one.\n"
    "    -f, --function <function set>\n"
    "        0: set address, 1: set byte, 2: set word, 3: set block.\n"
    "    -s, --size <size>\n"
    "        Buffer size in bytes, at most 16.\n"
    "    -a, --addr <addr>\n"
    "        Slave address.\n"
    "    -x, --value <input value>\n"
    "        Input value stored in the PRP entry.\n"
    "    --outputfile <outputfile>\n"
    "        File the read data is written to.\n"
    "    --inputfile <inputfile>\n"
    "        File the written data is read from.\n"
    "    -h, --help\n"
    "Examples:\n"
    "    sbsms -t read -m 0 -c 0 -f 3 -s 16 -a 0x50\n"
    "    Read a 16-byte block of SB SMBus controller 0 from slave address 0x50.\n"
    "\n"
    "    sbsms -t write -m 0 -c 0 -f 1 -s 1 -a 0x50 -x 0x12\n"
    "    Write the byte 0x12 to slave address 0x50.\n"
    "\n"
    "    sbsms -t read -m 0 -c 0 -f 3 -s 16 -a 0x50 --outputfile=block.bin\n"
    "    Read a block into block.bin.\n"
    "\n"
    "    sbsms -t write -m 0 -c 0 -f 3 -s 16 -a 0x50 --inputfile=block.bin\n"
    "    Write the block of block.bin.\n"
    "\n";

const char sbsms_sh[] = ":Read and write SB SMS Block.";

Command_Info sbsms_row = {"sbsms", static_cast<int>(sizeof "sbsms"), doSBSMS, sbsms_help, sbsms_sh};

namespace {

// The last field of --action is the short letter, so --action and -a reach the same case in doIOQ.
const struct option kLongOptions[] = {
    {"action", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

}  // namespace

// The data must start at the record, not at the reply header: bytes 0 to 3 hold the host count,
// lowest byte first, and the entries follow from byte 4. Entries are sizeof(IOQNH) bytes apart and
// only the first byte of each is printed, so host 2 is read at 4 + 2 * sizeof(IOQNH).
void ioqdata_printf(const QTZ_U8 *data) {
    const int maxCtrl = static_cast<int>(QTZ_GetLE32(data));
    // Only the entries that lie inside the reply are there to print.
    for (int host = 0; host < maxCtrl && static_cast<size_t>(host) < QTZ_IOQ_HOSTS_IN_REPLY; ++host)
        fprintf(stream, "HOST ID %d, IO queue number: %d\n", host, data[4 + host * sizeof(IOQNH)]);
    // This is the count as the controller gave it, so it can be larger than the number of host
    // lines printed above.
    fprintf(stream, "Max Controllers: %d\n", maxCtrl);
}

int doIOQ(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "a:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    const QTZ_U8 adapter = gCurrentAdapter;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'a':
            if (strcasecmp(options.value(), "show") != 0) {
                fprintf(stream, "-a : invalid action '%s'.\n", options.value());
                return 1;
            }
            break;
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("a", "", 0)) return options.result();

    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetIOQueueNumber, 0), 0x1001);
    traceCommand(cmd, {12});
    ReplyBlock reply;
    const QTZ_U32 status = vendorRead(adapter, cmd, reply);
    // The whole status word decides; the result keeps its low 8 bits, but
    // a failure never reads as success.
    if (status != 0) {
        fprintf(stream, "\nUnable to query IO queue number of controllers %d\n", adapter);
        return lowByteResult(status);
    }
    ioqdata_printf(reply.bytes() + QTZ_REPLY_RECORD_OFFSET);
    return 0;
}

int doSBSMS(int, char *[], PCommand_Info) { return 0; }
