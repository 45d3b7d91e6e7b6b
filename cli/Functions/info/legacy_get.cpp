// The legacy get module: the RAID settings of the controllers, or the name
// records of the VDs, read through the structured requests.
#include <strings.h>

#include "Functions/array/legacy_commands.h"
#include "Functions/array/legacy_common.h"
#include "Functions/array/legacy_requests.h"
#include "Functions/info/record_printers.h"
#include "Functions/simple/simple_common.h"
#include "Functions/simple/vendor_command.h"
#include "qtz_api.h"

// Reads settings and prints them. doGet turns the options into an object choice and an id, then
// calls getAdapterConfigs for controllers or getVDConfigs for virtual disks; these send the
// requests and pass the filled records to the printers. The id kAll makes both walk a range
// instead of reading one item. Virtual disks are read from gCurrentAdapter, whereas controllers
// are addressed by their own index.
const char get_help[] =
    "\nget -o <hba|vd> [-i <id>] [-h]\n\n"
    "Options:\n"
    "    -o, --object <hba|vd>\n"
    "        hba: configuration of the NVMe Controller, vd: configuration of a virtual disk.\n"
    "    -i, --id <id>\n"
    "        virtual disk id; all virtual disks when not given.\n"
    "    -h, --help\n\n"
    "Examples:\n"
    "    get -o hba\n"
    "    Display the configuration of the NVMe Controller.\n\n"
    "    get -o vd -i 0\n"
    "    Display the configuration of virtual disk 0.\n\n";
const char get_sh[] = ":Get configuration information of NVMe Controller or VD.";

// sizeof counts the terminating NUL, so the length stored for this name is 4.
Command_Info get_row = {"get", static_cast<int>(sizeof "get"), doGet, get_help, get_sh};

namespace {

// Stands for no id given, which means that 255 cannot address a single item.
constexpr QTZ_U16 kAll = 255;

const struct option kLongOptions[] = {
    {"object", required_argument, NULL, 'o'},
    {"id", required_argument, NULL, 'i'},
    CLI_LONG_OUTPUT,
    CLI_LONG_HELP,
    CLI_LONG_END,
};

// Prints nothing on failure and hands back the status, so that the caller decides whether a miss
// is an error (one id asked for) or just a gap in the listing.
QTZ_U32 getOneVDConfig(QTZ_U16 vdId) {
    NVME_VD_Config_Request request = oneRecordRequest<NVME_VD_Config_Request>(vdId);
    const QTZ_U32 result = QTZ_VD_GetConfig(gCurrentAdapter, &request);
    if (result != 0) return result;
    ldGet_printf(&request.vd_config[0]);
    return 0;
}

int getVDConfigs(QTZ_U16 id) {
    if (id != kAll) {
        const QTZ_U32 result = getOneVDConfig(id);
        if (result == 0) return 0;
        // The message uses the numbering the user typed in: with one-based ids, internal id 3 is
        // reported as 4.
        fprintf(stream, "\nUnable to get configuration of vd %ld\n", shownId(id));
        return resultOfStatus(result);
    }
    fputs("\n", stream);
    QTZ_U32 last = 0;
    unsigned found = 0;
    // Ids are probed one by one because they may have gaps; an id that cannot be read is passed
    // over without a message.
    for (unsigned vd = 0; vd < adapterInfoOf(gCurrentAdapter)->MaxVD; ++vd) {
        last = getOneVDConfig(static_cast<QTZ_U16>(vd));
        if (last != 0) continue;
        fputs("\n", stream);
        ++found;
    }
    if (found == 0) fputs("No virtual disk is found.\n", stream);
    return resultOfStatus(last);
}

int getAdapterConfigs(QTZ_U16 id) {
    const QTZ_U16 first = id == kAll ? 0 : id;
    // A single id becomes a range of one: id 1 gives first 1 and end 2, so the same loop serves
    // both cases.
    const QTZ_U16 end = id == kAll ? QTZ_Adapter_GetCount() : static_cast<QTZ_U16>(id + 1);
    for (QTZ_U16 index = first; index < end; ++index) {
        NVME_Adapter_Config config;
        // Cleared first so that a field the call leaves alone holds zero and not whatever was on
        // the stack.
        memset(&config, 0, sizeof config);
        const QTZ_U32 result = QTZ_Adapter_GetConfig(index, &config);
        if (result != 0) {
            fputs("\nUnable to get configuration of NVMe Controller\n", stream);
            // The first controller that fails ends the walk; those already printed stay on stream.
            return resultOfStatus(result);
        }
        hbaGet_printf(static_cast<QTZ_U8>(index), &config);
    }
    return 0;
}

}  // namespace

int doGet(int argc, char *argv[], PCommand_Info cmdInfo) {
    OptionLoop options(argc, argv, cmdInfo, "o:i:" CLI_OPT_OUTPUT_SHORT "h", kLongOptions);
    bool hba = false;
    QTZ_U16 id = kAll;
    for (int c; (c = options.next()) != -1;) {
        switch (c) {
        case 'i': {
            // Tested ahead of readId so that text which is no number gets its own message, apart
            // from a number that readId refuses.
            if (!isNumber(options.value())) {
                fputs("-i : id is not a number\n", stream);
                return 1;
            }
            QTZ_U32 typed = 0;
            if (!readId(options.value(), QTZ_NUM_DEC, 0xFFFF, &typed)) {
                fprintf(stream, "-i : invalid id '%s'\n", options.value());
                return 1;
            }
            id = static_cast<QTZ_U16>(typed);
            break;
        }
        case 'o': {
            const char *v = options.value();
            if (strcasecmp(v, "vd") == 0 || strcasecmp(v, "ld") == 0) hba = false;
            else if (strcasecmp(v, "hba") == 0) hba = true;
            else {
                fprintf(stream, "-o : invalid object '%s', should be VD or NVMe Controller\n", v);
                return 1;
            }
            break;
        }
        case '?':
            return 1;
        default:
            return options.help();
        }
    }
    if (options.endChecks("oi", "o", 1)) return options.result();
    // Without -i, an adapter that was chosen explicitly narrows the listing to itself; otherwise
    // id stays kAll and all controllers are shown. The option count is untouched, so the test for
    // -i below still sees what was typed.
    if (options.count('i') == 0 && hba && gSpecificAdapterFlag == 1) id = gCurrentAdapter;
    if (refusedInJbof()) return 1;
    if (!hba) return getVDConfigs(id);
    // Reached for hba only. Past this test id is either kAll or gCurrentAdapter, never a typed
    // value.
    if (options.count('i') != 0) {
        fputs("'-o hba' does not support '-i' action\n", stream);
        return 1;
    }
    return getAdapterConfigs(id);
}
