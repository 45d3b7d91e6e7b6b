#include "host_tools.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <set>
#include <string_view>

#include "store.h"
#include "wire.h"

namespace qtzemu {

std::string diskName(const Controller &c, const Namespace &ns) {
    std::string model = c.identify.model;
    model.resize(40, ' ');
    for (char &ch : model)
        if (ch == ' ') ch = '_';
    char eui[17];
    std::snprintf(eui, sizeof eui, "%016llX", static_cast<unsigned long long>(namespaceEui64(c, ns)));
    return "t10.NVMe____" + model + eui;
}

std::vector<const Namespace *> visibleNamespaces(const Controller &c) {
    std::vector<const Namespace *> out;
    for (const auto &ns : c.namespaces)
        if ((ns.status & 0x04) != 0) out.push_back(&ns);
    return out;
}

std::string bootDisk(const Host &h) {
    if (!h.boot) return std::string();
    if (!h.boot->disk.empty()) return h.boot->disk;
    const Controller *c = h.find(h.boot->adapter);
    if (c == nullptr) return std::string();
    for (const Namespace *ns : visibleNamespaces(*c))
        if (ns->nsid == h.boot->nsid) return diskName(*c, *ns);
    return std::string();
}

namespace {

// A walk over the host file's text that finds where the parts a tool reads
// lie and passes over the rest, checking only that brackets and texts are
// whole. Any surprise (a key with an escape, a null, a stray character)
// gives up, and the caller then reads the whole file as the emulator does,
// which names the fault.
class Scan {
public:
    explicit Scan(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool atEnd() {
        skipBlanks();
        return p_ == end_;
    }

    // The members of an object, each handed over as its key and the text of its value.
    template <class F> bool object(F &&member) {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            std::string_view key, value;
            if (!plainString(key) || !eat(':') || !this->value(value) || !member(key, value)) return false;
        } while (eat(','));
        return eat('}');
    }

    // The elements of an array, each handed over as its text.
    template <class F> bool array(F &&element) {
        if (!eat('[')) return false;
        if (eat(']')) return true;
        do {
            std::string_view item;
            if (!value(item) || !element(item)) return false;
        } while (eat(','));
        return eat(']');
    }

    // A text without escapes, between its quotes.
    bool plainString(std::string_view &out) {
        skipBlanks();
        const char *start = p_;
        if (!string()) return false;
        out = std::string_view(start + 1, static_cast<size_t>(p_ - start - 2));
        return out.find('\\') == std::string_view::npos;
    }

private:
    void skipBlanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    bool eat(char ch) {
        skipBlanks();
        if (p_ == end_ || *p_ != ch) return false;
        ++p_;
        return true;
    }

    bool string() {
        if (p_ == end_ || *p_ != '"') return false;
        for (++p_; p_ < end_; ++p_) {
            if (*p_ == '\\') {
                if (++p_ == end_) return false;
            } else if (*p_ == '"') {
                ++p_;
                return true;
            }
        }
        return false;
    }

    bool value(std::string_view &out) {
        skipBlanks();
        const char *start = p_;
        if (p_ == end_) return false;
        if (*p_ == '"') {
            if (!string()) return false;
        } else if (*p_ == '{' || *p_ == '[') {
            std::string open;  // brackets not yet closed
            while (p_ < end_) {
                const char ch = *p_;
                if (ch == '"') {
                    if (!string()) return false;
                    continue;
                }
                if (ch == '{' || ch == '[') {
                    open += ch;
                } else if (ch == '}' || ch == ']') {
                    if (open.back() != (ch == '}' ? '{' : '[')) return false;
                    open.pop_back();
                }
                ++p_;
                if (open.empty()) break;
            }
            if (!open.empty()) return false;
        } else {
            while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '-' || *p_ == '+' ||
                                 *p_ == '.'))
                ++p_;
            if (p_ == start || std::string_view(start, static_cast<size_t>(p_ - start)) == "null") return false;
        }
        out = std::string_view(start, static_cast<size_t>(p_ - start));
        return true;
    }

    const char *p_;
    const char *end_;
};

template <class T> void readPart(std::string_view text, T &value, const std::string &where) {
    FieldReader::read(json::parse(text), value, where);
}

// The parts of the host a tool reads, as the whole file's reader would read
// them; false when the walk gives up or a part is faulty.
bool readToolParts(std::string_view text, ToolScope scope, const std::string &adapter, Host &h) {
    std::string_view adapters, boot, tools;
    Scan top(text);
    const bool whole = top.object([&](std::string_view key, std::string_view value) {
        if (key == "adapters") adapters = value;
        else if (key == "boot") boot = value;
        else if (key == "tool_output") tools = value;
        else if (key != "adapter_list_fault") return false;
        return true;
    });
    if (!whole || !top.atEnd()) return false;
    try {
        if (!boot.empty()) readPart(boot, h.boot, "host.boot");
        if (!tools.empty()) readPart(tools, h.tool_output, "host.tool_output");
        validateToolOutput(h.tool_output);
        const std::string bootAdapter = h.boot ? h.boot->adapter : std::string();
        const std::string &wanted = scope == ToolScope::Named ? adapter : bootAdapter;
        // Every adapter's name and signature are looked at, so that a host
        // the emulator refuses for them is refused here too.
        std::set<std::string_view> names, signatures;
        size_t index = 0;
        bool ok = adapters.empty() || Scan(adapters).array([&](std::string_view entry) {
            std::string_view name, signature;
            const bool read = Scan(entry).object([&](std::string_view key, std::string_view value) {
                Scan field(value);
                if (key == "name") return field.plainString(name);
                if (key == "signature") return field.plainString(signature);
                return true;
            });
            if (!read || name.empty() || signature.empty() || !names.insert(name).second ||
                !signatures.insert(signature).second)
                return false;
            const std::string where = "host.adapters[" + std::to_string(index++) + "]";
            if (scope != ToolScope::None && name == wanted) {
                Controller c;
                readPart(entry, c, where);
                validateController(c, where);
                h.adapters.push_back(std::move(c));
            }
            return true;
        });
        return ok && index <= kMaxAdapters && (bootAdapter.empty() || names.count(bootAdapter) != 0);
    } catch (const std::exception &) {
        return false;
    }
}

}  // namespace

int runHostTool(const char *tool, const std::string &adapter, ToolScope scope, int (*body)(const Host &, void *),
                void *arg) {
    bool isDefault = false;
    HostStore store(HostStore::configuredPath(&isDefault), isDefault);
    try {
        const std::string text = store.text();
        Host h;
        if (scope == ToolScope::All || !readToolParts(text, scope, adapter, h)) h = store.parse(text);
        for (const auto &o : h.tool_output) {
            if (o.tool != tool || (o.adapter && *o.adapter != adapter)) continue;
            std::fputs(o.output.c_str(), stdout);
            if (o.signal != 0) {
                // Ended by the signal, as a tool that crashes after what it printed.
                std::fflush(stdout);
                std::signal(o.signal, SIG_DFL);
                std::raise(o.signal);
            }
            return o.exit_status;
        }
        return body(h, arg);
    } catch (const HostFileError &e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 1;
    }
}

}  // namespace qtzemu
