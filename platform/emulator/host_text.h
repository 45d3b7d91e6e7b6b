// Texts of the host file. A command may store any bytes in a text field (a
// serial number, a name), but a JSON string holds only UTF-8; and a refusal
// that quotes a key or a value from the file must stay one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qtzemu {

// Whether `text` is well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF): what a JSON string can carry.
bool isUtf8(std::string_view text);

// `text` made fit for a one-line message: a backslash as "\\", a newline,
// tab and carriage return as "\n", "\t" and "\r", every other control
// character (DEL included) and every byte outside well-formed UTF-8 as
// "\xNN". Well-formed UTF-8 beyond ASCII stays as it is.
std::string printable(std::string_view text);

// Bytes as hexadecimal text, two lower-case digits a byte.
std::string hexText(const uint8_t *bytes, size_t size);

}  // namespace qtzemu
