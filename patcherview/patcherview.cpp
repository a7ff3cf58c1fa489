// The patcher view ("patcherview"): one view of one patcher, binding it to
// its editing canvas and the window object that shows it. This file holds
// the class with its attributes, the making and freeing of a view, and the
// exported view functions; visibility, notifications and geometry are the
// neighbouring files.
//
// Every road that makes a patcher visible ends in jpatcher_show, which makes
// a view with a window when no view has one of its own; without a display the
// window object has no toolkit window and the patcher runs headless. The view
// turns its patcher's notifications ("boxnotify", "linenotify",
// "patchernotify") into canvas operations (canvas_components.cpp). Every
// "does the owner answer this" test of the view goes through realMethod:
// objects answer every name they lack with the method that only answers
// false, which must not count as the owner's opinion.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

#include "dataview/sidebar/drawer_controller.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcherview/attribute_output.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"
#include "object/method_cast.h"
#include "uikit/font_panel.h"

namespace tessel::patcherview {

namespace {

// Null until patcherviewInitClass has built and registered the class. asView answers null for
// every pointer until then, and viewNew allocates from it.
t_class *theClass = nullptr;
// Counted up as the last step of viewNew and down in viewFree, so a view whose making was refused
// does not count. Every change is followed by publishCount.
int32_t liveViews = 0;

void publishCount() { tesseldebug_set("patcherview_instances", "l", t_atom_long(liveViews)); }

// ---- attributes ----

t_max_err setVisible(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // The setter writes no field itself: showing and hiding are left whole to viewVis and
    // viewInvis, and any non-zero number means show.
    if (atom_getlong(av)) viewVis(v, true);
    else viewInvis(v);
    return KERNEL_ERR_NONE;
}

// The lock changes only through the view's own lock operation.
t_max_err setLocked(t_patcherview *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_NONE; }

// The flag is stored before the canvas updates and the title is announced, so both run with the
// new mode in place. A view without a canvas still keeps the flag.
t_max_err setPresentation(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    v->presentation = atom_getlong(av) ? 1 : 0;
    if (v->component) v->component->updateForLockAndPresentation(true);
    announceTitle(v);
    return KERNEL_ERR_NONE;
}

// The canvas holds the zoom and the view keeps no copy, so a view without a canvas answers 1.0.
t_max_err getZoomfactor(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    const double z = v->component ? v->component->zoom().zoom : 1.0;
    return answerDoubles(ac, av, &z, 1);
}

// Without a canvas the value is dropped, yet the call succeeds: only a missing argument is an
// error.
t_max_err setZoomfactor(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    if (v->component)
        v->component->setZoom(atom_getfloat(av), v->zoomanchored != 0, {v->zoomanchor.x, v->zoomanchor.y});
    return KERNEL_ERR_NONE;
}

// Answers the view after this one in the patcher's list, and null for the last one or for a view
// not in the list. With the views A, B, C, asking B gives C and asking C gives null.
t_max_err getNextview(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    t_object *next = nullptr;
    if (p && p->views) {
        const auto views = patcher::viewsOf(p);
        // Compares i + 1 with the size instead of i with size() - 1, which would wrap round to a
        // huge number for an empty list.
        for (size_t i = 0; i + 1 < views.size(); ++i)
            if (views[i] == &v->ob) next = views[i + 1];
    }
    return answerObject(ac, av, next);
}

// A view is its own top view unless its canvas sits inside an outer canvas that has a view; the
// outermost such canvas then gives the answer.
t_max_err getTopview(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    t_object *top = &v->ob;
    if (v->component)
        if (PatcherComponent *outer = v->component->getOutermostCanvas(); outer && outer->view()) top = outer->view();
    return answerObject(ac, av, top);
}

t_max_err getViewownswindow(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    // All three must hold: viewNew made the window itself, it is still there, and its class is
    // "jwind". A view that owns a "loomwind" window therefore answers 0, and so does one shown in
    // a window it was handed.
    const bool owns = v->ownswind && v->wind && object_classname(v->wind) == gensym("jwind");
    return answerLong(ac, av, owns ? 1 : 0);
}

t_max_err setOwner(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    // Anything but an object atom, an empty list included, takes the owner away.
    v->owner = ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ ? av[0].a_w.w_obj : nullptr;
    // Gaining an owner gives up the first auxiliary object. The slot must be cleared with it,
    // because viewFree frees whatever the slots still hold. Losing the owner does not bring the
    // object back.
    if (v->owner && v->auxiliary[0]) {
        object_free(v->auxiliary[0]);
        v->auxiliary[0] = nullptr;
    }
    return KERNEL_ERR_NONE;
}

// One setter serves four attributes: "enablehscroll" and "hashorizscroll" write the same
// horizontal field, "enablevscroll" and "hasvertscroll" the vertical one. It asks the attribute
// its name to tell them apart, so a new name routed here counts as vertical unless it is added to
// the test.
t_max_err setScrollbar(t_patcherview *v, t_object *attr, t_atom_long ac, t_atom *av) {
    // Stricter than the other switches: a float or a symbol is refused, not converted.
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_LONG) return KERNEL_ERR_GENERIC;
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    const bool horizontal = name == gensym("enablehscroll") || name == gensym("hashorizscroll");
    const uint8_t on = av[0].a_w.w_long ? 1 : 0;
    (horizontal ? v->enablehscroll : v->enablevscroll) = on;
    // The viewport takes both bars in one call, the vertical one first, so the unchanged field is
    // passed along with the new one.
    if (v->component)
        v->component->viewport().setScrollBarsShown(v->enablevscroll != 0, v->enablehscroll != 0);
    return KERNEL_ERR_NONE;
}

t_max_err getEnablehscroll(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, v->enablehscroll);
}
t_max_err getEnablevscroll(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, v->enablevscroll);
}

