/*
 * Discards every trace: the empty bodies neither format nor store anything.
 */
#include "function/log/common/qtz_log.h"

void init_log(void) {}

void add_log(const char *, ...) {}

void close_log(void) {}
