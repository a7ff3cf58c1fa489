// A view's visibility, activation, lock, title and closing: showing it in
// its window (or without one), hiding it, following the window's
// activation, the title it shows, and the answers its window asks for
// before closing.
#include <juce_gui_basics/juce_gui_basics.h>

#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcherview/box_access.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/translation.h"
#include "tessel/app/workspace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/resolve.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// The notice carries the attribute object itself, so a name the view has no attribute for sends
// nothing.
void notifyAttribute(t_patcherview *v, const char *name) {
    if (t_object *attr = object_attr_get(&v->ob, gensym(name))) object_notify(&v->ob, gensym("attr_modified"), attr);
}

// Boxes without a method for the selector are skipped, so a box opts in by defining one; the view
// is the only argument they get. A view without a patcher tells nobody.
void tellBoxes(t_patcherview *v, const char *selector) {
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    if (!p) return;
    t_symbol *s = gensym(selector);
    for (t_object *box : patcher::boxesOf(p))
        if (object_getmethod(box, s)) object_method(box, s, v);
}

// Without a patcher the count is 0. The tests for exactly 1 in closeMethod and viewInvis then
// fail, while the tests for fewer than 2 in hidewindowMethod and okcloseMethod pass.
t_atom_long patcherCount(t_patcherview *v, const char *name) {
    return v->patcher ? object_attr_getlong(v->patcher, gensym(name)) : 0;
}

bool emptyName(t_symbol *s) { return !s || !*s->s_name; }

// ---- messages ----

void *visMethod(t_patcherview *v) {
    viewVis(v, true);
    return nullptr;
}
void *makefrontmostMethod(t_patcherview *v) {
    viewVis(v, true);
    return nullptr;
}
void *makevisibleMethod(t_patcherview *v) {
    // False reaches the window's "vis" as 0 and skips the whole keyboard focus step in viewVis, so
    // the view appears without taking the focus.
    viewVis(v, false);
    return nullptr;
}
void *invisMethod(t_patcherview *v) {
    viewInvis(v);
    return nullptr;
}

// Any nonzero value counts as 1. A call that changes nothing returns at once, so the boxes hear
// each change of state only once.
void *activateMethod(t_patcherview *v, t_atom_long on) {
    const uint8_t now = on ? 1 : 0;
    if (now == v->active) return nullptr;
    if (now && v->wind) {
        // The window has one command target. The previous one is deactivated before this view
        // takes its place, and only if it is still a live object; when that target is a view, the
        // message runs this same method with 0.
        auto *target = static_cast<t_object *>(object_attr_getobj(v->wind, gensym("commandtarget")));
        if (target && target != &v->ob && object::isLiveObject(target))
            object_method(target, gensym("activate"), nullptr);
        object_attr_setobj(v->wind, gensym("commandtarget"), &v->ob);
    }
    v->active = now;
    if (v->component) {
        // Text editing ends when the view loses activation; viewVis may start it again for the box
        // that is still the edited one.
        if (!now)
            if (BoxComponent *edited = v->component->editingBox()) edited->endTextEditing();
        v->component->repaint();
    }
    // The skip flag works once: windowMethod sets it, and the next real change of activation, on
    // or off, clears it instead of telling the boxes. A closing view does not tell them either.
    if (v->skipactivenotify) {
        v->skipactivenotify = 0;
    } else if (!v->closing) {
        if (t_jpatcher *p = patcher::asPatcher(v->patcher))
            for (t_object *box : patcher::boxesOf(p)) {
                // Only boxes holding an object of class "active" are told, by an int of 1 or 0.
                t_object *held = jbox_get_object(box);
                if (held && object_classname(held) == gensym("active")) {
                    t_atom a;
                    atom_setlong(&a, now);
                    typedmess(held, gensym("int"), 1, &a);
                }
            }
    }
    return nullptr;
}

