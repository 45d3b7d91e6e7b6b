// Captures what a printer writes to a FILE*.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>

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
