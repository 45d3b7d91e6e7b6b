// A file named by an option and held apart from the shared `file`, for a
// command that reads one file and writes another: opened while the options
// are read, closed on every way out of the handler.
#pragma once

#include <stdio.h>

#include "Functions/passthru/file_routines.h"

class OptionFile {
public:
    OptionFile() = default;
    OptionFile(const OptionFile &) = delete;
    OptionFile &operator=(const OptionFile &) = delete;
    ~OptionFile() { close(); }

    // Opens the file an option value names (see optionFileName), closing the
    // one held before. The option counts as given even when the file did not
    // open: named() is then true and isOpen() false.
    void open(const char *value, const char *mode) {
        close();
        named_ = true;
        char name[QTZ_FILE_NAME_MAX + 1];
        if (optionFileName(value, name) == 0) file_ = openNamedFile(name, mode);
    }
    void close() {
        if (file_ != NULL) fclose(file_);
        file_ = NULL;
    }
    bool named() const { return named_; }
    bool isOpen() const { return file_ != NULL; }
    FILE *get() const { return file_; }

    // Length in bytes, from the start; 0 when it cannot be told.
    long length() const {
        if (file_ == NULL || fseek(file_, 0, SEEK_END) != 0) return 0;
        const long n = ftell(file_);
        rewind(file_);
        return n < 0 ? 0 : n;
    }

private:
    FILE *file_ = NULL;
    bool named_ = false;
};
