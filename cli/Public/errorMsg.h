/* Messages shared by the command handlers. The option messages are format
 * macros (%s the row's command word, %c the option letter) so that the
 * compiler checks their arguments. */
#ifndef QTZ_CLI_ERRORMSG_H
#define QTZ_CLI_ERRORMSG_H

#include "qtz_types.h"

#define ErrorDuplicate "Duplicated option specified.\n"
#define OptionRequired "%s: option -%c is required\n"
#define OptionValNotRequired "%s: option -%c is not required\n"
#define OptionNotRequired "%s: option rawfiles is only using for action: update\n"

/* 0 "No error", 1 "Failed", anything else "Unknown error". */
const char *ErrorMessage(QTZ_U8 result);

#endif
