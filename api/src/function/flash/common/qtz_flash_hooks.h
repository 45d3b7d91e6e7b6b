/* Where the flash engine gets its image reader; tests put a reader of their
 * own here to make it fail at a chosen step. */
#ifndef QTZ_FLASH_HOOKS_H
#define QTZ_FLASH_HOOKS_H

#include "function/file/common/qtz_file_buffer.h"

extern PQTZFileBuffer (*g_flash_create_reader)(void);

#endif
