// flash: firmware of the controller (through the flash engine, polled once a
// second) or of a backend SSD (through the backend pass-through write), and
// the firmware slot views.
#include <strings.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Functions/passthru/backend_frame.h"
#include "Functions/passthru/file_routines.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "commands.h"
#include "qtz_api.h"
#include "qtz_flash.h"
#include "qtz_identify.h"

// Turns the flash options into one of three jobs: a controller update, an update of one backend
// SSD, or a slot query that changes nothing. doFlash collects the options in a FlashOptions,
// checks which combinations are allowed, and only then picks the job. A controller update hands
// the file name to the library and polls until the job ends, while a backend update reads the file
// here, sends it chunk by chunk and then commits it. The file routines work on one current file
// without a handle, so an open_file must be closed before the next one. Every command goes to
// gCurrentAdapter.
const char flash_sh[] = ":Update flash image.";
const char flash_help[] =
    "\nflash  -o <hba [-t type]|pd> [-i <ID>] -f <file> [-s <firmware slot>] [-c <commit action>] "
    "[-b <boot partition id>][-q firmware] [-h]\n"
    "\n"
    "Options: \n"
    "    -o, --object <hba|pd>\n"
    "        Object name of the object to update firmware.\n"
    "        hba - NVMe Controller, default\n"
    "        pd  - Physical Disk\n"
    "    -t, --type <raw>\n"
    "        Update raw image with specific items\n"
    "        raw - Update all items of raw image\n"
    "    -i  --id\n"
    "           current NVMe Controller SSD backend RC/Slot ID of PD info command\n"
    "           If want to update disk firmware, this value is necessary\n"
    "    -c, --ca <commit action>\n"
    "        Downloaded image replaces the image specified by the Firmware Slot field. The image is "
    "activated at the next reset.\n"
    "        Notice: Windows only accept 1 and 2.\n"
    "        Orli-Default value is 1\n"
    "    -f, --file <file name and path>\n"
    "    -s, --fs <firmware slot>\n"
    "           If slot is zero, then the controller shall choose the firmware slot.(Max slot: 7)\n"
    "    -b, --bp_id <boot partition id>\n"
    "    -q, --query\n"
    "        firmware, query slot information of NVMe controller or PD.\n"
    "    -h, --help\n"
    "\n"
    "Examples:\n"
    "    flash -o hba -f raw.bin -c 1 -s 1\n"
    "    Update firmware image raw.bin with commit action is 1 and firmware slot 1 from current NVMe "
    "Controller \n"
    "\n"
    "    flash -o pd -i 0 -f raw.bin -s 1 -c 1\n"
    "    Update firmware image raw.bin to back-end device id 0 witch firmware slot 1 and commit action "
    "is 1\n"
    "\n"
    "    flash -o hba -t raw -f raw.bin\n"
    "    Update whole raw image raw.bin\n"
    "\n"
    "    flash -o hba -q firmware \n"
    "    Show slot count, active slot and next active slot\n"
    "\n"
    "    flash -o pd -i 0 -q firmware \n"
    "    Show slot count, active slot and next active slot of PD id 0 in current NVMe Controller\n"
    "\n";

