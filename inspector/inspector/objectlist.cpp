// The object list of the inspector: a counted block of object pointers and
// what the inspector asks of, or does to, all of its objects at once. The
// value changes go through the editing controller of the objects' patcher,
// so they can be undone.
#include "inspector/inspector/objectlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editing/controller_edits.h"
#include "inspector/inspector/attribute_queries.h"
#include "object/liveness.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/obex.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::inspector {

namespace {

t_class *listClass = nullptr;

void listFree(t_objectlist *x) {
    sysmem_freeptr(x->objects);
    x->objects = nullptr;
    x->count = 0;
}

t_objectlist *make(const std::vector<t_object *> &objects) {
    objectlist_initclass();
    auto *x = static_cast<t_objectlist *>(object_alloc(listClass));
    if (!x) return nullptr;
    x->count = 0;
    x->objects = nullptr;
    if (!objects.empty()) {
        x->objects = reinterpret_cast<t_object **>(sysmem_newptr(objects.size() * sizeof(t_object *)));
        if (!x->objects) {
            object_free(x);
            return nullptr;
        }
        std::copy(objects.begin(), objects.end(), x->objects);
        x->count = t_atom_long(objects.size());
    }
    return x;
}

t_object *objectOfAtom(const t_atom &a, bool pointers) {
    t_object *o = nullptr;
    if (a.a_type == ATOMTYPE_OBJ) o = static_cast<t_object *>(a.a_w.w_obj);
    else if (pointers && a.a_type == ATOMTYPE_LONG) o = reinterpret_cast<t_object *>(intptr_t(a.a_w.w_long));
    return o && object::isLiveObject(o) ? o : nullptr;
}

bool isBox(t_object *o) { return o && class_is_box(object_class(o)); }
bool isPatcher(t_object *o) { return o && object_classname(o) == gensym("jpatcher"); }

// The patcher an object stands in: a box's own, else its "#P" entry; a
// patcher is its own.
t_object *patcherOf(t_object *o) {
    if (!o) return nullptr;
    if (isPatcher(o)) return o;
    if (isBox(o)) return jbox_get_patcher(o);
    t_object *p = nullptr;
    object_obex_lookup(o, gensym("#P"), &p);
    return p;
}

bool inspectableNotUnique(t_object *o, t_symbol *name) {
    return attr_isinspectable(o, name) && !attr_hasattrattr(o, name, "unique");
}

void giveNames(const std::vector<t_symbol *> &names, t_atom_long *count, t_symbol ***out) {
    *count = 0;
    *out = nullptr;
    if (names.empty()) return;
    *out = reinterpret_cast<t_symbol **>(sysmem_newptr(names.size() * sizeof(t_symbol *)));
    if (!*out) return;
    std::copy(names.begin(), names.end(), *out);
    *count = t_atom_long(names.size());
}

std::vector<t_symbol *> inspectableNames(t_object *o) {
    std::vector<t_symbol *> out;
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    if (!o || object_attr_getnames(o, &n, &names) != KERNEL_ERR_NONE) return out;
    for (t_atom_long i = 0; i < n; ++i)
        if (attr_isinspectable(o, names[i])) out.push_back(names[i]);
    sysmem_freeptr(names);
    return out;
}

// Runs the change inside an event context of the object's top patcher, so
// that what the change sets off knows where it comes from.
template <class F> void inPatcherContext(t_object *o, F &&change) {
    t_object *patcher = patcherOf(o);
    t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
    t_eventcontext *ec = eventcontext_new(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 0, top ? top : patcher);
    t_eventcontext *previous = ec ? eventcontext_set(ec) : nullptr;
    change();
    if (ec) {
        eventcontext_set(previous);
        eventcontext_free(ec);
    }
}

} // namespace

void objectlist_initclass() {
    if (listClass) return;
    t_class *c = class_new("objectlist", nullptr, reinterpret_cast<method>(listFree), int32_t(sizeof(t_objectlist)),
                           nullptr, 0);
    class_register(gensym("nobox"), c);
    listClass = c;
}

