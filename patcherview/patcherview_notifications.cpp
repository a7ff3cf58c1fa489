// What a view does with its patcher's notifications about itself, its boxes
// and its cords (each becomes an operation of the canvas), and the
// per-box messages that reach a box's component: layers, the contained
// component, the progress bar and text editing.
#include <vector>

#include "kernel/toolkit_text.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/patchline_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview/tinge_component.h"
#include "tessel/app/trace.h"
#include "tessel/box/jboxview.h"
#include "tessel/object/obex.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcherview/boxlayer.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// Turns what a patcher, its boxes and its cords announce into calls on the canvas component, and
// carries messages from callers to the component of a single box. The patcher, box and cord
// notifications arrive as atoms with the notification's symbol first; for boxes and cords the
// object follows. Each handler compares the symbol branch by branch and ignores one it does not
// know. The per-box messages look the component up first and do nothing, or answer null or an
// error, when this view has none. Components can be removed and made again while a notification is
// handled, so a pointer fetched before such a step must not be used after it.
bool is(t_symbol *s, const char *name) { return s == gensym(name); }

// The notification symbol and the object of a notify message, or false.
bool unpack(t_atom_long ac, t_atom *av, t_symbol *&msg, t_object *&what) {
    // The outputs are written only on success, and the object is then never null, so the handlers
    // use it without a further check.
    if (ac < 2 || !av || av[0].a_type != ATOMTYPE_SYM || av[1].a_type != ATOMTYPE_OBJ || !av[1].a_w.w_obj)
        return false;
    msg = av[0].a_w.w_sym;
    what = av[1].a_w.w_obj;
    return true;
}

void *patchernotifyMethod(t_patcherview *v, t_symbol *, t_atom_long ac, t_atom *av) {
    // Only the symbol is required, and a missing canvas is no reason to stop: "free", "vis" and
    // "invis" must also work for a view that has no component. The branches that draw check the
    // canvas themselves.
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYM) return nullptr;
    t_symbol *msg = av[0].a_w.w_sym;
    PatcherComponent *canvas = v->component;
    if (is(msg, "redraw") || is(msg, "bgcolor") || is(msg, "locked_bgcolor") || is(msg, "snaptogrid")) {
        if (canvas) canvas->content().repaint();
    } else if (is(msg, "title")) {
        announceTitle(v);
    } else if (is(msg, "dirty")) {
        // The undo history derives the patcher's dirty state, so no attribute
        // change announces it: the window's unsaved mark hears it from here.
        if (t_object *own = object_attr_get(&v->ob, gensym("dirty"))) object_notify(&v->ob, gensym("attr_modified"), own);
    } else if (is(msg, "free")) {
        // The view frees itself here, so nothing after this branch may touch it; control goes
        // straight to the return.
        object_free(&v->ob);
    } else if (is(msg, "vis")) {
        viewVis(v, true);
    } else if (is(msg, "invis")) {
        viewInvis(v);
    } else if (is(msg, "obtrusiveerror")) {
        // The cast gives null for a view without a frame as well as for a frame of another kind,
        // and both are passed over.
        if (auto *frame = dynamic_cast<PatcherFrameComponent *>(v->frame)) frame->updateMessageBar();
    } else if (is(msg, "tabschanged")) {
        if (auto *frame = dynamic_cast<PatcherFrameComponent *>(v->frame)) frame->updateTabs();
    } else if (is(msg, "bglocked")) {
        if (canvas) canvas->updateBackgroundLayerClicks();
    } else if (is(msg, "imbed")) {
        // The window object hears of the change before the title is announced again.
        if (v->wind) object_method(v->wind, gensym("imbed"));
        announceTitle(v);
    } else if (is(msg, "toolbarvisible") || is(msg, "enablehscroll") || is(msg, "enablevscroll") ||
               is(msg, "toolbarid")) {
        // These settings have the same name on the patcher and on the view, so the symbol itself
        // serves as the attribute name for reading from one and writing to the other. The atoms
        // come from the getter and are released here whether or not the copy took place.
        t_atom_long n = 0;
        t_atom *values = nullptr;
        if (object_attr_getvalueof(v->patcher, msg, &n, &values) == KERNEL_ERR_NONE)
            object_attr_setvalueof(&v->ob, msg, n, values);
        sysmem_freeptr(values);
    }
    return nullptr;
}

// Only the patcher's first view swaps a view-hosting box's size: every view
// hears the change, and the swap must happen once.
bool firstViewOf(t_patcherview *v) { return jpatcher_get_firstview(v->patcher) == &v->ob; }

