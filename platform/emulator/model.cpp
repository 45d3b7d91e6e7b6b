/*
 * Turns host file text into the model and back, and refuses a file that breaks the model's rules.
 * Parsing fills the records first, then the checks run adapter by adapter, and last come those
 * that need the whole host, such as the boot adapter's name. The lookups by id and name rest on
 * the uniqueness these checks establish. Helpers at the end derive binary areas and namespace
 * identifiers from a model already checked.
 */
#include "model.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <set>

#include "host_text.h"

namespace qtzemu {

// The result points into the vector, so it must not be kept across an insertion or removal there.
// Null means no such id; the other lookups behave alike.
const Pd *Controller::findPd(uint16_t id) const {
    for (const auto &p : pds)
        if (p.id == id) return &p;
    return nullptr;
}

// Slots are not checked for uniqueness as ids are: the first disk listed with the slot is taken.
const Pd *Controller::ssdOn(uint32_t rcSlot) const {
    for (const auto &p : pds)
        if (p.ssd_adapter_id == rcSlot) return &p;
    return nullptr;
}

const BackendDevice *Board::findBackend(uint8_t id) const {
    for (const auto &d : backend)
        if (d.id == id) return &d;
    return nullptr;
}

const Vd *Controller::findVd(uint16_t id) const {
    for (const auto &d : vds)
        if (d.id == id) return &d;
    return nullptr;
}

// The stored nsid has 8 bits but the argument 32, so a broadcast FFFFFFFFh matches no namespace
// and gives null.
const Namespace *Controller::findNamespace(uint32_t nsid) const {
    for (const auto &n : namespaces)
        if (n.nsid == nsid) return &n;
    return nullptr;
}

Controller *Host::find(const std::string &name) {
    for (auto &c : adapters)
        if (c.name == name) return &c;
    return nullptr;
}

const Controller *Host::find(const std::string &name) const {
    // The cast only reaches the shared search, which changes nothing, and the result becomes const
    // again on return.
    return const_cast<Host *>(this)->find(name);
}

bool parseVersion(const std::string &text, uint16_t out[4]) {
    unsigned v[4];
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return false;
    for (int i = 0; i < 4; ++i) {
        // Numbers are stored as they pass, so "1.2.70000.4" has already written out[0] and out[1]
        // when it fails. Use `out` only after a true result.
        if (v[i] > 0xFFFF) return false;
        out[i] = static_cast<uint16_t>(v[i]);
    }
    return true;
}

namespace {

bool isHex(const std::string &s) {
    // An empty text passes, so the caller tests the length itself. The cast matters because
    // isxdigit is undefined for negative char values.
    for (char ch : s)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

void check(bool ok, const std::string &where, const std::string &what) {
    if (!ok) FieldReader::fail(where, what);
}

void validateRule(const FaultRule &r, const std::string &where) {
    check(r.on == "command" || r.on == "open", where + ".on", "expected \"command\" or \"open\"");
    // sc and sct together count as one answer, as they form one status; dnr is a modifier and is
    // not counted. A rule with sct, sc and no_data thus scores 2 and is refused.
    int answers = (r.sc.has_value() || r.sct.has_value()) + r.reply_status.has_value() + r.bad_sign +
                  r.driver_status.has_value() + r.invoke_fail.has_value() + r.no_data;
    if (r.on == "open") {
        check(answers == 0, where, "an open rule takes no answer");
        return;
    }
    check(answers == 1, where, "give exactly one answer (sc, reply_status, bad_sign, driver_status, "
                               "invoke_fail or no_data)");
    check(!r.sct.has_value() || r.sc.has_value(), where, "sct needs sc");
    check(!r.sct.has_value() || *r.sct <= 7, where + ".sct", "status code type is 0 to 7");
    // A zero sc is accepted beside a nonzero type: sct 1 with sc 0 passes, while sc 0 alone or
    // with sct 0 does not.
    check(!r.sc.has_value() || *r.sc != 0 || r.sct.value_or(0) != 0, where, "sc 0 is success");
    check(!r.reply_status.has_value() || *r.reply_status != 0, where + ".reply_status", "must not be 0");
    check(!r.driver_status.has_value() || *r.driver_status != 0, where + ".driver_status", "must not be 0");
    check(!r.invoke_fail.has_value() || *r.invoke_fail != 0, where + ".invoke_fail", "must not be 0");
}

}  // namespace

void validateController(const Controller &c, const std::string &where) {
    uint16_t version[4];
    check(parseVersion(c.info.uefi_version, version), where + ".info.uefi_version", "expected a.b.c.d");
    check(parseVersion(c.info.firmware_version, version), where + ".info.firmware_version",
          "expected a.b.c.d");
    check(c.info.pcie.size() <= 16, where + ".info.pcie", "at most 16 links");
    // One set serves several lists and is cleared between them, so a PD and a VD may share an id
    // but two PDs may not. Without the clear, that would be refused as repeated.
    std::set<uint32_t> ids;
    for (const auto &p : c.pds) check(ids.insert(p.id).second, where + ".pds", "repeated id");
    ids.clear();
    for (const auto &d : c.vds) {
        check(ids.insert(d.id).second, where + ".vds", "repeated id");
        check(d.members.size() <= 32, where + ".vds", "at most 32 members");
    }
    ids.clear();
    for (const auto &n : c.namespaces) {
        check(n.nsid != 0 && ids.insert(n.nsid).second, where + ".namespaces", "nsid 0 or repeated");
        check(n.eui64.empty() || (n.eui64.size() == 16 && isHex(n.eui64)), where + ".namespaces.eui64",
              "expected 16 hexadecimal digits");
    }
    ids.clear();
    for (const auto &m : c.mfnd.children)
        check(m.ccid != 0xFFFF && ids.insert(m.ccid).second, where + ".mfnd.children", "ccid FFFFh or repeated");
    check(c.mfnd.events.size() <= 255, where + ".mfnd.events", "at most 255 events");
    check(c.event_slots != 0 && c.events.size() <= c.event_slots, where + ".events", "more events than event_slots");
    for (const auto &e : c.events) check(e.params.size() <= 4, where + ".events.params", "at most 4 parameters");
    for (const auto &w : c.event_windows)
        check(w.window < kEventTextWindows, where + ".event_windows.window", "expected 0 to 15");
    // The zero test stands first because it guards the division, which rounds up: 252 slots at 63
    // a page give 314 / 63 = 4 pages, and 253 slots give 5.
    check(c.event_slots_per_page != 0 && (c.event_slots + c.event_slots_per_page - 1u) / c.event_slots_per_page <= 255,
          where + ".event_slots_per_page", "expected 1 to 255 and at most 255 pages of event_slots");
    for (size_t j = 0; j < c.faults.size(); ++j)
        validateRule(c.faults[j], where + ".faults[" + std::to_string(j) + "]");
    ids.clear();
    for (const auto &d : c.board.backend) {
        const std::string at = where + ".board.backend";
        // The PIO window's control byte names a device as its id plus 0x90.
        check(d.id <= 0xFF - 0x90 && ids.insert(d.id).second, at, "id above 111 or repeated");
        check(d.pio_fault.empty() || d.pio_fault == "ur" || d.pio_fault == "crs" || d.pio_fault == "ca" ||
                  d.pio_fault == "timeout" || d.pio_fault == "never",
              at + ".pio_fault", "expected \"ur\", \"crs\", \"ca\", \"timeout\" or \"never\"");
        for (const auto &dword : d.config)
            check(dword.offset % 4 == 0 && dword.offset < 4096, at + ".config", "offset not a dword below 4096");
    }
}

void validateToolOutput(const std::vector<ToolOverride> &tools) {
    for (const auto &t : tools) {
        check(t.tool == "esxcfg-info" || t.tool == "esxcfg-scsidevs" || t.tool == "esxcli",
              "tool_output.tool", "unknown tool '" + printable(t.tool) + "'");
        // A signal that stops the tool instead of ending it would leave its reader waiting.
        const bool stops = t.signal == SIGSTOP || t.signal == SIGTSTP || t.signal == SIGTTIN || t.signal == SIGTTOU;
        check(t.signal >= 0 && t.signal <= 31 && !stops, "tool_output.signal",
              "expected 0 to 31, a signal that ends the tool");
    }
}

namespace {

void validate(const Host &h) {
    std::set<std::string> names, signatures;
    for (size_t i = 0; i < h.adapters.size(); ++i) {
        const Controller &c = h.adapters[i];
        // Places are given by position, counted from 0, because the name itself may be what is
        // missing.
        const std::string where = "adapters[" + std::to_string(i) + "]";
        check(!c.name.empty() && names.insert(c.name).second, where + ".name", "missing or repeated");
        check(!c.signature.empty() && signatures.insert(c.signature).second, where + ".signature",
              "missing or repeated");
        validateController(c, where);
    }
    check(h.adapters.size() <= 64, "adapters", "at most 64 adapters");
    const std::string &f = h.adapter_list_fault;
    check(f.empty() || f == "init" || f == "invoke" || f == "empty", "adapter_list_fault",
          "expected \"init\", \"invoke\" or \"empty\"");
    // An empty adapter name is let through: bootDisk can take the disk's name straight from the
    // boot record.
    if (h.boot && !h.boot->adapter.empty())
        check(h.find(h.boot->adapter) != nullptr, "boot.adapter", "no such adapter");
    validateToolOutput(h.tool_output);
}

}  // namespace

Host parseHost(const std::string &text) {
    json j;
    // parse_error derives from json::exception, so its handler must come first or the general one
    // would take its errors too.
    try {
        j = json::parse(text);
    } catch (const json::parse_error &e) {
        throw HostFileError("not JSON: " + printable(e.what()));
    } catch (const json::exception &e) {
        // A number beyond a double (1e400) is valid JSON that the library
        // cannot hold; whatever else it raises is a refusal line as well.
        throw HostFileError("cannot be read: " + printable(e.what()));
    }
    Host h;
    // Only the library's own exceptions are reworded here; a refusal raised by the reader passes
    // through with the place it names.
    try {
        FieldReader::read(j, h, "host");
    } catch (const json::exception &e) {
        throw HostFileError("host: cannot be read: " + printable(e.what()));
    }
    validate(h);
    return h;
}

// dump throws on a string that is not valid UTF-8, so the writer has to hand over text that
// already is.
std::string printHost(const Host &host) { return FieldWriter::write(host).dump(2) + "\n"; }

std::vector<uint8_t> areaOf(const std::optional<HexBytes> &area, size_t size, uint8_t fill) {
    std::vector<uint8_t> out(size, fill);
    // The smaller of the two sizes bounds the copy: 4 given bytes in a 256-byte area leave bytes 4
    // to 255 at `fill`, and an area longer than `size` is cut.
    if (area) std::copy_n(area->bytes.begin(), std::min(size, area->bytes.size()), out.begin());
    return out;
}

uint64_t namespaceEui64(const Controller &c, const Namespace &ns) {
    // Relies on validateController having required exactly 16 hexadecimal digits, which fill 64
    // bits without overflow.
    if (!ns.eui64.empty()) return std::strtoull(ns.eui64.c_str(), nullptr, 16);
    // FNV-1a over the serial and the namespace id, under the maker's own prefix.
    uint64_t h = 1469598103934665603ull;
    // The multiplication wraps modulo 2^64 as the hash intends. diskName prints the result, so
    // changing the inputs or their order renames the disks of hosts that give no eui64.
    for (unsigned char ch : c.identify.serial + c.name) h = (h ^ ch) * 1099511628211ull;
    h = (h ^ ns.nsid) * 1099511628211ull;
    // The vendor id takes the top 16 bits and the hash keeps its low 48; the mask stops hash bits
    // from altering the prefix.
    return (static_cast<uint64_t>(QTZ_MAKER_PCI_VID) << 48) | (h & 0xFFFFFFFFFFFFull);
}

}  // namespace qtzemu
