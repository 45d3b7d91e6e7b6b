/*
 * Decides which injected fault, if any, answers a command or an adapter open. The rules are tried
 * in list order, and the first that both matches and has its skip and count in the right state
 * wins. The two "counts" queries change nothing and let the caller choose beforehand whether the
 * model must be open for writing; the two "take" functions then do the counting.
 */
#include "faults.h"

namespace qtzemu {

namespace {

// A field the rule leaves out matches any value.
template <class T> bool eq(const std::optional<T> &want, uint64_t have) { return !want || *want == have; }

bool matches(const FaultRule &r, const Request &req, const AdapterRuntime &rt) {
    if (r.on != "command") return false;
    if (!eq(r.opc, req.opc) || !eq(r.nsid, req.nsid) || !eq(r.cdw10, req.cdw[10]) || !eq(r.cdw11, req.cdw[11]) ||
        !eq(r.cdw12, req.cdw[12]) || !eq(r.cdw13, req.cdw[13]) || !eq(r.cdw14, req.cdw[14]) ||
        !eq(r.cdw15, req.cdw[15]))
        return false;
    // The class is worked out just for rules that ask for it; a request that has none does not
    // match such a rule.
    if (r.cls || r.sub) {
        uint16_t cls = 0, sub = 0;
        if (!requestClass(req, rt, cls, sub)) return false;
        if (!eq(r.cls, cls) || !eq(r.sub, sub)) return false;
    }
    return true;
}

// A skip or count that has reached 0 still makes the rule counted, as the test is whether it is
// set.
bool counted(const FaultRule &r) { return r.skip || r.count; }

// Takes one matching event through the rule: true when the rule answers it.
bool take(FaultRule &r, bool &changed) {
    // With skip 2 and count 1, the first two matching events pass by, the third is answered and
    // later ones find the rule used up. A rule without a count answers each event once its skips
    // are gone.
    if (r.skip && *r.skip > 0) {
        --*r.skip;
        changed = true;
        return false;
    }
    if (r.count) {
        if (*r.count == 0) return false;  // used up
        --*r.count;
        changed = true;
    }
    return true;
}

}  // namespace

bool faultCounts(const Controller &c, const Request &req, const AdapterRuntime &rt) {
    for (const auto &r : c.faults)
        if (counted(r) && matches(r, req, rt)) return true;
    return false;
}

bool openFaultCounts(const Controller &c) {
    for (const auto &r : c.faults)
        if (counted(r) && r.on == "open") return true;
    return false;
}

const FaultRule *takeFault(Controller &c, const Request &req, const AdapterRuntime &rt, bool &changed) {
    // A rule that skips or is used up does not end the search, so one command can take down
    // several skips. Rules behind the one that answers keep their numbers.
    for (auto &r : c.faults)
        if (matches(r, req, rt) && take(r, changed)) return &r;
    return nullptr;
}

bool takeOpenFault(Controller &c, bool &changed) {
    // The plain switch comes first and leaves the counters of the rules alone.
    if (c.refuse_open) return true;
    for (auto &r : c.faults)
        if (r.on == "open" && take(r, changed)) return true;
    return false;
}

}  // namespace qtzemu