// Answers one object per selected box, in the selection's order. No canvas counts as nothing
// selected.
t_max_err getSelectedboxes(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    const int n = v->component ? v->component->boxSelection.getNumSelected() : 0;
    t_atom *out = getterAtoms(ac, av, n);
    // A null array means failure only when there was something to store; an empty selection is a
    // success with no atoms.
    if (!out && n > 0) return KERNEL_ERR_OUT_OF_MEM;
    for (int i = 0; i < n; ++i) atom_setobj(out + i, v->component->boxSelection.getSelectedItem(i)->getObject());
    return KERNEL_ERR_NONE;
}

// Unlike the getter, which answers an empty list, the setter fails without a canvas, as there is
// no selection to change.
t_max_err setSelectedboxes(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (!v->component) return KERNEL_ERR_GENERIC;
    v->component->boxSelection.setSelectionFromAtoms(ac, av);
    return KERNEL_ERR_NONE;
}

t_max_err getSelectedlines(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    const int n = v->component ? v->component->cordSelection.getNumSelected() : 0;
    t_atom *out = getterAtoms(ac, av, n);
    if (!out && n > 0) return KERNEL_ERR_OUT_OF_MEM;
    for (int i = 0; i < n; ++i) atom_setobj(out + i, v->component->cordSelection.getSelectedItem(i)->getObject());
    return KERNEL_ERR_NONE;
}

t_max_err setSelectedlines(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (!v->component) return KERNEL_ERR_GENERIC;
    v->component->cordSelection.setSelectionFromAtoms(ac, av);
    return KERNEL_ERR_NONE;
}

// Null when no box's text is being edited, or when there is no canvas.
t_max_err getEditbox(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    BoxComponent *edited = v->component ? v->component->editingBox() : nullptr;
    return answerObject(ac, av, edited ? edited->box() : nullptr);
}

// What a font change applies to: the box being edited, else the selected
// boxes, else the patcher itself.
t_max_err getFonttarget(t_patcherview *v, t_object *attr, t_atom_long *ac, t_atom **av) {
    if (v->component) {
        if (BoxComponent *edited = v->component->editingBox()) return answerObject(ac, av, edited->box());
        // This branch can answer several objects where the others answer one, so a caller must go
        // by the returned count and not read just the first atom.
        if (v->component->boxSelection.getNumSelected() > 0) return getSelectedboxes(v, attr, ac, av);
    }
    return answerObject(ac, av, v->patcher);
}

// "dirty": the owner's when it answers, else the patcher's.
t_object *dirtyHolder(t_patcherview *v) {
    // Having the attribute is what counts as answering, whatever its value. The holder is looked
    // up anew on every read and write, so a change of owner moves the flag to another object at
    // once, without carrying its value over.
    if (v->owner && object_attr_get(v->owner, gensym("dirty"))) return v->owner;
    return v->patcher;
}
t_max_err getDirty(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, object_attr_getlong(dirtyHolder(v), gensym("dirty")));
}
t_max_err setDirty(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    return object_attr_setlong(dirtyHolder(v), gensym("dirty"), atom_getlong(av) ? 1 : 0);
}

