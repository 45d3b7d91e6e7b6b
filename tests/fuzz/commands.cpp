// Whole commands on a controller whose every answer comes from the input:
// the readers and printers of each reply the commands below read, with the
// controller's limits (its g_pAdInfos record) from the input too.
//
// A command that reads a new kind of reply is one more line in kCommands
// (commands that write files or wait on the controller stay out).
//
// Input: the command (one byte), the controller's NVME_Adapter_Info record,
// then the controller's answers (see fuzz_controller.h).
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "fuzz_controller.h"
#include "qtz_api.h"
#include "zlsetup.h"

namespace {

const char kHost[] = R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2"}]})";

const std::vector<std::vector<const char *>> kCommands = {
    {"info", "-o", "hba"},
    {"info", "-o", "pd"},
    {"info", "-o", "pd", "-i", "1"},
    {"info", "-o", "vd"},
    {"info", "-o", "vd", "-i", "0"},
    {"info", "-o", "ns"},
    {"info", "-o", "ns", "-i", "1"},
    {"info", "-o", "ns", "-t", "vd", "-v", "0"},
    {"smart", "-o", "hba"},
    {"smart", "-i", "0"},
    {"identify", "-c", "1"},
    {"identify", "-c", "0", "-n", "1"},
    {"identify", "-c", "1", "--rawdata"},
    {"adapter", "--list"},
    {"vd", "-a", "delete", "-i", "0"},
    {"vd", "-a", "create", "-r", "1", "-d", "2,3"},
    {"ns", "-a", "attach", "-i", "1", "-d", "0"},
    {"ns", "-a", "detach", "-e", "0212ab34cd56ef78", "-d", "0,1"},
    {"ns", "-p"},
    {"mp", "-a", "start", "-i", "1"},
    {"rebuild", "-a", "start", "-i", "0", "-d", "2"},
    {"import", "-l", "0"},
    {"passthru", "-i", "0", "-o", "6", "--cdw10=1", "-d", "4096", "-r", "read"},
    {"passthru", "-i", "0", "-o", "2", "-n", "0xffffffff", "--cdw10=0x7f0002", "-d", "512", "-r", "read"},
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
    const std::vector<const char *> &command = kCommands[in.u8() % kCommands.size()];
    qtzfuzz::Exact info(qtzfuzz::record(in, sizeof(NVME_Adapter_Info)));
    g_pAdInfos = info.as<NVME_Adapter_Info>();
    gCurrentAdapter = 0;

    // The words as main hands them over: each its own block.
    std::vector<std::unique_ptr<qtzfuzz::Exact>> words;
    for (const char *w : command) words.push_back(std::make_unique<qtzfuzz::Exact>(qtzfuzz::cText(w)));
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w->text());
    argv.push_back(nullptr);

    stream = qtzfuzz::devNull();
    FILE *saved = stdout;
    stdout = qtzfuzz::devNull();  // status lines
    qtzfuzz::answerFrom(&in);
    cmdDispatcher(static_cast<int>(words.size()), argv.data());
    qtzfuzz::answerFrom(nullptr);
    stdout = saved;
    g_pAdInfos = nullptr;
    // The adapter command may change it; the next command starts on 0 again.
    gCurrentAdapter = 0;
    return 0;
}
