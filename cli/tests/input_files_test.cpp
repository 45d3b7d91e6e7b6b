// Every command that sends data from an input file or standard input sends
// only bytes it read: a directory, a pipe, a FIFO, /dev/stdin, a /proc file,
// a short file, an empty file and a good file, each through the command on
// an emulated host, with what reached the controller taken from the command
// log (or, for the NVM I/O commands, which reach no controller, their trace).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Functions/array/legacy_commands.h"
#include "Functions/standard/mi_modules.h"
#include "Functions/standard/unregistered.h"
#include "array_cli.h"
#include "child_run.h"
#include "commands.h"
#include "emulated_cli.h"
#include "nvme_mi.h"
#include "../../platform/testing/firmware_image.h"

namespace {

using arraytest::dataText;
using arraytest::line;

// What one run gave.
struct Outcome {
    std::string stream, out, err;
    int status = -1;
    std::vector<std::string> sent;
};

std::vector<uint8_t> vectorOf(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

using clitest::rawText;

// Bytes as the NVMe-MI commands list them: a line end before each address
// that is a multiple of 8.
std::string listed(const std::string &bytes, const char *format) {
    std::string text;
    char hex[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 8 == 0) text += "\n";
        snprintf(hex, sizeof hex, format, static_cast<unsigned char>(bytes[i]));
        text += hex;
    }
    return text + "\n";
}

const std::string kOffsets16 = "offset mi_prp_data->Request_DW0: 0x0\noffset mi_prp_data->Request_DW1: 0x10\n";

std::string miSend(const std::string &message) {
    return line("vmhba2", 0x1D, 0, {0, static_cast<unsigned>(message.size() / 4 - 1), 0, 0, 0, 0}, 0,
                static_cast<unsigned>(message.size())) +
           dataText(vectorOf(message));
}

// The 1040-byte NVMe-MI command request with the data after it.
std::string miMessage(unsigned char byte0, unsigned char opcode, unsigned dw1, const std::string &data,
                      size_t fileLength) {
    std::string m(sizeof(nvmemi_command_request_message) + fileLength, '\0');
    m[0] = static_cast<char>(byte0);
    m[1] = 0x08;
    m[4] = static_cast<char>(opcode);
    m[12] = static_cast<char>(dw1 & 0xFF);
    m.replace(16, data.size(), data);
    return m;
}

std::string host() {
    return R"({"adapters": [{
  "name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
  "identify": {"serial": "QTZSN0001", "model": "QTZ NVMe RAID Controller", "firmware": "1.0.1042"},
  "info": {"max_ns": 8, "max_flash_size": "0x10000", "port_count": 1, "max_pd": 1, "features": "0x0E"},
  "pds": [{"id": 0, "status": 1, "model": "DC NVMe SSD", "serial": "SSD0SERIAL", "firmware": "EDA7302Q",
           "lba": 4194304, "ssd_adapter_id": 0}],
  "faults": []}]})";
}

std::string jbofHost() {
    return R"({"adapters": [{
      "name": "vmhba3", "signature": "nvmeMgmt-vmhba3",
      "info": {"port_count": 1, "max_pd": 1, "max_ns": 8, "features": "0x08"},
      "pds": [{"id": 0, "status": 1, "lba": 2097152}],
      "namespaces": [{"nsid": 1, "device_type": 0, "parent": 0, "lba": 2097152}]
    }]})";
}

// The good input of most commands: 16 known bytes.
const std::string kGood = "ABCDEFGHIJKLMNOP";

// A firmware image that the emulated SSD takes.
std::string goodImage() {
    const std::vector<uint8_t> image = qtzemu::testing::firmwareImage(qtzemu::testing::ImageSpec{8192});
    return std::string(image.begin(), image.end());
}

// How a command meets its input.
struct Command {
    const char *name;
    Command_Info *row;               // run in a child through its row; NULL: the real program
    std::vector<std::string> words;  // "{in}" names the input
    std::string host;
    size_t toSend;       // the bytes it is told to send (0: as many as the input gives)
    bool emptyRefused;   // an empty input is refused although nothing is told
    bool debugTrace;     // run with the debug trace on
    // What a run whose input gave these bytes shows.
    std::function<Outcome(const std::string &bytes)> sends;
    std::string good = kGood;  // what a good input holds
};