// A box that hosts a patcher view shows it or stops, or the patcher it
// shows goes or comes: the box's component is made again when it must
// change kind, and the hosted view follows.
void containedViewChanged(t_patcherview *v, t_object *box, t_symbol *msg) {
    // Runs only from boxnotifyMethod, which has already made sure that the canvas and the box's
    // component exist; neither is checked again.
    PatcherComponent *canvas = v->component;
    BoxComponent *c = canvas->getBoxComponent(box);
    if (is(msg, "freecontainedview")) {
        if (!jbox_displaycontainingview(box)) return;
        // The component lets go of the hosted view before the box is told to free it, so it does
        // not hold on to something already destroyed.
        c->forgetContainedComponent();
        object_method(box, gensym("freepatcherview"), &v->ob);
        return;
    }
    const bool shows = jbox_displaycontainingview(box) != 0;
    // A visibility change always makes the component again. For "rebuildcontainedview" it happens
    // only when the component's kind no longer fits, for example when it was made as a plain box
    // and the box now displays a view.
    if (is(msg, "viewvisibilitychanged") || c->hostsView() != shows) {
        // The component looked up at the top is gone after this line, which is why the new one is
        // fetched again below.
        canvas->removeBoxComponent(box);
        canvas->addBoxComponent(box);
        // With two views open on one patcher, both make their component again, but only the first
        // one updates the rectangles; if both did, the second swap would undo the first.
        if (is(msg, "viewvisibilitychanged") && jbox_candisplayview(box) && firstViewOf(v)) jboxview_updaterects(box);
        BoxComponent *made = canvas->getBoxComponent(box);
        // In an unlocked view the new component becomes the only selected one. A locked view keeps
        // its selection as it is.
        if (made && is(msg, "viewvisibilitychanged") && !canvas->isLocked()) {
            canvas->boxSelection.deselectAll();
            canvas->boxSelection.addToSelection(made);
        }
        return;
    }
    // Only "rebuildcontainedview" gets this far, with a component that is already of the right
    // kind: it stays, and the box is just asked for a new hosted view.
    if (shows) object_method(box, gensym("internalnewpatcherview"), &v->ob);
}

// A box that comes or goes changes what the find bar has found; the search
// runs again (once, however many boxes changed) while the bar shows.
void refreshFind(t_patcherview *v) {
    if (v->findbarshown) object_method(&v->ob, gensym("updatefind"));
}

