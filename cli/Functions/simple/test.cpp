// The test command, in no command table: a repetition test that shows,
// a given number of times, every controller's information and PDs 0 and 1
// of every controller, through the info command's readers.
#include "Functions/simple/info.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "qtz_api.h"

const char simple_test_help[] =
    "\n"
    "test [-h]\n"
    "\n"
    "Options:\n"
    "    -t, --times\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    test -t 10\n"
    "    Loop all adapters info and loop all PDs info for 10 times.\n"
    "\n";

const char simple_test_sh[] =
    ":For display NVMe Controller(hba), physical disk(pd) or Namespace(ns) information.";

Command_Info simple_test_row = {"test", static_cast<int>(sizeof "test"), doSTest, simple_test_help, simple_test_sh};

namespace {

const struct option kLongOptions[] = {
    {"times", required_argument, NULL, 't'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// PDs of each controller a pass shows.
constexpr QTZ_U16 kPdsShown = 2;
// The PD records are shown as a JBOF controller's.
constexpr QTZ_U8 kJbof = 1;

}  // namespace

QTZ_U32 _getOneHDInfoSA(QTZ_U16 pdId, QTZ_U8 jbof, QTZ_U8 index) { return getOneHDInfoOn(index, pdId, jbof); }

void _getHDInfoSA(QTZ_U16 count, QTZ_U8 index) {
    fputs("\n", stream);
    unsigned shown = 0;
    for (QTZ_U16 id = 0; id < count; ++id) {
        const QTZ_U32 result = _getOneHDInfoSA(id, kJbof, index);
        if (result != 0) {
            fprintf(stream, "Error code:0x%x\n", result);
            continue;
        }
        fputs("\n", stream);
        ++shown;
    }
    if (shown == 0) fputs("No physical disk is found.\n", stream);
}

void _getAdapterInfoSA(QTZ_U8 index) {
    // With an adapter number on the command line the pass shows that
    // controller, as info -o hba does.
    getAdapterInfoSA(index == QTZ_INFO_ALL && gSpecificAdapterFlag ? gCurrentAdapter : index);
}

int doSTest(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "t:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    int times = 0;
    bool given = false;
    for (int c; (c = options.next()) != -1 && c != '?';) {
        if (c != 't') return options.help();
        // Read in full: a count beyond the signed 32-bit field is refused.
        // A refused value ends the options; an earlier good one stays.
        if (!readNumberInt(options.value(), QTZ_NUM_DEC, 0x7FFFFFFF, &times)) {
            fputs("-t : times should be a number\n", stream);
            given = true;
            break;
        }
        given = true;
    }
    if (!given) {
        printf("please input what times you need\n");
        return 1;
    }
    for (int k = 0; k < times; ++k) {
        printf("[Time#%d]\n", k);
        printf("=====Get all adapters====start\n");
        _getAdapterInfoSA(QTZ_INFO_ALL);
        printf("=====Get all pds=====start\n");
        const QTZ_U16 count = QTZ_Adapter_GetCount();
        for (QTZ_U16 c = 0; c < count; ++c) _getHDInfoSA(kPdsShown, static_cast<QTZ_U8>(c));
    }
    return 0;
}