std::string vmFrame() {
    // CDW12 to CDW14 are 0: the check byte balances "ZL" and the opcode C7h.
    const unsigned sum = ('Z' + 'L' + 0xC7) & 0xFF;
    char text[512];
    snprintf(text, sizeof text,
             " admin_cmd.CDW[0]:11\n admin_cmd.CDW[10]:3ff\n admin_cmd.CDW[12]:00\n admin_cmd.CDW[13]:00\n"
             " admin_cmd.CDW[14]:00\n admin_cmd.CDW[15]:00\n data len=16, __u8_checksumResult =0x0\n"
             "CDW[15].Byte0 = Z\nCDW[15].Byte1 = L\nCDW[15].Byte2 = 0xc7\nCDW[15].Byte3 = 0x%x\n",
             (0x100 - sum) & 0xFF);
    return text;
}

unsigned vmTag() {
    const unsigned sum = ('Z' + 'L' + 0xC7) & 0xFF;
    return 'Z' | 'L' << 8 | 0xC7u << 16 | ((0x100 - sum) & 0xFF) << 24;
}

std::string nvmTrace(size_t length, bool withLength) {
    char text[64];
    std::string t;
    if (withLength) {
        snprintf(text, sizeof text, "PRP data len: 0x%zx\n", length);
        t += text;
    }
    return t + "cdw[10]: 0x00000000\ncdw[11]: 0x00000000\ncdw[12]: 0x00000007\ncdw[13]: 0x00000000\n"
               "cdw[14]: 0x00000000\ncdw[15]: 0x00000000\n";
}