void *boxnotifyMethod(t_patcherview *v, t_symbol *, t_atom_long ac, t_atom *av) {
    t_symbol *msg = nullptr;
    t_object *box = nullptr;
    PatcherComponent *canvas = v->component;
    if (!canvas || !unpack(ac, av, msg, box)) return nullptr;
    // Handled before the lookup below, because a new box has no component yet and would be dropped
    // there.
    if (is(msg, "newobject")) {
        canvas->addBoxComponent(box);
        if (jbox_displaycontainingview(box) && firstViewOf(v)) jboxview_updaterects(box);
        // Sent after the component is added, so a listener that asks this view for the box's
        // component can find it.
        object_notify(&v->ob, gensym("boxnotify_newobject"), box);
        refreshFind(v);
        return nullptr;
    }
    BoxComponent *c = canvas->getBoxComponent(box);
    // For every other message, a box without a component in this view has nothing to update.
    if (!c) return nullptr;
    if (is(msg, "viewvisibilitychanged") || is(msg, "freecontainedview") || is(msg, "rebuildcontainedview")) {
        containedViewChanged(v, box, msg);
        return nullptr;
    }
    if (is(msg, "patching_rect")) {
        // The two rectangles take different paths: a patching change is worked out by the canvas
        // for this box, while a presentation change marks the box's layers stale and asks for a
        // new layout. Both then tell the box's listeners, with this view as the data.
        canvas->boxRectChanged(box);
        object_notify(box, gensym("moved_or_resized"), &v->ob);
    } else if (is(msg, "presentation_rect")) {
        c->invalidateLayers();
        canvas->setRelayoutPending();
        object_notify(box, gensym("moved_or_resized"), &v->ob);
    } else if (is(msg, "hidden")) {
        canvas->updateBoxVisibility(box);
    } else if (is(msg, "canhilite")) {
        canvas->updateBoxFocus(box);
    } else if (is(msg, "background") || is(msg, "zorder")) {
        // Both messages can move the box in front of or behind others, so it is placed anew; only
        // "zorder" is passed on to the view's own listeners.
        canvas->placeBoxComponent(box);
        canvas->setRelayoutPending();
        if (is(msg, "zorder")) object_notify(&v->ob, gensym("boxnotify_zorder"), box);
    } else if (is(msg, "ignoreclick")) {
        canvas->updateBoxClicks(box);
    } else if (is(msg, "free")) {
        // The component pointer is dead from here on; the lines that follow use only the box and
        // the view.
        canvas->removeBoxComponent(box);
        object_notify(&v->ob, gensym("boxnotify_freeobject"), box);
        refreshFind(v);
    } else if (is(msg, "redraw")) {
        c->repaintInterior(0);
    } else if (is(msg, "redrawcontents")) {
        // Differs from "redraw" only in the argument, which is the border thickness read from the
        // box at this moment instead of 0.
        c->repaintInterior(boxDrawParams(box).borderthickness);
    } else if (is(msg, "color")) {
        c->repaint();
    } else if (is(msg, "textmargins")) {
        // A box without a text field gives null here, and there is nothing to adjust.
        if (TextfieldComponent *t = c->textfieldComponent()) t->updateZoomedBounds();
    } else if (is(msg, "grabfocus")) {
        canvas->grabBoxFocus(box);
    } else if (is(msg, "outline")) {
        boxRedraw(box);
    } else if (is(msg, "inletoutlet")) {
        // Only these two layers are marked stale, and only for this view; other layers of the box
        // keep their drawing.
        jbox_invalidate_layer(box, &v->ob, gensym("#framelayer"));
        jbox_invalidate_layer(box, &v->ob, gensym("#bglayer"));
    } else if (is(msg, "presentation")) {
        canvas->updateBoxPresentation(box);
    } else if (is(msg, "opaque")) {
        // The notification carries no value, only its name and the box, so the current setting is
        // read back from the box. "useimagebuffer" works in the same way.
        c->setOpaque(object_attr_getlong(box, gensym("opaque")) != 0);
    } else if (is(msg, "useimagebuffer")) {
        c->setCachedPicture(object_attr_getlong(box, gensym("useimagebuffer")) != 0);
    } else if (is(msg, "annotation")) {
        // The layers are marked stale before the repaint is asked for, so that the painting does
        // not reuse the old ones.
        c->invalidateEditLayers();
        c->repaint();
    } else if (is(msg, "textchanged") || is(msg, "textcolor") || is(msg, "readonly") || is(msg, "wordwrap") ||
               is(msg, "useellipsis") || is(msg, "autoscroll") || is(msg, "wantsreturn") || is(msg, "wantstab")) {
        // All these text settings share one refresh of the field, so another setting that the
        // refresh covers needs only its name in the condition.
        canvas->refreshBoxTextField(box);
        c->repaint();
    } else if (is(msg, "editonclick")) {
        if (TextfieldComponent *t = c->textfieldComponent()) t->updateInterceptsMouse();
    }
    return nullptr;
}

void *linenotifyMethod(t_patcherview *v, t_symbol *, t_atom_long ac, t_atom *av) {
    t_symbol *msg = nullptr;
    t_object *cord = nullptr;
    PatcherComponent *canvas = v->component;
    if (!canvas || !unpack(ac, av, msg, cord)) return nullptr;
    // There is no common lookup at the top as there is for boxes: a new cord has no component yet.
    // The first four messages go to the canvas with the cord itself, and the later ones fetch the
    // cord's component where they need it.
    if (is(msg, "newobject")) canvas->addPatchlineComponent(cord);
    else if (is(msg, "free")) canvas->removePatchlineComponent(cord);
    else if (is(msg, "linechanged")) canvas->patchlineChanged(cord);
    else if (is(msg, "hidden")) canvas->updatePatchlineVisibility(cord);
    else if (is(msg, "disabled")) {
        // Disabling changes both the line's look and its badge. A colour change needs only the
        // repaint, and a wiretap only the badge.
        if (PatchlineComponent *c = canvas->getPatchlineComponent(cord)) {
            c->repaint();
            c->updateBadge();
        }
    }
    else if (is(msg, "color")) {
        if (PatchlineComponent *c = canvas->getPatchlineComponent(cord)) c->repaint();
    } else if (is(msg, "addwiretap") || is(msg, "removewiretap")) {
        if (PatchlineComponent *c = canvas->getPatchlineComponent(cord)) c->updateBadge();
    } else if (is(msg, "pulsate")) {
        if (PatchlineComponent *c = canvas->getPatchlineComponent(cord)) c->updateMessageAnimation();
    } else if (is(msg, "watchpoint_gotmessage")) {
        if (PatchlineComponent *c = canvas->getPatchlineComponent(cord)) c->showWatchpointValue();
    }
    return nullptr;
}

