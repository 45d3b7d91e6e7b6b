// Pieces the array commands share (vd, ns, init, mp, rebuild, import and the
// unregistered create and delete): typed ids with their two refusals, the
// stripe sizes, sending a vendor command that moves no data, and the VD
// create and delete commands with the boot-volume guard in front of a delete.
#pragma once

#include <initializer_list>

#include "common.h"
#include "qtz_admin.h"

// How a typed id was read.
enum IdRead {
    kIdRead,        // stored
    kIdNotANumber,  // not decimal digits, or empty
    kIdOutOfRange,  // a number its field cannot hold (or below 0 after the one-base step)
};

// Reads a decimal id for a field that holds 0 to maxId, in full, and
// refuses the empty text (an id names the object a command changes). With
// `oneBase` the typed id is reduced by g_oneBaseMode first.
IdRead readTypedId(const char *text, QTZ_U32 maxId, bool oneBase, QTZ_U32 *id);

// The long options whose value is optional hand none when it is not given
// after '='; they are refused as the empty value.
inline const char *typedValue(const char *value) { return value != NULL ? value : ""; }

// The -r and -b options of the VD create commands: a RAID level keyword to
// its code, and a stripe size in KB (128, 256, 512) to its code (0, 1, 2).
// False after printing the option's refusal.
bool raidModeOption(const char *value, QTZ_U8 *mode);
bool stripeOption(const char *value, QTZ_U8 *code);

// A keyword among `words` (any case), given as its index; -1 when none.
int keywordIndex(const char *value, std::initializer_list<const char *> words);

// An option whose value is a keyword among `words` (any case), given as its
// index; -1 after printing `refusal` with the value.
int keywordOption(const char *value, std::initializer_list<const char *> words, const char *refusal);

// The -a option: a keyword among `words` (any case), given as its index;
// -1 after printing the option's refusal.
int actionOption(const char *value, std::initializer_list<const char *> words);

class ReplyBlock;
// Reads a PD's record from the current controller into the block, with the
// traces of the PD readers; true when the reply has the sign and status 0.
bool readPDRecord(QTZ_U16 pdId, ReplyBlock &reply);

// Traces CDW0 and the dwords named, then sends the command to the current
// controller without data either way; a non-zero status word is printed.
QTZ_U32 sendVendorCommand(qtz_admin_command_format &cmd, std::initializer_list<int> traced);
// The same to the controller given by its index.
QTZ_U32 sendVendorCommandTo(QTZ_U8 index, qtz_admin_command_format &cmd, std::initializer_list<int> traced);

// VendorOp_CreateVD: stripe code in CDW12 bits 16-19, RAID code in bits
// 24-31, the member bitmap in CDW13 and the namespace count in CDW14.
qtz_admin_command_format createVDCommand(QTZ_U8 raidMode, QTZ_U8 stripeCode, QTZ_U32 members, QTZ_U8 namespaces);
// Sends it with the create traces and prints "cmd success\n" or
// "cmd failed.\n"; returns the handler result.
int sendCreateVD(qtz_admin_command_format &cmd);

// The OS-volume guard in front of a VD delete (QTZ_VD_Has_OS with the
// current controller's MaxNS): true, after printing the refusal with
// shownId, when the VD holds the host's boot volume (`holdsText`, the
// command's own refusal) or when the check cannot tell ("\nUnable to delete
// VD %d. Because its OS volume check failed.\n"). False when the VD is known
// to hold no boot namespace.
bool osVolumeGuardRefuses(QTZ_U16 vdId, long shownId, const char *holdsText);
// The vd command's refusal of the VD that holds the boot volume.
extern const char kContainsOSVolume[];
// Deletes a VD unless the OS-volume guard refuses it: then it sends nothing
// (result 0). Otherwise VendorOp_DeleteVD with the VD id in CDW12 bits
// 16-31, traced as the caller's command traces it, and "cmd success\n" or
// "cmd failed.\n".
int deleteVDUnlessOS(QTZ_U16 vdId, long shownId, QTZ_U16 cdwFlag, std::initializer_list<int> traced);