t_max_err getTitle(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return answerSymbol(ac, av, viewTitle(v));
}

// Tells whether the title comes from somewhere other than the patcher's usual naming: an owner
// that has a "title" attribute, the view's own title, or a patcher title that is not empty. The
// owner counts by having the attribute, even if its value is empty; the patcher's empty title does
// not count.
t_max_err getTitleoverride(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    t_symbol *own = v->patcher ? object_attr_getsym(v->patcher, gensym("title")) : nullptr;
    const bool over = (v->owner && object_attr_get(v->owner, gensym("title"))) || v->title || (own && *own->s_name);
    return answerLong(ac, av, over ? 1 : 0);
}

// "name", "filepath", "savefilepath", "filename": the owner's when it
// answers, else the patcher's.
t_max_err getFromOwnerOrPatcher(t_patcherview *v, t_object *attr, t_atom_long *ac, t_atom **av) {
    // The attribute's own name selects what to read, so one getter serves all four rows of the
    // table. The name must therefore be spelled the same on the view, the owner and the patcher.
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    t_object *from = v->owner && object_attr_get(v->owner, name) ? v->owner : v->patcher;
    t_symbol *s = from ? object_attr_getsym(from, name) : nullptr;
    // A missing value becomes the empty symbol, so callers get a symbol they can read and not a
    // null.
    return answerSymbol(ac, av, s ? s : gensym(""));
}

// The color lives in the patcher as "locked_bgcolor". The view has no copy, so setting it through
// one view changes what the patcher's other views read as well.
t_max_err getBgcolor(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return object_attr_getvalueof(v->patcher, gensym("locked_bgcolor"), ac, av);
}
t_max_err setBgcolor(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    return object_attr_setvalueof(v->patcher, gensym("locked_bgcolor"), ac, av);
}

t_max_err setGrid(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    const uint8_t on = atom_getlong(av) ? 1 : 0;
    // Repaints only on a real change: setting 5 when the grid is already on gives 1 again and
    // costs nothing.
    if (on != v->grid) {
        v->grid = on;
        if (v->component) v->component->content().repaint();
    }
    return KERNEL_ERR_NONE;
}

t_max_err setToolbarid(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_symbol *previous = v->toolbarid;
    v->toolbarid = atom_getsym(av);
    // Toolbars are rebuilt only when one identifier replaces another while they are shown. A first
    // identifier is just stored, and so is a change made while they are hidden. Symbols are unique
    // per text, so comparing the pointers compares the names.
    if (previous && previous != v->toolbarid && v->toolbarvisible)
        if (PatcherFrameComponent *frame = viewFrame(v)) {
            frame->setToolbarMode(2, false);
            frame->rebuildToolbars();
        }
    return KERNEL_ERR_NONE;
}

// A window in full screen keeps its toolbars as they are.
bool windowKeepsToolbars(t_patcherview *v) {
    // The canvas's topmost component is the window only once the canvas has been placed in one.
    // Before that the cast gives null and the toolbars may change freely.
    auto *window = v->component ? dynamic_cast<juce::ResizableWindow *>(v->component->getTopLevelComponent()) : nullptr;
    return window && (window->isFullScreen() || window->isKioskMode());
}

t_max_err setToolbarvisible(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // The request is dropped before the field is written, so "toolbarvisible" goes on telling what
    // is really shown, and the caller still gets success.
    if (windowKeepsToolbars(v)) return KERNEL_ERR_NONE;
    const uint8_t on = atom_getlong(av) ? 1 : 0;
    if (on != v->toolbarvisible)
        if (PatcherFrameComponent *frame = viewFrame(v)) {
            frame->setToolbarMode(on ? 2 : 0, true);
            if (on) frame->rebuildToolbars();
        }
    // Stored even when the view has no frame to change, so that the attribute keeps the wish.
    v->toolbarvisible = on;
    return KERNEL_ERR_NONE;
}

t_max_err setExplorertarget(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    t_object *previous = v->explorertarget;
    v->explorertarget = ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ ? av[0].a_w.w_obj : nullptr;
    // The former target may have been freed since it was set, hence the liveness test before it is
    // touched. The field already holds the new target at this point, so a redraw of the old box no
    // longer finds itself there.
    if (previous && object::isLiveObject(previous)) boxRedraw(previous);
    return KERNEL_ERR_NONE;
}