t_max_err notifyMethod(t_patcherview *v, t_symbol *, t_symbol *msg, void *sender, void *data) {
    // The patcher's dirty state and title are the view's too: its window
    // hears of their changes from the view.
    if (msg == gensym("attr_modified") && sender == v->patcher && data) {
        // The data of an attribute change is the attribute object, which is asked for its name.
        // The view then announces its own attribute of that name, so its listeners receive an
        // attribute they can read from the view.
        auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
        if (name == gensym("dirty") || name == gensym("title"))
            if (t_object *own = object_attr_get(&v->ob, name)) object_notify(&v->ob, msg, own);
        return KERNEL_ERR_NONE;
    }
    // The undo layer's steps change what the toolbars offer.
    if (msg == gensym("begintransaction") || msg == gensym("endtransaction")) {
        // The toolbars belong to the frame of the root view, so a nested view refreshes that frame
        // and not one of its own.
        if (t_patcherview *root = rootViewOf(v))
            if (auto *frame = dynamic_cast<PatcherFrameComponent *>(root->frame)) frame->refreshToolbars();
        return KERNEL_ERR_NONE;
    }
    if (msg != gensym("free") || !sender) return KERNEL_ERR_NONE;
    // From here on the message is "free": the sender is going away, so a remembered pointer to it
    // has to be cleared.
    if (sender == v->explorertarget) v->explorertarget = nullptr;
    // Other senders are detached as they go. The patcher is left out; its end reaches the view as
    // the "free" of patchernotify, which frees the view.
    if (sender != &v->ob && sender != v->patcher) object_detach_byptr(v, sender);
    return KERNEL_ERR_NONE;
}

// The one lookup behind the per-box messages. It answers null when the view has no component, when
// no box is given, or when this view does not show the box, so callers need a single check.
BoxComponent *componentOf(t_patcherview *v, t_object *box) {
    return v->component && box ? v->component->getBoxComponent(box) : nullptr;
}

void *getboxlayerMethod(t_patcherview *v, t_object *box, t_symbol *name) {
    BoxComponent *c = componentOf(v, box);
    return c ? c->getLayer(name, true) : nullptr;
}

t_atom_long invalidateboxlayerMethod(t_patcherview *v, t_object *box, t_symbol *name) {
    BoxComponent *c = componentOf(v, box);
    // The cast gives both branches of the conditional one type; without a component the answer is
    // an error code and not a count or a flag.
    return c ? c->invalidateLayer(name) : t_max_err(KERNEL_ERR_GENERIC);
}

t_atom_long invalidateallboxlayersMethod(t_patcherview *v, t_object *box) {
    BoxComponent *c = componentOf(v, box);
    if (!c) return KERNEL_ERR_GENERIC;
    c->invalidateAllLayers();
    return KERNEL_ERR_NONE;
}

t_atom_long removeboxlayerMethod(t_patcherview *v, t_object *box, t_symbol *name) {
    BoxComponent *c = componentOf(v, box);
    return c ? c->removeLayer(name) : t_max_err(KERNEL_ERR_GENERIC);
}

void *setcontainedcomponentMethod(t_patcherview *v, t_object *box, juce::Component *component) {
    if (BoxComponent *c = componentOf(v, box)) c->setContainedComponent(component);
    return nullptr;
}

// Answers through the out pointer, null when the view shows no component
// for the box.
void *getcontainedcomponentMethod(t_patcherview *v, t_object *box, juce::Component **out) {
    if (!out) return nullptr;
    BoxComponent *c = componentOf(v, box);
    *out = c ? c->containedComponent() : nullptr;
    return nullptr;
}

void *forgetcontainedcomponentMethod(t_patcherview *v, t_object *box) {
    if (BoxComponent *c = componentOf(v, box)) c->forgetContainedComponent();
    return nullptr;
}

void *startprogressMethod(t_patcherview *v, t_object *box, double *progress) {
    if (BoxComponent *c = componentOf(v, box)) c->startProgress(progress);
    return nullptr;
}

void *stopprogressMethod(t_patcherview *v, t_object *box) {
    if (BoxComponent *c = componentOf(v, box)) c->stopProgress();
    return nullptr;
}

