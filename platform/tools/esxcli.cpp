// esxcli of the emulated host: the NVMe device namespace listing of one
// adapter, and the NVMe adapter listing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_tools.h"

namespace {

int namespaceList(const qtzemu::Host &h, void *arg) {
    const std::string &adapter = *static_cast<const std::string *>(arg);
    const qtzemu::Controller *c = h.find(adapter);
    if (c == nullptr) {
        std::fprintf(stderr, "Error: Adapter %s not found.\n", adapter.c_str());
        return 1;
    }
    std::vector<std::string> names;
    // Starts at the heading's width, so the column fits it even with short disk names or none.
    size_t width = std::strlen("Name");
    for (const qtzemu::Namespace *ns : qtzemu::visibleNamespaces(*c)) {
        names.push_back(qtzemu::diskName(*c, *ns));
        width = std::max(width, names.back().size());
    }
    const std::string rule(width, '-');
    std::printf("Namespace ID  Status  %-*s  Capacity     Block Size\n", static_cast<int>(width), "Name");
    std::printf("------------  ------  %s  -----------  ----------\n", rule.c_str());
    size_t i = 0;
    // names is read by position, so this pass must visit the namespaces in the same order as the
    // one that filled it.
    for (const qtzemu::Namespace *ns : qtzemu::visibleNamespaces(*c)) {
        // Multiplies before dividing, and rounds down: 1000000 sectors of 512 bytes are 488 MB,
        // and less than 1 MiB shows as 0.
        const unsigned long long mb = ns->lba * ns->sector_size / (1024 * 1024);
        const std::string capacity = std::to_string(mb) + " MB";
        std::printf("%-12u  %-6s  %-*s  %-11s  %u\n", ns->nsid, "Online", static_cast<int>(width),
                    names[i++].c_str(), capacity.c_str(), ns->sector_size);
    }
    return 0;
}

int deviceList(const qtzemu::Host &h, void *) {
    std::printf("HBA Name  Status  Signature\n");
    std::printf("--------  ------  ------------------------\n");
    for (const auto &c : h.adapters) std::printf("%-8s  %-6s  %s\n", c.name.c_str(), "Online", c.signature.c_str());
    return 0;
}

// True when args begins with words; more may follow. The size test comes first because equal would
// otherwise read past a shorter args.
bool is(const std::vector<std::string> &args, const std::vector<std::string> &words) {
    return args.size() >= words.size() && std::equal(words.begin(), words.end(), args.begin());
}

}  // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (is(args, {"nvme", "device", "namespace", "list"})) {
        std::string adapter;
        // Starts behind the four command words. An -A at the very end has no value and is not
        // taken, and of several the last one counts.
        for (size_t i = 4; i + 1 < args.size(); ++i)
            if (args[i] == "-A" || args[i] == "--adapter") adapter = args[i + 1];
        if (adapter.empty()) {
            std::fprintf(stderr, "Error: Missing required parameter -A|--adapter\n");
            return 1;
        }
        return qtzemu::runHostTool("esxcli", adapter, qtzemu::ToolScope::Named, namespaceList, &adapter);
    }
    // A whole-line comparison, unlike the prefix test above, so an extra word ends in the error
    // below.
    if (args == std::vector<std::string>{"nvme", "device", "list"})
        return qtzemu::runHostTool("esxcli", "", qtzemu::ToolScope::All, deviceList, nullptr);
    std::fprintf(stderr, "Error: Unknown command or namespace %s\n", args.empty() ? "" : args[0].c_str());
    return 1;
}