namespace {

const char kInvalidImage[] = "Invalid firmware image, please check image and try again.";
const char kRebootToActivate[] = "please shutdown and boot again to make firmware active.";

// The defaults matter to doFlash: slot 1 and commit action 1 are what a backend update with -t raw
// uses when -s and -c are left out.
struct FlashOptions {
    std::string fileName;
    // hba and pd can both be set, since -o may be given twice. A query then looks at hba first, an
    // update at pd first.
    bool raw = false, hba = false, pd = false, query = false;
    QTZ_U32 backendId = 0;
    QTZ_U8 slot = 1, commitAction = 1, bootPartition = 0;
};

// The options that take a small number, with their limits and texts.
struct SmallNumberOption {
    // The letter getopt returns, matched against the current option in readOptions.
    int option;
    QTZ_U8 maxValue;
    const char *refusal;
    // A pointer to member, so that one loop can store into whichever FlashOptions field the row
    // names.
    QTZ_U8 FlashOptions::*value;
};

const SmallNumberOption kSmallNumbers[] = {
    {'s', 7, "-s : invalid firmware slot '%s'.\n", &FlashOptions::slot},
    {'c', 7, "-c : invalid commit action '%s'.\n", &FlashOptions::commitAction},
    {'b', 1, "-b : invalid boot partition id '%s'.\n", &FlashOptions::bootPartition},
};

// Ids shown to the user follow the one-base mode.
unsigned shownId(QTZ_U32 id) { return id + g_oneBaseMode; }

// ---- controller --------------------------------------------------------

// The largest image a 32-bit length counts.
constexpr size_t kLargestImage = 0xFFFFFFFFu;

// The image, read whole to its end (never sized by seeking). 0 when read; 1
// when it does not open ("failed to open file %s"), 2 when it cannot be read
// (the read-error line is printed).
int readImage(const std::string &name, const char *mode, size_t limit, std::vector<QTZ_U8> &image, bool *more) {
    if (open_file(name.c_str(), mode) != 0) {
        fprintf(stream, "failed to open file %s\n", name.c_str());
        return 1;
    }
    fflush(stream);
    const int failed = readInputData(file, open_file_name(), limit, image, more);
    close_file();
    return failed != 0 ? 2 : 0;
}

// The controller image, read whole: 0 when it opens, reads and fits the
// controller's flash; 1 when it does not open or fit; 2 when it cannot be
// read.
int readControllerImage(const std::string &name, std::vector<QTZ_U8> &image) {
    QTZ_U32 maxFlashSize = 0;
    if (g_pAdInfos != NULL && gCurrentAdapter < gNumAdaptersFound)
        maxFlashSize = g_pAdInfos[gCurrentAdapter].MaxFlashSize;
    bool more = false;
    const int read = readImage(name, "rb", maxFlashSize != 0 ? maxFlashSize : kLargestImage, image, &more);
    if (read != 0) return read;
    return more ? 1 : 0;
}

// Waits for the next poll, one second, but no longer than the job runs, so
// that the end of a job is seen within 10 ms rather than up to a second late.
void waitForNextPoll() {
    // 100 slices of 10 ms make up the second.
    for (int slice = 0; slice < 100; ++slice) {
        usleep(10000);
        NVME_Flash_Result progress = {};
        // Leaves on a failed query, on a status other than 1 or on a nonzero result. Nothing is
        // reported from here, because pollAdapterFlash asks again at once and judges the answer
        // itself.
        if (QTZ_Adapter_Flash_Result(gCurrentAdapter, &progress) != 0 || progress.status != 1 ||
            progress.result != 0)
            return;
    }
}

// Loops for as long as the job reports status 1 with result 0. There is no time limit, and every
// other answer returns.
int pollAdapterFlash() {
    for (;;) {
        NVME_Flash_Result progress = {};
        if (QTZ_Adapter_Flash_Result(gCurrentAdapter, &progress) != 0) {
            fprintf(stream, "Get NVMe Controller flash result failed (%s)\n", kInvalidImage);
            return 1;
        }
        const QTZ_U32 result = progress.result;
        if (result == 0 && progress.status == 1) {
            // Held at 99 while the job still runs, so a reported 100 is not shown before the
            // success line.
            fprintf(stream, "flash NVMe Controller, percentage %d\n", progress.percentage >= 100 ? 99 : progress.percentage);
            fflush(stream);
            waitForNextPoll();
            continue;
        }
        if (result == 0 && progress.status == 0) {
            fprintf(stream, "flash NVMe Controller firmware success, %s\n", kRebootToActivate);
            return 0;
        }
        if (result == 0) {
            fprintf(stream, "Unknown flash NVMe Controller status %d\n", static_cast<int>(progress.status));
            return 0;
        }
        // Both codes are nonzero yet mean that the image was accepted and waits for a reset, so
        // they must be tested before the failure branches below.
        if (result == QTZ_FW_STATUS_NEEDS_CONVENTIONAL_RESET || result == QTZ_FW_STATUS_NEEDS_RESET) {
            fprintf(stream, "Flash NVMe Controller firmware success, %s\n", kRebootToActivate);
            return 0;
        }
        // A mask test, not an equality: the value matches when all bits of the constant are set,
        // whatever other bits come with them.
        if ((result & QTZ_FW_STATUS_PROHIBITED) == QTZ_FW_STATUS_PROHIBITED) {
            fprintf(stream, "Flash NVMe Controller firmware failed(Firmware commit rohibited)\n");
            return resultOfStatus(result);
        }
        fprintf(stream, "Flash NVMe Controller firmware failed (error code: %d, %s)\n", static_cast<int>(result),
                kInvalidImage);
        return resultOfStatus(result);
    }
}

int updateAdapterFlash(const std::string &name, bool named, QTZ_U8 fs, QTZ_U8 ca, QTZ_U8 type) {
    // The engine gets the image's bytes as they were read here, once: a pipe
    // serves as a regular file does, and nothing is started on an image that
    // could not be read.
    const bool download = ca != QTZ_FW_CA_ACTIVATE_NEXT_RESET && named;
    std::vector<QTZ_U8> image;
    if (download) {
        const int check = readControllerImage(name, image);
        if (check == 1) fprintf(stream, "start to flash NVMe Controller firmware failed (%s)\n", kInvalidImage);
        if (check != 0) return 1;
    }
    std::string path(name);
    const QTZ_U32 started =
        download ? QTZ_Adapter_Flash_Image(gCurrentAdapter, image.data(), static_cast<QTZ_U32>(image.size()), fs, ca,
                                           type)
                 : QTZ_Adapter_Flash(gCurrentAdapter, named ? reinterpret_cast<QTZ_U8 *>(&path[0]) : NULL, fs, ca,
                                     type);
    if (started != 0)
        fprintf(stream, "start to flash NVMe Controller firmware failed (%s)\n", kInvalidImage);
    else
        fprintf(stream, "start to flash NVMe Controller firmware\n");
    const int result = pollAdapterFlash();
    sleep(1);
    return result;
}

// ---- backend SSD -------------------------------------------------------

// The image goes in chunks of 4096 bytes, every byte of it read from the
// file before the first chunk is sent.
QTZ_U32 downloadToBackend(QTZ_U32 backendId, const std::vector<QTZ_U8> &image) {
    const long size = static_cast<long>(image.size());
    if (dbg_enable) fprintf(stream, "total_size: %d\n", static_cast<int>(size));
    // Firmware Image Download moves whole dwords: the last bytes of an image
    // that is not would never reach the SSD. An empty image sends nothing.
    if (size <= 0 || size % 4 != 0) return 1;
    QTZ_U32 status = 0;
    int count = 0;
    for (long offset = 0; offset < size && status == 0; offset += QTZ_FLASH_SEGMENT_SIZE, ++count) {
        if (dbg_enable) fprintf(stream, "count: %d, offset: %d\n", count, static_cast<int>(offset));
        fprintf(stream, "Download firmware percentage:%d\n", static_cast<int>(offset * 100 / size));
        const long left = size - offset;
        const QTZ_U16 length = left < QTZ_FLASH_SEGMENT_SIZE ? static_cast<QTZ_U16>(left) : QTZ_FLASH_SEGMENT_SIZE;
        std::vector<QTZ_U8> chunk(image.begin() + offset, image.begin() + offset + length);
        qtz_admin_command_format cmd =
            backendCommand(nvme_admin_backend_passthru_write, backendId, nvme_admin_download_fw, 0x4C03);
        cmd.CDW[10] = length / 4 - 1u;
        cmd.CDW[11] = static_cast<QTZ_U32>(offset / 4);
        if (dbg_enable) {
            if (length < QTZ_FLASH_SEGMENT_SIZE) {
                fprintf(stream, "It is last page: current data length: %d\n", length);
                fprintf(stream, "offset: %d, data length: %d, total_size: %d\n", static_cast<int>(offset), length,
                        static_cast<int>(size));
            }
            fprintf(stream, "admin_cmd.CDW[10]: 0x%x\n", cmd.CDW[10]);
            fprintf(stream, "admin_cmd.CDW[11]: 0x%x\n", cmd.CDW[11]);
            fprintf(stream, "admin_cmd.CDW[14]: 0x%x\n", cmd.CDW[14]);
        }
        status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, chunk.data(), length, NULL, 0);
    }
    return status;
}