// The box a caller names: the box itself or a reference to one.
BoxComponent *namedComponent(t_patcherview *v, t_object *box) {
    // The object is first tried as a box. Only if no component belongs to it is it resolved as a
    // reference, so a plain box costs one lookup.
    if (BoxComponent *c = componentOf(v, box)) return c;
    return box && v->patcher ? componentOf(v, static_cast<t_object *>(jpatcher_resolveref(v->patcher, box))) : nullptr;
}

// Answers non-null when the editing began. While the debugger holds the
// message flow no box starts editing: its text would be typed into a
// patcher that cannot run it.
void *begineditboxMethod(t_patcherview *v, t_object *box) {
    if (trace_isheld()) return nullptr;
    BoxComponent *c = namedComponent(v, box);
    if (!c) return nullptr;
    // The selection is cleared before editing starts, so other boxes do not stay selected beside
    // the text being typed.
    v->component->deselectAll();
    c->beginTextEditing(nullptr);
    // Whether editing began is judged by asking the canvas which box it is editing. The 1 only
    // means yes; it is not an address to follow.
    return v->component->editingBox() == c ? reinterpret_cast<void *>(1) : nullptr;
}

void *seteditboxhighlightedregionMethod(t_patcherview *v, t_atom_long start, t_atom_long length) {
    // Does nothing unless a box is being edited. The caller does not name the box: it is always
    // the one the canvas reports.
    if (BoxComponent *c = v->component ? v->component->editingBox() : nullptr)
        c->setTextSelection(int(start), int(length));
    return nullptr;
}

void *seteditboxcaretpositionMethod(t_patcherview *v, t_atom_long position) {
    // Both the text field and its open editor are needed; the field can exist while no editor is
    // open.
    if (BoxComponent *c = v->component ? v->component->editingBox() : nullptr)
        if (TextfieldComponent *t = c->textfieldComponent(); t && t->editor())
            t->editor()->setCaretPosition(int(position));
    return nullptr;
}

void *endeditboxMethod(t_patcherview *v) {
    // The box that stands there once editing ended: a retyped object box
    // is a new box, and the edited one is gone.
    BoxComponent *c = v->component ? v->component->endEditingBox() : nullptr;
    // The answer is the box and not its component. It may differ from the box that was being
    // edited, so callers should go on with the returned one.
    return c ? c->box() : nullptr;
}

void *insertboxtextMethod(t_patcherview *v, t_object *box, t_symbol *text) {
    if (trace_isheld()) return nullptr;
    BoxComponent *c = namedComponent(v, box);
    if (!c) return nullptr;
    v->component->deselectAll();
    // The editor exists only once editing has begun, so this has to come before the text is
    // inserted below.
    c->beginTextEditing(nullptr);
    // A null text still leaves the box open for editing. The insertion goes in at the caret, and
    // highlighted text is replaced by it.
    if (TextfieldComponent *t = c->textfieldComponent(); t && t->editor() && text)
        t->editor()->insertTextAtCaret(tessel::kernel::toolkitText(text->s_name));
    return nullptr;
}

void *selectMethod(t_patcherview *v) {
    if (v->component) v->component->content().grabKeyboardFocus();
    return nullptr;
}

// Greys the canvas and takes its clicks while on; answers 0.
void *disableuiMethod(t_patcherview *v, t_atom_long on) {
    if (v->component) v->component->setDisabled(on != 0);
    return nullptr;
}

// The palette's drop marker at the canvas point while shown; without
// arguments (a holder's window going) it goes.
void *showtargetMethod(t_patcherview *v, t_atom_long show, t_atom_long x, t_atom_long y) {
    if (!v->component) return nullptr;
    if (show) v->component->showPaletteTarget(int(x), int(y));
    else v->component->removePaletteTarget();
    return nullptr;
}

// The box an atom names: an id, or a box (or a reference to one).
t_object *namedBox(t_patcherview *v, const t_atom &a) {
    // A symbol is looked up as an id and an object is resolved as a box or a reference. Atoms of
    // any other type, such as numbers, and null objects name no box.
    if (a.a_type == ATOMTYPE_SYM) return jpatcher_getboxbyid(v->patcher, a.a_w.w_sym);
    if (a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj)
        return static_cast<t_object *>(jpatcher_resolveref(v->patcher, a.a_w.w_obj));
    return nullptr;
}

