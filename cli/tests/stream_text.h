// Expected and captured stream text for printer and handler tests.
#pragma once

#include <stdio.h>

#include <string>

#include "shell_capture.h"

namespace clitest {

// One record line, built without printf: the label padded to the width, a
// blank, the value, a line end.
inline std::string row(size_t width, const std::string &label, const std::string &value) {
    std::string text = label;
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " " + value + "\n";
}

// A raw dump of bytes as the commands print it: 16 a line, each "0x%02x ",
// a line end before each line and after the last.
inline std::string rawText(const std::string &bytes) {
    std::string text;
    char hex[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) text += "\n";
        snprintf(hex, sizeof hex, "0x%02x ", static_cast<unsigned char>(bytes[i]));
        text += hex;
    }
    return text + "\n";
}

// What a routine writes to stream.
template <class Print>
std::string printed(Print print) {
    return shelltest::capture([&] {
               print();
               return 0;
           })
        .stream;
}

}  // namespace clitest
