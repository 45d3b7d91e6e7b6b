// The option parser over every handler's own option string and long-option
// table, also with the '+', '-' and ':' prefixes and with POSIXLY_CORRECT,
// on arbitrary words.
//
// Input: the table (one byte), the prefix (one byte), POSIXLY_CORRECT (one
// byte), then the words, each ended by a NUL.
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "option_tables.h"

namespace {

const char *const kPrefixes[] = {"", "+", "-", ":", "+:", "-:"};
const size_t kMaxWords = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qtzfuzz::optionTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const std::vector<qtzfuzz::OptionTable> &tables = qtzfuzz::optionTables();
    const qtzfuzz::OptionTable &table = tables[in.u8() % tables.size()];
    const std::string shortOptions = kPrefixes[in.u8() % (sizeof kPrefixes / sizeof kPrefixes[0])] + table.shortOptions;
    if (in.flag())
        setenv("POSIXLY_CORRECT", "1", 1);
    else
        unsetenv("POSIXLY_CORRECT");

    // Each word on the heap of its own size, so that a read past one is caught.
    std::vector<std::unique_ptr<qtzfuzz::Exact>> words;
    words.push_back(std::make_unique<qtzfuzz::Exact>(qtzfuzz::cText("cmd")));
    while (in.left() > 0 && words.size() < kMaxWords)
        words.push_back(std::make_unique<qtzfuzz::Exact>(qtzfuzz::cText(in.text())));
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w->text());
    argv.push_back(nullptr);

    // optind 0 makes the parser read the ordering (prefix, environment) again.
    getopt_newcommand();
    optind = 0;
    qtzfuzz::checkedOptionLoop(static_cast<int>(words.size()), argv.data(), shortOptions.c_str(), table.longOptions);
    optind = 1;
    return 0;
}
