// The controller switch commands: one family of small commands that each
// flip one controller setting (flash tool, protection, SR-IOV, VPD target,
// debug level, port mode, GPIO 8 to 11 inverse), run the I2C channel test,
// take a PD offline or ask whether the controller is alive, each with one
// vendor command and one line of result. A table row per member gives what
// differs; one core reads the options and sends.

#include <string.h>
#include <strings.h>

#include <memory>

#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/unregistered.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"

const char simple_zlf_help[] =
    "\n"
    "zlf <-a on|off > [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action set on/off.\n"
    "           on, enable manufacture flash tool\n"
    "           off, disable manufacture flash tool\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    zlf -a on\n"
    "    Enable manufacture flash tool\n"
    "\n"
    "    zlf -a off\n"
    "    Disable manufacture flash tool\n"
    "\n";
const char simple_zlf_sh[] = ":For control manufacture flash tool";

const char simple_protect_help[] =
    "\n"
    "protect <-a on|off > [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action set on/off.\n"
    "           on, enable protection\n"
    "           off, disable protection\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    protect -a on\n"
    "    Enable protection\n"
    "\n"
    "    protect -a off\n"
    "    Disable protection\n"
    "\n";
const char simple_protect_sh[] = ":For control protection area";

const char simple_sriov_help[] =
    "\n"
    "sriov <-a on|off > [-h]\n"
    "\n"
    "Options:\n"
    "    -a,  --action set on/off.\n"
    "           on, enable SRIOV function\n"
    "           off, disable SRIOV function\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    sriov -a on\n"
    "    Enable SRIOV function\n"
    "\n"
    "    sriov -a off\n"
    "    Disable SRIOV function\n"
    "\n";
const char simple_sriov_sh[] = ":For control SRIOV feature";

const char simple_vpd_help[] =
    "\n"
    "vpd <-t eeprom|spi > [-h]\n"
    "\n"
    "Options:\n"
    "    -t,  --target set access EEPROM or SPI.\n"
    "           eeprom, set access target to EEPROM\n"
    "           spi, set access target to SPI\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    vpd -t eeprom\n"
    "    Set access target to EEPROM\n"
    "\n"
    "    vpd -t spi\n"
    "    Set access target to SPI\n"
    "\n";
const char simple_vpd_sh[] = ":For switch VPD access target";

const char simple_debuglv_help[] =
    "\n"
    "debuglv <-t 0|1 > [-h]\n"
    "\n"
    "Options:\n"
    "    -t,  --target set debug level.\n"
    "           0, set debug level to normal\n"
    "           1, set debug level to error only\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    debuglv -t 0\n"
    "    Set debug level to normal\n"
    "\n"
    "    debuglv -t 1\n"
    "    Set debug level to error only\n"
    "\n";
const char simple_debuglv_sh[] = ":For switch debug level target";

const char simple_sf_help[] =
    "\n"
    "sf <-t 0|1 > [-h]\n"
    "\n"
    "Options:\n"
    "    -t,  --target set feature.\n"
    "           0, switch feature to single port(default)\n"
    "           1, switch feature to dual port\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    sf -t 0\n"
    "    Switch feature to single port\n"
    "\n"
    "    sf -t 1\n"
    "    Switch feature to dual port\n"
    "\n";
const char simple_sf_sh[] = ":For switch feature target";

const char simple_i2c_help[] =
    "\n"
    "i2c -i <id> [-h]\n"
    "\n"
    "Options:\n"
    "    -i,  --id\n"
    "         id means i2c channel id\n"
    "              i2c channel 1, IDT 9DBV0441\n"
    "              i2c channel 2, M.2 Bay 1\n"
    "              i2c channel 4, M.2 Bay 2\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    i2c -i 1\n"
    "    Test i2c channel 1 device \n"
    "\n"
    "    i2c -i 2\n"
    "    Test i2c channel 2 device \n"
    "\n"
    "    i2c -i 4\n"
    "    Test i2c channel 4 device \n"
    "\n";
const char simple_i2c_sh[] = ":For test i2c device";

const char simple_offline_help[] =
    "\n"
    "offline [-i <PD id> | -h ]\n"
    "\n"
    "Options:\n"
    "    -i, --id <PD ID>\n"
    "\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    offline -i 0\n"
    "    offline target PD ID 0\n"
    "\n";
const char simple_offline_sh[] = ":For offline target PD before plug-out";

const char simple_chkalive_help[] =
    "\n"
    "chkalive [-h]\n"
    "\n"
    "Options:\n"
    "    -h,  --help\n"
    "Examples:\n"
    "    chkalive\n"
    "    Start to check adapter is alive or not.\n"
    "\n";
