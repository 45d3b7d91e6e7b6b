// Test side of the management library: the calls a program makes, and a way
// to make them in a child process, since the emulated host takes its host
// file once per process and each test names its own host file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "command_log.h"
#include "process.h"
#include "tempdir.h"
#include "vmkmgmt.h"

namespace platformtest {

#pragma pack(push, 1)
struct AdapterEntry {
    char name[32];
    char signature[32];
    uint64_t status;
    uint64_t cookie;
};
struct UsrIo {
    uint32_t cmd[16];
    uint32_t comp[4];
    uint8_t namespaceID;
    uint8_t direction;
    uint16_t reserved;
    uint32_t status;
    uint32_t length;
    uint32_t meta_length;
    uint64_t timeoutUs;
    uint64_t addr;
    uint64_t meta_addr;
};
#pragma pack(pop)
static_assert(sizeof(AdapterEntry) == 80, "entry");
static_assert(sizeof(UsrIo) == 120, "usr_io");

// A signature with the driver's two callbacks of two parameters each.
struct Signature {
    vmk_MgmtCallbackInfo callbacks[2] = {};
    vmk_MgmtApiSignature sig = {};
    Signature(const char *name, uint64_t outSize) {
        sig.version = 0x01000000;
        // A name of the field's full width stays unterminated, as the driver allows.
        std::memcpy(sig.name, name, std::min(std::strlen(name), sizeof sig.name));
        std::memcpy(sig.vendor, "VMware", 6);
        sig.numCallbacks = 2;
        sig.callbacks = callbacks;
        for (int i = 0; i < 2; ++i) {
            callbacks[i].location = VMK_MGMT_CALLBACK_LOCATION_KERNEL;
            callbacks[i].synchronous = 1;
            callbacks[i].numParms = 2;
            callbacks[i].parmSizes[0] = 4;
            callbacks[i].parmSizes[1] = i == 0 ? outSize : 120;
            callbacks[i].callbackId = 16 + static_cast<uint64_t>(i);
        }
    }
};

struct ListResult {
    int init = -1;
    int invoke = -1;
    int destroy = -1;
    uint32_t count = 0;
    AdapterEntry entries[64] = {};
};

inline ListResult listAdapters() {
    ListResult r;
    Signature s("nvmeMgmt", 5120);
    vmk_MgmtHandle h = 0;
    r.init = vmk_MgmtUserInit(&s.sig, 0, &h);
    if (r.init != 0) return r;
    r.invoke = vmk_MgmtUserCallbackInvokeInt(h, 0, 16, 2, &r.count, r.entries);
    r.destroy = vmk_MgmtUserDestroy(h);
    return r;
}

struct Cmd {
    uint8_t opc = 0;
    uint32_t nsid = 0;
    uint32_t cdw2 = 0;
    uint32_t cdw[16] = {};  // cdw[10] .. cdw[15]
    uint8_t dir = 1;
    uint32_t len = 4096;
    uint64_t timeoutUs = 100000000;
    std::vector<uint8_t> in;  // data to the controller (dir 0)
};

struct AdminResult {
    int init = -1;
    int invoke = -1;
    int destroy = -1;
    uint32_t status = 0;
    uint32_t comp[4] = {};
    bool touched = false;   // any byte of the data buffer changed
    uint8_t data[4120] = {};  // the longest reply: an NVMe-MI admin response
    uint16_t sct() const { return (comp[3] >> 25) & 7; }
    uint16_t sc() const { return (comp[3] >> 17) & 0xFF; }
};

// One admin command as a program sends it: open, ioctl, close.
inline AdminResult admin(const char *signature, const Cmd &c) {
    AdminResult r;
    Signature s(signature, 208);
    vmk_MgmtHandle h = 0;
    r.init = vmk_MgmtUserInit(&s.sig, 0, &h);
    if (r.init != 0) return r;
    UsrIo io = {};
    io.cmd[0] = c.opc;
    io.cmd[1] = c.nsid;
    io.cmd[2] = c.cdw2;
    for (int i = 10; i <= 15; ++i) io.cmd[i] = c.cdw[i];
    io.direction = c.dir;
    io.length = c.len;
    io.timeoutUs = c.timeoutUs;
    std::vector<uint8_t> buffer(c.dir == 0 ? c.in : std::vector<uint8_t>(c.len, 0xA5));
    if (c.dir == 1) buffer.resize(c.len, 0xA5);
    io.addr = buffer.empty() ? 0 : reinterpret_cast<uintptr_t>(buffer.data());
    int32_t code = 1;
    r.invoke = vmk_MgmtUserCallbackInvokeInt(h, 0, 17, 2, &code, &io);
    r.destroy = vmk_MgmtUserDestroy(h);
    r.status = io.status;
    std::memcpy(r.comp, io.comp, sizeof r.comp);
    if (c.dir == 1) {
        for (uint8_t b : buffer) r.touched = r.touched || b != 0xA5;
        if (!buffer.empty())
            std::memcpy(r.data, buffer.data(), buffer.size() < sizeof r.data ? buffer.size() : sizeof r.data);
    }
    return r;
}

// Runs `fn` in a child process with the environment changed by `env` (an
// empty value removes a variable) and returns what it returned. A child
// that dies or returns nothing fails the test.
template <class T, class F> T inChild(const std::map<std::string, std::string> &env, F fn) {
    static_assert(std::is_trivially_copyable<T>::value, "results cross a pipe");
    int fds[2];
    if (pipe(fds) != 0) return T{};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        for (const auto &kv : env) {
            if (kv.second.empty())
                unsetenv(kv.first.c_str());
            else
                setenv(kv.first.c_str(), kv.second.c_str(), 1);
        }
        const T result = fn();
        const char *p = reinterpret_cast<const char *>(&result);
        size_t done = 0;
        while (done < sizeof result) {
            const ssize_t n = write(fds[1], p + done, sizeof result - done);
            if (n <= 0) _exit(2);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    T result{};
    char *p = reinterpret_cast<char *>(&result);
    size_t done = 0;
    while (done < sizeof result) {
        const ssize_t n = read(fds[0], p + done, sizeof result - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && done == sizeof result)
        << "child process failed, status " << status;
    return result;
}

inline std::string fixture(const std::string &name) { return std::string(QTZEMU_FIXTURES) + "/" + name; }

// A copy of a fixture host in a fresh directory, with its command log beside it.
struct Host {
    qtztest::TempDir dir;
    std::string path;
    explicit Host(const std::string &name) : path(dir.file("host.json")) {
        qtztest::writeFile(path, qtztest::readFile(fixture(name)));
    }
    std::map<std::string, std::string> env() const {
        return {{"QTZEMU_HOST", path}, {"QTZEMU_LOG", dir.file("cmd.log")}};
    }
    std::vector<qtzemu::testing::LoggedCommand> log() const {
        return qtzemu::testing::readCommandLog(dir.file("cmd.log"));
    }
};

inline uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t u32(const uint8_t *p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }
inline uint64_t u64(const uint8_t *p) { return u32(p) | static_cast<uint64_t>(u32(p + 4)) << 32; }
inline std::string text(const uint8_t *p, size_t n) { return std::string(reinterpret_cast<const char *>(p), n); }

// The RAID settings: the read (E0h/01h) and the write (E0h/02h) of CDW14.
inline Cmd configRead() {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[10] = 0x3FF;
    c.cdw[12] = 0x1E0;
    return c;
}

inline Cmd configWrite(uint32_t cdw14) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = 0x2E0;
    c.cdw[14] = cdw14;
    c.len = 0;
    return c;
}

inline Cmd identifyController() {
    Cmd c;
    c.opc = 0x06;
    c.cdw[10] = 1;
    return c;
}

inline Cmd vendorRead(uint32_t cdw12, uint32_t cdw14 = 0) {
    Cmd c;
    c.opc = 0xE2;
    c.cdw[12] = cdw12;
    c.cdw[14] = cdw14;
    return c;
}

inline Cmd pairReceiveCmd() {
    Cmd receive;
    receive.opc = 0xCE;
    receive.cdw[15] = 0x005A5451;
    return receive;
}

// The pair exchange: a send block with the request words, then the receive block.
struct PairResult {
    AdminResult send;
    AdminResult receive;
};

inline Cmd pairSendCmd(const std::vector<uint16_t> &words, const std::vector<uint8_t> &data = {}) {
    Cmd send;
    send.opc = 0xCB;
    send.dir = 0;
    send.cdw[10] = 0x400;
    send.cdw[11] = 0x524B4C5A;
    send.cdw[12] = words[0] | static_cast<uint32_t>(words[1]) << 16;
    send.cdw[13] = data.empty() ? 0 : static_cast<uint32_t>(data[0]) << 16;
    send.cdw[15] = 0x005A5451;
    send.in.assign(4096, 0);
    std::memcpy(send.in.data(), "QTZ", 4);
    send.in[4] = static_cast<uint8_t>(words.size() < 4 ? words.size() : 4);
    send.in[5] = 16;
    send.in[6] = static_cast<uint8_t>(data.size());
    send.in[7] = static_cast<uint8_t>(data.size() >> 8);
    for (size_t i = 0; i < words.size() && i < 4; ++i) {
        send.in[8 + 2 * i] = static_cast<uint8_t>(words[i]);
        send.in[9 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    std::copy(data.begin(), data.end(), send.in.begin() + 16);
    return send;
}

inline PairResult pair(const char *signature, const std::vector<uint16_t> &words,
                       const std::vector<uint8_t> &data = {}) {
    PairResult r;
    r.send = admin(signature, pairSendCmd(words, data));
    r.receive = admin(signature, pairReceiveCmd());
    return r;
}

}  // namespace platformtest
