// The NVMe-MI modules that no command table names (vpdwrite, mi_send,
// mi_receive, mi_admin_send, mi_admin_receive), run through their own rows in
// a child process on an emulated host, a send and its receive in one process
// as the endpoint stages a response for its process only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Functions/standard/mi_modules.h"
#include "child_run.h"
#include "nvme_mi_host.h"
#include "shell_capture.h"
#include "tempdir.h"

namespace {

using arraytest::ChildRun;
using arraytest::inChild;
using arraytest::line;
using mitest::host;

// Runs each handler through its row with its words, in order; the result of
// the last, or of the first that fails.
std::function<int()> run(std::vector<std::pair<Command_Info *, std::vector<std::string>>> steps) {
    // The steps are captured by copy, since the returned function is called after run has ended
    // and its parameter is gone. The handlers all run within that one call, hence in one process,
    // so a response staged by a send is still there for the receive behind it.
    return [steps] {
        int result = 0;
        for (const auto &step : steps) {
            // Each step gets an argument vector of its own, which has to stay alive until the
            // handler has returned.
            shelltest::Words w(step.second);
            result = step.first->cmdHandler(w.argc(), w.argv(), step.first);
        }
        return result;
    };
}

// The expected trace line of an MI-Send. `cdw11` is the number of whole dwords less one: 1040 / 4
// - 1 = 259 = 0x103, and 4168 / 4 - 1 = 1041 = 0x411. `data` is the buffer as hexadecimal text
// ending at its last non-zero byte, so a 1040-byte send may be expected with two bytes of text.
std::string send(unsigned cdw11, unsigned length, const std::string &data) {
    return line("vmhba2", 0x1D, 0, {0, cdw11, 0, 0, 0, 0}, 0, length) + " data=" + data;
}
// The expected trace line of an MI-Receive, with all command dwords zero. `length` is the size of
// the transfer and does not follow the -l option: mi_receive expects 4096 for both -l 6 and -l 4.
std::string receive(unsigned length) { return line("vmhba2", 0x1E, 0, {0, 0, 0, 0, 0, 0}, 1, length); }

// Finds a label only where a line starts, by searching for it behind a line end, so a label on the
// very first line of the text is not found. A missing label gives an empty string, which then
// fails the comparison in the test.
std::string lineOf(const std::string &text, const std::string &label) {
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos) return std::string();
    // The count runs from `at`, not at + 1, so the closing line end is part of the result. In
    // "a\nSN: x\n" `at` is 1 and the next line end is 7, giving 6 characters from index 2, "SN:
    // x\n". Without a closing line end the count is huge and substr stops at the end of the text.
    return text.substr(at + 1, text.find('\n', at + 1) - at);
}

// A data file in a temporary directory of its own. `dir` must stay declared before `path`, because
// members are initialised in declaration order and `path` is made from `dir`.
struct File {
    qtztest::TempDir dir;
    std::string path;
    explicit File(const std::string &content) : path(dir.file("data.bin")) { qtztest::writeFile(path, content); }
};

TEST(NvmeMiModules, RowsHaveTheirOwnWordsAndTexts) {
    // `rows`, `words` and `shortHelps` are parallel arrays: index i means the same module in all
    // three, and the loop bound has to change with them.
    const Command_Info *rows[] = {&vpdwrite_row, &mi_send_row, &mi_receive_row, &mi_admin_send_row,
                                  &mi_admin_receive_row};
    const char *words[] = {"vpdwrite", "mi_send", "mi_receive", "mi_admin_send", "mi_admin_receive"};
    const char *shortHelps[] = {":Write VPD via standard MI-Send",
                                ":Standard MI-Send for management interface command set",
                                ":Standard MI-Receive for management interface command set",
                                ":Standard MI-Send for admin command set", ":Standard MI-Receive for admin command set"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(rows[i]->cmd, words[i]);
        // cmdLen counts the terminating zero too: "vpdwrite" has 8 characters and a cmdLen of 9.
        EXPECT_EQ(rows[i]->cmdLen, static_cast<int>(strlen(words[i]) + 1));
        EXPECT_STREQ(rows[i]->cmdShortHelp, shortHelps[i]);
        const std::string page = rows[i]->cmdHelp;
        // The compared prefix is the word plus two characters, the line end before it and the
        // blank behind it. The blank keeps a longer word with the same beginning from passing.
        EXPECT_EQ(page.substr(0, strlen(words[i]) + 2), "\n" + std::string(words[i]) + " ") << words[i];
        // The word alone shows the page and gives 1, sending nothing.
        ChildRun r = inChild(host(), run({{const_cast<Command_Info *>(rows[i]), {words[i]}}}));
        EXPECT_EQ(r.status, 1) << words[i];
        // The short help brings its own colon, so the page opens with "Description:" and the short
        // text, followed by the long help.
        EXPECT_EQ(r.stream, std::string("Description") + shortHelps[i] + page) << words[i];
        EXPECT_TRUE(r.sent.empty()) << words[i];
    }
}

