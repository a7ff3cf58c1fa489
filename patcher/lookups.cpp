// Lookups other parts of the system ask of patchers: the patcher holding a
// parameter hub, a patcher's first matching view, obtrusive errors from
// outside code and from messages, iteration on behalf of outside code, and
// a loaded subpatcher by file name.
#include <string>

#include "app/window_list.h"
#include "files/patcher_load_state.h"
#include "object/liveness.h"
#include "patcher/arrangement.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_services.h"
#include "patcher/style.h"
#include "patcher/traversal.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"

using namespace tessel::patcher;
using tessel::object::isLiveObject;

namespace {

// The marker serves only as an identity to compare. A failed lookup is turned back into null, so
// callers need to test for null alone.
void *deviceMarker(t_object *p) {
    void *marker = nullptr;
    if (p && object_obex_lookup(p, gensym("##plugdevice##"), &marker) != KERNEL_ERR_NONE) marker = nullptr;
    return marker;
}

// Copies the text into a string before freeing the buffer, so callers own nothing. No atoms, or a
// failed conversion, give the empty string.
std::string textOf(t_atom_long ac, t_atom *av, int32_t flags) {
    char *text = nullptr;
    t_atom_long size = 0;
    std::string out;
    if (ac > 0 && av && atom_gettext(ac, av, &size, &text, flags) == KERNEL_ERR_NONE && text) out = text;
    sysmem_freeptr(text);
    return out;
}

void *errorMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    std::string text = textOf(ac, av, 0);
    if (!text.empty()) jpatcher_error_obtrusive(&p->ob, nullptr, text.c_str(), nullptr, nullptr, nullptr);
    return nullptr;
}

// The last atom is the link and those before it the message: "bad value ref" posts "bad value"
// with the link "ref". A single atom leaves the message empty, so nothing is posted.
void *errorwithlinkMethod(t_jpatcher *p, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return nullptr;
    std::string message = textOf(ac - 1, av, 2), link = textOf(1, av + ac - 1, 2);
    if (message.empty() || link.empty()) return nullptr;
    jpatcher_error_obtrusive(&p->ob, nullptr, message.c_str(), link.c_str(), nullptr, nullptr);
    return nullptr;
}

// Flag 0x10 offers the patcher itself to the callback before its boxes. A nonzero answer there
// ends the call at once, returning the patcher with result still 0; an answer from the boxes is
// reported through result instead.
void *iterateMethod(t_jpatcher *p, method fn, void *data, t_atom_long flags, t_atom_long *result) {
    if (result) *result = 0;
    if (!fn) return nullptr;
    auto call = reinterpret_cast<t_atom_long (*)(t_object *, void *)>(fn);
    if ((flags & 0x10) && call(&p->ob, data)) return p;
    // The 0x10 bit has been dealt with above and is removed before the flags go to the box
    // traversal.
    t_atom_long answer = traverseBoxes(p, TraversalRecord{fn, data, int32_t(flags & ~0x10), nullptr});
    if (result) *result = answer ? 1 : 0;
    return nullptr;
}

} // namespace

namespace tessel::patcher {
void addLookupMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(errorMethod), "error", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(errorwithlinkMethod), "errorwithlink", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(iterateMethod), "iterate", ATOMTYPE_CANT, 0);
}
} // namespace tessel::patcher

namespace {

// The parent on the hub holder's climb; an associated object that is gone
// is reported and does not count.
t_object *climb(t_object *p) {
    if (t_jpatcher *x = asPatcher(p); x && !x->box && x->assoc && !isLiveObject(x->assoc))
        error("zgetfn (%s): corrupt object", "parentpatcher");
    return jpatcher_findparent(p);
}

} // namespace

// Climbs to the nearest patcher with a marker, then on to the outermost one in an unbroken run of
// the same marker. With parents A, B, C, D where B and C carry one marker and D another, starting
// at A gives C. If no patcher on the way has a marker, the topmost is returned.
t_object *jpatcher_get_hubholder(t_object *p) {
    if (!asPatcher(p)) return nullptr;
    void *marker = deviceMarker(p);
    while (!marker) {
        t_object *parent = climb(p);
        if (!parent) return p;
        p = parent;
        marker = deviceMarker(p);
    }
    // The parent is tested before p moves, so p is still inside the run when the loop ends.
    for (t_object *parent = climb(p); parent && deviceMarker(parent) == marker; parent = climb(p))
        p = parent;
    return p;
}