int updateHdFlash(const std::string &name, bool named, QTZ_U32 backendId, QTZ_U32 commitDword, QTZ_U8 ca) {
    if (ca != QTZ_FW_CA_ACTIVATE_NEXT_RESET && named) {
        std::vector<QTZ_U8> image;
        bool more = false;
        const int read = readImage(name, "r", kLargestImage, image, &more);
        if (read != 0) return 1;
        const QTZ_U32 status = more ? 1 : downloadToBackend(backendId, image);
        if (status != 0) {
            fprintf(stream,
                    "\nStart to flash NVMe Controller disk %u firmware failed (%s)\n", shownId(backendId),
                    kInvalidImage);
            return resultOfStatus(status);
        }
    }
    qtz_admin_command_format cmd =
        backendCommand(nvme_admin_backend_passthru_write, backendId, nvme_admin_activate_fw, 0x4403);
    cmd.CDW[10] = commitDword;
    if (dbg_enable) {
        fprintf(stream, "admin_cmd.CDW[0]: 0x%x\n", cmd.CDW[0]);
        fprintf(stream, "admin_cmd.CDW[1]: 0x%x\n", cmd.CDW[1]);
        fprintf(stream, "admin_cmd.CDW[10]: 0x%x\n", cmd.CDW[10]);
        fprintf(stream, "admin_cmd.CDW[14]: 0x%x\n", cmd.CDW[14]);
    }
    QTZ_U32 status = QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, NULL, 0);
    if (dbg_enable) fprintf(stream, "errStatus: 0x%x\n", status);
    // Only "activation requires a conventional reset" is a success.
    if (status == QTZ_FW_STATUS_NEEDS_CONVENTIONAL_RESET) status = 0;
    if (status == 0)
        fprintf(stream, "Flash NVMe Controller disk %u firmware success, %s\n", shownId(backendId), kRebootToActivate);
    else
        fprintf(stream, "Flash NVMe Controller disk %u firmware failed.\n", shownId(backendId));
    return resultOfStatus(status);
}

