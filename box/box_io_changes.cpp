// Changes of a box's inlets and outlets while the box exists: "iosetup"
// after an object was put into a box, and the "dynlet_begin" /
// "dynlet_end" pair around a change of the lists, which holds the kernel's
// global critical section meanwhile (senders walk the lists without a lock)
// and afterwards gives every cord of the box the number its inlet or outlet
// now has, re-sorts the deliveries into the box and redraws it.
//
// The patcher is told "inletoutlet" at the end.
#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace tessel::box {

void renumberBoxCords(t_object *box, bool inlets, bool outlets) {
    t_jpatcher *p = tessel::patcher::patcherOfBox(box);
    if (!p || p->freeingcontents || !p->lines) return;
    for (t_object *o : tessel::patcher::linesOf(p)) {
        t_cord *c = tessel::patcher::asCord(o);
        if (!c || !c->connected) continue;
        if (outlets && c->box1 == box) jpatchline_updateoutletnum(o, 1);
        if (inlets && c->box2 == box) jpatchline_updateinletnum(o, 1);
    }
}

void *boxIosetup(t_jbox *b, t_object *object) {
    t_object *held = object ? object : b->b_object;
    if (held && held != &b->b_ob) {
        t_class *c = object_class(held);
        b->b_drawfirstin = c && !c->no_inlet ? 1 : 0;
    }
    updateContainer(b);
    return nullptr;
}

void *boxDynletBegin(t_jbox *) {
    critical_enter(nullptr);
    return nullptr;
}

void *boxDynletUpdate(t_jbox *b) {
    updateContainer(b);
    renumberBoxCords(&b->b_ob, true, true);
    static t_symbol *const sInletoutlet = gensym("inletoutlet");
    tellPatcher(b, sInletoutlet);
    jbox_redraw(b);
    return nullptr;
}

void *boxDynletEnd(t_jbox *b) {
    boxDynletUpdate(b);
    critical_exit(nullptr);
    return nullptr;
}

} // namespace tessel::box

using namespace tessel::box;

void jbox_adoptnewobject(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return;
    jbox_redraw(b);
    b->b_drawfirstin = 0;
    static t_symbol *const sNewest = gensym("g_tessel_newest");
    auto *made = static_cast<t_object *>(sNewest->s_thing);
    b->b_object = made && tessel::object::isLiveObject(made) ? made : nullptr;
    if (!b->b_object) {
        updateContainer(b);
        return;
    }
    static t_symbol *const sImbed = gensym("imbed");
    if (method imbed = zgetfn(b->b_object, sImbed)) {
        reinterpret_cast<void *(*)(t_object *, t_object *)>(imbed)(b->b_object, box);
        return;
    }
    boxIosetup(b, b->b_object);
}
