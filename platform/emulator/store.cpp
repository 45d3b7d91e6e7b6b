#include "store.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_text.h"

namespace qtzemu {

namespace {

[[noreturn]] void sysFail(const std::string &what, const std::string &path) {
    throw HostFileError(printable(path) + ": " + what + ": " + std::strerror(errno));
}

// Makes each parent in turn: "/a/b" gives "/a" and then "/a/b". A directory that exists already is
// accepted, also when another process made it in between.
void makeDirs(const std::string &dir) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        const std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) sysFail("cannot make directory", part);
    }
}

std::string readAll(int fd, const std::string &path) {
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) sysFail("cannot read", path);
        if (n == 0) return text;
        text.append(buf, static_cast<size_t>(n));
    }
}

// Removes the copies "<host file>.tmp.<pid>" that a process killed while
// writing left behind. Called under the lock, while no live process writes a
// copy; the copy of a process that still runs (or of a pid that another
// process took since) stays.
void removeDeadCopies(const std::string &path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent *entry = readdir(d)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char *digits = name + prefix.size();
        const size_t length = std::strlen(digits);
        // At most nine digits are taken, so the number fits a 32-bit pid_t; "host.json.tmp.12x" is
        // passed over.
        if (length == 0 || length > 9 || std::strspn(digits, "0123456789") != length) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(digits, nullptr, 10));
        // Signal 0 only tests whether the process exists. A failure other than ESRCH, such as
        // EPERM, means it may be alive, so its copy stays.
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(d), name, 0);
    }
    closedir(d);
}

// Creates the copy "<host file>.tmp.<pid>" as a new file: a name that
// already stands there, a symbolic link among others, is never opened, so no
// file elsewhere is truncated or written through it. Under the lock no live
// writer uses this process's name, so what stands there is a copy that an
// earlier process of the same pid left, or something planted: the name
// itself is removed (a link goes, never its target) and the file made once
// more. Returns the open file, or -1 with errno.
int createCopy(const std::string &tmp) {
    for (int attempt = 0;; ++attempt) {
        const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST || attempt == 1) return fd;
        if (unlink(tmp.c_str()) != 0 && errno != ENOENT) return -1;
    }
}

}  // namespace

// Exclusive lock on "<host file>.lock": the host file itself is replaced by
// rename on every write, so it cannot carry the lock.
class HostStore::Lock {
public:
    explicit Lock(const std::string &path) {
        const std::string name = path + ".lock";
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) sysFail("cannot open lock", name);
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                sysFail("cannot lock", name);
            }
        }
    }
    ~Lock() { close(fd_); }  // closing releases the lock
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    int fd_ = -1;
};

std::string HostStore::defaultPath() {
    const char *state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored and the home directory used instead.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/qtzemu/host.json";
    const char *home = std::getenv("HOME");
    std::string base;
    if (home != nullptr && home[0] != '\0') {
        base = home;
    } else {
        const passwd *pw = getpwuid(getuid());
        base = pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
    }
    return base + "/.local/state/qtzemu/host.json";
}

std::string HostStore::configuredPath(bool *isDefault) {
    const char *env = std::getenv("QTZEMU_HOST");
    const bool useDefault = env == nullptr || env[0] == '\0';
    if (isDefault != nullptr) *isDefault = useDefault;
    return useDefault ? defaultPath() : std::string(env);
}

HostStore::HostStore(std::string path, bool createIfMissing) : path_(std::move(path)), create_(createIfMissing) {}

HostStore::~HostStore() {
    if (held_ >= 0) close(held_);
}

// Another process writes by renaming a new file over the host file, so
// another inode stands there; a writer that rewrites the file in place
// changes its size or its modification and change times. The file held open
// keeps its inode number from being reused for a later copy.
bool HostStore::changedSince() const {
    struct stat now;
    if (stat(path_.c_str(), &now) != 0) return true;
    return now.st_dev != seen_.st_dev || now.st_ino != seen_.st_ino || now.st_size != seen_.st_size ||
           now.st_mtim.tv_sec != seen_.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen_.st_mtim.tv_nsec ||
           now.st_ctim.tv_sec != seen_.st_ctim.tv_sec || now.st_ctim.tv_nsec != seen_.st_ctim.tv_nsec;
}

// Takes `fd` as the file the model now stands for.
void HostStore::hold(int fd) {
    if (held_ >= 0) close(held_);
    held_ = fd;
}

void HostStore::ensure() {
    if (!create_ || access(path_.c_str(), F_OK) == 0) return;
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) makeDirs(path_.substr(0, slash));
    Lock lock(path_);
    if (access(path_.c_str(), F_OK) != 0) write(parseHost(defaultHostText()), false);
}

Host &HostStore::host() {
    if (!loaded_ || changedSince()) {
        ensure();
        load();
    }
    return host_;
}

std::string HostStore::text() {
    ensure();
    return readText();
}

std::string HostStore::readText() const {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) sysFail("cannot open host file", path_);
    std::string text;
    try {
        text = readAll(fd, path_);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return text;
}

Host HostStore::parse(const std::string &text) const {
    try {
        return parseHost(text);
    } catch (const HostFileError &e) {
        throw HostFileError(printable(path_) + ": " + e.what());
    }
}

void HostStore::load() {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) sysFail("cannot open host file", path_);
    // The stat comes first: a change while the text is read shows as a
    // change at the next look, never the other way round.
    struct stat st;
    try {
        if (fstat(fd, &st) != 0) sysFail("cannot read", path_);
        host_ = parse(readAll(fd, path_));
    } catch (...) {
        close(fd);
        throw;
    }
    hold(fd);
    seen_ = st;
    loaded_ = true;
}

void HostStore::write(const Host &h, bool adopt) {
    removeDeadCopies(path_);
    const std::string text = printHost(h);
    const std::string tmp = path_ + ".tmp." + std::to_string(getpid());
    struct stat old;
    const mode_t mode = stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    int fd = createCopy(tmp);
    if (fd < 0) sysFail("cannot write", tmp);
    int kept = -1;
    // Any failure from here removes the copy this process made.
    const auto fail = [&](const char *what, const std::string &name) {
        const int saved = errno;
        if (fd >= 0) close(fd);
        if (kept >= 0) close(kept);
        unlink(tmp.c_str());
        errno = saved;
        sysFail(what, name);
    };
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write", tmp);
        done += static_cast<size_t>(n);
    }
    if (fchmod(fd, mode) != 0) fail("cannot write", tmp);
    // The closing reports a write that failed late; a second descriptor of
    // the copy stays open for the model to stand for.
    if (adopt && (kept = fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) fail("cannot write", tmp);
    const int closing = fd;
    fd = -1;
    if (close(closing) != 0) fail("cannot write", tmp);
    if (rename(tmp.c_str(), path_.c_str()) != 0) fail("cannot replace", path_);
    if (!adopt) return;
    // The copy is the host file now; its stat after the rename is what the
    // next look compares, so this process's own write reads nothing again.
    struct stat st;
    if (fstat(kept, &st) != 0) {
        close(kept);
        loaded_ = false;  // the next look reads the file
        return;
    }
    hold(kept);
    seen_ = st;
}

void HostStore::mutate(const std::function<bool(Host &)> &change) {
    ensure();
    Lock lock(path_);
    load();  // another process may have changed it since
    if (change(host_)) write(host_, true);
}

void HostStore::reset() {
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) makeDirs(path_.substr(0, slash));
    Lock lock(path_);
    host_ = parseHost(defaultHostText());
    loaded_ = true;
    write(host_, true);
}

}  // namespace qtzemu
