// What the commands that change a controller's arrays share: the
// controller's own refusal codes, the RAID levels it builds, lookups that
// may change what they find, and the background activities that run by the
// wall clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qtz_records.h"
#include "request.h"

namespace qtzemu {

// The controller's own codes, which a command that moves no data answers in
// its completion with status code type 7.
enum ControllerCode : uint8_t {
    kCodeInvalidParameter = kReplyInvalidParameter,
    kCodeNotSupported = kReplyNotSupported,
    kCodeInvalidHd = kReplyInvalidPd,
    kCodeInvalidLd = kReplyInvalidVd,
    kCodeLdNotRedundant = 51,
    kCodeLdNotFunctional = 53,
    kCodeLdFunctional = 54,
    kCodeImportNoTable = 56,
    kCodeImportAlreadyInTable = 57,
    kCodeHdAssigned = 59,
    kCodeInvalidRaidMode = 60,
    kCodeInvalidHdCount = 61,
    kCodeInvalidSbs = 62,
    kCodeNoAvailableId = 63,
    kCodeHdSectorSizeMismatch = 64,
    kCodeNsCapOutOfRange = 65,
    kCodeLdHasBga = 66,
    kCodeNoBgaActivity = 67,
    kCodeInvalidBgaAction = 68,
    kCodeBgaRunning = 69,
    kCodeBgaNotRunning = 70,
    kCodeRebuildTargetTooSmall = 72,
    kCodeInvalidNsCount = 74,
};

// Refuses a command with the controller's code: in the reply's status byte
// and, as the host sees it when no data moves, in the completion.
uint8_t refuse(Reply &reply, uint8_t code);

// A RAID level the controller builds: its code (as CDW12 and the VD record
// carry it), its bit of SupportRAIDMode, the member counts it takes and how
// many members' worth of capacity it keeps for data and parity.
struct RaidLevel {
    uint8_t code;
    uint8_t supportBit;
    uint8_t minimum;
    uint8_t maximum;   // 0: no limit of its own
    uint8_t multiple;  // the count must be a multiple of this
    uint8_t parity;    // members' worth of capacity that is not data
    bool mirrored;     // half the members hold copies
};
const RaidLevel *raidLevel(uint8_t code);
bool redundant(const RaidLevel &level);
// Members' worth of capacity that holds data.
uint64_t dataMembers(const RaidLevel &level, size_t members);

bool raidMode(const Controller &c);
Pd *pdOf(Controller &c, uint32_t id);
Vd *vdOf(Controller &c, uint32_t id);
Namespace *namespaceOf(Controller &c, uint32_t nsid);
// The lowest namespace id not in use (ids 1 to MaxNS), 0 when none is free.
uint8_t freeNamespaceId(const Controller &c);
// Free namespace ids left.
size_t freeNamespaceIds(const Controller &c);
// Puts a namespace among the others in the order of their ids.
void addNamespace(Controller &c, const Namespace &ns);

// The activity on a VD (an activity of a PD, media patrol of a disk, does
// not count), or none.
Bga *activityOf(Controller &c, uint16_t vd);
// Starts an activity on a VD that runs for the controller's duration of it.
void startActivity(Controller &c, uint8_t type, uint16_t vd, uint16_t target = 0xFFFF);
// Ends an activity before its time: a rebuild leaves the VD degraded and
// its target free again.
void abortActivity(Controller &c, Bga &activity);
// The start time that makes a paused activity go on from where it stood.
uint64_t resumedStart(const Bga &activity);
// Brings the activities a command started up to date before each command:
// those whose time is up are done (a rebuild leaves its VD functional), the
// others show how far they got.
void settleActivities(Controller &c);

// The array changes that the vendor commands and the structured requests of
// the pair exchange both make, with the same checks and refusal codes. Each
// returns the status byte (0, or the code it refused with through `refuse`).

// A VD to create: its level, stripe code (0 128 KB, 1 256 KB, 2 512 KB) and
// members; its namespaces either `nsCount` equal ones (0: one) or, when
// `nsSizes` is given, one per size in sectors (0: what the others leave).
struct VdSpec {
    uint8_t raidMode = 0;
    uint8_t stripeCode = 0;
    std::vector<uint16_t> members;
    uint32_t nsCount = 0;
    std::vector<uint64_t> nsSizes;
    std::string name;
    bool quickInit = true;
    // Namespaces attached for the host at once, or left for the host to
    // attach (status bit 1).
    bool attachNamespaces = true;
};
// The checks of a create but for its namespaces, and the capacity the VD
// would have (sectors of sectorSize bytes).
uint8_t checkVd(Controller &c, const VdSpec &spec, Reply &reply, uint64_t *lba, uint32_t *sectorSize);
uint8_t createVd(Ctx &ctx, const VdSpec &spec, Reply &reply);
uint8_t deleteVd(Ctx &ctx, uint32_t id, Reply &reply);
uint8_t importVd(Ctx &ctx, uint32_t id, Reply &reply);
// The foreign namespace table of a JBOF PD (0 or 0xFF: its one table).
uint8_t importPdTable(Ctx &ctx, uint32_t pd, uint32_t table, Reply &reply);
// Activities: kind 1 quick or 2 background initialization; the PD a rebuild
// writes; the control operation (QTZ_BGA_OPERATION).
uint8_t startVdInit(Ctx &ctx, uint32_t vd, uint32_t kind, Reply &reply);
uint8_t startVdMediaPatrol(Ctx &ctx, uint32_t vd, Reply &reply);
uint8_t startRebuild(Ctx &ctx, uint32_t vd, uint32_t pd, Reply &reply);
uint8_t controlBga(Ctx &ctx, uint32_t vd, uint32_t operation, Reply &reply);

}  // namespace qtzemu
