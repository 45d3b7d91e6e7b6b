// Runs a routine of the shell in-process and captures what it writes to
// stream, to standard output and to standard error, apart.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common.h"

namespace shelltest {

struct ShellOutput {
    std::string stream;
    std::string out;
    std::string err;
    int result = 0;
};

// Points the descriptor at a fresh temporary file until release().
class FdCapture {
public:
    explicit FdCapture(int fd) : fd_(fd)
    {
        file_ = tmpfile();
        saved_ = dup(fd_);
        dup2(fileno(file_), fd_);
    }
    std::string release()
    {
        dup2(saved_, fd_);
        close(saved_);
        std::string text;
        rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
        fclose(file_);
        return text;
    }

private:
    int fd_;
    int saved_;
    FILE *file_;
};

inline ShellOutput capture(const std::function<int()> &routine)
{
    ShellOutput result;
    char *buffer = nullptr;
    size_t size = 0;
    FILE *memory = open_memstream(&buffer, &size);
    FILE *saved = stream;
    stream = memory;
    fflush(stdout);
    fflush(stderr);
    FdCapture out(1), err(2);
    result.result = routine();
    fflush(stdout);
    fflush(stderr);
    result.out = out.release();
    result.err = err.release();
    stream = saved;
    fclose(memory);
    result.stream.assign(buffer, size);
    free(buffer);
    return result;
}

// Mutable words for a handler or the parser, as the shell hands them over.
class Words {
public:
    Words(std::initializer_list<std::string> words) : text_(words) { rebuild(); }
    explicit Words(const std::vector<std::string> &words) : text_(words) { rebuild(); }
    int argc() const { return static_cast<int>(text_.size()); }
    char **argv() { return pointers_.data(); }
    // The words as they now stand (the parser may have reordered them).
    std::vector<std::string> current() const
    {
        std::vector<std::string> now;
        for (int i = 0; i < argc(); i++) now.emplace_back(pointers_[i]);
        return now;
    }

private:
    void rebuild()
    {
        storage_.clear();
        for (const std::string &w : text_) {
            storage_.emplace_back(w.begin(), w.end());
            storage_.back().push_back('\0');
        }
        pointers_.clear();
        for (auto &s : storage_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    std::vector<std::string> text_;
    std::vector<std::vector<char>> storage_;
    std::vector<char *> pointers_;
};

}  // namespace shelltest
