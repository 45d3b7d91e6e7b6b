// Runs a body in a child process of its own on an emulated host: the
// access library started as main starts it (discovery, the boot-volume
// scan, the controller records in g_pAdInfos), then the body, with stream,
// standard output and standard error each in a file. A fresh process
// serves each host file, as the emulated host takes its file once per process.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "array_cli.h"
#include "common.h"
#include "qtz_api.h"
#include "shell_capture.h"

namespace arraytest {

struct ChildRun {
    std::string stream;
    std::string out;
    std::string err;
    int status = -1;  // the body's result, low 8 bits
    std::vector<std::string> sent;
    std::string host;  // the host file as the body left it
};

// Runs body in a child process on the host, after start-up; what it sent
// after start-up, printed and returned. With `input` the body reads it as
// its standard input, which then ends. `tools` says where start-up's
// boot-volume scan finds the host tools.
inline ChildRun inChild(const std::string &hostJson, const std::function<int()> &body,
                        const std::string *input = nullptr,
                        clitest::HostTools tools = clitest::HostTools::Emulated) {
    qtztest::TempDir dir;
    qtztest::writeFile(dir.file("host.json"), hostJson);
    if (input != nullptr) qtztest::writeFile(dir.file("stdin.txt"), *input);
    const std::string log = dir.file("cmd.log");
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QTZEMU_HOST", dir.file("host.json").c_str(), 1);
        setenv("QTZEMU_LOG", log.c_str(), 1);
        setenv("PATH", clitest::pathWith(tools).c_str(), 1);
        if (!freopen(dir.file("out.txt").c_str(), "w", stdout) || !freopen(dir.file("err.txt").c_str(), "w", stderr))
            _exit(255);
        if (input != nullptr && !freopen(dir.file("stdin.txt").c_str(), "r", stdin)) _exit(255);
        QTZ_Init();
        gNumAdaptersFound = static_cast<QTZ_U8>(QTZ_Adapter_GetCount());
        std::vector<NVME_Adapter_Info> infos(gNumAdaptersFound, NVME_Adapter_Info{});
        for (QTZ_U8 i = 0; i < gNumAdaptersFound; ++i) QTZ_Adapter_GetSimpleInfo(i, &infos[i]);
        g_pAdInfos = infos.data();
        gCurrentAdapter = 0;
        qtztest::writeFile(log, "");
        stream = fopen(dir.file("stream.txt").c_str(), "w");
        const int result = body();
        fflush(stream);
        fflush(stdout);
        fflush(stderr);
        QTZ_Final();
        _exit(result & 0xFF);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.stream = qtztest::readFile(dir.file("stream.txt"));
    r.out = qtztest::readFile(dir.file("out.txt"));
    r.err = qtztest::readFile(dir.file("err.txt"));
    r.sent = lines(qtzemu::testing::readCommandLog(log));
    r.host = qtztest::readFile(dir.file("host.json"));
    return r;
}

// A handler through its row, with the words as the shell hands them over.
inline std::function<int()> rowHandler(Command_Info &rowOf, const std::vector<std::string> &words) {
    return [&rowOf, words] {
        shelltest::Words w(words);
        return rowOf.cmdHandler(w.argc(), w.argv(), &rowOf);
    };
}

// Runs the case's words through the row on the case's host (tableHost when
// it names none) and compares everything the run gave.
inline void expectRowCase(Command_Info &rowOf, const CommandCase &c, const std::string &tableHost) {
    const ChildRun r = inChild(c.host.empty() ? tableHost : c.host, rowHandler(rowOf, c.words), nullptr, c.tools);
    EXPECT_EQ(r.stream, c.stream);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.sent, c.sent);
}

}  // namespace arraytest