// ---- slot views --------------------------------------------------------

enum class SlotOf { Controller, Backend };

// Serves both views and both targets: identify picks the command, kind picks the route. The
// caller's buffer must hold length bytes, and the command status is returned untouched.
QTZ_U32 readSlotData(SlotOf kind, QTZ_U32 backendId, bool identify, QTZ_U8 *data, QTZ_U16 length) {
    const QTZ_U32 cdw10 = identify ? QTZ_IDENTIFY_CNS_CONTROLLER : QTZ_FIRMWARE_SLOT_LOG_CDW10;
    if (kind == SlotOf::Controller) {
        QTZ_U32 dword = cdw10;
        // Identify goes out with namespace 0, the slot log with all ones, which stands for the
        // whole controller rather than one namespace.
        return QTZ_Adapter_Admin(gCurrentAdapter, identify ? nvme_admin_identify : nvme_admin_get_log_page,
                                 identify ? 0 : 0xFFFFFFFFu, &dword, 1, NULL, 0, data, length);
    }
    qtz_admin_command_format cmd = backendCommand(nvme_admin_backend_passthru_read, backendId,
                                                  identify ? nvme_admin_identify : nvme_admin_get_log_page,
                                                  identify ? 0x4403 : 0xC403);
    cmd.CDW[10] = cdw10;
    // The same all-ones value as in the controller branch, carried in this dword because the
    // command is wrapped for the backend.
    if (!identify) cmd.CDW[15] = 0xFFFFFFFFu;
    return QTZ_Adapter_PassthruAdmin(gCurrentAdapter, &cmd, NULL, 0, data, length);
}