std::vector<Command> commands() {
    std::vector<Command> c;
    c.push_back({"spi", nullptr, {"spi", "-t", "write", "--inputfile={in}"}, host(), 0, true, false,
                 [](const std::string &b) {
                     const std::string area = b.substr(0, 4096);
                     return Outcome{rawText(area) + "Write SPI successful.\n", "spi write data.....\n", "", 0,
                                    {line("vmhba2", 0xC7, 0, {0x400, 0, 0x8E0, 0, 0, 0}, 0, 4096) +
                                     dataText(vectorOf(area))}};
                 }});
    c.push_back({"mi_passthruwrite", nullptr, {"mi_passthruwrite", "-o", "0", "-l", "16", "-f", "{in}"}, host(), 16,
                 false, false, [](const std::string &b) {
                     return Outcome{"MI send for VPD write success.\n", kOffsets16 + listed(b.substr(0, 16), "0x%x "),
                                    "", 0, {miSend(miMessage(0x84, 0x06, 16, b.substr(0, 16), b.size()))}};
                 }});
    c.push_back({"vpdwrite", &vpdwrite_row, {"vpdwrite", "-o", "0", "-l", "16", "-f", "{in}"}, host(), 16, false,
                 false, [](const std::string &b) {
                     return Outcome{rawText(b) + "MI send for VPD write success.\n",
                                    kOffsets16 + "spi write data.....\n" + listed(b.substr(0, 16), "0x%02x "), "",
                                    0, {miSend(miMessage(0x84, 0x06, 16, b.substr(0, 16), b.size()))}};
                 }});
    c.push_back({"legacy vpd", &vpd_row, {"vpd", "-t", "vsw", "--inputfile", "{in}"}, host(), 0, true, false,
                 [](const std::string &b) {
                     return Outcome{"Write VPD via vendor specific successful.\n", "", "", 0,
                                    {line("vmhba2", 0xC7, 0, {0x40, 0, 0, 0, 0, 0}, 0, 256) +
                                     dataText(vectorOf(b.substr(0, 256)))}};
                 }});
    c.push_back({"vm_cmd", nullptr, {"vm_cmd", "-r", "write", "-o", "0xc7", "-l", "16", "-f", "{in}"}, host(), 16,
                 false, false, [](const std::string &b) {
                     return Outcome{"Cmd successfully.\n", vmFrame(), "", 0,
                                    {line("vmhba2", 0x11, 0, {0x3FF, 0, 0, 0, 0, vmTag()}, 0, 4096) +
                                     dataText(vectorOf(b.substr(0, 16)))}};
                 }});
    c.push_back({"mi_send", &mi_send_row, {"mi_send", "--msgtype=4", "--opcode=6", "--req_dw1=16", "-f", "{in}"},
                 host(), 16, false, false, [](const std::string &b) {
                     return Outcome{"MI send success.\n", listed(b.substr(0, 16), "0x%02x "), "", 0,
                                    {miSend(miMessage(0x04, 0x06, 16, b.substr(0, 16), b.size()))}};
                 }});
    c.push_back({"mi_admin_send", &mi_admin_send_row, {"mi_admin_send", "--opcode=6", "-f", "{in}"}, host(), 0,
                 true, false, [](const std::string &b) {
                     std::string m(sizeof(nvmemi_admin_command_request_message), '\0');
                     m[1] = 0x10;
                     m[4] = 0x06;
                     m.replace(NVMEMI_ADMIN_REQUEST_DATA_OFFSET, std::min<size_t>(b.size(), 4096), b.substr(0, 4096));
                     return Outcome{"MI admin send success.\n", "", "", 0, {miSend(m)}};
                 }});
    c.push_back({"flash pd", nullptr, {"flash", "-o", "pd", "-i", "0", "-f", "{in}", "-c", "1", "-s", "1"}, host(),
                 0, false, false, [](const std::string &b) {
                     if (b.empty() || b.size() % 4 != 0)
                         return Outcome{"\nStart to flash NVMe Controller disk 0 firmware failed (Invalid firmware "
                                        "image, please check image and try again.)\n",
                                        "", "", 1, {}};
                     Outcome o{"", "", "", 0, {}};
                     for (size_t at = 0; at < b.size(); at += 4096) {
                         const std::string chunk = b.substr(at, 4096);
                         char pct[64];
                         snprintf(pct, sizeof pct, "Download firmware percentage:%zu\n", at * 100 / b.size());
                         o.stream += pct;
                         o.sent.push_back(line("vmhba2", 0xC3, 0,
                                               {static_cast<unsigned>(chunk.size() / 4 - 1),
                                                static_cast<unsigned>(at / 4), 0, 0, 0x11, 0},
                                               0, static_cast<unsigned>(chunk.size())) +
                                          dataText(vectorOf(chunk)));
                     }
                     o.stream += "Flash NVMe Controller disk 0 firmware success, please shutdown and boot again to "
                                 "make firmware active.\n";
                     o.sent.push_back(line("vmhba2", 0xC3, 0, {0x09, 0, 0, 0, 0x10, 0}, 1, 0));
                     return o;
                 },
                 goodImage()});
    // The NVM I/O commands reach no controller: their trace shows the data length.
    c.push_back({"write", &write_row, {"write", "-n", "1", "-s", "0", "-l", "7", "-z", "16", "-f", "{in}"},
                 jbofHost(), 0, false, true, [](const std::string &b) {
                     return Outcome{nvmTrace(std::min<size_t>(b.size(), 16), true) + "Write success.\n", "", "", 0,
                                    {}};
                 }});
    c.push_back({"compare", &compare_row, {"compare", "-n", "1", "-s", "0", "-l", "7", "-f", "{in}"}, jbofHost(), 0,
                 false, true, [](const std::string &) {
                     return Outcome{nvmTrace(0, false) + "Compare success.\n", "", "", 0, {}};
                 }});
    return c;
}

// The kinds of input.
enum class Input { Directory, Fifo, DevStdin, Proc, Short, Empty, Good };
const char *const kInputNames[] = {"Directory", "Fifo", "DevStdin", "Proc", "Short", "Empty", "Good"};


std::string procVersion() { return qtztest::readFile("/proc/version"); }