t_max_err setFitinwindow(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    // Kept as a small number and not reduced to 0 or 1 as the switches are. It passes through
    // eight bits, so 0 to 255 survive and 256 would arrive as 0.
    v->fitinwindow = uint8_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

t_max_err getDrawerwidth(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, v->drawerwidth);
}

// Whether the frame's drawer is open: what a drawer controller watches.
t_max_err getPatcherdraweropen(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    // A view without a window frame has no drawer and answers 0.
    const PatcherFrameComponent *frame = viewFrame(v);
    return answerLong(ac, av, frame && frame->isDrawerOpen() ? 1 : 0);
}

// ---- the object ----

void *viewNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The first atom must be the patcher. A symbol after it names the window class, and the
    // remaining atoms go to that window; an object after it is the owner. So (patcher) opens a
    // "jwind" of its own, (patcher, "jwind", w) uses the existing window w, and (patcher, "")
    // makes no window. Bad arguments are refused before anything is allocated, so there is nothing
    // to undo.
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ || !argv[0].a_w.w_obj) return nullptr;
    t_object *patcherObject = argv[0].a_w.w_obj;
    t_jpatcher *p = patcher::asPatcher(patcherObject);
    if (!p) return nullptr;
    t_symbol *windowClass = gensym("jwind");
    t_object *owner = nullptr;
    t_atom_long passOn = 0;
    t_atom *rest = nullptr;
    if (argc > 1 && argv[1].a_type == ATOMTYPE_SYM) {
        windowClass = argv[1].a_w.w_sym;
        passOn = argc - 2;
        rest = argv + 2;
    } else if (argc > 1 && argv[1].a_type == ATOMTYPE_OBJ) {
        owner = argv[1].a_w.w_obj;
    }
    auto *v = static_cast<t_patcherview *>(object_alloc(theClass));
    if (!v) return nullptr;
    // One atom more than is passed on: slot 0 is for the view itself, which the window gets as its
    // first argument.
    std::vector<t_atom> windowArgs(size_t(passOn) + 1);
    // The view is registered under a name of its own before it attaches to the patcher, whose
    // notifications drive the canvas, and to itself.
    object_register(gensym("nobox"), symbol_unique(), v);
    object_attach_byptr(v, patcherObject);
    object_attach_byptr(v, v);
    object_obex_store(v, gensym("#P"), patcherObject);
    v->patcher = patcherObject;
    v->owner = owner;
    // These settings are the patcher's values at opening. From here on the view has its own:
    // changing the grid of one view, for instance, leaves the patcher's other views alone.
    v->locked = p->locked ? 1 : 0;
    v->presentation = p->presentation ? 1 : 0;
    v->enablehscroll = p->enablehscroll;
    v->enablevscroll = p->enablevscroll;
    v->listwindow = 1;
    v->grid = p->gridonopen;
    v->gridsnap = p->gridsnaponopen;
    v->snaptoobjects = p->objectsnaponopen;
    v->toolbarvisible = p->toolbarvisible;
    v->toolbarid = p->toolbarid;
    v->findindex = -1;

    // Made after the fields above are filled, because the canvas is handed the view and may read
    // them.
    v->component = new PatcherComponent(patcherObject, &v->ob);
    v->component->viewport().setScrollBarsShown(v->enablevscroll != 0, v->enablehscroll != 0);
    int x = roundHalfUpToInt(p->defrect[0]), y = roundHalfUpToInt(p->defrect[1]);
    // A help patcher opens at 100, 100 whatever position it was saved with; its saved size still
    // holds.
    if (p->ishelpfile) x = y = 100;
    v->component->setBounds(x, y, roundHalfUpToInt(p->defrect[2]), roundHalfUpToInt(p->defrect[3]));

    // A window of its own shows the canvas inside the window frame, which
    // the window is sized around.
    if ((windowClass == gensym("jwind") && passOn == 0 && class_findbyname(gensym("nobox"), windowClass)) ||
        windowClass == gensym("loomwind"))
        v->frame = new PatcherFrameComponent(&v->ob);
    // The caller's existing window is borrowed: ownswind stays 0, so viewFree leaves it alone. If
    // the atom is not an object the view simply has no window.
    if (windowClass == gensym("jwind") && passOn > 0) {
        if (rest[0].a_type == ATOMTYPE_OBJ) v->wind = rest[0].a_w.w_obj;
    } else if (windowClass != gensym("")) {
        // The passed atoms shift up by one behind the view: rest[0] becomes windowArgs[1].
        atom_setobj(&windowArgs[0], v);
        for (t_atom_long i = 0; i < passOn; ++i) windowArgs[size_t(i) + 1] = rest[i];
        // A class that is not registered leaves the window null. That is not an error: the view
        // goes on without a window.
        if (class_findbyname(gensym("nobox"), windowClass))
            v->wind = static_cast<t_object *>(
                object_new_typed(gensym("nobox"), windowClass, t_atom_long(windowArgs.size()), windowArgs.data()));
        if (v->wind) {
            // Marks the window as this view's to free.
            v->ownswind = 1;
            if (jpatcher_findparent(patcherObject)) object_method(v->wind, gensym("retain"));
            object_obex_store(v->wind, gensym("#P"), patcherObject);
        }
    }
    // The new view goes to the end of the list, so the view that was last until now answers it as
    // "nextview".
    if (p->views) linklist_append(p->views, v);
    // The frame was made before it was known whether a window would come. The pointer must be
    // cleared along with it: the drawer controller below is made only for a view with a frame, and
    // viewFree deletes whatever is still there.
    if (v->frame && !v->wind) {
        // No window came of it: the canvas stands alone.
        delete v->frame;
        v->frame = nullptr;
        v->component->setTopLeftPosition(x, y);
    }
    // A view in a window of its own has a sidebar, which its drawer
    // controller fills (it frees itself with the view).
    if (v->frame) v->drawercontroller = dataview::drawercontroller_new(&v->ob);

    // Notifications tell only of later changes, so what the patcher already holds is added by
    // hand. Boxes come before cords, since a cord joins two of them.
    for (t_object *box = jpatcher_get_firstobject(patcherObject); box; box = jbox_get_nextobject(box))
        v->component->addBoxComponent(box);
    for (t_object *cord = jpatcher_get_firstline(patcherObject); cord; cord = jpatchline_get_nextline(cord))
        v->component->addPatchlineComponent(cord);
    // Layout, lock state and tabs are brought up to date once, after all the contents are in, and
    // not again for each box.
    v->component->updateBackgroundLayerClicks();
    v->component->resized();
    v->component->updateForLockAndPresentation(false);
    v->component->layoutCanvas();
    if (PatcherFrameComponent *frame = viewFrame(v)) frame->updateTabs();
    ++liveViews;
    publishCount();
    return v;
}