// ---- mi_send and mi_receive -------------------------------------------------

TEST(NvmeMiModules, SendThenReceiveOfAVpdRead) {
    // The send asks for 4 bytes from VPD offset 0x10 and the receive shows 6, so the bytes 0x10 to
    // 0x13 are followed by two zeros.
    ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--msgtype=4", "--ic=1", "--opcode=5",
                                                      "--req_dw0=0x10", "--req_dw1=4"}},
                                      {&mi_receive_row, {"mi_receive", "-l", "6"}}}));
    EXPECT_EQ(r.status, 0);
    // No data file: Request DW1 zero bytes shown and placed.
    EXPECT_EQ(r.out, "\n0x00 0x00 0x00 0x00 \n\n0x10 0x11 0x12 0x13 0x00 0x00 \n");
    EXPECT_EQ(r.stream, "MI send success.\nStatus:0x0\nNVMe_Management_Response:0x0\ncontent.....\n");
    // The message in little-endian dwords: byte 0 is 0x84, the IC bit 0x80 with message type 4;
    // byte 1 is 0x08, MI message type 1 shifted left by 3. The opcode stands at byte 4, Request
    // DW0 at byte 8 and Request DW1 at byte 12.
    EXPECT_EQ(r.sent, (std::vector<std::string>{send(0x103, 1040, "84080000050000001000000004"), receive(4096)}));
}

TEST(NvmeMiModules, SendHeaderBitsFromTheOptions) {
    ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--ror=1", "--csi=1", "--msgtype=4", "--ic=1"}}}));
    EXPECT_EQ(r.status, 0);
    // Byte 1 is 0x89: ROR as 0x80, message type 1 as 0x08 and CSI as 0x01. Opcode and request
    // dwords were not given and stay zero, so the text ends after two bytes.
    EXPECT_EQ(r.sent, (std::vector<std::string>{send(0x103, 1040, "8489")}));
    EXPECT_EQ(r.out, "\n");
}

TEST(NvmeMiModules, SendDebugTraces) {
    ChildRun r = inChild(host(), [] {
        // Set inside the child, so the flag is not left on in the test process for the tests that
        // follow.
        dbg_enable = 1;
        shelltest::Words w({"mi_send", "--msgtype=4", "--ic=1", "--opcode=5", "--req_dw0=0x10", "--req_dw1=2"});
        return mi_send_row.cmdHandler(w.argc(), w.argv(), &mi_send_row);
    });
    // prpDataLen 0x410 is 1040, the 16 bytes up to the end of Request DW1 plus the 1024-byte data
    // area. It does not shrink with a Request DW1 of 2.
    EXPECT_EQ(r.stream,
              "offset  mi_prp_data->Request_DW0: 0x10\ndatalen mi_prp_data->Request_DW1: 0x2\nmessage_type: 0x4\n"
              "IC: 0x1\nROR: 0x0\nNVMe_MI_Msg_Type: 0x1\nCSI: 0x0\nOpcode: 0x5\nprpDataLen: 0x410\n"
              "MI send success.\n");
    EXPECT_EQ(r.out, "\n0x00 0x00 \n");
}