void showSlotInfo(SlotOf kind, QTZ_U32 backendId) {
    // The trailing parentheses zero the buffer, so bytes the device leaves unfilled read as 0.
    std::unique_ptr<QTZ_U8[]> identify(new QTZ_U8[QTZ_IDENTIFY_DATA_SIZE]());
    if (readSlotData(kind, backendId, true, identify.get(), QTZ_IDENTIFY_DATA_SIZE) != 0) {
        printf("Get Firmware Slot Count Fail\n");
        return;
    }
    // Bits 1 to 3 of FRMW hold the number of slots. An FRMW of 0x16 shifts to 0x0B, and the mask
    // leaves 3.
    printf("Slot count: %d\n", (identify[offsetof(QTZ_IDENTIFY_CONTROLLER_DATA, FRMW)] >> 1) & 7);
    std::unique_ptr<QTZ_U8[]> log(new QTZ_U8[QTZ_FIRMWARE_SLOT_LOG_SIZE]());
    if (readSlotData(kind, backendId, false, log.get(), QTZ_FIRMWARE_SLOT_LOG_SIZE) != 0) {
        printf("Get Firmware Slot Information Fail\n");
        return;
    }
    // The first log byte holds both slots: bits 0 to 2 the active one, bits 4 to 6 the one for the
    // next reset. 0x21 prints active 1 and next 2.
    printf("Active Slot: %d, Next Active Slot: %d\n", log[0] & 7, (log[0] >> 4) & 7);
}

// ---- options -----------------------------------------------------------

// Reads the options into o. Returns -1 to go on, else the handler's result
// (the help page). A refused value sets bad and ends the reading.
int readOptions(OptionLoop &options, FlashOptions &o, bool &bad) {
    for (int c; (c = options.next()) != -1;) {
        // A long option whose optional value is missing is refused with an
        // empty value.
        const char *value = optarg != NULL ? optarg : "";
        switch (c) {
        case '?':
            // Unlike a refused value, an unknown option does not end the loop. The options after
            // it are still read, and doFlash fails later.
            bad = true;
            break;
        case 'f': {
            char name[QTZ_FILE_NAME_MAX + 1];
            // A name too long to hold is kept whole, so that opening it fails.
            o.fileName = optionFileName(value, name) == 0 ? std::string(name) : std::string(value);
            break;
        }
        case 't':
            if (strcasecmp(value, "raw") != 0) {
                fprintf(stream, "-t : invalid type '%s'\n", value);
                bad = true;
                return -1;
            }
            o.raw = true;
            break;
        case 'o':
            if (strcasecmp(value, "hba") == 0) {
                o.hba = true;
            } else if (strcasecmp(value, "pd") == 0 || strcasecmp(value, "hd") == 0) {
                // "hd" is accepted as a second spelling of "pd".
                o.pd = true;
            } else {
                fprintf(stream, "-o : invalid object '%s'\n", value);
                bad = true;
                return -1;
            }
            break;
        case 'i':
            // The SSD whose firmware changes: an empty value names none.
            if (!readId(value, QTZ_NUM_NONEMPTY, QTZ_BACKEND_ID_MAX, &o.backendId)) {
                fprintf(stream, "-i : invalid id '%s'.\n", value);
                bad = true;
                return -1;
            }
            break;
        case 's':
        case 'c':
        case 'b':
            // Only the row of the current letter gets as far as parsing, since the comparison
            // comes first in the &&. optarg is tested as well as value because a long option such
            // as --fs without =value leaves it NULL.
            for (const SmallNumberOption &row : kSmallNumbers) {
                if (row.option == c &&
                    (optarg == NULL || !readNumberU8(value, QTZ_NUM_DEC, row.maxValue, &(o.*row.value)))) {
                    fprintf(stream, row.refusal, value);
                    bad = true;
                    return -1;
                }
            }
            break;
        case 'q':
            if (optarg == NULL || strcasecmp(value, "firmware") != 0) {
                fprintf(stream, "-q : invalid query '%s'\n", value);
                bad = true;
                return -1;
            }
            o.query = true;
            break;
        default:
            // Returns the help result at once, so options after -h are not looked at.
            return options.help();
        }
    }
    return -1;
}

}  // namespace

