// Reading and writing the host file. Each model record lists its fields once,
// in a `fields(visitor, record)` function; the reader and the writer below
// are the two visitors, so a field added to a record is read and written
// back without further code. The reader refuses unknown keys, values out of
// range and texts longer than their field, naming where in the file; what a
// refusal quotes from the file goes through `printable`, so that it is one
// line.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "host_text.h"

namespace qtzemu {

using json = nlohmann::ordered_json;

struct HostFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// The longest text a field takes; for a binary area, the most bytes.
struct MaxLen {
    size_t n;
};

// A binary area (a flash data area, a VPD, an OEM block) kept in the host
// file as hexadecimal text, two digits a byte.
struct HexBytes {
    std::vector<uint8_t> bytes;
    bool operator==(const HexBytes &o) const { return bytes == o.bytes; }
};

class FieldReader {
public:
    FieldReader(const json &object, std::string where) : obj_(object), where_(std::move(where)) {
        if (!obj_.is_object()) fail(where_, "expected an object");
    }

    template <class T> void operator()(const char *key, T &value, MaxLen max = {SIZE_MAX}) {
        seen_.insert(key);
        auto it = obj_.find(key);
        if (it == obj_.end() || it->is_null()) return;  // absent: the record's default stays
        read(*it, value, where_ + "." + key, max);
    }

    // Keys that no field took are typing errors in the file.
    void finish() const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it)
            if (seen_.count(it.key()) == 0) fail(where_, "unknown key '" + printable(it.key()) + "'");
    }

    template <class T> static void read(const json &j, T &value, const std::string &where,
                                        MaxLen max = {SIZE_MAX}) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) fail(where, "expected true or false");
            value = j.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            value = static_cast<T>(number(j, where, static_cast<uint64_t>(std::numeric_limits<T>::max())));
        } else if constexpr (std::is_same_v<T, std::string>) {
            value = text(j, where);
            if (value.size() > max.n)
                fail(where, "text longer than " + std::to_string(max.n) + " characters");
        } else if constexpr (std::is_same_v<T, HexBytes>) {
            value.bytes = hexBytes(j, where, max.n);
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) fail(where, "expected a list");
            value.clear();
            for (size_t i = 0; i < j.size(); ++i) {
                typename T::value_type item{};
                read(j[i], item, where + "[" + std::to_string(i) + "]", max);
                value.push_back(std::move(item));
            }
        } else if constexpr (IsOptional<T>::value) {
            typename T::value_type item{};
            read(j, item, where, max);
            value = std::move(item);
        } else {
            FieldReader inner(j, where);
            fields(inner, value);
            inner.finish();
        }
    }

    [[noreturn]] static void fail(const std::string &where, const std::string &what) {
        throw HostFileError(where + ": " + what);
    }

private:
    // A text: a JSON string, or {"hex": "..."} holding its bytes as
    // hexadecimal text, the form the writer gives a text that is not UTF-8.
    static std::string text(const json &j, const std::string &where) {
        if (j.is_string()) return j.get<std::string>();
        const auto hex = j.is_object() && j.size() == 1 ? j.find("hex") : j.end();
        if (hex == j.end()) fail(where, "expected a text");
        const std::vector<uint8_t> bytes = hexBytes(*hex, where + ".hex", SIZE_MAX);
        return std::string(bytes.begin(), bytes.end());
    }

    static std::vector<uint8_t> hexBytes(const json &j, const std::string &where, size_t max) {
        if (!j.is_string()) fail(where, "expected hexadecimal text");
        const std::string s = j.get<std::string>();
        if (s.size() % 2 != 0) fail(where, "hexadecimal text of an odd length");
        if (s.size() / 2 > max) fail(where, "more than " + std::to_string(max) + " bytes");
        std::vector<uint8_t> out(s.size() / 2);
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) fail(where, "'" + printable(std::string(1, c)) + "' is not a hexadecimal digit");
            out[i / 2] = static_cast<uint8_t>(out[i / 2] << 4 | d);
        }
        return out;
    }

    // A number, or a text holding one ("0x1f" is read as hexadecimal).
    static uint64_t number(const json &j, const std::string &where, uint64_t max) {
        uint64_t v = 0;
        if (j.is_number_unsigned()) {
            v = j.get<uint64_t>();
        } else if (j.is_number_integer()) {
            if (j.get<int64_t>() < 0) fail(where, "negative number");
            v = static_cast<uint64_t>(j.get<int64_t>());
        } else if (j.is_string()) {
            const std::string s = j.get<std::string>();
            char *end = nullptr;
            errno = 0;
            v = std::strtoull(s.c_str(), &end, 0);
            if (s.empty() || s[0] == '-' || *end != '\0' || errno != 0)
                fail(where, "'" + printable(s) + "' is not a number");
        } else {
            fail(where, "expected a number");
        }
        if (v > max) fail(where, std::to_string(v) + " does not fit the field");
        return v;
    }

    const json &obj_;
    std::string where_;
    std::set<std::string> seen_;
};

class FieldWriter {
public:
    template <class T> void operator()(const char *key, const T &value, MaxLen = {SIZE_MAX}) {
        if constexpr (IsOptional<T>::value) {
            if (!value) return;
            obj_[key] = write(*value);
        } else {
            obj_[key] = write(value);
        }
    }

    template <class T> static json write(const T &value) {
        if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
            return json(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            // A JSON string holds only UTF-8; other bytes a command stored
            // (a serial number, a name) are kept as hexadecimal text.
            if (isUtf8(value)) return json(value);
            json hex = json::object();
            hex["hex"] = hexText(reinterpret_cast<const uint8_t *>(value.data()), value.size());
            return hex;
        } else if constexpr (std::is_same_v<T, HexBytes>) {
            return json(hexText(value.bytes.data(), value.bytes.size()));
        } else if constexpr (IsVector<T>::value) {
            json a = json::array();
            for (const auto &item : value) a.push_back(write(item));
            return a;
        } else {
            FieldWriter inner;
            fields(inner, const_cast<T &>(value));
            return std::move(inner.obj_);
        }
    }

private:
    json obj_ = json::object();
};

}  // namespace qtzemu