TEST(NvmeMiModules, SendOfAVpdWriteFromAFileIsReadBack) {
    File data("xyz");
    // The quotes around the path are part of the word itself, as no shell strips them here, and
    // the handler must still open the file. The first pair writes "xyz" to VPD offsets 6 to 8; the
    // second reads offsets 4 to 9, so an untouched byte or two shows on either side.
    ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--msgtype=4", "--ic=1", "--opcode=6",
                                                      "--req_dw0=6", "--req_dw1=3", "--data=\"" + data.path + "\""}},
                                      {&mi_receive_row, {"mi_receive", "-l", "0"}},
                                      {&mi_send_row, {"mi_send", "--opcode=5", "--req_dw0=4", "--req_dw1=6"}},
                                      {&mi_receive_row, {"mi_receive", "-l", "6"}}}));
    EXPECT_EQ(r.status, 0);
    // The write's bytes start at VPD address 6, so the row breaks before address 8.
    EXPECT_EQ(r.out, "0x78 0x79 \n0x7a \n" "\n" "0x00 0x00 0x00 0x00 \n0x00 0x00 \n" "\n0x04 0x05 0x78 0x79 0x7a 0x09 \n");
    // The length grows by the size of the file, 1040 + 3 = 1043, and the file's bytes start at
    // byte 16, right behind Request DW1.
    EXPECT_EQ(r.sent.at(0), send(0x103, 1043, "8408000006000000060000000300000078797a"));
    // The receive of no bytes shows "content....." and a single line end.
    const std::string received = "MI send success.\nStatus:0x0\nNVMe_Management_Response:0x0\ncontent.....\n";
    EXPECT_EQ(r.stream, received + received);
}

TEST(NvmeMiModules, SendWithoutAFilePlacesNoMoreThanTheDataArea) {
    ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--opcode=6", "--req_dw1=2000"}},
                                      {&mi_receive_row, {"mi_receive", "-l", "0"}}}));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.sent.size(), 2u);
    // 1040 bytes, Request DW1 as typed; the 1024 bytes of the data area listed.
    EXPECT_EQ(r.sent[0], send(0x103, 1040, "000800000600000000000000d007"));
    // Each listed byte is printed as 0x and two digits, so counting 'x' counts bytes. The receive
    // of no bytes adds none.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), 'x'), 1024);
}

// The data are all read from the file: a Request DW1 beyond it is refused,
// never made up with zeros.
TEST(NvmeMiModules, SendRefusesAFileShorterThanRequestDw1) {
    File data("ab");
    ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--opcode=6", "--req_dw1=2000", "-f", data.path}}}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stream, "");
    EXPECT_EQ(r.out, "");
    // This refusal goes to `err`, while the option refusals of the other tests are expected in
    // `stream`.
    EXPECT_EQ(r.err, "Input file '" + data.path + "' holds 2 bytes, fewer than the 2000 to send.\n");
    EXPECT_TRUE(r.sent.empty());
}

TEST(NvmeMiModules, SendRefusals) {
    // With the 1040 bytes in front the total is 64496 + 1040 = 65536, or 0x10000, which no longer
    // fits in 16 bits.
    File large(std::string(64496, 'x'));
    struct Case {
        std::vector<std::string> words;
        std::string stream;
        // A value that is malformed or out of range ends with 0, whereas a repeated option or a
        // file that cannot be used ends with 1.
        int status;
    };
    // Several values would turn into valid ones if cut to their field: 0x105 to 8 bits is opcode
    // 5, and 0x100000000 to 32 bits is 0. They must be refused on the value as typed. Repeating an
    // option is refused even with the same value.
    const Case cases[] = {
        {{"--msgtype=0x80"}, "--msgtype: Invalid message type\n", 0},
        {{"--ic=2"}, "--ic: Invalid IC\n", 0},
        {{"--ror=3"}, "--ror: Invalid ROR\n", 0},
        {{"--csi=2"}, "--csi: Invalid CSI\n", 0},
        {{"--opcode=0x105"}, "--opcode: Invalid OPcode\n", 0},
        {{"--req_dw0=0x100000000"}, "--req_dw0: Invalid Request DW0\n", 0},
        {{"--req_dw1=x"}, "--req_dw1: Invalid Request DW1\n", 0},
        {{"--opcode=5", "--opcode=5"}, "Duplicated option specified.\n", 1},
        {{"--opcode=6", "--req_dw1=4", "--data=/nonexistent/dir/f"}, "File is not exist.\n", 1},
        {{"--opcode=6", "--req_dw1=4", "-f", large.path}, "Input file is too large.\n", 1},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"mi_send"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        ChildRun r = inChild(host(), run({{&mi_send_row, words}}));
        EXPECT_EQ(r.stream, c.stream) << c.words[0];
        EXPECT_EQ(r.status, c.status) << c.words[0];
        EXPECT_EQ(r.out, "") << c.words[0];
        EXPECT_TRUE(r.sent.empty()) << c.words[0];
    }
}

