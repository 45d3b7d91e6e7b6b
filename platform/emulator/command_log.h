// The command log named by QTZEMU_LOG: one line per admin command that
// reaches the driver, appended with one write so that processes sharing the
// file never mix their lines.
#pragma once

#include <string>

#include "request.h"

namespace qtzemu {

std::string commandLogLine(const std::string &adapter, const Request &req);
void logCommand(const std::string &adapter, const Request &req);

}  // namespace qtzemu