// Writes content into a FIFO from a process of its own (a thread would be
// copied into the command's child half-way through whatever it holds), and
// makes sure that process ends whether or not the command opened the FIFO.
class FifoWriter {
public:
    FifoWriter(const std::string &path, const std::string &content) : path_(path) {
        mkfifo(path.c_str(), 0600);
        fflush(stdout);
        fflush(stderr);
        pid_ = fork();
        if (pid_ == 0) {
            // A reader that stops early makes the write fail, not the writer end.
            signal(SIGPIPE, SIG_IGN);
            const int fd = open(path.c_str(), O_WRONLY);
            size_t done = 0;
            while (fd >= 0 && done < content.size()) {
                const ssize_t n = write(fd, content.data() + done, content.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            _exit(0);
        }
    }
    ~FifoWriter() {
        // A reader that never came: open the other end so that the writer's
        // open returns.
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        if (fd >= 0) close(fd);
    }

private:
    std::string path_;
    pid_t pid_ = -1;
};

struct InputRun {
    Outcome outcome;
    std::string name;   // the input as named on the command line
    std::string bytes;  // what the input gives
};

InputRun runWith(const Command &c, Input kind) {
    const std::string &good = c.good;
    qtztest::TempDir dir;
    InputRun r;
    std::string stdinText;
    bool feedStdin = false;
    switch (kind) {
    case Input::Directory:
        r.name = dir.file("");
        r.name.pop_back();
        break;
    case Input::Fifo:
        r.name = dir.file("fifo");
        r.bytes = good;
        break;
    case Input::DevStdin:
        r.name = "/dev/stdin";
        r.bytes = good;
        stdinText = good;
        feedStdin = true;
        break;
    case Input::Proc:
        r.name = "/proc/version";
        r.bytes = procVersion();
        break;
    case Input::Short:
        r.name = dir.file("short.bin");
        r.bytes = good.substr(0, 3);
        qtztest::writeFile(r.name, r.bytes);
        break;
    case Input::Empty:
        r.name = dir.file("empty.bin");
        qtztest::writeFile(r.name, "");
        break;
    case Input::Good:
        r.name = dir.file("good.bin");
        r.bytes = good;
        qtztest::writeFile(r.name, r.bytes);
        break;
    }
    std::vector<std::string> words = c.words;
    for (std::string &w : words) {
        const size_t at = w.find("{in}");
        if (at != std::string::npos) w.replace(at, 4, r.name);
    }
    std::unique_ptr<FifoWriter> writer;
    if (kind == Input::Fifo) writer.reset(new FifoWriter(r.name, r.bytes));
    if (c.row == nullptr) {
        clitest::EmulatedHost h(c.host);
        const std::string streamFile = dir.file("stream.txt");
        words.push_back("-output");
        words.push_back(streamFile);
        qtztest::writeFile(streamFile, "");
        const clitest::CliResult res = h.runRaw(words, stdinText);
        // Start-up sends the same commands as a run of version.
        const size_t startup = h.runRaw({"version"}).commands.size();
        std::vector<std::string> sent = arraytest::lines(res.commands);
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(std::min(startup, sent.size())));
        r.outcome = Outcome{qtztest::readFile(streamFile), res.out, res.err, res.status, sent};
    } else {
        Command_Info *row = c.row;
        const bool trace = c.debugTrace;
        const arraytest::ChildRun res = arraytest::inChild(
            c.host,
            [row, words, trace] {
                dbg_enable = trace ? 1 : 0;
                return arraytest::rowHandler(*row, words)();
            },
            feedStdin ? &stdinText : nullptr);
        r.outcome = Outcome{res.stream, res.out, res.err, res.status, res.sent};
    }
    return r;
}

Outcome refused(const std::string &err) { return Outcome{"", "", err, 1, {}}; }

// What the command must do with the bytes its input gave.
Outcome expected(const Command &c, Input kind, const InputRun &r) {
    if (kind == Input::Directory)
        return refused("Cannot read input file '" + r.name + "': " + strerror(EISDIR) + "\n");
    if (r.bytes.empty() && (c.emptyRefused || c.toSend != 0)) return refused("Input file '" + r.name + "' is empty.\n");
    if (r.bytes.size() < c.toSend) {
        char text[256];
        snprintf(text, sizeof text, "Input file '%s' holds %zu bytes, fewer than the %zu to send.\n", r.name.c_str(),
                 r.bytes.size(), c.toSend);
        return refused(text);
    }
    return c.sends(r.bytes);
}

struct Case {
    size_t command;
    Input input;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (size_t i = 0; i < commands().size(); ++i)
        for (Input kind : {Input::Directory, Input::Fifo, Input::DevStdin, Input::Proc, Input::Short, Input::Empty,
                           Input::Good})
            cases.push_back({i, kind});
    return cases;
}

class InputFile : public ::testing::TestWithParam<Case> {};

TEST_P(InputFile, SendsOnlyWhatWasRead) {
    const Command c = commands()[GetParam().command];
    const InputRun r = runWith(c, GetParam().input);
    const Outcome want = expected(c, GetParam().input, r);
    EXPECT_EQ(r.outcome.stream, want.stream);
    EXPECT_EQ(r.outcome.out, want.out);
    EXPECT_EQ(r.outcome.err, want.err);
    EXPECT_EQ(r.outcome.status, want.status);
    EXPECT_EQ(r.outcome.sent, want.sent);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, InputFile, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             std::string name = commands()[i.param.command].name;
                             for (char &ch : name)
                                 if (ch == ' ') ch = '_';
                             return name + "_" + kInputNames[static_cast<int>(i.param.input)];
                         });

}  // namespace

