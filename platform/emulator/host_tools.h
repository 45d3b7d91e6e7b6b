// What the host tools know of the emulated host: the disks the host sees
// (the attached namespaces of each controller) and the boot device.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace qtzemu {

// The host's name of a controller namespace: "t10.NVMe____", the controller's
// model padded to 40 with '_', and the EUI-64 in hexadecimal.
std::string diskName(const Controller &c, const Namespace &ns);

// Namespaces the host sees: those attached to the controller.
std::vector<const Namespace *> visibleNamespaces(const Controller &c);

// The boot disk's name, or empty when the host names none.
std::string bootDisk(const Host &h);

// The controllers a tool reads from the host file.
enum class ToolScope {
    None,         // only the boot device and the tool answers
    Named,        // the one named by `adapter`
    BootAdapter,  // the one holding the boot device
    All,
};

// Runs one host tool: reads the host (QTZEMU_HOST or the default), lets a
// `tool_output` entry of the host file answer instead when one matches
// `adapter` (empty: any), printing its output and then exiting with its
// status or being killed by its signal, else runs `body`. The host `body` sees holds the
// boot device, the tool answers and the controllers of `scope`; the others
// are passed over unread, so that a run costs little however many the host
// has. Returns the exit status.
int runHostTool(const char *tool, const std::string &adapter, ToolScope scope, int (*body)(const Host &, void *),
                void *arg);

}  // namespace qtzemu