const char simple_chkalive_sh[] = ":For check adapter is alive or not.";

const char simple_inverse_help[] =
    "\n"
    "inverse -a <[get | noinverse | inverse]> [-h]\n"
    "\n"
    "Options:\n"
    "    -a, --action <get|set>\n"
    "        get, show current inverse status\n"
    "        noinverse, set GPIO with no inverse\n"
    "        inverse, set GPIO with inverse\n"
    "    -h, --help\n"
    "Examples:\n"
    "    inverse -a get\n"
    "    Get GPIO 8,9,10 and 11 inverse status\n"
    "\n"
    "    inverse -a noinverse \n"
    "    Set GPIO 8,9,10 and 11 with no inverse\n"
    "\n"
    "    inverse -a inverse \n"
    "    Set GPIO 8,9,10 and 11 with inverse\n"
    "\n";
const char simple_inverse_sh[] = ":For GPIO 8,9,10 and 11 inverse control.";

// The length in these rows includes the terminating zero of the word, because sizeof is taken of
// the literal: 3 for "sf", 8 for "offline" and 9 for "chkalive".
Command_Info simple_sf_row = {"sf", static_cast<int>(sizeof "sf"), doSSwitchFeature, simple_sf_help, simple_sf_sh};
Command_Info simple_offline_row = {"offline", static_cast<int>(sizeof "offline"), doSoffline, simple_offline_help,
                                   simple_offline_sh};
Command_Info simple_chkalive_row = {"chkalive", static_cast<int>(sizeof "chkalive"), doChkAlive, simple_chkalive_help,
                                    simple_chkalive_sh};