// Takes the view apart in a fixed order: hide, free the helpers, then window, frame and canvas,
// and last the ties to the patcher. Each stage may still use what a later one removes.
void viewFree(t_patcherview *v) {
    // Set before anything else, so that code called during the steps below can tell that the view
    // is going away.
    v->closing = 1;
    viewInvis(v);
    // Another view may have become the window's command target in the meantime. It is cleared only
    // if it still points here, where it would otherwise dangle.
    if (v->active && v->wind && object_attr_getobj(v->wind, gensym("commandtarget")) == &v->ob)
        object_attr_setobj(v->wind, gensym("commandtarget"), nullptr);
    if (v->findqelem) qelem_free(v->findqelem);
    v->findqelem = nullptr;
    sysmem_freeptr(v->findresults);
    sysmem_freeptr(v->findsubresults);
    // Slot 0 may already be empty, as setOwner frees it when an owner is set.
    for (t_object *&aux : v->auxiliary)
        if (aux) {
            object_free(aux);
            aux = nullptr;
        }
    delete v->toolkitslot;
    v->toolkitslot = nullptr;
    // The window may hold the canvas as its content: it goes first.
    t_object *wind = v->ownswind ? v->wind : nullptr;
    // The field is cleared before the window is freed, so nothing that runs while the window
    // closes reaches it through the view. A borrowed window is just let go.
    v->wind = nullptr;
    if (wind) object_free(wind);
    delete v->frame;
    v->frame = nullptr;
    delete v->component;
    v->component = nullptr;
    t_jpatcher *p = patcher::asPatcher(v->patcher);
    // Takes the view out of the list without freeing it a second time. While the patcher is
    // freeing its own contents the list is left to the patcher.
    if (p && p->views && !p->freeingcontents) linklist_chuckobject(p->views, v);
    // The patcher may be gone before its view, so it is detached from only while it is still a
    // live object.
    if (v->patcher && object::isLiveObject(v->patcher)) object_detach_byptr(v, v->patcher);
    releaseMouseListeners(v);
    if (v->tempwindows) object_free(v->tempwindows);
    --liveViews;
    publishCount();
}

// The drawing context of the paint in progress, for objects and cords.
void *getjgraphicsMethod(t_patcherview *v) { return v->jgraphics; }

