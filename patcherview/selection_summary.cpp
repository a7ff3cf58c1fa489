// The selection summary and the reference command of a canvas: counts over
// the selected boxes and cords that the view's commands read, and the
// reference opened for the selection, the text being typed or, with
// neither, the universal browser.
#include "patcherview/selection_summary.h"

#include <vector>

#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/textfield_component.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

namespace tessel::patcherview {

namespace {

// A watchpoint's mode bits, as its connection keeps them: watch (the
// monitor records what passes) and break.
constexpr t_atom_long kMonitorBit = 1 << 0, kBreakBit = 1 << 1;

// The first atom of the attribute's value, as a long; 0 without one.
t_atom_long firstLong(t_object *o, const char *name, bool *has = nullptr) {
    // A null object, a missing attribute, a failed read and an empty value all give 0; the flag
    // passed in has tells a missing value from a stored 0. The array is released after its first
    // atom has been read.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    const bool got = o && object_attr_get(o, gensym(name)) &&
                     object_attr_getvalueof(o, gensym(name), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av;
    const t_atom_long v = got ? atom_getlong(av) : 0;
    sysmem_freeptr(av);
    if (has) *has = got;
    return v;
}

// "non-zero" in the low byte, as the byte-wide box flags are kept.
bool byteSet(t_object *o, const char *name, bool *has = nullptr) { return (firstLong(o, name, has) & 0xFF) != 0; }

// The lookup can answer the placeholder method_false, which is not null, so a null test alone
// would count objects that lack the method.
bool hasRealMethod(t_object *o, const char *name) {
    method m = o ? object_getmethod(o, gensym(name)) : nullptr;
    return m && m != reinterpret_cast<method>(method_false);
}

bool understands(t_object *box, const char *selector) {
    t_atom word, rv;
    atom_setsym(&word, gensym(selector));
    // The answer starts at 0, so a box that accepts the message but writes no result counts as not
    // understanding the selector.
    atom_setlong(&rv, 0);
    if (object_method_typed(box, gensym("understands"), 1, &word, &rv) != KERNEL_ERR_NONE) return false;
    return atom_getlong(&rv) != 0;
}

// The hidden, cornered and disabled counts are independent, so one cord can raise several of them.
void countCord(t_object *cord, SelectionSummary &s) {
    ++s.cords;
    if (byteSet(cord, "hidden")) ++s.hiddenCords;
    if (firstLong(cord, "nummidpoints") > 0) ++s.corneredCords;
    if (byteSet(cord, "disabled")) ++s.disabledCords;
    auto *tap = static_cast<t_object *>(object_attr_getobj(cord, gensym("wiretap")));
    // A cord without a live watchpoint leaves the four remaining counts alone. With flags of 3 a
    // cord raises all four; with 0 it counts as watched and nothing more.
    if (!tap || !object::isLiveObject(tap)) return;
    ++s.watchedCords;
    const t_atom_long flags = firstLong(tap, "flags");
    if (flags & kMonitorBit) ++s.monitoredCords;
    if (flags & kBreakBit) ++s.breakCords;
    if (flags) ++s.flaggedCords;
}

// Some questions go to the box and others to the object inside it: the class and "bfixwidth"
// belong to the object, while the flags and the colour are attributes of the box.
void countBox(t_object *box, t_symbol *classNamespace, SelectionSummary &s) {
    ++s.boxes;
    t_object *o = jbox_get_object(box);
    if (hasRealMethod(o, "bfixwidth")) ++s.fixWidthBoxes;
    if (understands(box, "info")) ++s.infoBoxes;
    const bool boxNamespace = classNamespace == gensym("box");
    // The class that counts as a subpatcher depends on the patcher's class namespace, which the
    // caller reads once for the whole selection.
    if (object_classname(o) == gensym(boxNamespace ? "jpatcher" : "kyt")) ++s.subpatcherBoxes;
    if (byteSet(box, "presentation")) ++s.presentationBoxes;
    // The presence of the attribute is tested, not its value.
    if (object_attr_get(box, gensym("color"))) ++s.colouredBoxes;
    if (byteSet(box, "hidden")) ++s.hiddenBoxes;
    bool has = false;
    // There are three outcomes: off or absent counts as clickable, on and settable counts as
    // settable, and on but not settable raises neither count. The two counts therefore need not
    // add up to the number of boxes.
    if (byteSet(box, "ignoreclick", &has)) {
        if (object_attr_usercanset(box, gensym("ignoreclick"))) ++s.clickIgnoringSettable;
    } else {
        ++s.clickableBoxes;
    }
    if (byteSet(box, "background")) ++s.backgroundBoxes;
}

} // namespace

// The summary is reset first, so a caller may pass the same one again without counts adding up
// across calls.
SelectionSummary &getSelectionSummary(PatcherComponent &canvas, SelectionSummary &summary) {
    summary = SelectionSummary{};
    t_symbol *classNamespace = object_attr_getsym(canvas.patcher(), gensym("classnamespace"));
    for (SelectableComponent *c : canvas.cordSelection)
        if (t_object *cord = c->getObject()) countCord(cord, summary);
    t_symbol *firstClass = nullptr;
    bool same = true;
    for (SelectableComponent *c : canvas.boxSelection) {
        t_object *box = c->getObject();
        if (!box) continue;
        countBox(box, classNamespace, summary);
        // Class names are interned symbols, so comparing pointers is enough.
        t_symbol *cls = object_classname(jbox_get_object(box));
        if (!firstClass) firstClass = cls;
        else if (cls != firstClass) same = false;
    }
    // Selected boxes decide alone, even with cords beside them: three boxes of which one differs
    // give 0. Two cords without boxes give 1, and an empty selection gives 0.
    summary.sameClass = summary.boxes > 0 ? (same ? 1 : 0) : (summary.cords > 0 ? 1 : 0);
    summary.editingText = canvas.editingBox() ? 1 : 0;
    return summary;
}

// The first case that applies ends the command: selected boxes win over text being typed, and the
// browser is reached with neither.
void openReference(PatcherComponent &canvas) {
    static t_symbol *const sReference = gensym("reference");
    if (canvas.boxSelection.getNumSelected() > 0) {
        // Copied first: a reference that opens a window may change the
        // selection.
        std::vector<t_object *> objects;
        for (SelectableComponent *c : canvas.boxSelection) objects.push_back(c->getObject());
        for (t_object *o : objects) {
            // Checked for each object just before its call, because opening an earlier reference
            // may have freed it. An invalid one is reported and the rest still get their turn.
            if (!o || !object::isLiveObject(o)) {
                object_warn(nullptr, "method %s called on invalid object", sReference->s_name);
                continue;
            }
            object_method(o, sReference);
        }
        return;
    }
    if (BoxComponent *editing = canvas.editingBox()) {
        t_object *field = jbox_get_textfield(editing->box());
        const char *typed = field ? static_cast<const char *>(object_method(field, gensym("getptr"))) : nullptr;
        // While a box is being edited but no text can be had, nothing opens; the command does not
        // fall through to the browser.
        if (typed) classname_openrefpage(typed);
        return;
    }
    // The application object is found through the symbol it is bound to, which may hold nothing,
    // hence the check before the call.
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!app || !object::isLiveObject(app)) {
        object_warn(nullptr, "method %s called on invalid object", "showunibrowser");
        return;
    }
    object_method(app, gensym("showunibrowser"));
}

} // namespace tessel::patcherview