int doFlash(int argc, char *argv[], PCommand_Info cmdInfo) {
    static const struct option longOptions[] = {
        {"file", required_argument, NULL, 'f'},
        {"type", required_argument, NULL, 't'},
        CLI_LONG_OUTPUT,
        {"object", required_argument, NULL, 'o'},
        {"id", required_argument, NULL, 'i'},
        {"fs", optional_argument, NULL, 's'},
        {"ca", optional_argument, NULL, 'c'},
        {"bp_id", optional_argument, NULL, 'b'},
        {"slot_info", optional_argument, NULL, 'q'},
        CLI_LONG_HELP,
        CLI_LONG_END,
    };
    FlashOptions o;
    // Used by a backend query without -i. An update never relies on it, because it demands -i
    // below.
    o.backendId = gCurrentAdapter;
    bool bad = false;
    OptionLoop options(argc, argv, cmdInfo, "f:t:" CLI_OPT_OUTPUT_SHORT "o:i:s:c:b:q:h", longOptions);
    const int early = readOptions(options, o, bad);
    // A result of 0 or more ends the command here. The -1 that means "go on" also covers a refused
    // value, which is why bad has to be tested separately.
    if (early >= 0) return early;
    // The command word alone, then repeats (-o may be given twice).
    if (options.endChecks("fiscbtq", "", 1)) return options.result();
    if (bad) return 1;

    // Missing options are collected in failed rather than returned at once, so one run can name
    // several of them, for example -o, -c and -s together.
    bool failed = false;
    if (options.count('o') == 0) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'o');
        failed = true;
    }
    const bool idGiven = options.count('i') != 0;
    if (o.query) {
        if (o.hba && idGiven) {
            fprintf(stream, "illegal option 'i'\n");
            return 1;
        }
        // showSlotInfo prints with printf while the messages here use stream. Flushing stream
        // before and stdout after keeps the two in order when both lead to the same place.
        fflush(stream);
        if (o.hba)
            showSlotInfo(SlotOf::Controller, 0);
        else if (o.pd)
            showSlotInfo(SlotOf::Backend, o.backendId);
        else
            printf("Unknown slot information request.\n");
        fflush(stdout);
        return 0;
    }
    // A raw update needs neither -c nor -s: the controller gets fixed values at the end of this
    // function, and a backend SSD gets the defaults.
    if (!o.raw) {
        if (options.count('c') == 0) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, 'c');
            failed = true;
        }
        if (options.count('s') == 0) {
            fprintf(stream, OptionRequired, cmdInfo->cmd, 's');
            failed = true;
        }
    }
    const QTZ_U8 ca = o.commitAction;
    const bool named = options.count('f') != 0;
    // The two activation actions may run without a file, since they can use an image already in a
    // slot. Every other action needs something to download.
    if (ca != QTZ_FW_CA_ACTIVATE_NEXT_RESET && ca != QTZ_FW_CA_ACTIVATE_NOW && !named) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'f');
        if (o.pd && !idGiven) fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
        return 1;
    }
    if (o.pd && !idGiven) {
        fprintf(stream, OptionRequired, cmdInfo->cmd, 'i');
        return 1;
    }
    if (failed) return 1;
    if (o.pd) {
        // Packs boot partition into bit 31, action into bits 3 to 5 and slot into bits 0 to 2.
        // Action 1 with slot 1 gives 9. The limit of 7 in kSmallNumbers keeps the lower two fields
        // from overlapping.
        const QTZ_U32 commitDword =
            static_cast<QTZ_U32>(o.bootPartition) << 31 | static_cast<QTZ_U32>(ca) << 3 | o.slot;
        return updateHdFlash(o.fileName, named, o.backendId, commitDword, ca);
    }
    if (idGiven) {
        fprintf(stream, "'-o hba' does not support '-i' action\n");
        return 1;
    }
    if (!o.raw) return updateAdapterFlash(o.fileName, named, o.slot, ca, 0);
    // Refused rather than ignored, because the raw call below passes its own slot and action. A
    // backend update has returned by now, so it may combine -t raw with both options.
    if (options.count('c')) {
        fprintf(stream, "'-t raw' does not support '-c' action\n");
        return 1;
    }
    if (options.count('s')) {
        fprintf(stream, "'-t raw' does not support '-s' action\n");
        return 1;
    }
    // Slot 1, action 1 and type 1 are fixed for a raw image, while the ordinary update above
    // passes type 0.
    return updateAdapterFlash(o.fileName, named, 1, 1, 1);
}