void *closeMethod(t_patcherview *v) {
    // Set before anything else, because viewInvis hands this flag to the window and activateMethod
    // stays quiet while it is set.
    v->closing = 1;
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    // The patcher goes only with its last view: with numviews at 2, only this view is freed. The
    // count is taken before viewInvis runs.
    bool freePatcher = p && patcherCount(v, "numviews") == 1;
    // A patcher that sits in a box or has a parent, and is marked as an edited abstraction,
    // outlives its last view.
    if (freePatcher && (p->box || jpatcher_findparent(v->patcher)) && p->editedabstraction) freePatcher = false;
    if (freePatcher) tesselworkspace_get();
    // Hiding comes before freeing because viewInvis still needs the view, its patcher and its
    // window. After the free below, v must not be touched.
    viewInvis(v);
    // Freeing the patcher frees its views, this one with them.
    if (freePatcher) object_free(v->patcher);
    else object_free(&v->ob);
    return nullptr;
}

// The patcher's last view is only hidden and can be shown again; with two or more views this one
// is freed, so the caller must not use it afterwards.
void *hidewindowMethod(t_patcherview *v) {
    if (!v->visible) return nullptr;
    if (patcherCount(v, "numviews") < 2) viewInvis(v);
    else object_free(&v->ob);
    return nullptr;
}

// The owner is asked first, and any nonzero answer from it is final. An owner that answers 0 or
// leaves the answer alone hands the decision to the count of window views: one gives 0, two give
// 3.
void *okcloseMethod(t_patcherview *v, t_symbol *text, int16_t *result) {
    if (!result) return nullptr;
    if (v->owner && object_getmethod(v->owner, gensym("okclose"))) {
        int16_t answer = 0;
        object_method(v->owner, gensym("okclose"), text, &answer);
        if (answer != 0) {
            *result = answer;
            return nullptr;
        }
    }
    *result = patcherCount(v, "numwindowviews") < 2 ? 0 : 3;
    return nullptr;
}

t_atom_long forbidcloseMethod(t_patcherview *) { return 0; }

t_atom_long refcountoverrideMethod(t_patcherview *) { return 0; }

void *wcloseMethod(t_patcherview *v) {
    if (!v->wind) return nullptr;
    auto *assoc = static_cast<t_object *>(object_attr_getobj(v->wind, gensym("assoc")));
    // A window associated with some other object is left open; this view closes it only when the
    // association is empty or is the view itself.
    if (!assoc || assoc == &v->ob) object_method(v->wind, gensym("close"));
    return nullptr;
}

// "window" from the patcher: (patcher, sub-command atoms ...) to the window.
void *windowMethod(t_patcherview *v, t_symbol *selector, t_atom_long ac, t_atom *av) {
    // The leading patcher atom is dropped, so (patcher, exec) goes on as the single atom exec. A
    // message with nothing left after that is not forwarded.
    if (ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ) {
        ++av;
        --ac;
    }
    if (!v->wind || ac < 1 || !av) return nullptr;
    // The old value is put back after the call, so a nested "window" message does not clear the
    // flag for the outer one. While it is set, viewInvis sends no "closebang".
    const uint8_t rebuilding = v->rebuildingwind;
    if (v->visible && av[0].a_type == ATOMTYPE_SYM && av[0].a_w.w_sym == gensym("exec")) {
        v->skipactivenotify = 1;
        v->rebuildingwind = 1;
    }
    object_method(v->wind, gensym("window"), selector, reinterpret_cast<void *>(intptr_t(ac)), av);
    v->rebuildingwind = rebuilding;
    return nullptr;
}

void *savewindowMethod(t_patcherview *v, void *binbuf, void *receiver) {
    if (v->wind) object_method(v->wind, gensym("savewindow"), binbuf, receiver);
    return nullptr;
}

void *topmostMethod(t_patcherview *v, void *, t_atom_long on) {
    if (v->wind) object_method(v->wind, gensym("topmost"), nullptr, reinterpret_cast<void *>(intptr_t(on)));
    return nullptr;
}

void *fullscreenMethod(t_patcherview *v, void *, t_atom_long on) {
    if (v->wind) object_method(v->wind, gensym("fullscreen"), nullptr, reinterpret_cast<void *>(intptr_t(on)));
    return nullptr;
}

void *recreateVisMethod(t_patcherview *v) {
    tellBoxes(v, "recreate_vis");
    return nullptr;
}
void *recreateInvisMethod(t_patcherview *v) {
    tellBoxes(v, "recreate_invis");
    return nullptr;
}

