// The patcher model's services to the kernel: the patcher an object stands
// in, the top patcher, the outlets-disabled byte (a side table), obtrusive
// errors (listed in the nearest patcher whose window can show them, posted
// as console errors when none can), the removal of the cords of an outlet or
// inlet, and the order of tabs.
//
// Obtrusive errors go to the nearest patcher, itself or above, that has a
// visible framed view, as dictionaries in its errorlist; without such a view
// they are posted on the console (an entry whose owner waits for its
// dismissal stays listed in the patcher itself).
#include "patcher/patcher_services.h"

#include "object/patcher_place.h"
#include "patcher/arrangement.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/tabs.h"
#include "box/box_internal.h"
#include "tessel/kernel/linklist.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "kernel/inlet.h"
#include "kernel/patcher_services.h"
#include "kernel/outlet.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::patcher {

namespace {

// The box a patcher tab stands for, or null.
t_object *boxOfTab(t_object *tab) {
    PatcherTab *t = asTab(tab);
    t_jpatcher *p = t ? asPatcher(t->tabpatcher) : nullptr;
    return p ? p->box : nullptr;
}

// Bound on the chain of containing patchers, so a damaged chain that loops
// still ends.
constexpr int kMaxNesting = 256;

// The patchers whose outlets are disabled. Read by senders only while an
// overflow is outstanding, so a lock is affordable.
std::mutex disabledLock;
std::vector<t_object *> disabledPatchers;

// Errors held for objects that are not patchers (the kernel's stand-ins
// for patchers); a patcher keeps its own list in `errorlist`.
struct PendingError {
    t_object *patcher;
    t_object *reporter;
    t_object *owner;
    t_atom_long param;
    std::string text;
};
std::mutex errorsLock;
std::vector<PendingError> pendingErrors;

void tellDismissed(t_object *owner, t_atom_long param) {
    if (owner && object::isLiveObject(owner))
        object_method_imp(owner, gensym("errordismissed"), reinterpret_cast<void *>(intptr_t(param)), nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr);
}

t_dictionary *errorEntry(t_jpatcher *p, t_atom_long index) {
    return p->errorlist ? static_cast<t_dictionary *>(linklist_getindex(p->errorlist, index)) : nullptr;
}

bool listsMessage(t_jpatcher *p, const char *text) {
    if (!p->errorlist) return false;
    for (t_object *o : listElements(p->errorlist)) {
        const char *message = nullptr;
        if (dictionary_getstring(reinterpret_cast<t_dictionary *>(o), gensym("message"), &message) == KERNEL_ERR_NONE &&
            message && std::strcmp(message, text) == 0)
            return true;
    }
    return false;
}

// The patcher that shows an error posted in p: the nearest patcher, p or
// above, with a visible framed view; null when there is none. A view found
// for another patcher restarts the search there, until it settles.
t_jpatcher *errorHolder(t_jpatcher *p, t_object **view) {
    for (int depth = 0; p && depth < kMaxNesting; ++depth) {
        t_object *v = jpatcher_findview(&p->ob, 7);
        if (!v) return nullptr;
        t_jpatcher *owner = asPatcher(object_attr_getobj(v, gensym("patcher")));
        if (!owner || owner == p) {
            *view = v;
            return p;
        }
        p = owner;
    }
    return nullptr;
}

void appendText(t_dictionary *d, const char *key, const char *text) {
    if (text) dictionary_appendstring(d, gensym(key), text);
}

// The full post on the main thread.
void postNow(t_object *patcher, t_object *reporter, const char *text, t_object *owner, t_atom_long param,
             const char *linktext, const char *hyperlink, t_symbol *dontshowid) {
    t_jpatcher *p = asPatcher(patcher);
    if (!p) {
        // Not a patcher: held aside so that a dismissal still reaches the owner.
        std::lock_guard<std::mutex> g(errorsLock);
        for (const PendingError &e : pendingErrors)
            if (e.patcher == patcher && e.text == text) return;
        pendingErrors.push_back(PendingError{patcher, reporter, owner, param, text});
        object_error(reporter, "%s", text);
        return;
    }
    t_object *view = nullptr;
    t_jpatcher *holder = errorHolder(p, &view);
    if (!holder) {
        if (listsMessage(p, text)) return;
        object_error(reporter, "%s", text);
        // An owner waits to hear of the dismissal (the send guard keeps the
        // patcher silent until then): the entry stays with the patcher, so
        // that its dismissal or the patcher's end still tells the owner.
        if (!owner) return;
        holder = p;
    }
    if (!holder->errorlist) holder->errorlist = linklist_new();
    if (!holder->errorlist || listsMessage(holder, text)) return;
    t_dictionary *d = dictionary_new();
    if (!d) return;
    dictionary_appendobject_flags(d, gensym("object"), reporter, COLLFLAG_REF);
    if (owner) dictionary_appendobject_flags(d, gensym("owner"), owner, COLLFLAG_REF);
    dictionary_appendlong(d, gensym("param"), param);
    appendText(d, "message", text);
    appendText(d, "linktext", linktext);
    appendText(d, "hyperlink", hyperlink);
    if (dontshowid) dictionary_appendsym(d, gensym("dontshowid"), dontshowid);
    linklist_append(holder->errorlist, d);
    if (!view) return;
    jpatcher_patchernotify(&holder->ob, gensym("obtrusiveerror"));
    object_method_imp(view, gensym("vis"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

t_symbol *symOrNull(const t_atom *a) {
    t_symbol *s = atom_getsym(a);
    return s && *s->s_name ? s : nullptr;
}

// A post from another thread, replayed on the main thread; the kernel drops
// it when the patcher goes first.
void *deferredPost(t_object *patcher, t_symbol *text, t_atom_long ac, t_atom *av) {
    if (ac < 6 || !av) return nullptr;
    auto live = [](void *o) { return o && object::isLiveObject(o) ? static_cast<t_object *>(o) : nullptr; };
    t_symbol *link = symOrNull(av + 3), *hyper = symOrNull(av + 4);
    postNow(patcher, live(atom_getobj(av)), text->s_name, live(atom_getobj(av + 1)), atom_getlong(av + 2),
            link ? link->s_name : nullptr, hyper ? hyper->s_name : nullptr, symOrNull(av + 5));
    return nullptr;
}

} // namespace

t_object *patcherOfObject(t_object *x) {
    if (!x || !object::isLiveObject(x)) return nullptr;
    if (t_jpatcher *p = patcherOfBox(x)) return &p->ob;
    void *box = nullptr;
    if (object_obex_lookup(x, gensym("#B"), &box) == KERNEL_ERR_NONE && box)
        if (t_jpatcher *p = patcherOfBox(static_cast<t_object *>(box))) return &p->ob;
    return nullptr;
}

t_object *topPatcherOfObject(t_object *patcher) {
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
        t_object *outer = object::obexPatcher(top);
        if (!outer || outer == top) break;
        top = outer;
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

void postObtrusiveError(t_object *patcher, t_object *reporter, const char *text) {
    jpatcher_postobtrusiveerror(patcher, reporter, text, nullptr, 0, nullptr, nullptr, nullptr);
}

} // namespace tessel::patcher

void jpatcher_postobtrusiveerror(t_object *patcher, t_object *reporter, const char *text, t_object *owner,
                                 t_atom_long param, const char *linktext, const char *hyperlink,
                                 t_symbol *dontshowid) {
    if (!text) return;
    if (systhread_ismainthread()) {
        tessel::patcher::postNow(patcher, reporter, text, owner, param, linktext, hyperlink, dontshowid);
        return;
    }
    t_atom av[6];
    atom_setobj(av, reporter);
    atom_setobj(av + 1, owner);
    atom_setlong(av + 2, param);
    atom_setsym(av + 3, gensym(linktext ? linktext : ""));
    atom_setsym(av + 4, gensym(hyperlink ? hyperlink : ""));
    atom_setsym(av + 5, dontshowid ? dontshowid : gensym(""));
    defer_low(patcher, reinterpret_cast<method>(tessel::patcher::deferredPost), gensym(text), 6, av);
}

namespace tessel::patcher {

bool dismissFirstObtrusiveError(t_object *patcher) {
    if (t_jpatcher *p = asPatcher(patcher)) {
        t_dictionary *first = errorEntry(p, 0);
        if (!first) return false;
        t_object *owner = nullptr;
        t_atom_long param = 0;
        dictionary_getobject(first, gensym("owner"), &owner);
        dictionary_getlong(first, gensym("param"), &param);
        // Out of the list before the owner hears of it: an answer may post
        // a new error or free the owner.
        linklist_chuckindex(p->errorlist, 0);
        object_free(first);
        tellDismissed(owner, param);
        return true;
    }
    PendingError first{};
    {
        std::lock_guard<std::mutex> g(errorsLock);
        auto it = std::find_if(pendingErrors.begin(), pendingErrors.end(),
                               [patcher](const PendingError &e) { return e.patcher == patcher; });
        if (it == pendingErrors.end()) return false;
        first = *it;
        pendingErrors.erase(it);
    }
    tellDismissed(first.owner, first.param);
    return true;
}

int32_t dismissObtrusiveErrors(t_object *patcher) {
    int32_t n = 0;
    while (dismissFirstObtrusiveError(patcher)) ++n;
    if (t_jpatcher *p = asPatcher(patcher); p && p->errorlist) {
        object_free(p->errorlist);
        p->errorlist = nullptr;
    }
    return n;
}

int32_t pendingObtrusiveErrors(t_object *patcher) {
    if (t_jpatcher *p = asPatcher(patcher)) return p->errorlist ? int32_t(linklist_getsize(p->errorlist)) : 0;
    std::lock_guard<std::mutex> g(errorsLock);
    return int32_t(std::count_if(pendingErrors.begin(), pendingErrors.end(),
                                 [patcher](const PendingError &e) { return e.patcher == patcher; }));
}

void freeLinesConnectedTo(t_object *patcher, t_object *box, void *outletOrInlet) {
    if (!patcher || !object::isLiveObject(patcher)) return;
    object_method_imp(patcher, gensym("freelinesconnectedto"), box, nullptr, outletOrInlet, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

namespace {

// The patcher, or the first patcher above it that is not shown through a
// box, has views.
bool shownSomewhere(t_jpatcher *p) {
    for (int depth = 0; p && depth < kMaxNesting; ++depth) {
        if (p->views && linklist_getsize(p->views) > 0) return true;
        if (!p->box) return false;
        p = patcherOfBox(p->box);
    }
    return false;
}

// The inlet or outlet itself, taken off its owner the way the kernel does;
// its own removal finds no cords left.
void freeInletOrOutlet(void *x) {
    if (tessel::kernel::isOutlet(x)) outlet_delete(static_cast<t_outlet *>(x));
    else if (tessel::kernel::isInlet(x)) inlet_delete(static_cast<t_inlet *>(x));
}

} // namespace

void *freelinesconnectedtoMethod(t_jpatcher *p, t_object *box, void *flag, void *outletOrInlet) {
    if (!outletOrInlet) return nullptr;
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
    if (!flag) return nullptr;
    // With the flag the inlet or outlet goes too and the box's remaining
    // cords follow their new numbers. A box finds its patcher through its
    // object extension each time, so there is no cached pointer to renew.
    freeInletOrOutlet(outletOrInlet);
    freedInletOrOutlet(p, box);
    if (shownSomewhere(patcherOfBox(box) ? patcherOfBox(box) : p) && p->redrawqelem)
        object_method(p->redrawqelem, gensym("set"));
    return nullptr;
}

int32_t jpatcher_tabcompare(t_object *a, t_object *b) {
    t_object *boxA = boxOfTab(a);
    if (!boxA) return 1;
    t_object *boxB = boxOfTab(b);
    if (!boxB) return 0;
    t_jbox *ba = tessel::box::asBox(boxA), *bb = tessel::box::asBox(boxB);
    if (!ba || !bb) return 1;
    const t_rect &ra = ba->b_patching_rect, &rb = bb->b_patching_rect;
    if (ra.x != rb.x) return ra.x < rb.x ? 1 : 0;
    return ra.y < rb.y ? 1 : 0;
}

// The cord whose connection the message tracer stops at: one of the
// outlet's owner's patcher that joins the outlet to that receiver.
static t_object *cordOfConnection(t_outlet *outlet, t_object *receiver) {
    t_jpatcher *p = outlet ? asPatcher(patcherOfObject(outlet->owner)) : nullptr;
    if (!p) return nullptr;
    for (t_object *o : linesOf(p))
        if (t_cord *c = asCord(o); c && c->outlet == outlet && c->inlet == receiver) return o;
    return nullptr;
}

void installKernelServices() {
    kernel::PatcherServices &s = kernel::patcherServices();
    s.patcherOfObject = patcherOfObject;
    s.topPatcherOfObject = topPatcherOfObject;
    s.outletsDisabled = outletsDisabled;
    s.setOutletsDisabled = setOutletsDisabled;
    s.postObtrusiveError = postObtrusiveError;
    s.postOwnedObtrusiveError = [](t_object *patcher, t_object *reporter, const char *text, t_object *owner) {
        jpatcher_postobtrusiveerror(patcher, reporter, text, owner, 0, nullptr, nullptr, nullptr);
    };
    s.freeLinesConnectedTo = freeLinesConnectedTo;
    s.tabCompare = jpatcher_tabcompare;
    s.cordOfConnection = cordOfConnection;
}

} // namespace tessel::patcher