namespace {

// What the value option gave: the number sent and the word that names it in
// the result text.
struct Setting {
    // The defaults are what a member without a value option sends: value 0 and an empty word for
    // the result text.
    QTZ_U16 value = 0;
    const char *shown = "";
};

// A keyword of a value option (any case) and what it stands for.
struct Choice {
    const char *word;
    QTZ_U16 value;
    const char *shown;
};

struct SwitchMember;
// Reads the value option's text into the setting; false after printing the
// member's refusal.
using ValueReader = bool (*)(const SwitchMember &member, const char *text, Setting *setting);

// The rows below fill this structure by position, so a field added or moved here must be added or
// moved in every row. The fields depend on each other: read may be null only when option is 0, and
// the failure text has to suit failureShowsCode.
struct SwitchMember {
    QTZ_U8 requestClass;
    QTZ_U8 subOp;
    char option;  // the value option's letter; 0: the member has none
    const char *shortOptions;
    const struct option *longOptions;
    ValueReader read;
    // A list may use all three entries without a null word, as the inverse row does, because the
    // search is also bounded by the size of the array.
    Choice choices[3];     // for readChoice; the list ends at a null word
    // Used as a format string with the typed text as its argument. It is null where the reader
    // prints messages of its own or where there is no value option.
    const char *refusal;   // the value option's refusal, with the typed value
    bool inCdw14;          // the value travels in CDW14 (else in CDW12 bits 16-31)
    bool repeatKeepsOn;    // the option may repeat, and once value 1 was seen it stays
    const char *success;   // printed with the setting's word
    // With failureShowsCode the argument is the numeric status, otherwise it is a string. A %s in
    // a row that shows the code, or a %x in one that does not, would read the wrong kind of
    // argument. A text without any conversion ignores the argument.
    const char *failure;   // printed with the setting's word, or with the status word
    bool failureShowsCode;
    bool resultIsZero;     // the test reports in its text only
};

// The first word that matches, in any case, decides both the number sent and the word shown. On a
// refusal the setting is left as it was.
bool readChoice(const SwitchMember &member, const char *text, Setting *setting) {
    for (const Choice &choice : member.choices) {
        // Ends a short list before strcasecmp is handed the null word.
        if (choice.word == NULL) break;
        if (strcasecmp(text, choice.word) == 0) {
            setting->value = choice.value;
            setting->shown = choice.shown;
            return true;
        }
    }
    fprintf(stream, member.refusal, text);
    return false;
}

// The I2C channels the board wires: 1, 2 and 4.
bool readChannel(const SwitchMember &member, const char *text, Setting *setting) {
    _QTZ_U64 channel = 0;
    // The limit of 4 removes everything above the last channel, then 0 and 3 are taken out, which
    // leaves 1, 2 and 4. The channel is looked at only after the read succeeded. No word is set
    // for the result text, and the I2C row's texts print none.
    if (!readNumber(text, QTZ_NUM_NONEMPTY, 4, &channel) || channel == 0 || channel == 3) {
        fprintf(stream, member.refusal, text);
        return false;
    }
    setting->value = static_cast<QTZ_U16>(channel);
    return true;
}

// A PD id fills all 16 bits of CDW12's parameter: a larger one is refused,
// never cut into another PD.
bool readOfflinePD(const SwitchMember &, const char *text, Setting *setting) {
    QTZ_U32 id = 0;
    // The two kinds of refusal have different messages: a text that is no number is reported
    // inside the switch, while an id out of range leaves it and reaches the message below. 65535
    // is accepted and 65536 is refused.
    switch (readTypedId(text, 0xFFFF, true, &id)) {
    case kIdRead:
        setting->value = static_cast<QTZ_U16>(id);
        return true;
    case kIdNotANumber:
        fputs("-i: id should be a number\n", stream);
        return false;
    case kIdOutOfRange:
        break;
    }
    fprintf(stream, "invalid id '%s'\n", text);
    return false;
}

// One option table serves each kind of value option, and several rows share it. The letter in the
// last column must equal the option letter of those rows, or the long form would end at the help
// page.
const struct option kActionOptions[] = {
    {"action", required_argument, NULL, 'a'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};
const struct option kTargetOptions[] = {
    {"target", required_argument, NULL, 't'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};
const struct option kIdOptions[] = {
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};
// For a member without a value option: only the shared output and help entries remain.
const struct option kNoValueOptions[] = {
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// The third field is the word put into the result text, so "zlf -a on" sends 1 and reports "ZLF
// enable success." These are macros because a braced list can only stand inside the initializer of
// a row.
#define ON_OFF {{"on", 1, "enable"}, {"off", 0, "disable"}, {NULL, 0, NULL}}
#define NO_CHOICES {{NULL, 0, NULL}, {NULL, 0, NULL}, {NULL, 0, NULL}}
const char kBadAction[] = "-a : invalid action '%s'.\n";
const char kBadTarget[] = "-t : invalid target '%s'.\n";

// The first boolean puts the value into CDW14 and the second forbids repeating the option. The
// protect and SR-IOV rows have the same shape and differ in the sub-operation and the texts.
const SwitchMember kZlf = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SetFlashToolSwitch, 'a', "a:" CLI_OPT_OUTPUT_SHORT "h", kActionOptions,
    readChoice, ON_OFF, kBadAction, true, false,
    "ZLF %s success. Please shutdown and boot your system to make function work as normal.\n", "ZLF %s failed.\n",
    false, false};
const SwitchMember kProtect = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SetProtection, 'a', "a:" CLI_OPT_OUTPUT_SHORT "h", kActionOptions,
    readChoice, ON_OFF, kBadAction, true, false,
    "Protect %s success. Please shutdown and boot your system to make function work as normal.\n",
    "Protect %s failed.\n", false, false};
const SwitchMember kSriov = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SetSRIOV, 'a', "a:" CLI_OPT_OUTPUT_SHORT "h", kActionOptions,
    readChoice, ON_OFF, kBadAction, true, false,
    "SRIOV %s success. Please shutdown and boot your system to make function work as normal.\n",
    "SRIOV %s failed.\n", false, false};
// The one row whose option may repeat. Once "spi" (1) was given it stays: "-t spi -t eeprom" and
// "-t eeprom -t spi" both send 1.
const SwitchMember kVpd = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SetVPDTarget, 't', "t:" CLI_OPT_OUTPUT_SHORT "h", kTargetOptions,
    readChoice, {{"eeprom", 0, "EEPROM"}, {"spi", 1, "SPI"}, {NULL, 0, NULL}}, kBadTarget, true, true,
    "VPD access to %s success.\n", "VPD access to %s failed.\n", false, false};
// "0" and "1" are compared as words, not read as numbers, so "01" is refused. The value travels in
// the upper half of CDW12, as it does for the port mode row below.
const SwitchMember kDebugLevel = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SetDebugLevel, 't', "t:" CLI_OPT_OUTPUT_SHORT "h", kTargetOptions,
    readChoice, {{"0", 0, "normal"}, {"1", 1, "error only"}, {NULL, 0, NULL}}, kBadTarget, false, false,
    "debug level access to %s success.\n", "debug level access to %s failed.\n", false, false};