namespace {

// The controller image goes to the flash engine as read here, once: a pipe,
// a FIFO and a /proc file give their bytes as a regular file does, and an
// image that cannot be read starts nothing.
TEST(InputFileFlash, ControllerImageIsSentAsRead) {
    const Command flash{"flash hba", nullptr, {"flash", "-o", "hba", "-f", "{in}", "-c", "1", "-s", "1"}, host(), 0,
                        false, false, nullptr, goodImage()};
    for (Input kind : {Input::Directory, Input::Fifo, Input::DevStdin, Input::Proc, Input::Short, Input::Empty,
                       Input::Good}) {
        const char *name = kInputNames[static_cast<int>(kind)];
        const InputRun r = runWith(flash, kind);
        if (kind == Input::Directory) {
            const Outcome want = refused("Cannot read input file '" + r.name + "': " + strerror(EISDIR) + "\n");
            EXPECT_EQ(r.outcome.stream, want.stream) << name;
            EXPECT_EQ(r.outcome.err, want.err) << name;
            EXPECT_EQ(r.outcome.status, 1) << name;
            EXPECT_EQ(r.outcome.sent, want.sent) << name;
            continue;
        }
        // The segments carry the bytes read, zeros after them.
        std::vector<std::string> segments;
        for (size_t at = 0; at < r.bytes.size(); at += 4096)
            segments.push_back(line("vmhba2", 0x11, 0, {0x3FF, static_cast<unsigned>(at / 4), 0, 0, 0, 0}, 0, 4096) +
                               dataText(vectorOf(r.bytes.substr(at, 4096))));
        std::vector<std::string> downloads;
        for (const std::string &l : r.outcome.sent)
            if (l.find(" opc=11 ") != std::string::npos) downloads.push_back(l);
        EXPECT_EQ(downloads, segments) << name;
        EXPECT_EQ(r.outcome.err, "") << name;
        EXPECT_EQ(r.outcome.stream.compare(0, 40, "start to flash NVMe Controller firmware\n"), 0) << name;
        if (kind == Input::Empty) {
            // The engine's own refusal of an empty image: nothing sent.
            EXPECT_TRUE(r.outcome.sent.empty()) << name;
            EXPECT_EQ(r.outcome.status, 1) << name;
        }
        if (kind == Input::Fifo || kind == Input::DevStdin || kind == Input::Good) {
            EXPECT_EQ(r.outcome.status, 0) << name;
            EXPECT_EQ(r.outcome.sent.back(), line("vmhba2", 0x10, 0, {0x09, 0, 0, 0, 0, 0}, 1, 0)) << name;
        }
    }
}

}  // namespace