t_objectlist *objectlist_new(t_atom_long count, t_object **objects) {
    std::vector<t_object *> v;
    for (t_atom_long i = 0; objects && i < count; ++i)
        if (objects[i]) v.push_back(objects[i]);
    return make(v);
}

t_objectlist *objectlist_new_fromatoms(t_atom_long count, t_atom *atoms, bool pointers) {
    std::vector<t_object *> v;
    for (t_atom_long i = 0; atoms && i < count; ++i)
        if (t_object *o = objectOfAtom(atoms[i], pointers)) v.push_back(o);
    return make(v);
}

t_objectlist *objectlist_new_targets(t_objectlist *boxes) {
    std::vector<t_object *> v;
    for (t_atom_long i = 0; boxes && i < boxes->count; ++i) {
        t_object *o = boxes->objects[i];
        t_object *inner = isBox(o) ? jbox_get_object(o) : nullptr;
        v.push_back(inner ? inner : o);
    }
    return make(v);
}

t_object *objectlist_first(t_objectlist *x) { return x && x->count > 0 ? x->objects[0] : nullptr; }

void objectlist_remove(t_objectlist *x, t_object *o) {
    if (!x || !x->objects) return;
    t_object **end = std::remove(x->objects, x->objects + x->count, o);
    x->count = end - x->objects;
}

bool objectlist_contains(t_objectlist *x, t_object *o) {
    return x && x->objects && std::find(x->objects, x->objects + x->count, o) != x->objects + x->count;
}

t_atom *objectlist_toatoms(t_objectlist *x, t_atom_long *count) {
    *count = 0;
    if (!x || x->count == 0) return nullptr;
    auto *a = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(x->count) * sizeof(t_atom)));
    if (!a) return nullptr;
    for (t_atom_long i = 0; i < x->count; ++i) atom_setobj(a + i, x->objects[i]);
    *count = x->count;
    return a;
}

bool objectlist_equal(t_objectlist *a, t_objectlist *b) {
    if (!a || !b) return a == b;
    return a->count == b->count && std::equal(a->objects, a->objects + a->count, b->objects);
}

bool objectlist_matchesatoms(t_objectlist *x, t_atom_long count, t_atom *atoms) {
    if (!x || x->count != count) return false;
    for (t_atom_long i = 0; i < count; ++i)
        if (objectOfAtom(atoms[i], false) != x->objects[i]) return false;
    return true;
}

bool objectlist_matchesset(t_objectlist *x, t_atom_long count, t_atom *atoms) {
    if (!x || x->count != count) return false;
    std::vector<t_object *> mine(x->objects, x->objects + x->count), theirs;
    for (t_atom_long i = 0; i < count; ++i) theirs.push_back(objectOfAtom(atoms[i], false));
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    return mine == theirs;
}

bool objectlist_sameclass(t_objectlist *x) {
    if (!x || x->count == 0) return false;
    t_class *c = object_class(x->objects[0]);
    for (t_atom_long i = 1; i < x->count; ++i)
        if (object_class(x->objects[i]) != c) return false;
    return true;
}

t_symbol *objectlist_getclass(t_objectlist *x) {
    return objectlist_sameclass(x) ? object_classname(x->objects[0]) : gensym("");
}

void objectlist_getcommonattrs(t_objectlist *x, t_atom_long *count, t_symbol ***names) {
    std::vector<t_symbol *> common;
    if (t_object *first = objectlist_first(x)) {
        for (t_symbol *name : inspectableNames(first)) {
            bool everywhere = true;
            for (t_atom_long i = 1; i < x->count && everywhere; ++i)
                everywhere = inspectableNotUnique(x->objects[i], name);
            if (x->count > 1 && attr_hasattrattr(first, name, "unique")) everywhere = false;
            if (everywhere) common.push_back(name);
        }
    }
    giveNames(common, count, names);
}

