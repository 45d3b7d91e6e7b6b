// The host file: read when a process first needs it and again whenever
// another process has replaced or rewritten it since, written back under a
// file lock only when a command changed the model.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "model.h"

namespace qtzemu {

class HostStore {
public:
    // QTZEMU_HOST, or the per-user default host (made on first use).
    static std::string configuredPath(bool *isDefault = nullptr);
    // ${XDG_STATE_HOME:-$HOME/.local/state}/qtzemu/host.json
    static std::string defaultPath();

    HostStore(std::string path, bool createIfMissing);
    ~HostStore();
    HostStore(const HostStore &) = delete;
    HostStore &operator=(const HostStore &) = delete;

    // The model of the file as it is now: read on the first call, and read
    // again when the file is no longer the one it was read from (or last
    // written as by this process). Costs one stat when nothing changed.
    // Throws HostFileError.
    Host &host();

    // The file's text as it is now, the default host made first when it is
    // missing; and a text read into the model, a fault named with the file.
    // For readers that take only a part of the host. Throw HostFileError.
    std::string text();
    Host parse(const std::string &text) const;

    // Runs `change` on the newest model under the lock (the file is read
    // again, as another process may have written it) and writes the model back
    // when `change` returns true. Throws HostFileError.
    void mutate(const std::function<bool(Host &)> &change);

    // Puts the built-in default host in place of the file.
    void reset();

    const std::string &path() const { return path_; }

private:
    class Lock;
    void ensure();
    std::string readText() const;
    void load();
    // Replaces the file with `h`; `adopt`: `h` is the model, and the new
    // file is the one it stands for.
    void write(const Host &h, bool adopt);
    bool changedSince() const;
    void hold(int fd);

    std::string path_;
    bool create_;
    bool loaded_ = false;
    Host host_;
    // The file the model stands for: kept open, so that its inode number
    // cannot be given to another file while it is compared, and its stat
    // as it was when read or written.
    int held_ = -1;
    struct stat seen_ {};
};

// The built-in default host: text of a host file.
const char *defaultHostText();

}  // namespace qtzemu
