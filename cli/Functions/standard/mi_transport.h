// NVMe-MI messages in band: the transport (NVMe-MI Send and Receive to the
// current controller), the names under which the NVMe-MI modules use the
// shared file routines, and the byte listings those modules print.
#pragma once

#include <stddef.h>

#include <vector>

#include "Functions/passthru/file_routines.h"
#include "number_option.h"
#include "nvme_mi.h"
#include "qtz_types.h"

// NVMe-MI Send (1Dh) of length bytes of message: CDW10 0, CDW11 the length in
// dwords less one, rounded down; the message is the command's input data.
// Receive (1Eh): no command dwords, the zeroed buffer of length bytes is its
// output. Both print a non-zero status word and return it.
QTZ_U32 miSend(const void *message, QTZ_U16 length);
QTZ_U32 miReceive(void *buffer, QTZ_U16 length);
// A 4096-byte command response block: status in byte 4, data from byte 8.
struct MiCommandAnswer {
    QTZ_U8 bytes[NVMEMI_RECEIVE_SIZE];
};
// Receive of a command response into the cleared answer: the status word,
// or, when it is 0, the response's Status byte, as the endpoint vouches for
// the data only with a Status of 0.
QTZ_U32 miReceiveCommandResponse(MiCommandAnswer &answer);

// A zeroed NVMe-MI command request as the fixed commands send it (message
// type 4 with integrity check, NVMe-MI command) with its opcode and request
// dwords.
nvmemi_command_request_message miFixedRequest(QTZ_U8 opcode, QTZ_U32 dw0, QTZ_U32 dw1);
// "offset mi_prp_data->Request_DW0: ..." and "...Request_DW1: ..." on
// standard output.
void miPrintRequestDwords(QTZ_U32 dw0, QTZ_U32 dw1);

// Lists count bytes on standard output, each through format ("0x%02x " or
// "0x%x "), a line end before every byte whose address (first + index) is a
// multiple of 8, then a final line end.
void miListBytes(const QTZ_U8 *bytes, size_t count, QTZ_U32 first, const char *format);
// Lists count bytes on standard output in groups of four, each group headed
// "\nCDW%d " with its number; no final line end.
void miListDwordGroups(const QTZ_U8 *bytes, size_t count);

// The file routines as the NVMe-MI modules name them: each is the one shared
// routine of file_routines.h on `file`.
inline constexpr auto &_open_file = open_file;
inline constexpr auto &_read_file = read_file;
inline constexpr auto &_write_file = write_file;
inline constexpr auto &_close_file = close_file;
inline constexpr auto &_inner_open_file = open_file;
inline constexpr auto &_inner_read_file = read_file;
inline constexpr auto &_inner_write_file = write_file;
inline constexpr auto &_inner_close_file = close_file;
inline constexpr auto &mis_inner_open_file = open_file;
inline constexpr auto &mis_inner_read_file = read_file;
inline constexpr auto &mis_inner_write_file = write_file;
inline constexpr auto &mis_inner_close_file = close_file;
inline constexpr auto &mir_inner_open_file = open_file;
inline constexpr auto &mir_inner_read_file = read_file;
inline constexpr auto &mir_inner_write_file = write_file;
inline constexpr auto &mir_inner_close_file = close_file;
inline constexpr auto &mias_inner_open_file = open_file;
inline constexpr auto &mias_inner_read_file = read_file;
inline constexpr auto &mias_inner_close_file = close_file;
inline constexpr auto &miar_inner_open_file = open_file;
inline constexpr auto &miar_inner_write_file = write_file;
inline constexpr auto &miar_inner_close_file = close_file;

// -o and -l of the commands that read through a Receive: the answer holds
// 4088 bytes after its 8-byte head, so a longer read is refused rather than
// listed from beyond the buffer.
inline const NumberOption kMiReadOptions[] = {
    {'o', 0xFFFF, "-o: Invalid offset value\n"},
    {'l', NVMEMI_RECEIVE_SIZE - NVMEMI_RESPONSE_DATA_OFFSET, "-l: Invalid data length value\n"},
};

// Opens the file an option names (its double quotes dropped) with mode,
// through the module's open routine. When it does not open, prints "File is
// not exist.\n" to stream and returns false: the handler then returns 1 with
// nothing sent.
bool miOpenOptionFile(int (&openRoutine)(const char *, const char *), const char *value, const char *mode);

// The bytes of the open data file that a command request message carries
// after its head, read to the file's end. One Send carries at most 65535
// bytes, so the file holds at most 64495 ("Input file is too large.\n" on
// stream otherwise); and all of the `needed` data bytes come from it: a
// shorter file is refused (refuseShortInput), never padded with zeros. 0
// when read; else 1, with nothing to send.
int miReadMessageData(size_t needed, std::vector<QTZ_U8> &bytes);

// Closes the open file on every way out of a handler that opened one.
struct MiFileGuard {
    ~MiFileGuard() { close_file(); }
};
