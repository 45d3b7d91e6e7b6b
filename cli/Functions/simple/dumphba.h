// The readable view of the controller information image hba_info.
#pragma once

#include <stddef.h>

#include "qtz_types.h"

// Prints the view of the image at the start of block (length bytes; a
// block shorter than the image shows nothing) on stream.
void _showSpecificData(const QTZ_U8 *block, size_t length);
