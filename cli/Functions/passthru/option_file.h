// A file named by a command option, opened at once through open_file and
// then held by the command itself, so that two such files (an input and an
// output) never share the one handle of the file routines, and closed on
// every way out of the handler. Naming a second file closes the first.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "Functions/passthru/file_routines.h"
#include "utility.h"

class OptionFile {
public:
    OptionFile() = default;
    OptionFile(const OptionFile &) = delete;
    OptionFile &operator=(const OptionFile &) = delete;
    ~OptionFile() { close(); }

    // The option's value as a file name (one pair of double quotes dropped),
    // opened with mode; a name too long or a file that does not open leaves
    // it named but not open.
    void open(const char *value, const char *mode) {
        close();
        named_ = true;
        char name[QTZ_FILE_NAME_MAX + 1];
        if (optionFileName(value, name) == 0 && open_file(name, mode) == 0) {
            handle_ = file;
            file = NULL;
            name_ = name;
        }
    }
    bool named() const { return named_; }
    bool opened() const { return handle_ != NULL; }

    size_t write(const void *bytes, size_t count) {
        return handle_ != NULL ? writeKeepingError(handle_, bytes, count, &writeError_) : 0;
    }
    // Reads the open file to its end, at most limit bytes, as readInputData
    // does under the file's name.
    int readAll(size_t limit, std::vector<QTZ_U8> &bytes, bool *more = NULL) {
        return readInputData(handle_, name_.c_str(), limit, bytes, more);
    }
    const char *name() const { return name_.c_str(); }
    void close() {
        if (handle_ != NULL) fclose(handle_);
        handle_ = NULL;
        writeError_ = 0;
    }
    // Closes a file the command wrote as its result: 0 when every byte
    // written reached it (or none is open), else 1 with "Cannot write output
    // file '<name>': <reason>" on standard error.
    int closeOutput() {
        if (handle_ == NULL) return 0;
        FILE *out = handle_;
        const int writeError = writeError_;
        handle_ = NULL;
        writeError_ = 0;
        return closeOutputFile(out, name_.c_str(), writeError);
    }

private:
    bool named_ = false;
    FILE *handle_ = NULL;
    int writeError_ = 0;
    std::string name_;
};
