// The firmware flash engine against the emulated controller: what reaches
// the controller (from the command log), the job's result and the
// percentages its progress object publishes, and every way a job fails.
#include <gtest/gtest.h>

#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "../../platform/testing/firmware_image.h"
#include "api_test_support.h"
#include "process.h"
#include "function/flash/common/qtz_flash_engine.h"
#include "function/flash/common/qtz_flash_hooks.h"
#include "qtz_api.h"
#include "qtz_flash.h"

namespace {

using qtzemu::testing::ImageSpec;
using qtzemu::testing::LoggedCommand;
using qtzemu::testing::firmwareImage;

// A controller that runs firmware 1.0.1042 from slot 1; slots 2 and 3 are empty.
std::string hostWithFaults(const std::string &faults) {
    return R"({"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",
        "identify": {"firmware": "1.0.1042"}, "faults": [)" +
           faults + "]}]}";
}

const std::string kHost = hostWithFaults("");

// ---- what the worker publishes -------------------------------------------

// Every percentage the worker sets, in order, recorded by a wrapper around
// the progress object's operation (only the worker calls it).
std::vector<int> g_published;
void (*g_setPercentage)(PQTZProgressBar, QTZ_U8) = nullptr;
void recordPercentage(PQTZProgressBar bar, QTZ_U8 percentage) {
    g_published.push_back(percentage);
    g_setPercentage(bar, percentage);
}

// A reader that can fail its n-th open or read, and hold its first open
// until the test lets it go.
struct ReaderFaults {
    int failOpen = 0;
    int failRead = 0;
    bool holdFirstOpen = false;
    int corruptRead = 0;  // this read brings the image with its first byte changed
};
ReaderFaults g_faults;
std::atomic<int> g_opens{0}, g_reads{0};
sem_t g_release;
QTZ_U8 (*g_open)(PQTZFileBuffer, char *, QTZ_U32) = nullptr;
QTZ_U8 *(*g_read)(PQTZFileBuffer) = nullptr;

QTZ_U8 faultyOpen(PQTZFileBuffer reader, char *name, QTZ_U32 step) {
    const int n = ++g_opens;
    if (n == 1 && g_faults.holdFirstOpen) sem_wait(&g_release);
    if (n == g_faults.failOpen) return g_open(reader, const_cast<char *>(""), step);  // fails, closed
    return g_open(reader, name, step);
}

QTZ_U8 *faultyRead(PQTZFileBuffer reader) {
    const int n = ++g_reads;
    if (n == g_faults.failRead) return nullptr;
    QTZ_U8 *data = g_read(reader);
    if (n == g_faults.corruptRead && data != nullptr) data[0] ^= 0xFF;
    return data;
}

PQTZFileBuffer faultyReader() {
    PQTZFileBuffer reader = CreateQTZFileBufferInstance();
    if (reader == nullptr) return nullptr;
    g_open = reader->open_for_read;
    g_read = reader->read;
    reader->open_for_read = faultyOpen;
    reader->read = faultyRead;
    return reader;
}

PQTZFileBuffer noReader() { return nullptr; }

std::string join(const std::vector<int> &values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// Waits for the job to end, polling as fast as it can, and checks what every
// poll saw: status 1 until the end, the result 0 while it runs (but for the
// last failure), the percentage never falling and never past 100.
std::string pollToEnd(QTZ_U8 adapter) {
    NVME_Flash_Result r = {};
    int last = 0, polls = 0;
    std::string faults;
    for (;;) {
        if (QTZ_Adapter_Flash_Result(adapter, &r) != 0) return "poll failed";
        ++polls;
        if (r.percentage < last || r.percentage > 100) faults += " percentage " + std::to_string(r.percentage);
        last = r.percentage;
        if (r.status == 0) break;
        if (r.status != 1) faults += " status " + std::to_string(r.status);
        if (polls > 3000000) return "never ended";
        usleep(10);
    }
    char text[96];
    snprintf(text, sizeof(text), "result=0x%x percentage=%u", r.result, r.percentage);
    return text + faults;
}

// Runs one job in the child: start-up, the job, its end, shut-down.
// Runs the job that start starts on the adapter to its end; what it
// published, as runJob reports it.
std::string runStarted(const std::function<QTZ_U32(QTZ_U8)> &start, PQTZFileBuffer (*reader)(void) = faultyReader,
                       QTZ_U8 adapter = 0) {
    QTZ_Init();
    unlink(getenv("QTZEMU_LOG"));
    g_flash_create_reader = reader;
    PQTZProgressBar bar = progressbar_management_get_instance(adapter);
    g_setPercentage = bar->setPercentage;
    bar->setPercentage = recordPercentage;
    const QTZ_U32 started = start(adapter);
    const std::string end = pollToEnd(adapter);
    QTZ_Final();
    return "start=" + std::to_string(started) + " " + end + " published=" + join(g_published);
}

std::string runJob(const std::string &path, QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type,
                   PQTZFileBuffer (*reader)(void) = faultyReader, QTZ_U8 adapter = 0) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    return runStarted(
        [&](QTZ_U8 a) {
            return QTZ_Adapter_Flash(a, path.empty() ? nullptr : reinterpret_cast<QTZ_U8 *>(name.data()), fs, ca,
                                     type);
        },
        reader, adapter);
}

// The same job with the image's bytes handed over in memory.
std::string runImageJob(const std::vector<uint8_t> &image, QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type) {
    return runStarted([&](QTZ_U8 a) {
        return QTZ_Adapter_Flash_Image(a, image.data(), static_cast<QTZ_U32>(image.size()), fs, ca, type);
    });
}

// ---- what reached the controller -----------------------------------------

std::string hex(QTZ_U32 v) {
    char text[16];
    snprintf(text, sizeof(text), "%x", v);
    return text;
}

// One line per command: the opcode and the dwords that matter to firmware.
std::string wire(const std::vector<LoggedCommand> &log) {
    std::string text;
    for (const LoggedCommand &c : log) {
        text += hex(c.opc);
        if (c.opc == nvme_admin_download_fw)
            text += " " + hex(c.cdw[10]) + " " + hex(c.cdw[11]) + " len=" + std::to_string(c.len);
        else if (c.opc == nvme_admin_activate_fw)
            text += " " + hex(c.cdw[10]) + " timeout=" + std::to_string(c.timeout);
        else if (c.opc == nvme_admin_vendor_op)
            text += " " + hex(c.cdw[12]) + " " + hex(c.cdw[13]) + " " + hex(c.cdw[15]) + " len=" + std::to_string(c.len);
        text += "\n";
    }
    return text;
}

// The bytes the segments carried, one after the other.
std::vector<uint8_t> downloaded(const std::vector<LoggedCommand> &log) {
    std::vector<uint8_t> bytes;
    for (const LoggedCommand &c : log)
        if (c.opc == nvme_admin_download_fw) bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    return bytes;
}

// Segments 0 to count - 1: each 4096 bytes at its dword offset.
std::string segments(QTZ_U32 count) {
    std::string text;
    for (QTZ_U32 k = 0; k < count; ++k) text += "11 3ff " + hex(k * 1024) + " len=4096\n";
    return text;
}

std::string commit(QTZ_U32 cdw10) { return "10 " + hex(cdw10) + " timeout=200000000\n"; }

class FlashEngine : public ::testing::Test {
protected:
    void SetUp() override {
        g_faults = ReaderFaults{};
        sem_init(&g_release, 0, 0);
    }
    void TearDown() override { sem_destroy(&g_release); }

