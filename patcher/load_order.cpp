// The load and close order of a patcher's objects: the load pass (presets,
// then every ordinary object, then the load-time emitters, once per pass of
// the main-thread pump), the close message, the close pass that sends
// "freebang" once (inner patchers first), and the end of a patcher of the
// older text form, which queues it for its load pass.
#include "box/box_internal.h"
#include "files/load_services.h"
#include "kernel/dispatch.h"
#include "kernel/qelem.h"
#include "object/liveness.h"
#include "patcher/param_hooks.h"
#include "patcher/patcher_internal.h"
#include "tessel/patcher/param_hooks.h"
#include "patcher/patcher_methods.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using tessel::box::asBox;
using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {

t_object *innerOf(t_object *box) {
    t_jbox *b = asBox(box);
    return b ? b->b_object : nullptr;
}

// Boxes are told apart by the class of the object they hold, else their own.
t_symbol *kindOf(t_object *box) {
    t_object *inner = innerOf(box);
    return object_classname(inner ? inner : box);
}

bool isEmitter(t_symbol *kind) {
    return kind == gensym("loadbang") || kind == gensym("loadmess") || kind == gensym("patcherargs");
}

// The box's own "loadbang" when it has one, else its object's.
void loadbangBox(t_object *box) {
    static t_symbol *const sLoadbang = gensym("loadbang");
    if (!isLiveObject(box)) return;
    if (method m = zgetfn(box, sLoadbang)) {
        m(box);
        return;
    }
    t_object *inner = innerOf(box);
    if (inner && isLiveObject(inner))
        if (method m = zgetfn(inner, sLoadbang)) m(inner);
}

template <class Which> void loadbangPhase(t_jpatcher *p, Which which) {
    for (t_object *box : boxesOf(p))
        if (isLiveObject(box) && which(kindOf(box))) loadbangBox(box);
}

void notifyClients(t_jpatcher *p, const char *what) { object_notify(p, gensym(what), nullptr); }

} // namespace

void patcherPop(t_jpatcher *p, t_atom_long show) {
    gensym("#P")->s_thing = p->parentpatcher;
    gensym("#B")->s_thing = p->parentbox;
    if (show && !subpatcherShowingInhibited()) patcherShow(p);
    p->importing = 0;
    if (auto *f = static_cast<LegacyFont *>(p->legacyfont)) f->number = -1;
    if (auto enqueue = files::loadbangQueue().enqueue) enqueue(&p->ob);
    gensym("g_tessel_newest")->s_thing = p;
    // And the thread's own newest object, which a file of the older text
    // form answers with: its last line, "pop", gives the patcher.
    tessel::kernel::setNewestObject(p);
}

void *loadbangMethod(t_jpatcher *x) {
    jpatcher_loadbang(&x->ob);
    return nullptr;
}

void *closebangMethod(t_jpatcher *x) {
    jpatcher_closebang(&x->ob);
    return nullptr;
}

void *popMethod(t_jpatcher *x, t_atom_long show) {
    patcherPop(x, show);
    return x;
}

void *getnextloadbangMethod(t_jpatcher *x, t_object **out) {
    if (out) *out = x->nextloadbang;
    return nullptr;
}

void *setnextloadbangMethod(t_jpatcher *x, t_object *next) {
    x->nextloadbang = next;
    return nullptr;
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatcher_loadbang(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    auto pass = int32_t(tessel::kernel::servicePassCount());
    if (p->loadbangpass == pass) return;
    p->loadbangpass = pass;
    notifyClients(p, "loadbang_start");
    notifyClients(p, "loadbang_parameter");
    notifyClients(p, "loadbang_pattr");
    loadbangPhase(p, [](t_symbol *k) { return k == gensym("preset"); });
    notifyClients(p, "loadbang_internal");
    loadbangPhase(p, [](t_symbol *k) { return k != gensym("preset") && !isEmitter(k); });
    notifyClients(p, "loadbang_loadbang");
    loadbangPhase(p, [](t_symbol *k) { return isEmitter(k); });
    notifyClients(p, "loadbang_end");
    // A current snapshot is restored now, and its restore tells the
    // patcher's objects it is over; with none they are told here.
    if (restoreCurrentSnapshot(p)) return;
    notifyClients(p, "aftersnapshotrestore");
    for (t_object *box : boxesOf(p)) jpatcher_box_aftersnapshotrestore(box);
}

void jpatcher_closebang(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    static t_symbol *const sClosebang = gensym("closebang"), *const sBang = gensym("bang");
    for (t_object *box : boxesOf(p)) {
        t_object *inner = innerOf(box);
        if (!inner || !isLiveObject(inner)) continue;
        if (method m = zgetfn(inner, sClosebang))
            reinterpret_cast<void *(*)(t_object *, t_symbol *)>(m)(inner, sBang);
    }
}

void jpatcher_closepass(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p || p->closed) return;
    auto boxes = boxesOf(p);
    for (t_object *box : boxes) {
        t_object *inner = innerOf(box);
        if (!inner || !isLiveObject(inner)) continue;
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(inner, &index, nullptr))
            if (sub != po) jpatcher_closepass(sub);
    }
    static t_symbol *const sFreebang = gensym("freebang");
    for (t_object *box : boxes) {
        t_object *inner = innerOf(box);
        if (!inner) continue;
        // zgetfn reports an object that is not one ("corrupt object").
        if (method m = zgetfn(inner, sFreebang)) m(inner);
    }
    p->closed = 1;
}