// Hands the component back both through out and as the return value, so a caller can use either;
// out may be null.
void *patchercomponentMethod(t_patcherview *v, void **out) {
    if (out) *out = v->component;
    return v->component;
}

// A hosting owner's component first, else the frame, else the canvas.
void *getcomponentMethod(t_patcherview *v, void **out) {
    juce::Component *c = nullptr;
    // realMethod keeps out owners that only have the method answering false. An owner that does
    // answer but leaves c null falls through to the frame or the canvas.
    if (v->owner && realMethod(v->owner, gensym("getcomponent")))
        object_method(v->owner, gensym("getcomponent"), &c);
    if (!c) c = v->frame ? v->frame : static_cast<juce::Component *>(v->component);
    if (out) *out = c;
    return c;
}

// The view's own window frame, without looking for another view's.
void *getframecomponentNosearchMethod(t_patcherview *v) { return v->frame; }

void *patchercontentcomponentMethod(t_patcherview *v, void **out) {
    juce::Component *c = v->component ? &v->component->content() : nullptr;
    if (out) *out = c;
    return c;
}

// Null when there is no canvas or when the canvas has no component for this box.
void *boxcomponentMethod(t_patcherview *v, t_object *box, void **out) {
    juce::Component *c = v->component ? v->component->getBoxComponent(box) : nullptr;
    if (out) *out = c;
    return c;
}

void *getholderMethod(t_patcherview *v, t_object **out) {
    if (out) *out = v->owner;
    return v->owner;
}

// One line of the attribute table in patcherviewInitClass, which picks the kind of attribute to
// create from size and offset.
struct AttributeRow {
    const char *name;
    const char *type;
    // A count of elements, not bytes: 1 for a single value, 4 for a rectangle.
    int32_t size;
    // Null leaves that direction to the attribute's plain access to the field at offset.
    // "gridsnap" has neither; "title" has a getter only.
    method get, set;
    int32_t offset; // -1: accessors only
    bool readonly;
};

} // namespace

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
// The result must fit an int.
int roundHalfUpToInt(double v) { return int(std::floor(v + 0.5)); }