void objectlist_getinspectableattrs(t_objectlist *x, t_atom_long *count, t_symbol ***names) {
    std::vector<t_symbol *> out;
    if (objectlist_sameclass(x) && !isPatcher(x->objects[0])) out = inspectableNames(x->objects[0]);
    giveNames(out, count, names);
}

void objectlist_setattr(t_objectlist *x, t_symbol *name, t_atom_long count, t_atom *atoms) {
    for (t_atom_long i = 0; x && i < x->count; ++i) {
        t_object *o = x->objects[i];
        if (isPatcher(o)) {
            if (t_object *controller = jpatcher_get_controller(o)) {
                jpatchercontroller_setpatcherattrvalue(controller, name, count, atoms);
                continue;
            }
        }
        inPatcherContext(o, [&] { object_attr_setvalueof(o, name, count, atoms); });
    }
}

void objectlist_setattr_each(t_objectlist *x, t_symbol *name, t_object *controller, t_atom_long count,
                             t_atom *atoms) {
    if (!x || x->count == 0) return;
    t_atom_long n = 0;
    t_atom *targets = objectlist_toatoms(x, &n);
    if (!targets) return;
    if (!controller) {
        // No controller: the change is made, without an undo step.
        for (t_atom_long i = 0; i < x->count; ++i) object_attr_setvalueof(x->objects[i], name, count, atoms);
    } else if (count == 1 && atoms[0].a_type == ATOMTYPE_OBJ &&
               object_classname(atoms[0].a_w.w_obj) == gensym("dictionary")) {
        jpatchercontroller_setattrfromdictionary(controller, name, reinterpret_cast<t_dictionary *>(atoms[0].a_w.w_obj),
                                                 nullptr, n, targets);
    } else {
        jpatchercontroller_setattrforobjects(controller, n, targets, name, -1, count, atoms);
    }
    sysmem_freeptr(targets);
}

t_object *objectlist_addattr(t_objectlist *x, t_symbol *name, t_symbol *type, t_atom_long count, t_atom *atoms) {
    t_object *firstAttr = nullptr;
    for (t_atom_long i = 0; x && i < x->count; ++i) {
        t_object *o = x->objects[i];
        if (object_addattr_atoms(o, name->s_name, type, 0, count, atoms) != KERNEL_ERR_NONE) continue;
        t_atom on;
        atom_setlong(&on, 1);
        object_attr_addattr_atoms(o, name->s_name, "instanceattr", gensym("long"), 0, 1, &on);
        if (i == 0) firstAttr = object_attr_get(o, name);
    }
    return firstAttr;
}

void objectlist_deleteattr(t_objectlist *x, t_symbol *name) {
    for (t_atom_long i = 0; x && i < x->count; ++i) {
        t_object *o = x->objects[i];
        t_object *attr = object_attr_get(o, name);
        if (!attr) continue;
        object_notify(o, gensym("attr_deleted"), attr);
        object_deleteattr(o, name);
    }
}

void objectlist_notifyall(t_objectlist *x, t_symbol *selector, void *data) {
    for (t_atom_long i = 0; x && i < x->count; ++i) object_notify(x->objects[i], selector, data);
}

void objectlist_redraw(t_objectlist *x) {
    for (t_atom_long i = 0; x && i < x->count; ++i)
        if (isBox(x->objects[i])) jbox_redraw(reinterpret_cast<t_jbox *>(x->objects[i]));
}

void objectlist_attach(t_objectlist *x, t_object *client) {
    for (t_atom_long i = 0; x && i < x->count; ++i)
        object_attach_byptr_register(client, x->objects[i], gensym("nobox"));
}

void objectlist_detach(t_objectlist *x, t_object *client) {
    for (t_atom_long i = 0; x && i < x->count; ++i) object_detach_byptr(client, x->objects[i]);
}

} // namespace tessel::inspector
