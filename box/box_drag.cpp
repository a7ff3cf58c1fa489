// A box as a drop target: the hover frame while something is dragged over
// it, the drop actions it offers (a message box connected to it for
// attribute and message names, a colour for its colour attributes, or
// whatever its object offers), and the handlers that carry them out.
//
// Messages (direct calls; the drag is the patcher layer's drag record):
//   "acceptsdrag" (drag, view): 1 when actions were offered;
//   "dragenter", "dragexit" (drag, view); "dragmove" does nothing;
//   "dragdrop" (drag, view, data, double x, double y): runs the chosen
//   action and answers what it answered.
// A dragged prototype of the box's class is applied by the patcher's
// editing controller, which the box reaches by message.
// Each action handler takes (drag, item index, view, data word).
//
// The prototype is applied by editing/prototype_apply.cpp (the box replaced
// by the prototype's box in its place as one step); whether a prototype
// exists is asked through box/box_editing_services.h, which the prototype
// registry installs. A right-click in a locked view opens the menu of the
// items the class gives through "locked_contextmenu"
// (box/box_context_menu.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "box/box_editing_services.h"
#include "box/box_internal.h"
#include "object/liveness.h"
#include "patcher/drag_record.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"
#include "object/method_cast.h"

using tessel::patcher::DragRecord;
using tessel::patcher::dragAnswers;
using tessel::patcher::dragItemName;
using tessel::patcher::dragMatchRole;