TEST(NvmeMiModules, ReceiveLengthIsCheckedOnItsWholeValue) {
    struct Case {
        const char *length;
        std::string stream;
    };
    // 4294968320 is 2^32 + 1024, so its low 32 bits would pass as 1024, and the low 16 bits of
    // 0x10000 are 0. The two longest values do not fit in 64 bits and still count as too large,
    // not as malformed. The message repeats the length as typed.
    const Case cases[] = {
        {"1025", "-l: invalid length '1025', the maximum size is 1024\n"},
        {"0x401", "-l: invalid length '0x401', the maximum size is 1024\n"},
        {"0x10000", "-l: invalid length '0x10000', the maximum size is 1024\n"},
        {"4294968320", "-l: invalid length '4294968320', the maximum size is 1024\n"},
        {"123456789012345678901", "-l: invalid length '123456789012345678901', the maximum size is 1024\n"},
        {"0x123456789abcdef012", "-l: invalid length '0x123456789abcdef012', the maximum size is 1024\n"},
        {"1o", "-l: Invalid data length\n"},
        {"0x1g", "-l: Invalid data length\n"},
    };
    for (const Case &c : cases) {
        ChildRun r = inChild(host(), run({{&mi_receive_row, {"mi_receive", "-l", c.length}}}));
        EXPECT_EQ(r.stream, c.stream) << c.length;
        EXPECT_EQ(r.status, 0) << c.length;
        EXPECT_TRUE(r.sent.empty()) << c.length;
    }
    // The maximum itself is accepted, in decimal and in hexadecimal.
    for (const char *length : {"1024", "0x400"}) {
        ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--opcode=5", "--req_dw1=4"}},
                                          {&mi_receive_row, {"mi_receive", "-l", length}}}));
        EXPECT_EQ(r.status, 0) << length;
        // The send lists its 4 zero bytes first, then the receive lists 1024.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), 'x'), 4 + 1024) << length;
    }
}

TEST(NvmeMiModules, ReceiveIntoAFile) {
    qtztest::TempDir dir;
    // 250 + 6 = 256, so the read ends exactly at the end of the VPD. Of the 6 bytes staged, -l 4
    // writes the first four, 0xfa to 0xfd.
    ChildRun r = inChild(host(), run({{&mi_send_row, {"mi_send", "--opcode=5", "--req_dw0=250", "--req_dw1=6"}},
                                      {&mi_receive_row, {"mi_receive", "-l", "4", "-f", dir.file("out.bin")}}}));
    EXPECT_EQ(r.status, 0);
    // With a file the "content....." heading is not shown, as the bytes do not go to the screen.
    EXPECT_EQ(r.stream, "MI send success.\nStatus:0x0\nNVMe_Management_Response:0x0\n");
    EXPECT_EQ(qtztest::readFile(dir.file("out.bin")), "\xfa\xfb\xfc\xfd");
}

TEST(NvmeMiModules, ReceiveWithNothingStaged) {
    ChildRun r = inChild(host(), run({{&mi_receive_row, {"mi_receive", "-l", "4"}}}));
    // Unlike the option refusals, this command is sent and fails at the controller, and its status
    // code becomes the result of the handler.
    EXPECT_EQ(r.status, 0x0C);
    EXPECT_EQ(r.stream, "MI receive failed.\n");
    EXPECT_EQ(r.out, "Command Sequence Error (Status Code: 0xc)\n");
    EXPECT_EQ(r.sent, (std::vector<std::string>{receive(4096)}));
}

// ---- mi_admin_send and mi_admin_receive -------------------------------------

// Header bytes 00 10, opcode 06h at byte 4, 1 at bytes 44 to 47.
const std::string kIdentifySend = send(0x411, 4168, "0010000006000000" + std::string(72, '0') + "01");

