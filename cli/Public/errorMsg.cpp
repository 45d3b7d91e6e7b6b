/*
 * Maps a result code to constant text that callers must not free.
 */
#include "errorMsg.h"

const char *ErrorMessage(QTZ_U8 result)
{
    switch (result) {
    case 0:
        return "No error";
    case 1:
        return "Failed";
    default:
        return "Unknown error";
    }
}