// Null stands for "does not answer", for a null object or name too, so the result can be tested
// directly before calling.
method realMethod(t_object *o, t_symbol *name) {
    method m = o && name ? object_getmethod(o, name) : nullptr;
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

// Turns any pointer into a view, or null if it is not a live one. The order matters: liveness is
// tested before object_class reads the object, so a pointer to a freed view is not followed.
t_patcherview *asView(void *x) {
    if (!theClass || !x || !object::isLiveObject(x) || object_class(x) != theClass) return nullptr;
    return static_cast<t_patcherview *>(x);
}

// Accepts a null view, and answers null as well when the frame is missing or is some other kind of
// component.
PatcherFrameComponent *viewFrame(t_patcherview *v) { return v ? dynamic_cast<PatcherFrameComponent *>(v->frame) : nullptr; }

// The view that the window names as its "assoc". Without a window, or when that object is not a
// live patcher view, the view counts as its own root; null gives null.
t_patcherview *rootViewOf(t_patcherview *v) {
    if (v && v->wind)
        if (t_patcherview *root = asView(object_attr_getobj(v->wind, gensym("assoc")))) return root;
    return v;
}

PatcherFrameComponent *rootFrameOf(t_patcherview *v) { return viewFrame(rootViewOf(v)); }

int32_t liveViewCount() { return liveViews; }

// Builds the class once; later calls return at once. Attributes and messages are all added before
// the class is registered, and theClass is set last.
void patcherviewInitClass() {
    if (theClass) return;
    t_class *c = class_new("patcherview", M(viewNew), M(viewFree), int32_t(sizeof(t_patcherview)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(t_patcherview, obex)));
#define TESSEL_VIEW_FIELD(f) int32_t(offsetof(t_patcherview, f))
    const method fromOwner = M(getFromOwnerOrPatcher);
    // A row with an offset reads and writes a field of the record, through its accessors where it
    // has them; a row with -1 has no field and relies on its accessors alone. Two names may share
    // accessors, as "enablehscroll" and "hashorizscroll" do.
    const AttributeRow rows[] = {
        {"visible", "char", 1, nullptr, M(setVisible), TESSEL_VIEW_FIELD(visible), false},
        {"locked", "char", 1, nullptr, M(setLocked), TESSEL_VIEW_FIELD(locked), false},
        {"unlockedinteraction", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(unlockedinteraction), false},
        {"presentation", "char", 1, nullptr, M(setPresentation), TESSEL_VIEW_FIELD(presentation), false},
        {"zoomfactor", "float64", 1, M(getZoomfactor), M(setZoomfactor), -1, false},
        {"nextview", "object", 1, M(getNextview), nullptr, -1, true},
        {"rect", "float64", 4, M(getViewRect), M(setViewRect), -1, false},
        {"windowrect", "float64", 4, M(getViewWindowrect), M(setViewWindowrect), -1, false},
        {"viewspan", "float64", 4, M(getViewspan), nullptr, -1, true},
        {"minimumviewspan", "float64", 4, nullptr, nullptr, TESSEL_VIEW_FIELD(minimumviewspan), false},
        {"visiblecanvasrect", "float64", 4, M(getVisiblecanvasrect), M(setVisiblecanvasrect), -1, false},
        {"unclippedcanvasrect", "float64", 4, M(getViewspan), nullptr, -1, true},
        {"patcher", "object", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(patcher), true},
        {"topview", "object", 1, M(getTopview), nullptr, -1, true},
        {"viewownswindow", "object", 1, M(getViewownswindow), nullptr, -1, true},
        {"owner", "object", 1, nullptr, M(setOwner), TESSEL_VIEW_FIELD(owner), false},
        {"listwindow", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(listwindow), false},
        {"enablehscroll", "char", 1, M(getEnablehscroll), M(setScrollbar), -1, false},
        {"enablevscroll", "char", 1, M(getEnablevscroll), M(setScrollbar), -1, false},
        {"hashorizscroll", "char", 1, M(getEnablehscroll), M(setScrollbar), -1, false},
        {"hasvertscroll", "char", 1, M(getEnablevscroll), M(setScrollbar), -1, false},
        {"selectedboxes", "object", 1024, M(getSelectedboxes), M(setSelectedboxes), -1, false},
        {"fonttarget", "object", 1, M(getFonttarget), nullptr, -1, true},
        {"selectedlines", "object", 1024, M(getSelectedlines), M(setSelectedlines), -1, false},
        {"editbox", "object", 1, M(getEditbox), nullptr, -1, true},
        {"dirty", "char", 1, M(getDirty), M(setDirty), -1, false},
        {"title", "symbol", 1, M(getTitle), nullptr, TESSEL_VIEW_FIELD(title), false},
        {"titleoverride", "char", 1, M(getTitleoverride), nullptr, -1, true},
        {"name", "symbol", 1, fromOwner, nullptr, -1, true},
        {"filepath", "symbol", 1, fromOwner, nullptr, -1, true},
        {"savefilepath", "symbol", 1, fromOwner, nullptr, -1, true},
        {"filename", "symbol", 1, fromOwner, nullptr, -1, true},
        {"bgcolor", "float64", 4, M(getBgcolor), M(setBgcolor), -1, false},
        {"active", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(active), false},
        {"showcpuusage", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(showcpuusage), false},
        {"grid", "char", 1, nullptr, M(setGrid), TESSEL_VIEW_FIELD(grid), false},
        {"gridsnap", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(gridsnap), false},
        {"snaptoobjects", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(snaptoobjects), false},
        {"toolbarid", "symbol", 1, nullptr, M(setToolbarid), TESSEL_VIEW_FIELD(toolbarid), false},
        {"toolbarvisible", "char", 1, nullptr, M(setToolbarvisible), TESSEL_VIEW_FIELD(toolbarvisible), false},
        {"keydelegate", "object", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(keydelegate), false},
        {"explorertarget", "object", 1, nullptr, M(setExplorertarget), TESSEL_VIEW_FIELD(explorertarget), false},
        {"captionowner", "object", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(captionowner), false},
        {"fitinwindow", "char", 1, nullptr, M(setFitinwindow), TESSEL_VIEW_FIELD(fitinwindow), false},
        {"drawerwidth", "long", 1, M(getDrawerwidth), nullptr, -1, false},
        {"patcherdraweropen", "char", 1, M(getPatcherdraweropen), nullptr, -1, true},
        {"overridelockedcommandenable", "char", 1, nullptr, nullptr, TESSEL_VIEW_FIELD(overridelockedcommandenable),
         false},
    };
    constexpr int32_t kReadOnly = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET;
    // Offset and size choose the constructor: "grid" becomes a single field, "minimumviewspan" a
    // field of four, "zoomfactor" an attribute with accessors only. Arrays without a field, such
    // as "rect", are given offset 0, which is not used because these rows bring a getter, and a
    // setter unless they are read-only.
    for (const AttributeRow &r : rows) {
        const int32_t flags = r.readonly ? kReadOnly : 0;
        t_object *a = nullptr;
        if (r.offset >= 0 && r.size > 1)
            a = attr_offset_array_new(r.name, gensym(r.type), r.size, flags, r.get, r.set, 0, r.offset);
        else if (r.offset >= 0)
            a = attr_offset_new(r.name, gensym(r.type), flags, r.get, r.set, r.offset);
        else if (r.size > 1)
            a = attr_offset_array_new(r.name, gensym(r.type), r.size, flags, r.get, r.set, 0, 0);
        else
            a = attribute_new(r.name, gensym(r.type), flags, r.get, r.set);
        class_addattr(c, a);
    }
    // The messages defined in the neighbouring files are added to the same class, so each of these
    // calls has to come before class_register.
    addVisibilityMessages(c);
    addNotificationMessages(c);
    addGeometryMessages(c);
    addEditMessages(c);
    addDocumentCommands(c);
    addWatchpointCommands(c);
    addSidebarCommands(c);
    addInsertMessages(c);
    addArrangeCommands(c);
    addSnapshotCommands(c);
    // The font panel edits the view's font target (its selected boxes).
    uikit::fontpanel_class_addcommands(c, viewCommandDispatcher());
    addFindMessages(c);
    addImageMessages(c);
    addSaveQuestionMessages(c);
    addFrameAccessMessages(c);
    addOwnerAccessMessages(c);
    addToolbarMessages(c);
    addBoxMenuChoiceMessages(c);
    // These methods pass raw pointers, so they are declared untyped: code calls them with C
    // arguments, and they cannot be sent as ordinary messages.
    class_addmethod(c, M(getjgraphicsMethod), "getjgraphics", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(patchercomponentMethod), "patchercomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getcomponentMethod), "getcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getframecomponentNosearchMethod), "getframecomponent_nosearch", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(patchercontentcomponentMethod), "patchercontentcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(boxcomponentMethod), "boxcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getholderMethod), "getholder", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("findmaster", gensym("object"), 0, nullptr, nullptr,
                                     TESSEL_VIEW_FIELD(findmaster)));
    class_addattr(c, attr_offset_new("drawercontroller", gensym("object"), 0, nullptr, nullptr,
                                     TESSEL_VIEW_FIELD(drawercontroller)));