TEST(NvmeMiModules, AdminSendOfIdentifyAndItsReceive) {
    ChildRun r = inChild(host(), run({{&mi_admin_send_row, {"mi_admin_send", "--opcode=6", "--sqe_dw10=1"}},
                                      {&mi_admin_receive_row, {"mi_admin_receive", "-l", "6", "-s", "IDCTRL"}}}));
    EXPECT_EQ(r.status, 0);
    // The receive asks for 4120 bytes although -l is 6: the option limits the raw bytes listed,
    // not the transfer.
    EXPECT_EQ(r.sent, (std::vector<std::string>{kIdentifySend, receive(4120)}));
    const std::string head = "MI admin send success.\nStatus:0x0\ncontent.....\n\nNVME identify Information :\n";
    EXPECT_EQ(r.stream.substr(0, head.size()), head);
    // The serial number field of Identify Controller is 20 bytes wide, so the 9 characters are
    // padded with 11 blanks.
    EXPECT_EQ(lineOf(r.stream, "SN:"), clitest::row(24, "SN:", "QTZSN0001           "));
    // "RAW data.....\n" is 14 characters long, so this checks that the heading is the last thing
    // in the stream.
    EXPECT_EQ(r.stream.substr(r.stream.size() - 14), "RAW data.....\n");
    // The first six bytes of the identify data: two 16-bit vendor IDs of 0x1f9a, low byte first,
    // then 'Q' and 'T' from the serial number at byte 4.
    EXPECT_EQ(r.out, "\n0x9a 0x1f 0x9a 0x1f 0x51 0x54 \n");
}

TEST(NvmeMiModules, AdminReceiveShowsSmartAndIdctrlWins) {
    // Opcode 2 is Get Log Page. In dword 10 the low byte 02h selects the SMART log and 0x7f is the
    // dword count less one: 128 dwords are the 512 bytes of --data_len.
    ChildRun smart = inChild(host(), run({{&mi_admin_send_row, {"mi_admin_send", "--msgtype=4", "--ic=1",
                                                                "--opcode=2", "--sqe_dw1=0xffffffff",
                                                                "--sqe_dw10=0x7f0002", "--data_len=512"}},
                                          {&mi_admin_receive_row, {"mi_admin_receive", "-s", "smart"}}}));
    EXPECT_EQ(smart.status, 0);
    EXPECT_NE(smart.stream.find("content.....\n"), std::string::npos);
    EXPECT_NE(smart.stream.find("Available Spare"), std::string::npos) << smart.stream;
    // No -l was given, so no raw bytes are listed and a single line end remains.
    EXPECT_EQ(smart.out, "\n");
    // -s may be repeated, whereas a second -l is refused. Only the identify view is then shown.
    ChildRun both = inChild(host(), run({{&mi_admin_send_row, {"mi_admin_send", "--opcode=6", "--sqe_dw10=1"}},
                                         {&mi_admin_receive_row, {"mi_admin_receive", "-s", "smart", "-s", "idctrl"}}}));
    EXPECT_NE(both.stream.find("NVME identify Information :"), std::string::npos);
    EXPECT_EQ(both.stream.find("Available Spare"), std::string::npos);
}

TEST(NvmeMiModules, AdminReceiveDebugShowsTheCompletion) {
    ChildRun r = inChild(host(), [] {
        shelltest::Words send({"mi_admin_send", "--opcode=0x15"});
        mi_admin_send_row.cmdHandler(send.argc(), send.argv(), &mi_admin_send_row);
        // Switched on after the send, so the send's own traces stay out of the stream.
        dbg_enable = 1;
        shelltest::Words w({"mi_admin_receive"});
        // An argument count of 1 gives the handler the bare word, which ends with 1 even though a
        // response is staged.
        return mi_admin_receive_row.cmdHandler(1, w.argv(), &mi_admin_receive_row);
    });
    EXPECT_EQ(r.status, 1);  // the word alone
    ChildRun d = inChild(host(), [] {
        shelltest::Words send({"mi_admin_send", "--opcode=0x15"});
        mi_admin_send_row.cmdHandler(send.argc(), send.argv(), &mi_admin_send_row);
        dbg_enable = 1;
        shelltest::Words w({"mi_admin_receive", "-l", "0"});
        return mi_admin_receive_row.cmdHandler(w.argc(), w.argv(), &mi_admin_receive_row);
    });
    EXPECT_EQ(d.status, 0);
    // The carried opcode is not one the endpoint runs: Invalid Command Opcode in dword 3.
    EXPECT_EQ(d.stream, "MI admin send success.\nStatus:0x0\nCompletion_Queue_Entry_Dword0:0x0\n"
                        "Completion_Queue_Entry_Dword1:0x0\nCompletion_Queue_Entry_Dword3:0x20000\n"
                        "content.....\nRAW data.....\n");
}

