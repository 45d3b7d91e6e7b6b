/*
 * Appends one text line for a command to the file named by QTZEMU_LOG, and does nothing when that
 * is unset or empty. logCommand opens, writes and closes the file for each command, and takes the
 * text from commandLogLine, which touches no file.
 */
#include "command_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace qtzemu {

std::string commandLogLine(const std::string &adapter, const Request &req) {
    char head[320];
    std::snprintf(head, sizeof head,
                  "adapter=%s opc=0x%02x nsid=0x%08x cdw2=0x%08x cdw10=0x%08x cdw11=0x%08x cdw12=0x%08x "
                  "cdw13=0x%08x cdw14=0x%08x cdw15=0x%08x dir=%u len=%u timeout=%llu data=",
                  adapter.c_str(), req.opc, req.nsid, req.cdw2, req.cdw[10], req.cdw[11], req.cdw[12], req.cdw[13],
                  req.cdw[14], req.cdw[15], req.direction, req.length,
                  static_cast<unsigned long long>(req.timeoutUs));
    std::string line = head;
    // Only data going to the controller is known here, so other directions, and empty or null
    // buffers, log a dash. A byte 0x5A is written as 5a.
    if (req.direction == 0 && req.length > 0 && req.data != nullptr) {
        static const char digits[] = "0123456789abcdef";
        line.reserve(line.size() + 2 * req.length + 1);
        for (uint32_t i = 0; i < req.length; ++i) {
            line += digits[req.data[i] >> 4];
            line += digits[req.data[i] & 0xF];
        }
    } else {
        line += '-';
    }
    line += '\n';
    return line;
}

void logCommand(const std::string &adapter, const Request &req) {
    const char *path = std::getenv("QTZEMU_LOG");
    if (path == nullptr || path[0] == '\0') return;
    // Append mode puts each write at the current end, so several processes can share the log.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string line = commandLogLine(adapter, req);
    ssize_t n;
    do {
        n = write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    close(fd);
}

}  // namespace qtzemu
