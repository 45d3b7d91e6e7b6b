// The child controllers of the MFND feature set: identify (D2h), management
// (D1h), child control (D0h), the two vendor features and the event log.
#include "mfnd.h"

#include <algorithm>
#include <cstring>

#include "records.h"

namespace qtzemu {

namespace {

// Reports and changes the child controllers kept in the controller's mfnd state. No free amounts
// are stored: identify works them out from the children on each request, and management checks the
// same sums before it accepts a change. mfndManage edits a copy and stores it whole, while
// mfndChildControl and mfndSetFeature change the live state after their own checks. Child control
// also appends events, which mfndEventLog lays out for Get Log Page. The commands that change
// state set ctx.changed just before they return success.
constexpr NvmeStatus kCommandSequenceError = 0x00C;

// Returns an iterator into the list of the m passed in, or that list's end() when no child has the
// id. Compare it with end() of the same object: mfndManage works on a copy, whose iterators do not
// mix with those of the live state.
std::vector<MfndChild>::iterator findChild(Mfnd &m, uint16_t ccid) {
    return std::find_if(m.children.begin(), m.children.end(), [ccid](const MfndChild &c) { return c.ccid == ccid; });
}

// Adds in 64 bits, so that 16-bit and 32-bit fields of many children do not wrap before they are
// compared with a total. No children gives 0.
template <class Sum> uint64_t sumOf(const Mfnd &m, Sum value) {
    uint64_t total = 0;
    for (const auto &c : m.children) total += value(c);
    return total;
}

// Subtraction that stops at 0 instead of wrapping: 32 in total with 20 used leaves 12, and with 40
// used leaves 0.
uint32_t left(uint64_t total, uint64_t used) { return used < total ? static_cast<uint32_t>(total - used) : 0; }

QTZ_IDENTIFY_MFND capabilities(const Mfnd &m) {
    QTZ_IDENTIFY_MFND r;
    // Zeroed first, so that whatever is not assigned below reaches the host as zeros.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.sign, "MFND", 4);
    r.major_ver = m.major_ver;
    r.sub_ver = m.sub_ver;
    r.max_physical_fun_cnt = m.max_children;
    r.avail_physical_fun_cnt = static_cast<QTZ_U16>(left(m.max_children, m.children.size()));
    r.max_queue_pair_cnt = m.max_queue_pairs;
    r.avail_queue_pair_cnt =
        static_cast<QTZ_U16>(left(m.max_queue_pairs, sumOf(m, [](const MfndChild &c) { return c.io_queue_pairs; })));
    r.max_MSI_X_msg_cnt = m.max_msix_messages;
    r.avail_MSI_X_msg_cnt =
        static_cast<QTZ_U16>(left(m.max_msix_messages, sumOf(m, [](const MfndChild &c) { return c.msix_messages; })));
    r.max_ns_cnt = m.max_namespaces;
    r.avail_ns_cnt =
        static_cast<QTZ_U16>(left(m.max_namespaces, sumOf(m, [](const MfndChild &c) { return c.namespaces; })));
    r.total_NVM_storage_size = m.total_storage;
    // Children hold storage as a count of units, so it is scaled by the granularity before the
    // subtraction: 10 units of granularity 4 take 40, and a total of 100 leaves 60.
    r.avail_NVM_storage_size = left(m.total_storage, sumOf(m, [&m](const MfndChild &c) {
                                        return static_cast<uint64_t>(c.storage_units) * m.storage_granularity;
                                    }));
    r.storage_provision_granularity = m.storage_granularity;
    r.total_read_bandwidth = m.read_bandwidth;
    // Reservations alone use up bandwidth and IOPS here; a child's limits take nothing from what
    // is available.
    r.avail_read_bandwidth = left(m.read_bandwidth, sumOf(m, [](const MfndChild &c) { return c.reserved_read_mb; }));
    r.total_write_bandwidth = m.write_bandwidth;
    r.avail_write_bandwidth =
        left(m.write_bandwidth, sumOf(m, [](const MfndChild &c) { return c.reserved_write_mb; }));
    r.total_read_iops = m.read_iops;
    r.avail_read_iops = left(m.read_iops, sumOf(m, [](const MfndChild &c) { return c.reserved_read_iops; }));
    r.total_write_iops = m.write_iops;
    r.avail_write_iops = left(m.write_iops, sumOf(m, [](const MfndChild &c) { return c.reserved_write_iops; }));
    r.features = m.features;
    r.max_support_child_controller_ns_cnt = m.max_child_namespaces;
    return r;
}

QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY entryOf(const MfndChild &c) {
    QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY e;
    std::memset(&e, 0, sizeof e);
    e.ccid = c.ccid;
    // A serial longer than the field is cut, and a shorter one is followed by the zeros of the
    // memset. One that fills the field has no terminator, which is why create reads it with
    // strnlen.
    std::memcpy(e.sn, c.sn.data(), std::min(c.sn.size(), sizeof e.sn));
    e.flags = c.flags;
    e.IO_queue_pair_cnt = c.io_queue_pairs;
    e.MSI_X_msg_cnt = c.msix_messages;
    e.ns_cnt = c.namespaces;
    e.storage_provision_unit_cnt = c.storage_units;
    e.QOS.qos_policy = c.qos_policy;
    e.QOS.reserved_read_bandwidth_in_MB = c.reserved_read_mb;
    e.QOS.reserved_write_bandwidth_in_MB = c.reserved_write_mb;
    e.QOS.limit_read_bandwidth_in_MB = c.limit_read_mb;
    e.QOS.limit_write_bandwidth_in_MB = c.limit_write_mb;
    e.QOS.reserve_radnom_read_iops = c.reserved_read_iops;
    e.QOS.reserve_random_write_iops = c.reserved_write_iops;
    e.QOS.limit_random_read_iops = c.limit_read_iops;
    e.QOS.limit_random_write_iops = c.limit_write_iops;
    return e;
}

// The groups of the entry that its flags mark go into the child.
void applyEntry(MfndChild &c, const QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY &e) {
    // The flags are replaced, not merged, even when they mark no group. An update that marks QoS
    // alone leaves the queue, message, namespace and storage values as they were, but the child
    // then reports just the QoS flag. The id and serial are not touched here.
    c.flags = e.flags;
    if (e.flags & QTZ_MFND_FLAG_RESOURCES) {
        c.io_queue_pairs = e.IO_queue_pair_cnt;
        c.msix_messages = e.MSI_X_msg_cnt;
        c.namespaces = e.ns_cnt;
        c.storage_units = e.storage_provision_unit_cnt;
    }
    if (e.flags & QTZ_MFND_FLAG_QOS) {
        c.qos_policy = e.QOS.qos_policy;
        c.reserved_read_mb = e.QOS.reserved_read_bandwidth_in_MB;
        c.reserved_write_mb = e.QOS.reserved_write_bandwidth_in_MB;
        c.limit_read_mb = e.QOS.limit_read_bandwidth_in_MB;
        c.limit_write_mb = e.QOS.limit_write_bandwidth_in_MB;
        c.reserved_read_iops = e.QOS.reserve_radnom_read_iops;
        c.reserved_write_iops = e.QOS.reserve_random_write_iops;
        c.limit_read_iops = e.QOS.limit_random_read_iops;
        c.limit_write_iops = e.QOS.limit_random_write_iops;
    }
}

// Whether the children together stay within the capabilities.
bool withinCapabilities(const Mfnd &m) {
    // Strictly greater, so children that use a total up exactly still fit.
    auto over = [](uint64_t used, uint64_t total) { return used > total; };
    return m.children.size() <= m.max_children &&
           !over(sumOf(m, [](const MfndChild &c) { return c.io_queue_pairs; }), m.max_queue_pairs) &&
           !over(sumOf(m, [](const MfndChild &c) { return c.msix_messages; }), m.max_msix_messages) &&
           !over(sumOf(m, [](const MfndChild &c) { return c.namespaces; }), m.max_namespaces) &&
           !over(sumOf(m, [&m](const MfndChild &c) { return static_cast<uint64_t>(c.storage_units) * m.storage_granularity; }),
                 m.total_storage) &&
           !over(sumOf(m, [](const MfndChild &c) { return c.reserved_read_mb; }), m.read_bandwidth) &&
           !over(sumOf(m, [](const MfndChild &c) { return c.reserved_write_mb; }), m.write_bandwidth) &&
           !over(sumOf(m, [](const MfndChild &c) { return c.reserved_read_iops; }), m.read_iops) &&
           !over(sumOf(m, [](const MfndChild &c) { return c.reserved_write_iops; }), m.write_iops);
}

// Drops the oldest event once the list is full, so the events stay in order with the newest last.
void addEvent(Mfnd &m, const MfndEvent &e) {
    if (m.events.size() >= QTZ_MFND_EVENT_MAX) m.events.erase(m.events.begin());
    m.events.push_back(e);
}

}  // namespace

NvmeStatus mfndIdentify(Ctx &ctx, Request &req) {
    const Mfnd &m = ctx.ctrl.mfnd;
    uint8_t data[kBlockSize] = {};
    switch (req.cdw[10] & 0xFF) {
    case QTZ_MFND_IDENTIFY_CAPABILITIES: {
        const QTZ_IDENTIFY_MFND r = capabilities(m);
        std::memcpy(data, &r, sizeof r);
        break;
    }
    case QTZ_MFND_IDENTIFY_CHILD_LIST: {
        // The child id is bits 8-23; the cast drops the bits above. CDW10 0x01000502 shifts to
        // 0x010005 and gives id 5.
        const uint16_t ccid = static_cast<uint16_t>(req.cdw[10] >> 8);
        uint16_t n = 0;
        for (const auto &c : m.children) {
            if (n == QTZ_MFND_CHILD_LIST_MAX) break;
            if (ccid != QTZ_MFND_ALL_CHILDREN && c.ccid != ccid) continue;
            const QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY e = entryOf(c);
            // The offset uses n before its increment, so the first match lands at the start of
            // entries.
            std::memcpy(data + offsetof(QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_LIST, entries) + n++ * sizeof e, &e,
                        sizeof e);
        }
        // Written after the loop because the filter decides the count. An id that matches no child
        // is no error: the list comes back with count 0.
        put16(data, n);
        break;
    }
    default:
        return kInvalidField;
    }
    req.toHost(data, sizeof data);
    return kSuccess;
}

NvmeStatus mfndManage(Ctx &ctx, Request &req) {
    Mfnd m = ctx.ctrl.mfnd;  // changed on a copy, kept only when it fits
    const uint8_t select = static_cast<uint8_t>(req.cdw[10] >> 24);
    const uint16_t ccid = static_cast<uint16_t>(req.cdw[10] >> 8);
    uint8_t block[kBlockSize] = {};
    // Read for every select, though just create and update use the entry. Bytes that are not
    // filled in stay zero.
    req.fromHost(block, sizeof block);
    QTZ_IDENTIFY_MFND_CHILD_CONTROLLER_ENTRY entry;
    std::memcpy(&entry, block, sizeof entry);

    switch (select) {
    case QTZ_MFND_SEL_CREATE: {
        // Create takes the new id from the entry, not from CDW10. The all-children value is
        // refused because the other commands read it as a wildcard, and a duplicate because
        // findChild would reach just the first of the two.
        if (entry.ccid == QTZ_MFND_ALL_CHILDREN || findChild(m, entry.ccid) != m.children.end()) return kInvalidField;
        MfndChild child;
        child.ccid = entry.ccid;
        child.sn.assign(reinterpret_cast<const char *>(entry.sn), strnlen(reinterpret_cast<const char *>(entry.sn),
                                                                           sizeof entry.sn));
        applyEntry(child, entry);
        m.children.push_back(child);
        break;
    }
    case QTZ_MFND_SEL_UPDATE: {
        // Update needs at least one match, so updating all children of an empty list fails,
        // whereas deleting all of them succeeds.
        bool any = false;
        for (auto &c : m.children) {
            if (ccid != QTZ_MFND_ALL_CHILDREN && c.ccid != ccid) continue;
            applyEntry(c, entry);
            any = true;
        }
        if (!any) return kInvalidField;
        break;
    }
    case QTZ_MFND_SEL_DELETE:
        if (ccid == QTZ_MFND_ALL_CHILDREN) {
            m.children.clear();
        } else {
            auto it = findChild(m, ccid);
            if (it == m.children.end()) return kInvalidField;
            m.children.erase(it);
        }
        break;
    // Replaces the whole list with children numbered from 1: a count of 2 with serial ABC gives
    // ABC-1 and ABC-2, and a count of 0 leaves none.
    case QTZ_MFND_SEL_RESET: {
        const uint32_t count = req.cdw[11] & 0xFFFF;
        if (count > m.max_children) return kInvalidField;
        m.children.clear();
        for (uint32_t i = 1; i <= count; ++i) {
            MfndChild child;
            child.ccid = static_cast<uint16_t>(i);
            child.sn = ctx.ctrl.identify.serial + "-" + std::to_string(i);
            m.children.push_back(child);
        }
        break;
    }
    default:
        return kInvalidField;
    }
    // One check for every select, made on the finished list. Giving 4 queue pairs to each of 3
    // children therefore needs 12 in total, and a refusal here leaves the live state as it was.
    if (!withinCapabilities(m)) return kInvalidField;
    ctx.ctrl.mfnd = m;
    ctx.changed = true;
    return kSuccess;
}

NvmeStatus mfndChildControl(Ctx &ctx, Request &req) {
    Mfnd &m = ctx.ctrl.mfnd;
    const uint8_t select = static_cast<uint8_t>(req.cdw[10] >> 24);
    const uint16_t ccid = static_cast<uint16_t>(req.cdw[10] >> 8);
    if (select > QTZ_MFND_CTRL_SHUTDOWN) return kInvalidField;
    // Pointers into m.children hold while that vector is not resized; the loops below change the
    // children and the event list, not its length.
    std::vector<MfndChild *> targets;
    for (auto &c : m.children)
        if (ccid == QTZ_MFND_ALL_CHILDREN || c.ccid == ccid) targets.push_back(&c);
    // All children of an empty list is accepted and does nothing to any child.
    if (targets.empty() && ccid != QTZ_MFND_ALL_CHILDREN) return kInvalidField;
    // A child that is shut down takes no pause or resume.
    for (const MfndChild *c : targets)
        if (c->state == 2 && (select == QTZ_MFND_CTRL_PAUSE || select == QTZ_MFND_CTRL_RESUME))
            return kCommandSequenceError;
    // Runs after every target has passed the check above, so one child that is shut down refuses a
    // pause of all before any of them changes.
    for (MfndChild *c : targets) {
        switch (select) {
        case QTZ_MFND_CTRL_SECURE_ERASE:
            // Counts the erase and leaves the state alone, so it is accepted for paused and
            // shut-down children too.
            ++c->secure_erases;
            break;
        case QTZ_MFND_CTRL_PAUSE:
            c->state = 1;
            break;
        case QTZ_MFND_CTRL_RESUME:
            c->state = 0;
            break;
        default:
            // Shutdown, the one select left after the range check. Nothing in this function takes
            // a child out of state 2; deleting it or resetting the list replaces it.
            c->state = 2;
            break;
        }
        // Each action is an event of the child: its select type stands as
        // the log page identifier.
        addEvent(m, MfndEvent{static_cast<uint8_t>(c->ccid), select, QTZ_MFND_EVENT_LOG_PAGE_VALID});
    }
    ctx.changed = true;
    return kSuccess;
}

void mfndEventLog(const Controller &c, uint8_t *page) {
    const Mfnd &m = c.mfnd;
    // addEvent keeps to the same bound; it is applied again so that the copies below cannot run
    // past the entries of the page.
    const size_t n = std::min<size_t>(m.events.size(), QTZ_MFND_EVENT_MAX);
    // Just the count and the used entries are written, so the caller must pass a zeroed page, as
    // logPage does.
    page[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) {
        VARN_CHILD_CTRL_EVENT_ENTRY e;
        std::memset(&e, 0, sizeof e);
        e.childCtrlID = m.events[i].child;
        e.childLogPageIdentifier = m.events[i].log_page;
        e.flags = m.events[i].flags;
        std::memcpy(page + offsetof(VARN_CHILD_CTRL_EVENT, entries) + i * sizeof e, &e, sizeof e);
    }
}

NvmeStatus mfndSetFeature(Ctx &ctx, Request &req) {
    Mfnd &m = ctx.ctrl.mfnd;
    switch (req.cdw[10] & 0xFF) {
    case QTZ_MFND_FEATURE_OPERATION: {
        const VARN_OP_FEATURE_DW11 dw11 = VARN_OP_FEATURE_DW11_of(req.cdw[11]);
        if (dw11.select == VARN_OP_SELECT_PRIVILEGE)
            m.privilege = dw11.flag;
        else if (dw11.select == VARN_OP_SELECT_MODE)
            m.mode = dw11.flag;
        else
            return kInvalidField;
        break;
    }
    case QTZ_MFND_FEATURE_PROPERTIES: {
        VARN_CHILD_CTRL_PROPERTIES p;
        std::memset(&p, 0, sizeof p);
        // The data must reach at least to the reserved tail, which may be missing. Shorter data is
        // refused before any property changes.
        if (req.fromHost(&p, sizeof p) < offsetof(VARN_CHILD_CTRL_PROPERTIES, reserved)) return kInvalidField;
        m.ms = p.ms;
        m.lbads = p.lbads;
        m.dps = p.dps;
        m.nmic = p.nmic;
        break;
    }
    default:
        return kInvalidField;
    }
    ctx.changed = true;
    return kSuccess;
}

NvmeStatus mfndGetFeature(Ctx &ctx, Request &req) {
    const Mfnd &m = ctx.ctrl.mfnd;
    switch (req.cdw[10] & 0xFF) {
    case QTZ_MFND_FEATURE_OPERATION:
    {
        // Starts from 0, so bits other than the two set below read as zero. This feature answers
        // in the completion result and moves no data.
        VARN_OP_FEATURE_CQ_DW0 dw0 = VARN_OP_FEATURE_CQ_DW0_of(0);
        dw0.privilege = m.privilege & 1;
        dw0.mode = m.mode & 1;
        req.result = VARN_OP_FEATURE_CQ_DW0_value(dw0);
        return kSuccess;
    }
    case QTZ_MFND_FEATURE_PROPERTIES: {
        uint8_t block[kBlockSize] = {};
        VARN_CHILD_CTRL_PROPERTIES p;
        std::memset(&p, 0, sizeof p);
        p.ms = m.ms;
        p.lbads = m.lbads;
        p.dps = m.dps;
        p.nmic = m.nmic;
        std::memcpy(block, &p, sizeof p);
        // Sends a full block with zeros after the structure, unlike the set command, which accepts
        // a transfer as short as the properties themselves.
        req.toHost(block, sizeof block);
        return kSuccess;
    }
    default:
        return kInvalidField;
    }
}

}  // namespace qtzemu
