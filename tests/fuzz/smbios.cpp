// The SMBIOS slot reader on an arbitrary image of the device file (entry
// point, then the structure table it names), and the table decoder and the
// string lookup on arbitrary tables of exactly their length.
//
// Input: the way in (one byte), the bus (one byte), then for the decoder the
// structure count (two bytes), the flags (one byte), the string number (one
// byte); the rest is the image or the table.
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "device/vmware/smbios.h"
#include "fuzz_input.h"

namespace {

// The device file image: a memory file, rewritten for each input.
int imageFile() {
    static const int fd = memfd_create("smbios", 0);
    if (fd < 0) abort();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qtzfuzz::Input in(data, size);
    const bool whole = in.flag();
    char position[8];
    snprintf(position, sizeof position, "%02x:00.0", in.u8());
    int slot = -2;
    if (whole) {
        const std::vector<uint8_t> image = in.rest();
        const int fd = imageFile();
        if (ftruncate(fd, 0) != 0 || pwrite(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size()))
            abort();
        char path[64];
        snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        get_SMBIOS_slot_ID_from(path, position, &slot);
        if (slot < -1 || slot > 255) abort();
        return 0;
    }
    const QTZ_U16 count = in.u16();
    const QTZ_U32 flags = in.u8() & DMI_FLAG_STOP_AT_EOT;
    const QTZ_U8 number = in.u8();
    qtzfuzz::Exact table(in.rest());
    dmi_table_decode(table.data(), table.size(), count, flags, static_cast<QTZ_U8>(strtoul(position, nullptr, 16)),
                     &slot);
    if (slot != -2 && (slot < 0 || slot > 255)) abort();
    const char *text = dmi_string(table.data(), table.data() + table.size(), number);
    if (text == nullptr) abort();
    fputs(text, qtzfuzz::devNull());
    return 0;
}
