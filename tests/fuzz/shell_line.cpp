// A shell line as the shell takes it: parse splits it (compared with a
// model of the splitting rules), the dispatcher picks the row (compared with
// a model of exact names and unique abbreviations over both tables, with
// its messages), and the row's handler's own option tables are run over the
// words with the parser's invariants checked.
//
// The handlers are stood in for by a stub that only parses the options, so
// that no command is sent and nothing is written.
//
// Input: the line (up to 2047 characters; a NUL ends it).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "option_tables.h"
#include "zlsetup.h"

namespace {

std::vector<Command_Info> generalRows;  // the general table with the stub
std::map<const Command_Info *, const qtzfuzz::RowTables *> tablesOf;
const Command_Info *ran = nullptr;
const int kStubResult = 77;

[[noreturn]] void fail(const char *what, const std::string &line) {
    fprintf(stderr, "shell line breach: %s\n  line: \"%s\"\n", what, line.c_str());
    abort();
}

int stub(int argc, char *argv[], PCommand_Info row) {
    ran = row;
    const auto found = tablesOf.find(row);
    if (found == tablesOf.end()) return kStubResult;
    for (const qtzfuzz::OptionTable &t : found->second->tables) {
        // Each table on the words as the handler received them.
        std::vector<char *> words(argv, argv + argc);
        words.push_back(nullptr);
        getopt_newcommand();
        optind = 1;
        qtzfuzz::checkedOptionLoop(argc, words.data(), t.shortOptions.c_str(), t.longOptions);
    }
    return kStubResult;
}

// The splitting rules: a blank or a TAB ends a word (even an empty one),
// then the blanks after it are skipped; a double-quoted stretch does not
// split; an unpaired quote refuses the line (the words before it are kept);
// a trailing run adds nothing.
bool modelSplit(const std::string &line, std::vector<std::string> *words) {
    std::string word;
    size_t i = 0;
    bool open = false;  // a word has begun
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            words->push_back(word);
            word.clear();
            open = false;
            ++i;
            while (i < line.size() && line[i] == ' ') ++i;
            continue;
        }
        if (c == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            word += line.substr(i, close - i + 1);
            i = close + 1;
        } else {
            word += c;
            ++i;
        }
        open = true;
    }
    if (open) words->push_back(word);
    return true;
}

struct Expected {
    const Command_Info *row = nullptr;
    int result = 0;
    std::string message;
};

Expected modelDispatch(const std::string &typed) {
    std::string word = typed;
    for (char &c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    Expected e;
    if (word == "exit" || word == "quit") {
        e.result = -1;
        return e;
    }
    const Command_Info *matched = nullptr;
    int matches = 0;
    for (const std::vector<Command_Info> *table : {&generalRows}) {
        for (const Command_Info &row : *table) {
            if (strncmp(row.cmd, word.c_str(), word.size()) != 0) continue;
            if (strlen(row.cmd) == word.size()) {
                e.row = &row;
                e.result = kStubResult;
                return e;
            }
            ++matches;
            matched = &row;
        }
    }
    for (QTZ_U16 i = 0; i < hiddenCmdTableV1Size(); ++i) {
        const Command_Info &row = hiddenCmdTableV1[i];
        if (strncmp(row.cmd, word.c_str(), word.size()) != 0) continue;
        if (strlen(row.cmd) == word.size()) {
            e.row = &row;
            e.result = kStubResult;
            return e;
        }
        ++matches;
        matched = &row;
    }
    if (matches == 1) {
        e.row = matched;
        e.result = kStubResult;
    } else if (matches > 1) {
        e.result = 1;
        e.message = "Ambiguous command '" + word + "'!\n";
    } else if (word.find("--vid=0x") != std::string::npos || word.find("--VID=0x") != std::string::npos) {
        e.result = 0;
    } else {
        e.result = 1;
        e.message = "Invalid command '" + word + "'!\n";
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    for (const qtzfuzz::RowTables &r : qtzfuzz::rowTables())
        if (static_cast<size_t>(r.row->cmdLen) != strlen(r.row->cmd) + 1) {
            fprintf(stderr, "row '%s': cmdLen %d\n", r.row->cmd, r.row->cmdLen);
            abort();
        }
    // The general table as a copy, the hidden table in place: both with the stub.
    generalRows.assign(generalCmdTableV1, generalCmdTableV1 + generalCmdTableV1Size());
    for (Command_Info &row : generalRows) row.cmdHandler = stub;
    for (QTZ_U16 i = 0; i < hiddenCmdTableV1Size(); ++i) hiddenCmdTableV1[i].cmdHandler = stub;
    for (const qtzfuzz::RowTables &r : qtzfuzz::rowTables()) {
        for (Command_Info &row : generalRows)
            if (strcmp(row.cmd, r.row->cmd) == 0 && r.row >= generalCmdTableV1 &&
                r.row < generalCmdTableV1 + generalCmdTableV1Size())
                tablesOf[&row] = &r;
        if (r.row >= hiddenCmdTableV1 && r.row < hiddenCmdTableV1 + hiddenCmdTableV1Size()) tablesOf[r.row] = &r;
    }
    pCmdTable = generalRows.data();
    cmdTableSize = static_cast<QTZ_U16>(generalRows.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const std::string line = in.text(CLI_MAX_LINE);

    // The line in a buffer of the shell's size, as the shell copies it.
    static char buffer[CLI_MAX_LINE + 1];
    memcpy(buffer, line.c_str(), line.size() + 1);
    char *words[CLI_MAX_WORDS + 1];
    int count = -1;
    const ParseResult parsed = parse(&count, words, CLI_MAX_WORDS, buffer);

    std::vector<std::string> model;
    const bool modelOk = modelSplit(line, &model);
    if (!modelOk) {
        // The 65th word, when it ends before the unpaired quote, is met first.
        if (parsed != (model.size() > CLI_MAX_WORDS ? PARSE_TOO_MANY_WORDS : PARSE_BAD_QUOTE))
            fail("an unpaired quote was not refused", line);
        return 0;
    }
    if (model.size() > CLI_MAX_WORDS) {
        if (parsed != PARSE_TOO_MANY_WORDS) fail("too many words were not refused", line);
        return 0;
    }
    if (parsed != PARSE_OK) fail("a good line was refused", line);
    if (count != static_cast<int>(model.size())) fail("word count differs from the model", line);
    const char *end = buffer + line.size();
    for (int i = 0; i < count; ++i) {
        if (words[i] < buffer || words[i] > end) fail("a word outside the line", line);
        if (model[i] != words[i]) fail("a word differs from the model", line);
        if (i > 0 && words[i] <= words[i - 1] + strlen(words[i - 1])) fail("words overlap", line);
    }
    if (count == 0) return 0;
    words[count] = nullptr;

    const Expected expected = modelDispatch(words[0]);
    char *text = nullptr;
    size_t length = 0;
    FILE *memory = open_memstream(&text, &length);
    if (memory == nullptr) abort();
    FILE *saved = stream;
    stream = memory;
    ran = nullptr;
    const int result = cmdDispatcher(count, words);
    stream = saved;
    fclose(memory);
    const std::string printed(text, length);
    free(text);
    if (result != expected.result) fail("dispatcher result differs from the model", line);
    if (ran != expected.row) fail("dispatcher ran another row than the model", line);
    if (printed != expected.message) fail("dispatcher message differs from the model", line);
    return 0;
}
