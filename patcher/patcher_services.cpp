// The patcher model's services to the kernel: the patcher an object stands
// in, the top patcher, the outlets-disabled byte (a side table), obtrusive
// errors (kept per patcher and posted as console errors while no window
// shows a patcher), the removal of the cords of an outlet or inlet, and the
// order of tabs (no tab has a box yet, so every tab compares as first).
#include "patcher/patcher_services.h"

#include "patcher/arrangement.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "tessel/kernel/linklist.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::patcher {

namespace {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The box a patcher tab stands for; none until the patcher model exists.
t_object *boxOfTab(t_object *) { return nullptr; }

// A box's "patching_rect"; left at zero until boxes carry the attribute.
void patchingRect(t_object *, Rect &) {}

// Bound on the chain of containing patchers, so a damaged chain that loops
// still ends.
constexpr int kMaxNesting = 256;

// The patchers whose outlets are disabled. Read by senders only while an
// overflow is outstanding, so a lock is affordable.
std::mutex disabledLock;
std::vector<t_object *> disabledPatchers;

struct PendingError {
    t_object *patcher;
    t_object *reporter;
    t_object *owner;
    t_atom_long param;
    std::string text, linktext, hyperlink;
    t_symbol *dontshowid;
};
std::mutex errorsLock;
std::vector<PendingError> pendingErrors;

} // namespace

t_object *patcherOfObject(t_object *x) {
    if (!x || !object::isLiveObject(x)) return nullptr;
    if (t_jpatcher *p = patcherOfBox(x)) return &p->ob;
    void *box = nullptr;
    if (object_obex_lookup(x, gensym("#B"), &box) == KERNEL_ERR_NONE && box)
        if (t_jpatcher *p = patcherOfBox(static_cast<t_object *>(box))) return &p->ob;
    return nullptr;
}

t_object *jpatcher_get_toppatcher(t_object *patcher) {
    if (t_jpatcher *p = asPatcher(patcher)) {
        for (int i = 0; i < kMaxNesting; ++i) {
            t_jpatcher *up = parentOf(p);
            if (!up || up == p) break;
            p = up;
        }
        return &p->ob;
    }
    t_object *top = patcher;
    for (int i = 0; top && i < kMaxNesting; ++i) {
        void *outer = nullptr;
        if (!object::isLiveObject(top) || object_obex_lookup(top, gensym("#P"), &outer) != KERNEL_ERR_NONE ||
            !outer || outer == top || !object::isLiveObject(outer))
            break;
        top = static_cast<t_object *>(outer);
    }
    return top;
}

bool outletsDisabled(t_object *patcher) {
    if (!patcher) return false;
    std::lock_guard<std::mutex> g(disabledLock);
    return std::find(disabledPatchers.begin(), disabledPatchers.end(), patcher) != disabledPatchers.end();
}

bool setOutletsDisabled(t_object *patcher, bool on) {
    if (!patcher) return false;
    std::lock_guard<std::mutex> g(disabledLock);
    auto it = std::find(disabledPatchers.begin(), disabledPatchers.end(), patcher);
    bool present = it != disabledPatchers.end();
    if (on == present) return false;
    if (on) disabledPatchers.push_back(patcher);
    else disabledPatchers.erase(it);
    return true;
}

void postObtrusiveError(t_object *, t_object *reporter, const char *text) { object_error(reporter, "%s", text); }

void jpatcher_postobtrusiveerror(t_object *patcher, t_object *reporter, const char *text, t_object *owner,
                                 t_atom_long param, const char *linktext, const char *hyperlink,
                                 t_symbol *dontshowid) {
    if (!text) return;
    {
        std::lock_guard<std::mutex> g(errorsLock);
        for (const PendingError &e : pendingErrors)
            if (e.patcher == patcher && e.text == text) return;
        pendingErrors.push_back(PendingError{patcher, reporter, owner, param, text, linktext ? linktext : "",
                                             hyperlink ? hyperlink : "", dontshowid});
    }
    object_error(reporter, "%s", text);
}

int32_t dismissObtrusiveErrors(t_object *patcher) {
    std::vector<PendingError> dismissed;
    {
        std::lock_guard<std::mutex> g(errorsLock);
        auto split = std::stable_partition(pendingErrors.begin(), pendingErrors.end(),
                                           [patcher](const PendingError &e) { return e.patcher != patcher; });
        dismissed.assign(split, pendingErrors.end());
        pendingErrors.erase(split, pendingErrors.end());
    }
    // The owners are told after the list's lock is left: an owner may free
    // itself, or post a new error, in its answer.
    for (const PendingError &e : dismissed)
        if (e.owner && object::isLiveObject(e.owner))
            object_method_imp(e.owner, gensym("errordismissed"), reinterpret_cast<void *>(intptr_t(e.param)), nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return int32_t(dismissed.size());
}

bool dismissFirstObtrusiveError(t_object *patcher) {
    PendingError first{};
    {
        std::lock_guard<std::mutex> g(errorsLock);
        auto it = std::find_if(pendingErrors.begin(), pendingErrors.end(),
                               [patcher](const PendingError &e) { return e.patcher == patcher; });
        if (it == pendingErrors.end()) return false;
        first = *it;
        pendingErrors.erase(it);
    }
    if (first.owner && object::isLiveObject(first.owner))
        object_method_imp(first.owner, gensym("errordismissed"), reinterpret_cast<void *>(intptr_t(first.param)), nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return true;
}

int32_t pendingObtrusiveErrors(t_object *patcher) {
    std::lock_guard<std::mutex> g(errorsLock);
    return int32_t(std::count_if(pendingErrors.begin(), pendingErrors.end(),
                                 [patcher](const PendingError &e) { return e.patcher == patcher; }));
}

void freeLinesConnectedTo(t_object *patcher, t_object *box, void *outletOrInlet) {
    if (!patcher || !object::isLiveObject(patcher)) return;
    object_method_imp(patcher, gensym("freelinesconnectedto"), box, nullptr, outletOrInlet, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

void *freelinesconnectedtoMethod(t_jpatcher *p, t_object *box, void *flag, void *outletOrInlet) {
    if (!p->lines || !outletOrInlet) return nullptr;
    // With the flag the inlet or outlet itself goes too and the box's
    // remaining cords follow their new numbers.
    struct FollowUp {
        t_jpatcher *p;
        t_object *box;
        bool on;
        ~FollowUp() {
            if (on) freedInletOrOutlet(p, box);
        }
    } followUp{p, box, flag != nullptr};
    // A cord left on an outlet or inlet that goes would keep a pointer to it.
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        if (!c) continue;
        bool fromIt = c->box1 == box && c->outlet == outletOrInlet;
        bool intoIt = c->box2 == box && c->inlet == outletOrInlet;
        if (!fromIt && !intoIt) continue;
        linklist_chuckobject(p->lines, c);
        object_free(c);
    }
    return nullptr;
}

int32_t jpatcher_tabcompare(t_object *a, t_object *b) {
    t_object *boxA = boxOfTab(a);
    if (!boxA) return 1;
    t_object *boxB = boxOfTab(b);
    if (!boxB) return 0;
    Rect ra, rb;
    patchingRect(boxA, ra);
    patchingRect(boxB, rb);
    if (ra.x != rb.x) return ra.x < rb.x ? 1 : 0;
    return ra.y < rb.y ? 1 : 0;
}

} // namespace tessel::patcher