const SwitchMember kSwitchFeature = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SwitchFeature, 't', "t:" CLI_OPT_OUTPUT_SHORT "h", kTargetOptions,
    readChoice, {{"0", 0, "single port"}, {"1", 1, "dual port"}, {NULL, 0, NULL}}, kBadTarget, false, false,
    "Switch feature to %s success.\n", "Switch feature to %s failed.\n", false, false};
// The option string also lets -t and -a through with a value, but they are not this member's
// option letter, so they end at the help page. The last field makes the handler return 0 even
// after "Fail" was printed.
const SwitchMember kI2c = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_TestI2C, 'i', "i:t:a:" CLI_OPT_OUTPUT_SHORT "h", kIdOptions,
    readChannel, NO_CHOICES, "-i : invalid device id '%s'\n", false, false,
    "Pass\n", "Fail\n", false, true};
// The only row in the PD class. The refusal is null because readOfflinePD prints its own messages,
// and a failure shows the status number instead of a word.
const SwitchMember kOffline = {
    QTZ_NVME_CLASS_PD, VendorOp_OfflinePD, 'i', "i:" CLI_OPT_OUTPUT_SHORT "h", kIdOptions,
    readOfflinePD, NO_CHOICES, NULL, false, false,
    "offline command success.\n", "offline command failed.(error code: 0x%02x)\n", true, false};
// With option 0 the reader is never called, so it can be null. The command goes out with value 0.
const SwitchMember kCheckAlive = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_CheckAlive, 0, CLI_OPT_OUTPUT_SHORT "h", kNoValueOptions,
    NULL, NO_CHOICES, NULL, false, false,
    "Check adapter is alive.\n", "Check adapter alive failed.(error code: 0x%02x)\n", true, false};
// "get" shares the option with the two real settings, but its value is only a marker: doInverse
// branches on it and does not send it. The shown words are empty because neither text prints one.
const SwitchMember kInverse = {
    QTZ_NVME_CLASS_ADAPTER, VendorOp_SetGPIOInverse, 'a', "a:" CLI_OPT_OUTPUT_SHORT "h", kActionOptions,
    readChoice, {{"noinverse", 0, ""}, {"inverse", 1, ""}, {"get", 0xFFFF, ""}}, kBadAction, false, false,
    "Set Inverse success.\n", "Set Inverse failed.(error code: 0x%02x)\n", true, false};
// Must stay equal to the value of "get" in the row above, and different from the values that are
// really sent.
constexpr QTZ_U16 kInverseGet = 0xFFFF;

#undef ON_OFF
#undef NO_CHOICES

// Reads the member's options and makes the end checks. True when the
// command goes on with the setting; false when the handler returns *result.
bool readSwitchOptions(const SwitchMember &member, int argc, char *argv[], PCommand_Info cmdInfo, Setting *setting,
                       int *result) {
    // Each option is validated as it is met, so the first bad value ends the handler before the
    // end checks are made. Bad values and a missing option give result 0, a repeated option or the
    // bare command word 1.
    OptionLoop options(argc, argv, cmdInfo, member.shortOptions, member.longOptions);
    *result = 0;
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return false;
        // For a member without a value option each option that arrives here, -h included, shows
        // the help page. For the others it is any letter but their own.
        if (member.option == 0 || c != member.option) {
            *result = options.help();
            return false;
        }
        // A fresh setting for each occurrence: it is checked even when the next step discards it,
        // so "-t spi -t bad" is still refused.
        Setting read;
        if (!member.read(member, options.value(), &read)) return false;
        // Stores the new value unless the row keeps an earlier 1. After "-t spi" a following "-t
        // eeprom" is read but not taken over.
        if (!(member.repeatKeepsOn && setting->value == 1)) *setting = read;
    }
    // Returning here also avoids endChecks, which would answer the bare command word with the help
    // page instead of letting it send.
    if (member.option == 0) return true;  // nothing to check: the word alone sends
    // The checks take a list of letters as a string, so the single letter needs a terminating
    // zero.
    const char valueOption[] = {member.option, '\0'};
    // The option is required in each case. It is left out of the repeat check only for the row
    // that allows repeats.
    if (options.endChecks(member.repeatKeepsOn ? "" : valueOption, valueOption, 0)) {
        *result = options.result();
        return false;
    }
    return true;
}