TEST(NvmeMiModules, AdminReceiveIntoAFileWritesTheWholeDataArea) {
    qtztest::TempDir dir;
    ChildRun r = inChild(host(), run({{&mi_admin_send_row, {"mi_admin_send", "--opcode=6", "--sqe_dw10=1"}},
                                      {&mi_admin_receive_row,
                                       {"mi_admin_receive", "-l", "8", "-s", "idctrl", "-f", dir.file("id.bin")}}}));
    EXPECT_EQ(r.status, 0);
    // Writing to a file leaves out the heading and the identify view, although -s idctrl was
    // given.
    EXPECT_EQ(r.stream, "MI admin send success.\nStatus:0x0\n");
    EXPECT_EQ(r.out, "");
    const std::string id = qtztest::readFile(dir.file("id.bin"));
    // -l 8 does not shorten the file.
    EXPECT_EQ(id.size(), 4096u);
    EXPECT_EQ(id.substr(4, 9), "QTZSN0001");
}

TEST(NvmeMiModules, AdminSendFileBytesGoToRequestData) {
    // The content passes through a C string, so a zero byte in the literal would end it early.
    File data("\x01\x02\x03");
    ChildRun r = inChild(host(), run({{&mi_admin_send_row,
                                       {"mi_admin_send", "--opcode=0x15", "--data_len=0x1000", "--sqe_dw3=7",
                                        "--sqe_dw4=8", "-f", data.path}}}));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.sent.size(), 1u);
    // The dwords from --sqe_dw3 and --sqe_dw4 stand at bytes 16 and 20, and --data_len 0x1000 at
    // byte 32 as 00 10 00 00. The file's bytes start at byte 68, behind SQE dword 15. The length
    // stays 4168: here the file is not added to it, unlike in mi_send.
    EXPECT_EQ(r.sent[0], send(0x411, 4168, "00100000150000000000000000000000070000000800000000000000000000000010"
                                           "0000" + std::string(64, '0') + "010203"));
}

TEST(NvmeMiModules, AdminSendDebugTraces) {
    ChildRun r = inChild(host(), [] {
        dbg_enable = 1;
        shelltest::Words w({"mi_admin_send", "--ic=1", "--opcode=6", "--sqe_dw10=1", "--sqe_dw15=0xF"});
        return mi_admin_send_row.cmdHandler(w.argc(), w.argv(), &mi_admin_send_row);
    });
    // Dwords 6 and 7 appear as Data_Offset and Data_Length. The message type is 2 here, which
    // gives the 0x10 in byte 1 of the sent header, against 1 and 0x08 for mi_send.
    EXPECT_EQ(r.stream,
              "message_type: 0x0\nIC: 0x1\nROR: 0x0\nNVMe_MI_Msg_Type: 0x2\nCSI: 0x0\nOpcode: 0x6\n"
              "SQE DW1: 0x00000000\nSQE DW2: 0x00000000\nSQE DW3: 0x00000000\nSQE DW4: 0x00000000\n"
              "SQE DW5: 0x00000000\nData_Offset: 0x00000000\nData_Length: 0x00000000\nSQE DW8: 0x00000000\n"
              "SQE DW9: 0x00000000\nSQE DW10: 0x00000001\nSQE DW11: 0x00000000\nSQE DW12: 0x00000000\n"
              "SQE DW13: 0x00000000\nSQE DW14: 0x00000000\nSQE DW15: 0x0000000f\nAdmin DW10: 0x00000000\n"
              "Admin DW11: 0x00000411\nAdmin DW12: 0x00000000\nMI admin send success.\n");
}

