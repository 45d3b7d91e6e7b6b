// Whole commands on a controller whose every answer comes from the input:
// the readers and printers of each reply the commands below read, with the
// controller's limits (its g_pAdInfos record) from the input too.
//
// A command that reads a new kind of reply is one more line in kCommands
// (commands that wait on the controller, such as flash, stay out; the files
// a command writes land in a temporary folder).
//
// Input: the command (one byte), the controller's NVME_Adapter_Info record,
// then the controller's answers (see fuzz_controller.h).
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/simple/unregistered.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/unregistered.h"
#include "Functions/varn/mfnd_common.h"
#include "common.h"
#include "fuzz_controller.h"
#include "qtz_api.h"
#include "zlsetup.h"

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})";

// A command line; `row` names a module in no command table, else the words
// go through the dispatcher. New lines go at the end: a seed's first byte is
// the index of its line.
struct Command {
    PCommand_Info row;
    std::vector<const char *> words;
};

const std::vector<Command> kCommands = {
    {nullptr, {"info", "-o", "hba"}},
    {nullptr, {"info", "-o", "pd"}},
    {nullptr, {"info", "-o", "pd", "-i", "1"}},
    {nullptr, {"info", "-o", "vd"}},
    {nullptr, {"info", "-o", "vd", "-i", "0"}},
    {nullptr, {"info", "-o", "ns"}},
    {nullptr, {"info", "-o", "ns", "-i", "1"}},
    {nullptr, {"info", "-o", "ns", "-t", "vd", "-v", "0"}},
    {nullptr, {"smart", "-o", "hba"}},
    {nullptr, {"smart", "-i", "0"}},
    {nullptr, {"identify", "-c", "1"}},
    {nullptr, {"identify", "-c", "0", "-n", "1"}},
    {nullptr, {"identify", "-c", "1", "--rawdata"}},
    {nullptr, {"adapter", "--list"}},
    {nullptr, {"vd", "-a", "delete", "-i", "0"}},
    {nullptr, {"vd", "-a", "create", "-r", "1", "-d", "2,3"}},
    {nullptr, {"ns", "-a", "attach", "-i", "1", "-d", "0"}},
    {nullptr, {"ns", "-a", "detach", "-e", "0212ab34cd56ef78", "-d", "0,1"}},
    {nullptr, {"ns", "-p"}},
    {nullptr, {"mp", "-a", "start", "-i", "1"}},
    {nullptr, {"rebuild", "-a", "start", "-i", "0", "-d", "2"}},
    {nullptr, {"import", "-l", "0"}},
    {nullptr, {"passthru", "-i", "0", "-o", "6", "--cdw10=1", "-d", "4096", "-r", "read"}},
    {nullptr, {"passthru", "-i", "0", "-o", "2", "-n", "0xffffffff", "--cdw10=0x7f0002", "-d", "512", "-r", "read"}},
    {nullptr, {"vpdread", "-o", "0", "-l", "32"}},
    {nullptr, {"mi_passthruread", "-i", "1"}},
    {nullptr, {"mi_passthruread", "-o", "0", "-l", "32"}},
    {nullptr, {"pcie", "-i", "0"}},
    {nullptr, {"reg", "-i", "0", "-t", "read", "-a", "0xE3200000"}},
    {nullptr, {"led", "-o", "ep", "-i", "1", "-a", "sb"}},
    {nullptr, {"inverse", "-a", "get"}},
    {nullptr, {"gpio", "--set-default=no"}},
    {nullptr, {"reset", "-i", "0", "-t", "device"}},
    {nullptr, {"debuglv", "-t", "0"}},
    {nullptr, {"vpd", "-t", "eeprom"}},
    {nullptr, {"zlf", "-a", "on"}},
    {nullptr, {"protect", "-a", "on"}},
    {nullptr, {"sriov", "-a", "on"}},
    {nullptr, {"i2c", "-i", "1"}},
    {&mfnd_identify_row, {"mfnd_identify", "-o", "mfnd"}},
    {&mfnd_identify_row, {"mfnd_identify", "-o", "child", "-i", "1"}},
    {&mfnd_manage_row, {"mfnd_manage", "-s", "2", "-i", "1"}},
    {&mfnd_operation_row, {"mfnd-opertation", "-a", "get"}},
    {&mfnd_properties_row, {"mfnd-properties", "-a", "get"}},
    {&mfnd_event_row, {"mfnd-event"}},
    {&mfnd_child_ctrl_row, {"mfnd_child_ctrl", "-s", "0", "-i", "1"}},
    {&mi_receive_row, {"mi_receive", "-l", "32"}},
    {&mi_send_row, {"mi_send", "--msgtype=4", "--ic=1", "--ror=0", "--csi=0", "--opcode=5", "--req_dw0=0",
                    "--req_dw1=32"}},
    {&mi_admin_receive_row, {"mi_admin_receive", "-l", "4096", "-s", "idctrl"}},
    {&mi_admin_receive_row, {"mi_admin_receive", "-l", "512", "-s", "smart"}},
    {&mi_admin_send_row, {"mi_admin_send", "--msgtype=4", "--ic=1", "--opcode=6", "--sqe_dw10=1", "--data_len=4096"}},
    {&vf_manage_row, {"vf-manage", "-c", "0", "-n", "1"}},
    {&simple_sf_row, {"sf", "-t", "0"}},
    {&simple_offline_row, {"offline", "-i", "0"}},
    {&simple_chkalive_row, {"chkalive"}},
    {&format_row, {"format", "-n", "1", "-f", "0"}},
    {&simple_delete_row, {"delete", "-i", "0"}},
    {nullptr, {"hotkey", "-k", "01ag"}},
    {nullptr, {"getoemdata", "-i", "0"}},
    {nullptr, {"getoemdata", "-i", "1", "-n", "1"}},
    {nullptr, {"vm_cmd", "-r", "read", "-o", "0xe2", "-2", "0xe0", "-l", "4096"}},
    {&simple_qos_row, {"qos", "-a", "get", "-i", "0"}},
    {&simple_aer_row, {"aer", "-i", "0"}},
    {&simple_cse_row, {"cse", "--list"}},
    {&simple_iomon_row, {"iomon", "-a", "show"}},
    {&simple_iomon_row, {"iomon", "-i", "1"}},
    {&simple_test_row, {"test", "-t", "10"}},
    {&sbsms_row, {"sbsms", "-t", "read", "-m", "0", "-c", "0", "-f", "3", "-s", "16", "-a", "0x50"}},
    {&simple_oemdata_row, {"oemdata", "-v", "0x1234", "-d", "0x5678", "-s", "serialnumber", "-m", "model"}},
    {nullptr, {"event", "-c", "0"}},
    {nullptr, {"event", "-c", "20"}},
    {nullptr, {"log", "-a", "show"}},
    {nullptr, {"log", "-a", "show", "--outputfile=log.txt"}},
    {nullptr, {"dumphba", "-a", "show"}},
    {nullptr, {"dumphba", "--outputfile=raw_data"}},
    {nullptr, {"get", "-o", "hba", "-i", "0"}},
    {nullptr, {"set", "-o", "hba", "-i", "0", "-r", "high"}},
    {nullptr, {"spi", "-t", "read"}},
    {nullptr, {"gen", "-t", "attachns", "--list=0,1"}},
    {&simple_log_vdm_row, {"log_vdm", "-a", "show"}},
    {&event_row, {"event", "-c", "10"}},
    {&dump_row, {"dump", "-a", "show"}},
    {&id_pd_row, {"id", "-i", "0"}},
    {&id_pd_row, {"id", "-i", "1", "-d", "detail"}},
    {&ns_row, {"ns", "-l", "ctrl"}},
    {&vpd_row, {"vpd", "-t", "read"}},
    {&locate_row, {"locate", "-o", "ep", "-i", "0", "-a", "on"}},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qtzfuzz::useEmulatedHost(kHost);
    QTZ_Init();
    gNumAdaptersFound = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());
    if (gNumAdaptersFound != 1) abort();
    pCmdTable = generalCmdTableV1;
    cmdTableSize = generalCmdTableV1Size();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const Command &command = kCommands[in.u8() % kCommands.size()];
    qtzfuzz::Exact info(qtzfuzz::record(in, sizeof(NVME_Adapter_Info)));
    g_pAdInfos = info.as<NVME_Adapter_Info>();
    gCurrentAdapter = 0;

    // The words as main hands them over: each its own block.
    std::vector<std::unique_ptr<qtzfuzz::Exact>> words;
    for (const char *w : command.words) words.push_back(std::make_unique<qtzfuzz::Exact>(qtzfuzz::cText(w)));
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w->text());
    argv.push_back(nullptr);

    stream = qtzfuzz::devNull();
    FILE *saved = stdout;
    stdout = qtzfuzz::devNull();  // status lines
    qtzfuzz::answerFrom(&in);
    const int argc = static_cast<int>(words.size());
    if (command.row != nullptr) {
        getopt_newcommand();
        command.row->cmdHandler(argc, argv.data(), command.row);
    } else {
        cmdDispatcher(argc, argv.data());
    }
    qtzfuzz::answerFrom(nullptr);
    stdout = saved;
    g_pAdInfos = nullptr;
    // The adapter command may change it; the next command starts on 0 again.
    gCurrentAdapter = 0;
    return 0;
}