// The value has one of two places. In CDW14 it stands alone and the parameter in CDW12 is 0;
// otherwise it is that parameter, so "offline -i 5" puts 5 into bits 16 to 31 of CDW12. The flag
// word differs accordingly: 0x5001 has bit 14 set, 0x1001 does not.
qtz_admin_command_format memberCommand(const SwitchMember &member, const Setting &setting) {
    if (member.inCdw14) {
        qtz_admin_command_format cmd = vendorCommand(QTZ_VendorCDW12(member.requestClass, member.subOp, 0), 0x5001);
        cmd.CDW[14] = setting.value;
        return cmd;
    }
    return vendorCommand(QTZ_VendorCDW12(member.requestClass, member.subOp, setting.value), 0x1001);
}

int sendSwitch(const SwitchMember &member, const Setting &setting) {
    qtz_admin_command_format cmd = memberCommand(member, setting);
    // The list of words must follow the same choice as memberCommand, so that CDW14 is named only
    // when it was filled.
    const QTZ_U32 status =
        member.inCdw14 ? sendVendorCommand(cmd, {12, 14}) : sendVendorCommand(cmd, {12});
    if (status == 0)
        fprintf(stream, member.success, setting.shown);
    else if (member.failureShowsCode)
        fprintf(stream, member.failure, status);
    else
        fprintf(stream, member.failure, setting.shown);
    // The I2C test returns 0 whatever the status was; a script has to read its "Pass" or "Fail".
    return member.resultIsZero ? 0 : resultOfStatus(status);
}

// The common path of all members except inverse: read and check the options, then send. When the
// first step stops, its result is returned and nothing is sent.
int runSwitch(const SwitchMember &member, int argc, char *argv[], PCommand_Info cmdInfo) {
    Setting setting;
    int result = 0;
    if (!readSwitchOptions(member, argc, argv, cmdInfo, &setting, &result)) return result;
    return sendSwitch(member, setting);
}

// The inverse state into byte 0 of a raw reply (no reply head). The
// buffer starts as 0xFF bytes, so a reply that never came reads as an
// unknown state.
int getInverse() {
    // Built here and not by sendSwitch because this request brings data back and needs a reply
    // buffer.
    qtz_admin_command_format cmd =
        vendorCommand(QTZ_VendorCDW12(QTZ_NVME_CLASS_ADAPTER, VendorOp_GetGPIOInverse, 0), 0x1001);
    traceCommand(cmd, {12});
    std::unique_ptr<QTZ_U8[]> buffer(new QTZ_U8[QTZ_REPLY_BLOCK_SIZE]);
    memset(buffer.get(), 0xFF, QTZ_REPLY_BLOCK_SIZE);
    const QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, buffer.get(), QTZ_REPLY_BLOCK_SIZE);
    // The state line is printed before the status is looked at. After a failed call that left the
    // buffer untouched, byte 0 is still 0xFF, so the user sees "Unknown Status" followed by the
    // failure line.
    const char *state = buffer[0] == 0 ? "No Inverse" : buffer[0] == 1 ? "Inverse" : "Unknown Status";
    fprintf(stream, fmt_Str, 23, "GPIO 8,9,10,11 Inverse Status:", state);
    if (status == 0)
        fputs("Get Inverse Status success.\n", stream);
    else
        fprintf(stream, "Get Inverse Status failed.(error code: 0x%02x)\n", status);
    return resultOfStatus(status);
}

}  // namespace

// The handlers from here on only bind a row to runSwitch. What a command sends and prints is
// changed in its row, not here.
int doSZLF(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kZlf, argc, argv, cmdInfo); }
int doSProtect(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kProtect, argc, argv, cmdInfo); }
int doSSRIOV(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kSriov, argc, argv, cmdInfo); }
int doSVPD(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kVpd, argc, argv, cmdInfo); }
int doSDEBUGLV(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kDebugLevel, argc, argv, cmdInfo); }
int doSSwitchFeature(int argc, char *argv[], PCommand_Info cmdInfo) {
    return runSwitch(kSwitchFeature, argc, argv, cmdInfo);
}
int doSi2c(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kI2c, argc, argv, cmdInfo); }
int doSoffline(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kOffline, argc, argv, cmdInfo); }
int doChkAlive(int argc, char *argv[], PCommand_Info cmdInfo) { return runSwitch(kCheckAlive, argc, argv, cmdInfo); }

// Takes the two steps of runSwitch separately, because the setting decides between them: "get"
// reads the state back, while "noinverse" (0) and "inverse" (1) are sent like those of any other
// member.
int doInverse(int argc, char *argv[], PCommand_Info cmdInfo) {
    Setting setting;
    int result = 0;
    if (!readSwitchOptions(kInverse, argc, argv, cmdInfo, &setting, &result)) return result;
    return setting.value == kInverseGet ? getInverse() : sendSwitch(kInverse, setting);
}