TEST(NvmeMiModules, AdminRefusals) {
    struct Case {
        Command_Info *row;
        // These words begin with the module's own, so words[1] is the option that names the case
        // in a failure.
        std::vector<std::string> words;
        std::string stream;
        int status;
    };
    // The limits are tried one step beyond: 128 for the 7-bit message type, 4294967296 = 2^32 for
    // a dword, 4097 for the 4096-byte data area. Unlike mi_receive, a length that is too large
    // gets the same message as a malformed one. An output file that cannot be created is refused
    // before the receive is sent.
    const Case cases[] = {
        {&mi_admin_send_row, {"mi_admin_send", "--msgtype=128"}, "--msgtype: Invalid message type\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--ic=2"}, "--ic: Invalid IC\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--ror=3"}, "--ror: Invalid ROR\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--csi=0x2"}, "--csi: Invalid CSI\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--opcode=0x105"}, "--opcode: Invalid OPcode\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--sqe_dw9=0x1g"}, "--sqe_dw9: Invalid SQE DW9\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--data_len=4294967296"}, "--data_len: Invalid data length\n", 0},
        {&mi_admin_send_row, {"mi_admin_send", "--sqe_dw3=1", "--sqe_dw3=1"}, "Duplicated option specified.\n", 1},
        {&mi_admin_send_row, {"mi_admin_send", "-f", "/nonexistent/dir/f"}, "File is not exist.\n", 1},
        {&mi_admin_receive_row, {"mi_admin_receive", "-l", "4097"}, "-l: Invalid data length\n", 0},
        {&mi_admin_receive_row, {"mi_admin_receive", "-l", "x"}, "-l: Invalid data length\n", 0},
        {&mi_admin_receive_row, {"mi_admin_receive", "-s", "foo"}, "-s : invalid show type 'foo'\n", 0},
        {&mi_admin_receive_row, {"mi_admin_receive", "-l", "1", "-l", "1"}, "Duplicated option specified.\n", 1},
        {&mi_admin_receive_row, {"mi_admin_receive", "-f", "/nonexistent/dir/f"}, "File is not exist.\n", 1},
    };
    for (const Case &c : cases) {
        ChildRun r = inChild(host(), run({{c.row, c.words}}));
        EXPECT_EQ(r.stream, c.stream) << c.words[1];
        EXPECT_EQ(r.status, c.status) << c.words[1];
        EXPECT_TRUE(r.sent.empty()) << c.words[1];
    }
}

// ---- vpdwrite -----------------------------------------------------------------

TEST(NvmeMiModules, VpdWriteDumpsTheFileFirst) {
    // 18 bytes, more than the 4 that -l asks for, to tell the dump of the whole file from the
    // bytes that are sent.
    File data("ABCDEFGHIJKLMNOPQR");
    ChildRun r = inChild(host(), run({{&vpdwrite_row, {"vpdwrite", "-o", "6", "-l", "4", "-f", data.path}}}));
    EXPECT_EQ(r.status, 0);
    // The row breaks after two bytes because they go to VPD addresses 6 and 7, and a new row
    // starts at 8.
    EXPECT_EQ(r.out, "offset mi_prp_data->Request_DW0: 0x6\noffset mi_prp_data->Request_DW1: 0x4\n"
                     "spi write data.....\n0x41 0x42 \n0x43 0x44 \n");
    // The file dump counts from the file's start instead, with 16 bytes in a row.
    EXPECT_EQ(r.stream, "\n0x41 0x42 0x43 0x44 0x45 0x46 0x47 0x48 0x49 0x4a 0x4b 0x4c 0x4d 0x4e 0x4f 0x50 "
                        "\n0x51 0x52 \nMI send for VPD write success.\n");
    // The length covers the whole file, 1040 + 18 = 1058, while the data hold just the 4 bytes
    // asked for. vpdwrite sets IC and message type 4 (0x84) and opcode 6 without any option.
    EXPECT_EQ(r.sent, (std::vector<std::string>{send(0x107, 1058, "8408000006000000060000000400000041424344")}));
}

TEST(NvmeMiModules, VpdWriteRefusals) {
    File data("abc");
    struct Case {
        std::vector<std::string> words;
        std::string stream;
        int status;
        // The default lets the cases that expect nothing in `err` leave it out.
        std::string err = "";
    };
    // A missing option ends with 0, a file that is missing or too short with 1. The length 1028 is
    // also beyond the 1024-byte data area, but the message is about the 3 bytes of the file.
    const Case cases[] = {
        {{"-l", "1", "-f", data.path}, "vpdwrite: option -o is required\n", 0},
        {{"-o", "1", "-f", data.path}, "vpdwrite: option -l is required\n", 0},
        {{"-o", "1", "-l", "1"}, "vpdwrite: option -f is required\n", 0},
        {{"-o", "0", "-l", "1028", "-f", data.path}, "", 1,
         "Input file '" + data.path + "' holds 3 bytes, fewer than the 1028 to send.\n"},
        {{"-o", "0", "-l", "1", "-f", data.dir.file("none")}, "File is not exist.\n", 1},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"vpdwrite"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        ChildRun r = inChild(host(), run({{&vpdwrite_row, words}}));
        EXPECT_EQ(r.stream, c.stream) << c.words[1];
        EXPECT_EQ(r.status, c.status) << c.words[1];
        EXPECT_EQ(r.err, c.err) << c.words[1];
        EXPECT_TRUE(r.sent.empty()) << c.words[1];
    }
}

}  // namespace
