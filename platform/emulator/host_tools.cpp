#include "host_tools.h"

#include <cstdio>

#include "store.h"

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

int runHostTool(const char *tool, const std::string &adapter, int (*body)(const Host &, void *), void *arg) {
    bool isDefault = false;
    HostStore store(HostStore::configuredPath(&isDefault), isDefault);
    try {
        const Host &h = store.host();
        for (const auto &o : h.tool_output) {
            if (o.tool != tool || (o.adapter && *o.adapter != adapter)) continue;
            std::fputs(o.output.c_str(), stdout);
            return o.exit_status;
        }
        return body(h, arg);
    } catch (const HostFileError &e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 1;
    }
}

}  // namespace qtzemu