// A view has one patcher, so index 0 gives it and every other index gives null.
void *subpatcherMethod(t_patcherview *v, t_atom_long index) { return index == 0 ? v->patcher : nullptr; }

} // namespace

void viewVis(t_patcherview *v, bool toFront) {
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    // The shown count rises only on the step from hidden to visible, matching the -1 in viewInvis.
    // Showing a visible view again repeats the steps below without counting twice.
    if (!v->visible) {
        v->visible = 1;
        if (p) viewShown(v->patcher, +1);
    }
    if (p)
        for (t_object *box : patcher::boxesOf(p)) {
            // A box can have a redraw pending: 1 asks for its contents only, 2 for the whole box,
            // and other values send nothing.
            const int pending = boxPendingRedraw(box);
            if (pending == 1) jpatcher_boxnotify(v->patcher, box, gensym("redrawcontents"));
            else if (pending == 2) jpatcher_boxnotify(v->patcher, box, gensym("redraw"));
        }
    if (v->wind) object_method(v->wind, gensym("vis"), reinterpret_cast<void *>(intptr_t(toFront ? 1 : 0)));
    tellBoxes(v, "patcherview_vis");
    if (v->component) v->component->layoutCanvas();
    bool notify = true;
    if (v->wind && toFront) {
        if (!object_getmethod(v->wind, gensym("focusonvis")) ||
            reinterpret_cast<intptr_t>(object_method(v->wind, gensym("focusonvis"))) == 0) {
            notify = false;
        } else if (v->component) {
            // A box that was being edited takes up its text editing again, and the fallback to the
            // canvas content below then leaves the focus alone.
            if (BoxComponent *edited = v->component->editingBox()) edited->beginTextEditing(nullptr);
            t_object *focus = nullptr;
            // The default focus box may be given by name or by id; the name is tried first.
            if (p && !emptyName(p->defaultfocusbox)) {
                focus = jpatcher_getnamedbox(v->patcher, p->defaultfocusbox);
                if (!focus) focus = jpatcher_getboxbyid(v->patcher, p->defaultfocusbox);
            }
            if (BoxComponent *c = focus ? v->component->getBoxComponent(focus) : nullptr) {
                // A box with a text field passes the focus to the field, so that typing goes there
                // rather than to the box around it.
                if (c->textfieldComponent()) c->textfieldComponent()->grabKeyboardFocus();
                else c->grabKeyboardFocus();
            } else if (!v->component->editingBox() && v->component->isShowing()) {
                v->component->content().grabKeyboardFocus();
            }
        }
    }
    if (!notify) return;
    notifyAttribute(v, "visible");
    if (v->patcher) object_method(v->patcher, gensym("notifytesselworkspacechange"));
}

void viewInvis(t_patcherview *v) {
    // This comes before the visibility test, so it is freed even when the view is already hidden.
    // Clearing the pointer keeps a second call from freeing it again.
    if (v->auxiliary[0]) {
        object_free(v->auxiliary[0]);
        v->auxiliary[0] = nullptr;
    }
    if (!v->visible) return;
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    // Only the last window view stores its place as the patcher's default rectangle. It is read
    // while the window is still up.
    if (p && patcherCount(v, "numwindowviews") == 1) {
        t_rect r{0, 0, 0, 0};
        if (object_attr_get_rect(&v->ob, gensym("rect"), &r) == KERNEL_ERR_NONE) {
            p->defrect[0] = r.x;
            p->defrect[1] = r.y;
            p->defrect[2] = r.width;
            p->defrect[3] = r.height;
        }
    }
    if (v->owner) object_method(v->owner, gensym("patcherview_invis"), v);
    // "closebang" is withheld while the window is being rebuilt and for windows of class
    // "loomwind"; a view without a window does send it.
    if (!v->rebuildingwind && !(v->wind && object_classname(v->wind) == gensym("loomwind")) && v->patcher)
        object_method(v->patcher, gensym("closebang"));
    // Cleared before the window is hidden, so that a call back into viewInvis from there returns
    // early and the shown count drops only once.
    v->visible = 0;
    if (p) viewShown(v->patcher, -1);
    if (v->ownswind && v->wind) {
        juce::Component *top = v->component ? v->component->getTopLevelComponent() : nullptr;
        // The bounds are kept over the window's "invis" and put back only if the component still
        // sits in the same top-level component; the old pointer is compared before it is used.
        const juce::Rectangle<int> kept = top ? top->getBounds() : juce::Rectangle<int>();
        object_method(v->wind, gensym("invis"), reinterpret_cast<void *>(intptr_t(v->closing)));
        if (top && v->component && v->component->getTopLevelComponent() == top) top->setBounds(kept);
    }
    tellBoxes(v, "patcherview_invis");
    notifyAttribute(v, "visible");
    if (v->tempwindows) {
        object_free(v->tempwindows);
        v->tempwindows = nullptr;
    }
    saveToolbarPins(v);
    if (v->patcher) object_method(v->patcher, gensym("notifytesselworkspacechange"));
}

