/*
 * Looks up and changes a controller's disks, VDs, namespaces and background activities for the
 * commands that manage arrays. An activity is an entry in c.bgas with a start time and a duration;
 * no thread or timer drives it. startActivity adds the entry, settleActivities compares it with
 * the clock and either updates its percentage or completes it, and abortActivity removes it early.
 * Start, abort and completion each leave an event for the VD activities that have event codes.
 */
#include "array.h"

#include <algorithm>
#include <chrono>

#include "events.h"
#include "qtz_records.h"

namespace qtzemu {

namespace {

uint64_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

const RaidLevel kLevels[] = {
    // code, SupportRAIDMode bit, min, max, multiple, parity, mirrored
    {0x00, 0, 1, 0, 1, 0, false},  // RAID0
    {0x01, 1, 2, 2, 1, 0, true},   // RAID1
    {0x0F, 2, 1, 1, 1, 0, false},  // JBOD
    {0x10, 3, 4, 0, 2, 0, true},   // RAID10
    {0x05, 4, 3, 0, 1, 1, false},  // RAID5
    {0x50, 5, 6, 0, 2, 2, false},  // RAID50: two RAID5 spans
    {0x06, 6, 4, 0, 1, 2, false},  // RAID6
    {0x60, 7, 8, 0, 2, 4, false},  // RAID60: two RAID6 spans
};

uint32_t durationOf(const Controller &c, uint8_t type) {
    switch (type) {
    case QTZ_NVME_BGA_TYPE_VD_INIT_QUICK: return c.bga_duration_ms.quick_init;
    case QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND: return c.bga_duration_ms.init;
    case QTZ_NVME_BGA_TYPE_VD_REBUILD: return c.bga_duration_ms.rebuild;
    // Every other type, media patrol of a VD or of a disk, shares this duration.
    default: return c.bga_duration_ms.media_patrol;
    }
}

// Whether an activity runs by the clock (a command started it) and has not
// been paused.
bool timed(const Bga &b) { return b.started_ms != 0 && b.status == QTZ_NVME_BGA_STATUS_RUNNING; }

// The rebuilt member is already in the list, so the VD is functional again unless another slot is
// still missing. A VD deleted meanwhile is passed over.
void finishRebuild(Controller &c, const Bga &b) {
    Vd *vd = vdOf(c, b.id);
    if (vd == nullptr) return;
    const bool missing = std::find(vd->members.begin(), vd->members.end(), QTZ_VD_MEMBER_MISSING) != vd->members.end();
    vd->status = missing ? QTZ_VD_STATUS_DEGRADE : QTZ_VD_STATUS_FUNCTIONAL;
}

// Records the start (0), abort (3) or completion (4) of a VD's activity:
// each kind has its run of codes from its start code.
void recordActivity(Controller &c, const Bga &b, uint16_t step, uint32_t time = 0) {
    uint16_t start;
    switch (b.type) {
    case QTZ_NVME_BGA_TYPE_VD_INIT_QUICK:
    case QTZ_NVME_BGA_TYPE_VD_INIT_BACKGROUND: start = kEvtInitStart; break;
    case QTZ_NVME_BGA_TYPE_VD_REBUILD: start = kEvtRebuildStart; break;
    case QTZ_NVME_BGA_TYPE_VD_MEDIAPATROL: start = kEvtMpStart; break;
    default: return;
    }
    // The step is added to the start code, so an aborted rebuild is kEvtRebuildStart + 3. An abort
    // alone is a warning.
    recordEvent(c, kEvtVd, static_cast<uint16_t>(start + step), b.id, step == 3 ? kEvtWarning : kEvtNotify, 0, time);
}

}  // namespace

// Sets the completion and hands the code back, so a caller can refuse and return in one statement.
// Code 51 (0x33) gives completion 0x733.
uint8_t refuse(Reply &reply, uint8_t code) {
    reply.completion = static_cast<NvmeStatus>(0x700 | code);
    return code;
}

const RaidLevel *raidLevel(uint8_t code) {
    for (const RaidLevel &l : kLevels)
        if (l.code == code) return &l;
    return nullptr;
}

bool redundant(const RaidLevel &level) { return level.mirrored || level.parity != 0; }

// Four mirrored members hold two members' worth of data, and a lone one counts as 1. RAID5 on
// three members gives 2, RAID60 on eight gives 4.
uint64_t dataMembers(const RaidLevel &level, size_t members) {
    if (level.mirrored) return members / 2 == 0 ? 1 : members / 2;
    // A host file may give a VD fewer members than its parity takes: it
    // still holds one member's worth, never none (a divisor) or a wrap.
    return members > level.parity ? members - level.parity : 1;
}

bool raidMode(const Controller &c) { return (c.info.features & QTZ_FEATURE_RAID_MODE) != 0; }

Pd *pdOf(Controller &c, uint32_t id) {
    for (Pd &p : c.pds)
        if (p.id == id) return &p;
    return nullptr;
}

Vd *vdOf(Controller &c, uint32_t id) {
    for (Vd &d : c.vds)
        if (d.id == id) return &d;
    return nullptr;
}

Namespace *namespaceOf(Controller &c, uint32_t nsid) {
    for (Namespace &n : c.namespaces)
        if (n.nsid == nsid) return &n;
    return nullptr;
}

uint8_t freeNamespaceId(const Controller &c) {
    for (unsigned id = 1; id <= c.info.max_ns; ++id)
        if (c.findNamespace(id) == nullptr) return static_cast<uint8_t>(id);
    // Ids start at 1, so 0 can stand for none free.
    return 0;
}

size_t freeNamespaceIds(const Controller &c) {
    size_t n = 0;
    for (unsigned id = 1; id <= c.info.max_ns; ++id)
        if (c.findNamespace(id) == nullptr) ++n;
    return n;
}

void addNamespace(Controller &c, const Namespace &ns) {
    // Inserts before the first larger id: 3 goes between 2 and 4, and an id above all others goes
    // to the end. This keeps the order only if the list was already sorted.
    auto at = std::find_if(c.namespaces.begin(), c.namespaces.end(),
                           [&](const Namespace &other) { return other.nsid > ns.nsid; });
    c.namespaces.insert(at, ns);
}

Bga *activityOf(Controller &c, uint16_t vd) {
    for (Bga &b : c.bgas)
        if (b.id == vd && b.type != QTZ_NVME_BGA_TYPE_HD_MEDIAPATROL && b.type != QTZ_NVME_BGA_TYPE_NONE) return &b;
    return nullptr;
}

// Appends to c.bgas, which may move its entries: a pointer obtained earlier from activityOf must
// not be used after this call. It does not look for an activity already on the VD.
void startActivity(Controller &c, uint8_t type, uint16_t vd, uint16_t target) {
    Bga b;
    b.type = type;
    b.id = static_cast<uint8_t>(vd);
    b.percentage = 0;
    b.status = QTZ_NVME_BGA_STATUS_RUNNING;
    b.started_ms = nowMs();
    b.duration_ms = durationOf(c, type);
    b.target = target;
    c.bgas.push_back(b);
    recordActivity(c, b, 0);
}

// activity must be an element of c.bgas itself, not a copy, and the reference is dead on return.
// Everything read from it, the event included, therefore comes before the erase.
void abortActivity(Controller &c, Bga &activity) {
    recordActivity(c, activity, 3);
    if (activity.type == QTZ_NVME_BGA_TYPE_VD_REBUILD) {
        if (Vd *vd = vdOf(c, activity.id)) {
            // The target took a member slot when the rebuild began. Its slot goes back to missing,
            // as its data is incomplete.
            for (uint16_t &m : vd->members)
                if (m == activity.target) m = QTZ_VD_MEMBER_MISSING;
            vd->status = QTZ_VD_STATUS_DEGRADE;
        }
        if (Pd *pd = pdOf(c, activity.target)) pd->status &= static_cast<uint8_t>(~QTZ_PD_STATUS_ASSIGNED);
    }
    const Bga *gone = &activity;
    // Entries are matched by address, so another entry with equal fields is not removed.
    c.bgas.erase(std::remove_if(c.bgas.begin(), c.bgas.end(), [gone](const Bga &b) { return &b == gone; }),
                 c.bgas.end());
}

// Places the start as far back as the progress made: 40 percent of 10000 ms gives a start 4000 ms
// ago, and the next settling computes 40 again.
uint64_t resumedStart(const Bga &activity) {
    return nowMs() - static_cast<uint64_t>(activity.percentage) * activity.duration_ms / 100;
}

void settleActivities(Controller &c) {
    const uint64_t now = nowMs();
    std::vector<Bga> running;
    std::vector<Bga> done;
    for (Bga &b : c.bgas) {
        // A wall clock set back may put now before the start; elapsed then counts as 0 where the
        // unsigned difference would be huge.
        const uint64_t elapsed = now > b.started_ms ? now - b.started_ms : 0;
        if (timed(b) && elapsed >= b.duration_ms) {
            done.push_back(b);
            continue;
        }
        // Elapsed is below the duration here, so the result stays under 100 (2500 of 10000 ms
        // gives 25) and a zero duration never reaches the division. A paused activity keeps its
        // percentage.
        if (timed(b)) b.percentage = static_cast<uint8_t>(elapsed * 100 / b.duration_ms);
        running.push_back(b);
    }
    // Finished entries leave the list before their effects are applied; done holds copies, so
    // replacing the list does not touch them.
    c.bgas = running;
    for (const Bga &b : done) {
        if (b.type == QTZ_NVME_BGA_TYPE_VD_REBUILD) finishRebuild(c, b);
        // Stamped with the moment it ended, so every reader sees one event.
        recordActivity(c, b, 4, static_cast<uint32_t>((b.started_ms + b.duration_ms) / 1000));
    }
}

}  // namespace qtzemu
