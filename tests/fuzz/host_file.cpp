// The emulated host's host-file reader on arbitrary text: a text is either
// read (and then prints back to a text that reads to the same host) or
// refused with one line that says why, free of control characters; nothing
// else escapes.
//
// Input: the text of a host file.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz_input.h"
#include "model.h"
#include "schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    qtzemu::Host host;
    try {
        host = qtzemu::parseHost(text);
    } catch (const qtzemu::HostFileError &e) {
        const std::string why = e.what();
        bool oneLine = !why.empty();
        for (unsigned char c : why) oneLine = oneLine && c >= 0x20 && c != 0x7F;
        if (!oneLine) {
            fprintf(stderr, "host file refusal is not one line: \"%s\"\n", why.c_str());
            abort();
        }
        return 0;
    }
    const std::string printed = qtzemu::printHost(host);
    if (qtzemu::printHost(qtzemu::parseHost(printed)) != printed) {
        fprintf(stderr, "a host file read and printed back reads to another host\n");
        abort();
    }
    return 0;
}