// Highlights the boxes named (after each box had its say through
// "tingeaction"); with keep, answers a safe pointer for "fadetinge".
void *tingeMethod(t_patcherview *v, t_atom_long count, t_atom *av, t_atom *data, t_atom_long scroll,
                  t_atom_long animate, t_atom_long keep) {
    if (count <= 0 || !av || !v->component) return nullptr;
    std::vector<t_atom> collected;
    for (t_atom_long i = 0; i < count; ++i) {
        t_object *box = namedBox(v, av[i]);
        // Names that lead to no box are passed over, so one missing box does not keep the others
        // from being highlighted.
        if (!box) continue;
        t_atom_long handled = 0;
        // The data runs parallel to the names, not to the boxes found: if the second of three
        // names is unknown, the third box still gets data + 2. A box that sets the flag has done
        // its own highlighting and is left out of the span.
        if (object_getmethod(box, gensym("tingeaction")))
            object_method(box, gensym("tingeaction"), data ? data + i : nullptr, &handled);
        if (handled) continue;
        t_object *own = nullptr;
        // The object stored under "#B" stands for the box where there is one; otherwise the box
        // stands for itself.
        if (object_obex_lookup(box, gensym("#B"), &own) != KERNEL_ERR_NONE || !own) own = box;
        t_atom a;
        atom_setobj(&a, own);
        collected.push_back(a);
    }
    if (collected.empty()) return nullptr;
    t_rect span{};
    // One rectangle covers all the collected boxes. It starts as zeros, so if no span is written
    // the size check below ends the call without a highlight.
    jpatcher_boxspan(v->patcher, &v->ob, t_atom_long(collected.size()), collected.data(), &span);
    if (span.width <= 0 || span.height <= 0) return nullptr;
    // Scrolls only when the view allows it in both directions; with either one disabled the
    // highlight is shown without moving the canvas.
    if (scroll && v->enablehscroll && v->enablevscroll) v->component->scrollToShowRect(span, animate != 0);
    TingeComponent *t = v->component->showTinge(span, keep != 0);
    // The answer is allocated here and belongs to the caller, who gives it back through
    // "fadetinge". It is a safe pointer because the highlight can be deleted in the meantime, and
    // it then reads as null.
    return keep ? new juce::Component::SafePointer<TingeComponent>(t) : nullptr;
}

void *fadetingeMethod(t_patcherview *, juce::Component::SafePointer<TingeComponent> *tinge) {
    if (!tinge) return nullptr;
    if (TingeComponent *t = tinge->getComponent()) t->fadeAfter(100);
    // The holder is deleted even when its highlight is already gone, so each pointer from "tinge"
    // may be passed here only once.
    delete tinge;
    return nullptr;
}

} // namespace

void addNotificationMessages(t_class *c) {
    // These three take a symbol, a count and atoms, as their parameter lists show. The messages
    // below take pointers and plain numbers instead and are registered as ATOMTYPE_CANT.
    class_addmethod(c, M(patchernotifyMethod), "patchernotify", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(boxnotifyMethod), "boxnotify", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(linenotifyMethod), "linenotify", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(notifyMethod), "notify", ATOMTYPE_CANT, 0);
    struct Row {
        method fn;
        const char *name;
    };
    // The names must match the strings that senders look up, and the cast hides the signatures, so
    // the compiler reports neither a misspelt name nor a changed parameter.
    const Row rows[] = {
        {M(getboxlayerMethod), "getboxlayer"},
        {M(invalidateboxlayerMethod), "invalidateboxlayer"},
        {M(invalidateallboxlayersMethod), "invalidateallboxlayers"},
        {M(removeboxlayerMethod), "removeboxlayer"},
        {M(setcontainedcomponentMethod), "setcontainedcomponent"},
        {M(getcontainedcomponentMethod), "getcontainedcomponent"},
        {M(forgetcontainedcomponentMethod), "forgetcontainedcomponent"},
        {M(startprogressMethod), "startprogress"},
        {M(stopprogressMethod), "stopprogress"},
        {M(begineditboxMethod), "begineditbox"},
        {M(seteditboxhighlightedregionMethod), "seteditboxhighlightedregion"},
        {M(seteditboxcaretpositionMethod), "seteditboxcaretposition"},
        {M(endeditboxMethod), "endeditbox"},
        {M(insertboxtextMethod), "insertboxtext"},
        {M(selectMethod), "select"},
        {M(disableuiMethod), "disableui"},
        {M(showtargetMethod), "showtarget"},
        {M(tingeMethod), "tinge"},
        {M(fadetingeMethod), "fadetinge"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