    std::string image(const ImageSpec &spec, const char *name = "image.bin") {
        const std::string path = dir_.file(name);
        bytes_ = firmwareImage(spec);
        qtzemu::testing::writeImage(path, bytes_);
        return path;
    }

    qtztest::TempDir dir_;
    std::vector<uint8_t> bytes_;
};

// ---- the main paths ------------------------------------------------------

TEST_F(FlashEngine, ControllerImageInSegmentsThenCommit) {
    apitest::EmulatedHost host(kHost);
    const std::string path = image(ImageSpec{10000});
    apitest::HostRun run = host.run([&] { return runJob(path, 2, 1, 0); });
    ASSERT_TRUE(run.finished);
    // 4096 / 10000 * 98 + 1 = 41, 8192 / 10000 * 98 + 1 = 81, then 99 for the
    // whole image although the last segment is counted whole.
    EXPECT_EQ(run.result, "start=0 result=0x0 percentage=100 published=1,41,81,99,100");
    const auto log = host.log();
    EXPECT_EQ(wire(log), "11 3ff 0 len=4096\n11 3ff 400 len=4096\n11 3ff 800 len=4096\n" + commit(0x0A));
    // The last segment is the image's last 1808 bytes and zeros.
    std::vector<uint8_t> expected = bytes_;
    expected.resize(3 * 4096, 0);
    EXPECT_EQ(downloaded(log), expected);
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(FlashEngine, OneBlockImage) {
    apitest::EmulatedHost host(kHost);
    const std::string path = image(ImageSpec{4096});
    apitest::HostRun run = host.run([&] { return runJob(path, 1, 1, 0); });
    EXPECT_EQ(run.result, "start=0 result=0x0 percentage=100 published=1,99,100");
    EXPECT_EQ(wire(host.log()), segments(1) + commit(0x09));
    EXPECT_EQ(downloaded(host.log()), bytes_);
}

TEST_F(FlashEngine, SmallImageNeverPassesOneHundred) {
    // Counting the whole 4096-byte segment would give 4096 * 98 / 100 + 1.
    apitest::EmulatedHost host(kHost);
    const std::string path = image(ImageSpec{100});
    apitest::HostRun run = host.run([&] { return runJob(path, 1, 1, 0); });
    EXPECT_EQ(run.result, "start=0 result=0x0 percentage=100 published=1,99,100");
    std::vector<uint8_t> padded = bytes_;
    padded.resize(4096, 0);
    EXPECT_EQ(downloaded(host.log()), padded);
}

TEST_F(FlashEngine, EightMebibyteImage) {
    apitest::EmulatedHost host(kHost);
    const std::string path = image(ImageSpec{8u << 20});
    apitest::HostRun run = host.run([&] { return runJob(path, 1, 1, 0); });
    ASSERT_TRUE(run.finished);
    const auto log = host.log();
    EXPECT_EQ(wire(log), segments(2048) + commit(0x09));
    EXPECT_TRUE(downloaded(log) == bytes_);
    // 1 after set-up and after the first segment, 99 after the last, then 100.
    const std::string published = run.result.substr(run.result.find("published=") + 10);
    std::vector<int> values;
    for (size_t at = 0; at < published.size();) {
        const size_t comma = published.find(',', at);
        values.push_back(std::stoi(published.substr(at, comma - at)));
        at = comma == std::string::npos ? published.size() : comma + 1;
    }
    ASSERT_EQ(values.size(), 2050u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2048], 99);
    EXPECT_EQ(values[2049], 100);
    for (size_t k = 1; k <= 2048; ++k)
        EXPECT_EQ(values[k], static_cast<int>(k * 4096ull * 98 / (8u << 20) + 1)) << k;
    EXPECT_EQ(run.result.substr(0, run.result.find(" published")), "start=0 result=0x0 percentage=100");
}

TEST_F(FlashEngine, RawImageCarriesItsCrcInTheSpCommit) {
    struct Row {
        size_t size;
        QTZ_U32 crc;  // byte-reversed CRC register of the image
    };
    for (const Row &row : {Row{8192, 0xF5C22006u}, Row{16384, 0x40034CE3u}}) {
        apitest::EmulatedHost host(kHost);
        ImageSpec spec{row.size};
        spec.raw = true;
        spec.revision = "1.0.1046";
        spec.version[3] = 1046;
        const std::string path = image(spec);
        apitest::HostRun run = host.run([&] { return runJob(path, 1, 1, 1); });
        const QTZ_U32 blocks = static_cast<QTZ_U32>(row.size / 4096);
        std::string published = "1";
        for (QTZ_U32 k = 1; k <= blocks; ++k) published += "," + std::to_string(k * 4096ull * 98 / row.size + 1);
        EXPECT_EQ(run.result, "start=0 result=0x0 percentage=100 published=" + published + ",100,100");
        EXPECT_EQ(wire(host.log()), segments(blocks) + "e2 10be0 205a5451 " + hex(row.crc) + " len=0\n" + commit(0x09));
        EXPECT_EQ(downloaded(host.log()), bytes_);
    }
}

// An image handed over in memory goes out exactly as the same image read
// from a file: segments, check, CRC, commit, progress and the refusals.
TEST_F(FlashEngine, ImageInMemoryGoesAsFromAFile) {
    struct Row {
        const char *name;
        ImageSpec spec;
        QTZ_U8 ca, type;
    };
    ImageSpec raw{8192};
    raw.raw = true;
    ImageSpec rawPart{4097};
    rawPart.raw = true;
    const Row rows[] = {
        {"ControllerImage", ImageSpec{10000}, 1, 0},
        {"RawImage", raw, 1, 1},
        {"RawImageNotWholeBlocks", rawPart, 1, 1},
        {"EmptyImage", ImageSpec{0}, 1, 0},
        {"ActivateNowWithEmptyImage", ImageSpec{0}, 3, 0},
        {"ActivateNowWithImage", ImageSpec{4096}, 3, 0},
    };
    for (const Row &row : rows) {
        const std::vector<uint8_t> bytes = row.spec.size != 0 ? firmwareImage(row.spec) : std::vector<uint8_t>();
        const std::string path = dir_.file("image.bin");
        qtzemu::testing::writeImage(path, bytes);
        apitest::EmulatedHost fromFile(kHost);
        apitest::HostRun fileRun = fromFile.run([&] { return runJob(path, 1, row.ca, row.type); });
        apitest::EmulatedHost inMemory(kHost);
        apitest::HostRun memoryRun = inMemory.run([&] { return runImageJob(bytes, 1, row.ca, row.type); });
        ASSERT_TRUE(memoryRun.finished) << row.name;
        EXPECT_EQ(memoryRun.result, fileRun.result) << row.name;
        EXPECT_EQ(wire(inMemory.log()), wire(fromFile.log())) << row.name;
        EXPECT_TRUE(downloaded(inMemory.log()) == downloaded(fromFile.log())) << row.name;
        EXPECT_EQ(memoryRun.out + memoryRun.err, "") << row.name;
    }
}

// ---- commit dwords by slot and action --------------------------------------

struct CommitRow {
    QTZ_U8 fs, ca;
    bool image;
    const char *result;  // the controller's answer to the commit
};

class FlashEngineCommit : public FlashEngine, public ::testing::WithParamInterface<CommitRow> {};

TEST_P(FlashEngineCommit, SlotAndActionInCdw10) {
    const CommitRow &row = GetParam();
    apitest::EmulatedHost host(kHost);
    const std::string path = row.image ? image(ImageSpec{4096}) : std::string();
    apitest::HostRun run = host.run([&] { return runJob(path, row.fs, row.ca, 0); });
    const QTZ_U32 cdw10 = static_cast<QTZ_U32>(row.ca) << 3 | row.fs;
    EXPECT_EQ(wire(host.log()), (row.image ? segments(1) : std::string()) + commit(cdw10));
    // Activation at once with an image leaves the set-up percentage at 0.
    const std::string published = !row.image ? "1,100" : row.ca == 3 ? "99,100" : "1,99,100";
    EXPECT_EQ(run.result, std::string("start=0 result=") + row.result + " percentage=100 published=" + published);
}

INSTANTIATE_TEST_SUITE_P(
    SlotsAndActions, FlashEngineCommit,
    ::testing::Values(CommitRow{0, 0, true, "0x0"}, CommitRow{1, 0, true, "0x0"}, CommitRow{2, 1, true, "0x0"},
                      CommitRow{3, 1, true, "0x0"}, CommitRow{3, 3, true, "0x0"},
                      // Activation of what a slot holds: no file at all.
                      CommitRow{1, 2, false, "0x0"}, CommitRow{1, 3, false, "0x0"},
                      CommitRow{2, 2, false, "0x107"},  // an empty slot
                      // Slots the controller does not have, actions it does not take.
                      CommitRow{7, 1, true, "0x106"}, CommitRow{4, 0, true, "0x106"},
                      CommitRow{1, 4, true, "0x2"}, CommitRow{2, 7, true, "0x2"}));

// ---- every way a job fails --------------------------------------------------

struct FailureRow {
    const char *name;
    std::string faults;   // fault rules of the host
    ImageSpec spec;       // size 0: the image file is missing
    bool empty;           // an image file of no bytes
    QTZ_U8 ca, type;
    ReaderFaults reader;
    bool noReader;
    const char *result;
    std::string wire;
};

void PrintTo(const FailureRow &row, std::ostream *os) { *os << row.name; }

class FlashEngineFailure : public FlashEngine, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FlashEngineFailure, ResultAndWhatWasSent) {
    const FailureRow &row = GetParam();
    apitest::EmulatedHost host(hostWithFaults(row.faults));
    std::string path = dir_.file("missing.bin");
    if (row.empty) {
        path = dir_.file("empty.bin");
        qtztest::writeFile(path, "");
    } else if (row.spec.size != 0) {
        path = image(row.spec);
    }
    g_faults = row.reader;
    apitest::HostRun run = host.run([&] { return runJob(path, 1, row.ca, row.type, row.noReader ? noReader : faultyReader); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result.substr(0, run.result.find(" published")), std::string("start=0 ") + row.result);
    EXPECT_EQ(wire(host.log()), row.wire);
    EXPECT_EQ(run.out + run.err, "");
}

ImageSpec rawSpec(size_t size) {
    ImageSpec spec{size};
    spec.raw = true;
    return spec;
}

ImageSpec unbalancedRaw() {
    ImageSpec spec{4096};
    spec.magic = "QTZRAWIM";  // a raw header, but the words do not sum to 0
    return spec;
}

// The CRC the engine computes of a whole image.
QTZ_U32 crcOf(const ImageSpec &spec) {
    const std::vector<uint8_t> bytes = firmwareImage(spec);
    return crcMake(bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<FailureRow> failureRows() {
    return {
        {"NoReader", "", ImageSpec{4096}, false, 1, 0, {}, true, "result=0x1 percentage=0", ""},
        {"NoReaderEvenToActivate", "", ImageSpec{0}, false, 2, 0, {}, true, "result=0x1 percentage=0", ""},
        {"ImageNotOpenable", "", ImageSpec{0}, false, 1, 0, {}, false, "result=0x1 percentage=1", ""},
        {"EmptyImageIsNotDownloaded", "", ImageSpec{0}, true, 1, 0, {}, false, "result=0x1 percentage=1", ""},
        {"ActivateNowWithoutImage", "", ImageSpec{0}, false, 3, 0, {}, false, "result=0x0 percentage=100",
         commit(0x19)},
        {"ActivateNowWithEmptyImage", "", ImageSpec{0}, true, 3, 0, {}, false, "result=0x0 percentage=100",
         commit(0x19)},
        {"ActivateNowSegmentReopenFails", "", ImageSpec{4096}, false, 3, 0, {3, 0, false}, false,
         "result=0x1 percentage=0", ""},
        {"WholeImageReadFails", "", ImageSpec{4096}, false, 1, 0, {0, 1, false}, false, "result=0x1 percentage=1",
         ""},
        {"RawImageNotWholeBlocks", "", rawSpec(4097), false, 1, 1, {}, false, "result=0x1 percentage=1", ""},
        {"RawImageWordsDoNotSumToZero", "", unbalancedRaw(), false, 1, 1, {}, false, "result=0x1 percentage=1",
         ""},
        {"ReadErrorDuringDownload", "", ImageSpec{12288}, false, 1, 0, {0, 4, false}, false,
         "result=0x1 percentage=66", segments(2)},
        {"SegmentFails", R"({"opc": "0x11", "skip": 3, "count": 1, "sct": 1, "sc": "0x14"})", rawSpec(6 * 4096),
         false, 1, 1, {}, false, "result=0x114 percentage=66", segments(4)},
        {"SpCommitFails", R"({"opc": "0xE2", "class": "0xE0", "sub": "0x0B", "sct": 0, "sc": 2})", rawSpec(4096),
         false, 1, 1, {}, false, "result=0x2 percentage=100", segments(1) + "e2 10be0 205a5451 a6b33a1c len=0\n"},
        // The image changed between its check and its download: the
        // controller finds another CRC and refuses the SP commit itself.
        {"SpCommitFindsAnotherImage", "", rawSpec(8192), false, 1, 1, {0, 0, false, 3}, false,
         "result=0x704 percentage=100", segments(2) + "e2 10be0 205a5451 " + hex(crcOf(rawSpec(8192))) + " len=0\n"},
        {"CommitFails", R"({"opc": "0x10", "sct": 1, "sc": "0x13"})", ImageSpec{4096}, false, 1, 0, {}, false,
         "result=0x113 percentage=100", segments(1) + commit(0x09)},
        {"ControllerRefusesTheImage", "", [] {
             ImageSpec spec{4096};
             spec.magic = "NOTANIMG";
             return spec;
         }(), false, 1, 0, {}, false, "result=0x107 percentage=100", segments(1) + commit(0x09)},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, FlashEngineFailure, ::testing::ValuesIn(failureRows()),
                         [](const ::testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.name); });

TEST_F(FlashEngine, ControllerWithoutRegistryEntrySendsNothing) {
    apitest::EmulatedHost host(kHost);
    const std::string path = image(ImageSpec{4096});
    apitest::HostRun run = host.run([&] { return runJob(path, 1, 1, 0, faultyReader, 5); });
    EXPECT_EQ(run.result, "start=0 result=0x1 percentage=99 published=1,99");
    EXPECT_EQ(wire(host.log()), "");
}

// ---- one job at a time, on its own copy of the name -----------------------

TEST_F(FlashEngine, SecondJobRefusedWhileOneRunsAndNameIsCopied) {
    apitest::EmulatedHost host(kHost);
    const std::string path = image(ImageSpec{8192});
    g_faults.holdFirstOpen = true;
    apitest::HostRun run = host.run([&] {
        QTZ_Init();
        unlink(getenv("QTZEMU_LOG"));
        g_flash_create_reader = faultyReader;
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        std::string seen;
        seen += "first=" + std::to_string(QTZ_Adapter_Flash(0, reinterpret_cast<QTZ_U8 *>(name.data()), 1, 1, 0));
        // The caller's text goes away while the job still needs it.
        memset(name.data(), 'x', name.size() - 1);
        NVME_Flash_Result r = {};
        QTZ_Adapter_Flash_Result(0, &r);
        seen += " before: status=" + std::to_string(r.status) + " result=" + std::to_string(r.result) +
                " percentage=" + std::to_string(r.percentage);
        seen += " second=" + std::to_string(QTZ_Adapter_Flash(0, reinterpret_cast<QTZ_U8 *>(name.data()), 2, 1, 0));
        seen += " other=" + std::to_string(QTZ_Adapter_Flash(1, reinterpret_cast<QTZ_U8 *>(name.data()), 2, 1, 0));
        QTZ_Adapter_Flash_Result(1, &r);
        seen += " other-result=" + std::to_string(r.result);
        sem_post(&g_release);
        seen += " end: " + pollToEnd(0);
        // Once it has ended the next job starts at once.
        g_faults.holdFirstOpen = false;
        seen += " third=" + std::to_string(QTZ_Adapter_Flash(0, nullptr, 1, 2, 0));
        seen += " " + pollToEnd(0);
        QTZ_Final();
        return seen;
    });
    EXPECT_EQ(run.result,
              "first=0 before: status=1 result=0 percentage=0 second=1 other=1 other-result=1 "
              "end: result=0x0 percentage=100 third=0 result=0x0 percentage=100");
    EXPECT_EQ(wire(host.log()), segments(2) + commit(0x09) + commit(0x11));
    EXPECT_EQ(downloaded(host.log()), bytes_);
}

TEST_F(FlashEngine, ResultWithoutProgressOrPlace) {
    apitest::EmulatedHost host(kHost);
    apitest::HostRun run = host.run([] {
        QTZ_Init();
        NVME_Flash_Result r = {9, 9, 9};
        std::string seen = std::to_string(QTZ_Adapter_Flash_Result(0, nullptr));
        seen += " " + std::to_string(QTZ_Adapter_Flash_Result(0, &r));
        seen += " " + std::to_string(r.status) + "/" + std::to_string(r.result) + "/" + std::to_string(r.percentage);
        QTZ_Final();
        return seen;
    });
    EXPECT_EQ(run.result, "1 0 0/0/0");
}

}  // namespace
