// The VPD write of mi_passthruwrite and of the vpdwrite module: NVMe-MI VPD
// Write of bytes taken from an input file, by one NVMe-MI Send.
#pragma once

#include "common.h"

// How the two handlers differ.
struct VpdWriteForm {
    bool helpWhenAlone;      // the command word alone shows the help page (result 1)
    bool rawDumpFirst;       // "spi write data....." and a raw dump of the file's bytes first
    const char *byteFormat;  // each listed byte
};

int runVpdWrite(int argc, char *argv[], PCommand_Info cmdInfo, const VpdWriteForm &form);