#undef TESSEL_VIEW_FIELD
    class_register(gensym("nobox"), c);
    theClass = c;
    // Makes the symbols exist from the start; a later gensym of the same text gives the same
    // pointer.
    for (const char *s : {"patcherview_instances", "obtrusiveerror", "tabschanged", "boxnotify_newobject",
                          "boxnotify_freeobject", "boxnotify_zorder", "commandtarget", "activeview", "activeviewname",
                          "patcherdraweropen", "getcomponentpeer", "geticon", "loomowner", "loomwind", "ishelpfile",
                          "classnamespace", "project", "begintransaction", "endtransaction", "watchpoint_gotmessage"})
        gensym(s);
}

} // namespace tessel::patcherview

using namespace tessel::patcherview;

// The view only borrows the context and does not free it. Whoever sets it has to replace or clear
// it before the context goes away.
t_max_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g) {
    t_patcherview *v = asView(view);
    if (!v) return KERNEL_ERR_GENERIC;
    v->jgraphics = g;
    return KERNEL_ERR_NONE;
}

// Null both for something that is not a live view and for a view with no context set.
t_jgraphics *patcherview_get_jgraphics(t_object *view) {
    t_patcherview *v = asView(view);
    return v ? v->jgraphics : nullptr;
}

// Finds the view under a screen point. The search starts at the deepest component there and climbs
// through its parents to the first canvas, so a point over a patcher shown inside another one
// gives the inner view. Null when no canvas is there.
t_object *patcherview_findpatcherview(int x, int y) {
    // Without a message manager the toolkit is not running, as in a headless session, and asking
    // for the desktop would be out of place.
    if (!juce::MessageManager::getInstanceWithoutCreating()) return nullptr;
    juce::Component *c = juce::Desktop::getInstance().findComponentAt({x, y});
    for (; c; c = c->getParentComponent())
        if (auto *canvas = dynamic_cast<PatcherComponent *>(c)) return canvas->view();
    return nullptr;
}

