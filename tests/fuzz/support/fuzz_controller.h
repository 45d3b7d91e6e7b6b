// A controller whose answers come from the fuzz input. It stands in for the
// management library's three calls (the program's only way to the driver):
// while a target sets no input they go on to the emulated host of the
// platform's stand-in, so discovery and the start-up reads run as in a real
// run; while it does, every admin command to any controller takes its
// completion status and its data from the input.
//
// One answer, read from the input:
// - a status byte: 0xFF the driver's own failure (nothing else is read);
//   0xE0 to 0xFE a completion with status code type (byte & 7) and the status
//   code in the next byte; anything else a good completion;
// - the data length (two bytes, little-endian), then that many bytes, copied
//   to the command's buffer (never more than its length; the rest of the
//   buffer stays as the program left it).
// An input at its end answers every further command with a failed one.
#pragma once

#include "fuzz_input.h"

namespace qtzfuzz {

// Writes the host file text (JSON of the emulated host) into a temporary
// folder, points the emulated host at it and makes the folder the working
// directory (so files the code under test writes land there); the host tools
// are kept off PATH, so the boot-volume scan finds nothing. Call once, before
// QTZ_Init.
void useEmulatedHost(const char *hostJson);

// Answers from the input from now on; nullptr hands back to the emulated host.
void answerFrom(Input *in);

}  // namespace qtzfuzz
