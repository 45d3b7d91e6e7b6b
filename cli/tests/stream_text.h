// Expected and captured stream text for printer and handler tests.
#pragma once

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