namespace tessel::box {

namespace {

void *answer(bool yes) { return reinterpret_cast<void *>(intptr_t(yes ? 1 : 0)); }

const char *kConnectText = "Connect a message box to this object";

// The view a drop is landing in, for the handlers the drop runs.
t_symbol *dropViewKey() {
    static t_symbol *const k = gensym("#jbox_dropview");
    return k;
}

bool viewLocked(t_jbox *b, t_object *view) {
    if (view) return patcherview_get_locked(view) != 0;
    return b->b_patcher && object_attr_getlong(b->b_patcher, gensym("locked")) != 0;
}

bool hasAttribute(t_object *o, t_symbol *name) { return o && name && object_attr_get(o, name) != nullptr; }

// Offers one action of the box, or, while the drag collects roles, names
// the role just tested.
void offer(t_jbox *b, DragRecord *d, const char *selector, const std::string &label, t_symbol *word = nullptr) {
    if (d->collecting) {
        tessel::patcher::dragSetCollectedRole(d, gensym(selector));
        return;
    }
    tessel::patcher::dragAddAction(d, {&b->b_ob, gensym(selector), label, word});
}

// Asks the target its own question ("acceptsdrag_locked" or
// "acceptsdrag_unlocked") when it has one.
void *askTarget(t_object *target, const char *message, DragRecord *d, t_object *view) {
    if (!target || !dragAnswers(target, message)) return answer(false);
    return object_method(target, gensym(message), d, view);
}

std::vector<t_symbol *> itemNames(DragRecord *d) {
    std::vector<t_symbol *> names;
    for (size_t i = 0; i < d->items.size(); ++i) names.push_back(dragItemName(d, i));
    return names;
}

void *acceptNames(t_jbox *b, DragRecord *d, t_object *target) {
    const std::vector<t_symbol *> names = itemNames(d);
    if (names.empty()) return answer(false);
    auto allAttributesOf = [&](t_object *o) {
        for (t_symbol *n : names)
            if (!hasAttribute(o, n)) return false;
        return true;
    };
    t_object *box = &b->b_ob;
    if (allAttributesOf(target) || (target != box && allAttributesOf(box))) {
        offer(b, d, "drag_attr_connectmessage", str_tr(kConnectText));
        return answer(true);
    }
    for (t_symbol *n : names) {
        if (hasAttribute(box, n)) continue;
        if (!dragAnswers(target, n->s_name)) return answer(false);
        offer(b, d, "drag_connectmessage", str_tr(kConnectText));
        return answer(true);
    }
    return answer(false);
}

t_symbol *attrMetaSymbol(t_object *o, t_symbol *attr, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_symbol *s = nullptr;
    if (object_attr_attr_getvalueof(o, attr, gensym(key), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av)
        s = atom_getsym(av);
    if (av) sysmem_freeptr(av);
    return s && *s->s_name ? s : nullptr;
}

bool attrMetaSet(t_object *o, t_symbol *attr, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    bool set = false;
    if (object_attr_attr_getvalueof(o, attr, gensym(key), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av)
        set = atom_getlong(av) != 0 || (av->a_type == ATOMTYPE_SYM && *atom_getsym(av)->s_name);
    if (av) sysmem_freeptr(av);
    return set;
}

// A dragged colour: one "Set ..." action per colour attribute of the box,
// the one the colour was taken from first.
void *acceptColor(t_jbox *b, DragRecord *d) {
    t_object *item = tessel::patcher::dragItemObject(d, 0);
    t_symbol *label = item ? object_attr_getsym(item, gensym("label")) : nullptr;
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(&b->b_ob, &count, &names);
    std::vector<t_symbol *> attrs(names, names + (names ? count : 0));
    if (names) sysmem_freeptr(names);
    bool front = false;
    if (label && *label->s_name)
        for (size_t i = 0; i < attrs.size(); ++i)
            if (attrs[i] == label) {
                attrs.erase(attrs.begin() + long(i));
                attrs.insert(attrs.begin(), label);
                front = true;
                break;
            }
    if (!front) d->forceMenu = true;
    bool offered = false;
    static t_symbol *const sRgba = gensym("rgba");
    for (t_symbol *a : attrs) {
        if (attrMetaSymbol(&b->b_ob, a, "style") != sRgba) continue;
        if (attrMetaSet(&b->b_ob, a, "invisible") || attrMetaSymbol(&b->b_ob, a, "alias")) continue;
        t_symbol *shown = attrMetaSymbol(&b->b_ob, a, "label");
        std::string text = str_tr("Set %s");
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, (shown ? shown : a)->s_name);
        offer(b, d, "drag_applycolor", text, a);
        offered = true;
    }
    return answer(offered);
}

// The prototype the first dragged item names, or null.
t_symbol *draggedPrototype(DragRecord *d, size_t index) {
    const BoxEditingServices &s = boxEditingServices();
    if (!s.prototypeNameOf || index >= d->items.size()) return nullptr;
    return s.prototypeNameOf(dragItemName(d, index)->s_name);
}

// A prototype of the target's class, dragged onto the box, is offered to be
// applied to it.
void *acceptPrototype(t_jbox *b, DragRecord *d, t_object *target) {
    const BoxEditingServices &s = boxEditingServices();
    t_symbol *name = draggedPrototype(d, 0);
    if (!name || !s.hasPrototype || !s.hasPrototype(object_classname(target), name)) return answer(false);
    std::string text = str_tr("Apply the %s prototype to this object");
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name->s_name);
    offer(b, d, "drag_applyprototype", text);
    return answer(true);
}

void *acceptsdragMethod(t_jbox *b, DragRecord *d, t_object *view) {
    if (!d) return answer(false);
    const bool locked = viewLocked(b, view);
    t_object *target = jbox_dragtarget(&b->b_ob, locked ? 1 : 0);
    if (!target) target = &b->b_ob;
    if (locked) return askTarget(target, "acceptsdrag_locked", d, view);
    if (dragMatchRole(d, gensym("attribute"), 0) || dragMatchRole(d, gensym("message"), 0))
        return acceptNames(b, d, target);
    if (dragMatchRole(d, gensym("prototype"), 0)) return acceptPrototype(b, d, target);
    if (dragMatchRole(d, gensym("color"), 0)) return acceptColor(b, d);
    return askTarget(target, "acceptsdrag_unlocked", d, view);
}

void hover(t_jbox *b, uint8_t on) {
    b->b_draghover = on;
    jbox_redraw(b);
}

void *dragenterMethod(t_jbox *b, DragRecord *, t_object *) {
    hover(b, 1);
    return nullptr;
}
void *dragexitMethod(t_jbox *b, DragRecord *, t_object *) {
    hover(b, 0);
    return nullptr;
}
void *dragmoveMethod(t_jbox *, DragRecord *, t_object *, void *, void *, void *, t_atom_long *) { return nullptr; }

void *dragdropMethod(t_jbox *b, DragRecord *d, t_object *view, void *, double x, double y) {
    if (!d) return nullptr;
    if (view) object_obex_storeflags(&b->b_ob, dropViewKey(), view, COLLFLAG_DATA);
    void *result = tessel::patcher::dragProcessDrop(d, &b->b_ob, view, x, y);
    // A handler may have replaced or freed the box.
    if (tessel::object::isLiveObject(&b->b_ob)) {
        object_obex_chuck(&b->b_ob, dropViewKey());
        hover(b, 0);
    }
    return result;
}

// --- handlers ---

// Connects the new box's first outlet to this box's first inlet.
t_object *connectToBox(t_jbox *b, t_object *source) {
    if (!source || !b->b_patcher) return source;
    tessel::patcher::dragConnect(b->b_patcher, source, 0, &b->b_ob, 0);
    return source;
}

// Each message box a drop makes and its cord to the box are one step.
constexpr const char *kInsertStep = "insertobject";

void *dragApplycolor(t_jbox *b, DragRecord *d, void *, t_object *, t_symbol *attr) {
    t_object *item = tessel::patcher::dragItemObject(d, 0);
    if (!item || !attr) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(item, gensym("color"), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av)
        tessel::patcher::dragSetAttribute(b->b_patcher, &b->b_ob, attr, ac, av);
    if (av) sysmem_freeptr(av);
    return nullptr;
}

void *dragJboxConnect(t_jbox *b, DragRecord *d, void *, t_object *view, t_symbol *) {
    if (!d || !b->b_patcher) return nullptr;
    t_object *last = nullptr;
    for (size_t i = 0; i < d->items.size(); ++i) {
        tessel::patcher::DragEditStep step(b->b_patcher, kInsertStep);
        t_object *made =
            tessel::patcher::dragCreateMessage(d, b->b_patcher, view, dragItemName(d, i), 0, nullptr);
        last = connectToBox(b, made);
    }
    return last;
}

// One message box holding the word's text.
void *dragGenericConnectmessage(t_jbox *b, DragRecord *d, void *, t_object *view, t_symbol *word) {
    if (!d || !b->b_patcher || !word) return nullptr;
    t_dictionary *box = dictionary_new();
    if (!box) return nullptr;
    dictionary_appendsym(box, gensym("tesselclass"), gensym("message"));
    dictionary_appendsym(box, gensym("text"), word);
    tessel::patcher::DragEditStep step(b->b_patcher, kInsertStep);
    return connectToBox(b, tessel::patcher::dragCreateObject(d, b->b_patcher, view, box, 0));
}

// The patcher makes the box for the drag, which is then connected.
void *connectPatcherMade(t_jbox *b, DragRecord *d, void *index, t_object *view, const char *patcherAction) {
    if (!d || !b->b_patcher || !dragAnswers(b->b_patcher, patcherAction)) return nullptr;
    tessel::patcher::DragEditStep step(b->b_patcher, kInsertStep);
    auto *made = static_cast<t_object *>(
        object_method(b->b_patcher, gensym(patcherAction), d, index, view, static_cast<t_symbol *>(nullptr)));
    return connectToBox(b, made && tessel::object::isLiveObject(made) ? made : nullptr);
}
void *dragConnectmessage(t_jbox *b, DragRecord *d, void *index, t_object *view, t_symbol *) {
    return connectPatcherMade(b, d, index, view, "drag_message");
}
void *dragAttrConnectmessage(t_jbox *b, DragRecord *d, void *index, t_object *view, t_symbol *) {
    return connectPatcherMade(b, d, index, view, "drag_attr_attrui");
}

// Each item's name as a message to the box, or as the argument of the
// word's message.
void *dragJboxMessage(t_jbox *b, DragRecord *d, void *, t_object *, t_symbol *selector) {
    if (!d) return nullptr;
    for (size_t i = 0; i < d->items.size(); ++i) {
        t_symbol *name = dragItemName(d, i);
        if (!tessel::object::isLiveObject(&b->b_ob)) break;
        if (selector && *selector->s_name) {
            t_atom a;
            atom_setsym(&a, name);
            object_method_typed(&b->b_ob, selector, 1, &a, nullptr);
        } else if (*name->s_name) {
            object_method_typed(&b->b_ob, name, 0, nullptr, nullptr);
        }
    }
    return nullptr;
}

// The patcher's editing controller replaces the box by the prototype (the
// box is gone afterwards).
void *dragApplyprototype(t_jbox *b, DragRecord *d, void *index, t_object *, t_symbol *) {
    if (!d || !b->b_patcher) return nullptr;
    t_symbol *name = draggedPrototype(d, size_t(reinterpret_cast<intptr_t>(index)));
    t_object *controller = jpatcher_get_controller(b->b_patcher);
    if (!name || !controller) return nullptr;
    object_method(controller, gensym("applyprototype"), &b->b_ob, name);
    return nullptr;
}

} // namespace

void declareDragMessages(t_class *c) {
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {M(acceptsdragMethod), "acceptsdrag"},
        {M(dragenterMethod), "dragenter"},
        {M(dragexitMethod), "dragexit"},
        {M(dragmoveMethod), "dragmove"},
        {M(dragdropMethod), "dragdrop"},
        {M(dragAttrConnectmessage), "drag_attr_connectmessage"},
        {M(dragConnectmessage), "drag_connectmessage"},
        {M(dragGenericConnectmessage), "drag_generic_connectmessage"},
        {M(dragApplyprototype), "drag_applyprototype"},
        {M(dragJboxMessage), "drag_jbox_message"},
        {M(dragJboxConnect), "drag_jbox_connect"},
        {M(dragApplycolor), "drag_applycolor"},
    };
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
}

BoxEditingServices &boxEditingServices() {
    static BoxEditingServices services;
    return services;
}

void installBoxEditingServices(const BoxEditingServices &services) { boxEditingServices() = services; }

t_object *boxDropView(t_object *box) {
    void *view = nullptr;
    if (box) object_obex_lookup(box, dropViewKey(), &view);
    return static_cast<t_object *>(view);
}

} // namespace tessel::box