void setViewLocked(t_patcherview *v, bool locked) {
    const uint8_t now = locked ? 1 : 0;
    if (v->locked == now) return;
    v->locked = now;
    if (v->component) v->component->updateForLockAndPresentation(true);
    notifyAttribute(v, "locked");
    // The title has to be announced too, because viewTitle gives an untitled patcher a different
    // title when locked.
    announceTitle(v);
}

// The first source that applies wins: the owner's title attribute, the view's own title, the
// patcher's title, then its name.
t_symbol *viewTitle(t_patcherview *v) {
    if (v->owner && object_attr_get(v->owner, gensym("title"))) return object_attr_getsym(v->owner, gensym("title"));
    if (v->title) return v->title;
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    if (!p) return gensym("");
    t_symbol *title = p->title;
    bool fromName = false;
    if (emptyName(title)) {
        title = p->name;
        fromName = true;
    }
    const char *text = title ? title->s_name : "";
    // Only a title taken from the name gets brackets: a boxed patcher named foo shows [foo], a
    // nameless one the translated "sub patch" in brackets. The buffer holds names of up to 1021
    // characters with both brackets.
    if (fromName && p->box && !p->editedabstraction) {
        char shown[1024];
        std::snprintf(shown, sizeof shown, "[%s]", *text ? text : symbol_tr(gensym("sub patch"))->s_name);
        return gensym(shown);
    }
    // A patcher with neither title nor name shows an empty title while locked outside
    // presentation, and the translated "sub patch" otherwise.
    if (!*text && !(v->locked && !v->presentation)) return symbol_tr(gensym("sub patch"));
    return gensym(text);
}

void announceTitle(t_patcherview *v) {
    notifyAttribute(v, "title");
    if (v->patcher) object_method(v->patcher, gensym("notifytesselworkspacechange"));
}

void addVisibilityMessages(t_class *c) {
    // Messages of this type carry untyped arguments, and the table stores plain method pointers.
    // Nothing checks a signature, so changing a function's parameters means changing its callers
    // too.
    constexpr int kCant = ATOMTYPE_CANT;
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {M(visMethod), "vis"},
        {M(makevisibleMethod), "makevisible"},
        {M(makefrontmostMethod), "makefrontmost"},
        {M(invisMethod), "invis"},
        {M(activateMethod), "activate"},
        {M(closeMethod), "close"},
        {M(hidewindowMethod), "hidewindow"},
        {M(okcloseMethod), "okclose"},
        {M(forbidcloseMethod), "forbidclose"},
        {M(refcountoverrideMethod), "refcountoverride"},
        {M(wcloseMethod), "wclose"},
        {M(savewindowMethod), "savewindow"},
        {M(topmostMethod), "topmost"},
        {M(fullscreenMethod), "fullscreen"},
        {M(recreateVisMethod), "recreate_vis"},
        {M(recreateInvisMethod), "recreate_invis"},
        {M(subpatcherMethod), "subpatcher"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, kCant, 0);
    // Registered apart from the table because it takes a selector and a counted list of atoms.
    class_addmethod(c, M(windowMethod), "window", ATOMTYPE_GIMME, 0);
}

} // namespace tessel::patcherview
