// From an object to the place where it stands: the patcher view that shows
// the object's patcher (opened on request), its boxes highlighted there, and
// the inspector opened on them. A patcher shown only inside a "bpatcher" box
// is opened in a window of its own rather than answered with the box's view.
// Nothing here posts but the warning of a view gone bad. Main thread only.
#include <vector>

#include "inspector/console/postwindow.h"
#include "kernel/main_thread.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/post.h"

namespace {

// The most objects a highlight takes; further ones are left unmarked.
constexpr long kMostMarkedObjects = 256;


bool live(t_object *o) { return o && tessel::object::isLiveObject(o); }

t_object *obexEntry(t_object *x, const char *key) {
    t_object *found = nullptr;
    return object_obex_lookup(x, gensym(key), &found) == KERNEL_ERR_NONE ? found : nullptr;
}

// The patcher the object stands in; a box is asked through the object in it.
t_object *patcherOf(t_object *x) {
    if (t_object *p = obexEntry(x, "#P")) return p;
    t_class *c = object_class(x);
    const bool isBox = object_classname(x) == gensym("newobj") || (c && (c->flags & CLASS_FLAG_UIOBJECT));
    if (!isBox) return nullptr;
    t_object *inner = jbox_get_object(x);
    return obexEntry(inner && live(inner) ? inner : x, "#P");
}

t_object *askObject(t_object *o, const char *selector) {
    t_object *out = nullptr;
    if (live(o)) object_method(o, gensym(selector), &out);
    return out;
}

// A view a "bpatcher" box hosts: held by a patcher holder, or without a
// window of its own.
bool heldByBpatcher(t_object *view) {
    t_object *holder = askObject(view, "getholder");
    if (holder && live(holder)) {
        t_symbol *cls = object_classname(holder);
        if (cls == gensym("bpatcher_holder") || cls == gensym("jpatcherholder")) return true;
    }
    // A view without a window object answers itself.
    t_object *wind = askObject(view, "getwind");
    return !wind || wind == view;
}

bool insideBpatcher(t_object *patcher) {
    t_object *box = jpatcher_get_box(patcher);
    return box && live(box) && object_classname(box) == gensym("bpatcher");
}

// The association's "openassoc" with the patcher; null when it has none.
t_object *openThroughAssoc(t_object *patcher) {
    t_object *assoc = askObject(patcher, "getassoc");
    if (!live(assoc) || !zgetfn(assoc, gensym("openassoc"))) return nullptr;
    return static_cast<t_object *>(object_method(assoc, gensym("openassoc"), patcher));
}

// The first view of the patcher that is not hosted by a box, or null.
t_object *windowView(t_object *patcher, t_object **firstHeld) {
    const t_atom_long n = object_attr_getlong(patcher, gensym("numviews"));
    for (t_atom_long i = 0; i < n; ++i) {
        auto *v = static_cast<t_object *>(object_method(patcher, gensym("getnthview"), reinterpret_cast<void *>(i)));
        if (!live(v)) continue;
        if (!heldByBpatcher(v)) return v;
        if (!*firstHeld) *firstHeld = v;
    }
    return nullptr;
}

t_object *newWindowView(t_object *patcher) {
    t_atom a;
    atom_setobj(&a, patcher);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
}

void sendTinge(t_object *view, long count, t_object **objects, t_atom *annotation) {
    if (!live(view) || count <= 0 || !objects) return;
    if (count > kMostMarkedObjects) count = kMostMarkedObjects;
    std::vector<t_atom> atoms(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) atom_setobj(&atoms[size_t(i)], objects[i]);
    void *one = reinterpret_cast<void *>(t_atom_long(1));
    object_method(view, gensym("tinge"), reinterpret_cast<void *>(t_atom_long(count)), atoms.data(), annotation, one, one,
                  nullptr);
}

} // namespace

t_object *object_reveal(t_object *x, t_atom_long open) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!live(x)) return nullptr;
    t_object *patcher = patcherOf(x);
    if (!live(patcher)) return nullptr;
    if (!open) return jpatcher_get_firstview(patcher);
    t_object *view = nullptr;
    if (insideBpatcher(patcher)) {
        // Not the box's own view: a window of the patcher's own.
        t_object *firstHeld = nullptr;
        view = windowView(patcher, &firstHeld);
        if (!view) {
            if (t_object *opened = openThroughAssoc(patcher)) return opened;
            view = newWindowView(patcher);
            if (!view) view = firstHeld;
        }
    } else {
        view = jpatcher_get_firstview(patcher);
    }
    if (t_object *opened = openThroughAssoc(patcher)) return opened;
    if (live(view)) {
        if (patcherview_revealintab(view) != KERNEL_ERR_NONE) object_method(view, gensym("vis"));
        return view;
    }
    object_method(patcher, gensym("vis"));
    return jpatcher_get_firstview(patcher);
}

void patcherview_tingeboxes(t_object *view, long count, t_object **objects, t_atom *annotation) {
    sendTinge(view, count, objects, annotation);
}

void object_show(long count, t_object **objects, t_atom *annotation) {
    if (count <= 0 || !objects) return;
    if (t_object *view = object_reveal(objects[0], 1)) patcherview_tingeboxes(view, count, objects, annotation);
}

namespace tessel::inspector {

// The highlight only where a view shows the patcher already.
void object_show_invisible(long count, t_object **objects) {
    if (count <= 0 || !objects) return;
    if (t_object *view = object_reveal(objects[0], 0)) patcherview_tingeboxes(view, count, objects, nullptr);
}

} // namespace tessel::inspector

void object_inspect(long count, t_object **objects) {
    if (count <= 0 || !objects) return;
    t_object *view = object_reveal(objects[0], 1);
    if (!view) return;
    std::vector<t_atom> boxes;
    for (long i = 0; i < count; ++i) {
        t_object *box = live(objects[i]) ? obexEntry(objects[i], "#B") : nullptr;
        if (!box) continue;
        t_atom a;
        atom_setobj(&a, box);
        boxes.push_back(a);
    }
    if (!live(view)) {
        object_warn(nullptr, "method %s called on invalid object", "inspector");
        return;
    }
    object_method_typed(view, gensym("inspector"), t_atom_long(boxes.size()), boxes.empty() ? nullptr : boxes.data(),
                        nullptr);
}

int16_t post_getpos(int16_t *x, int16_t *y) {
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
}
