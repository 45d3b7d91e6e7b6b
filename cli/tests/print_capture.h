// Captures what a printer writes to a FILE*.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "common.h"

inline std::string capturePrint(const std::function<void(FILE *)> &print) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buffer, &size);
    if (out == nullptr) return std::string();
    print(out);
    fclose(out);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// Captures what a routine writes to stream.
inline std::string captureStream(const std::function<void()> &print) {
    FILE *saved = stream;
    std::string text = capturePrint([&](FILE *out) {
        stream = out;
        print();
        fflush(out);
    });
    stream = saved;
    return text;
}