// Flag 1 asks for a visible view, flag 2 for one that answers getframecomponent_nosearch with
// something nonzero, and flag 4 continues with the parents when no view here fits. Flags 5 thus
// give the first visible view of the patcher or of its closest ancestor that has one.
t_object *jpatcher_findview(t_object *p, t_atom_long flags) {
    // The depth limit ends the climb even if the parent links form a loop.
    for (int depth = 0; p && depth < 256; ++depth) {
        t_jpatcher *x = asPatcher(p);
        if (!x) return nullptr;
        for (t_object *v : viewsOf(x)) {
            if ((flags & 1) && !object_attr_getlong(v, gensym("visible"))) continue;
            if ((flags & 2) && !object_method(v, gensym("getframecomponent_nosearch"))) continue;
            return v;
        }
        if (!(flags & 4)) return nullptr;
        p = jpatcher_findparent(p);
    }
    return nullptr;
}

void jpatcher_error_obtrusive(t_object *p, t_object *x, const char *text, const char *linktext, const char *hyperlink,
                              t_symbol *dontshowid) {
    jpatcher_postobtrusiveerror(p, x, text, nullptr, 0, linktext, hyperlink, dontshowid);
}

// Names are compared as symbol pointers, so filename must be the interned symbol. A null name is
// refused, as it would otherwise match a subpatcher whose filename is null.
t_object *jpatcher_findsubpatcherbyfilename(t_object *p, t_symbol *filename) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !filename) return nullptr;
    struct Find {
        t_symbol *name;
        t_object *found;
    } find{filename, nullptr};
    // The lambda captures nothing; the wanted name and the result travel through the Find record,
    // which lives on this stack frame for the length of the walk.
    auto test = [](void *data, t_object *object) -> t_atom_long {
        auto *f = static_cast<Find *>(data);
        t_jpatcher *sp = asPatcher(object);
        if (sp && sp->filename == f->name) {
            f->found = object;
            return 1;
        }
        return 0;
    };
    walkBoxes(x, BoxWalkRecord{test, &find, kWalkSubpatchers | kWalkSkipEmpty});
    return find.found;
}

// Finds a top patcher by going from each window to its view and on to the view's patcher. A folder
// of 0 accepts the name from anywhere; otherwise the patcher's vol must match as well.
t_object *jpatcher_findopenbyname(const char *name, t_pathid folder) {
    if (!name) return nullptr;
    t_symbol *file = gensym(name);
    t_object *found = nullptr;
    tessel::app::forEachWindowObject([&](t_object *w) {
        // The callback returns nothing and so cannot end the walk; once a match is held, the
        // remaining windows are skipped here and the first match stands.
        if (found || !w || !isLiveObject(w)) return;
        auto *view = static_cast<t_object *>(object_attr_getobj(w, gensym("assoc")));
        // The view is checked for liveness separately, before its patcher attribute is read,
        // because a live window does not prove that its view still exists.
        if (!view || !isLiveObject(view)) return;
        t_jpatcher *p = asPatcher(object_attr_getobj(view, gensym("patcher")));
        if (p && (folder == 0 || p->vol == int32_t(folder)) && p->filename == file && !p->box) found = &p->ob;
    });
    return found;
}

void jpatcher_box_remapstyle(t_object *p, t_object *box) {
    if (!asPatcher(p) || !box) return;
    tessel::patcher::jpatcher_style_repointbox(p, box);
}

// A patcher file was written: every box outside containers whose
// subpatcher was read from it (and is not being edited in place) is told
// to update from the file.
void jpatcher_reloadfileusers(t_symbol *filename) {
    if (!filename) return;
    // The reloads below are loads of their own: what an earlier load left
    // in the loader's record of files being loaded must not refuse them.
    tessel::files::patcherLoadState().loadingNames.clear();
    auto visit = [](t_object *patcher, void *arg) -> t_atom_long {
        auto *name = static_cast<t_symbol *>(arg);
        t_jpatcher *x = asPatcher(patcher);
        // Patchers with collective set are passed over, boxes and all.
        if (!x || x->collective) return 0;
        for (t_object *box : boxesOf(x)) {
            t_object *inner = jbox_get_object(box);
            if (!inner) inner = box; // a box that is its own object
            t_atom_long index = 0;
            // One object can hold several subpatchers; index carries the position from call to
            // call until null ends the loop, so it must start at 0 for each box.
            while (t_object *sub = object_subpatcher(inner, &index, nullptr)) {
                t_jpatcher *sp = asPatcher(sub);
                // Skips an answer that is no patcher or is the patcher being visited, and one
                // under in-place editing, whose changes an update from the file could discard.
                if (!sp || sp == x || sp->editedabstraction) continue;
                if (sp->filename == name || sp->sourcefilename == name)
                    object_method_imp(inner, gensym("pupdate"), box, sub, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
            }
        }
        return 0;
    };
    patcher_eachdo(visit, filename);
}
