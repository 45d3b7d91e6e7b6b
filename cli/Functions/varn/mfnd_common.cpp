/*
 * Builds the MFND command records and turns typed option values into 32-bit numbers.
 * readMfndNumber parses at 64 bits first, so that a value too large for its field is told apart
 * from a malformed one and never wraps into range. One of the row's three texts is printed on each
 * refusal.
 */
#include "Functions/varn/mfnd_common.h"

#include <string.h>

qtz_admin_command_format mfndCommand(QTZ_U8 opcode, QTZ_U32 cdw10, QTZ_U16 cdwFlag) {
    qtz_admin_command_format cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.CDW[0] = opcode;
    cmd.CDW[10] = cdw10;
    cmd.cdw_flag = cdwFlag;
    return cmd;
}

bool readMfndNumber(const MfndNumber &row, const char *text, QTZ_U32 *value) {
    const char *shown = text != NULL ? text : "";
    _QTZ_U64 number = 0;
    // Looked for anywhere in the text, so "-0x5" takes this branch and is refused as invalid, not
    // as a non-number.
    if (text != NULL && strstr(text, "0x") != NULL) {
        if (!readNumber(text, QTZ_NUM_HEX, ~0ull, &number)) {
            // Well-formed but beyond 64 bits is out of range; anything else
            // (a sign, a stray character) is invalid.
            const bool wellFormed = strncmp(text, "0x", 2) == 0 && text[2] != '\0' &&
                                    strspn(text + 2, "0123456789abcdefABCDEF") == strlen(text + 2);
            fprintf(stream, wellFormed ? row.outOfRange : row.invalid, shown);
            return false;
        }
    } else {
        if (text == NULL || !isNumber(text)) {
            fputs(row.notANumber, stream);
            return false;
        }
        if (row.namesChild && text[0] == '\0') {
            fprintf(stream, row.invalid, shown);
            return false;
        }
        // Read in full: a value beyond 64 bits is out of range, never cut.
        if (!readNumber(text, QTZ_NUM_DEC, ~0ull, &number)) number = ~0ull;
        // 2147483648 is invalid here, while 4294967296 passes on to the range check below.
        if (number >= 0x80000000ull && number <= 0xFFFFFFFFull) {
            fprintf(stream, row.invalid, shown);
            return false;
        }
    }
    if (number > row.maxValue) {
        fprintf(stream, row.outOfRange, shown);
        return false;
    }
    *value = static_cast<QTZ_U32>(number);
    return true;
}
