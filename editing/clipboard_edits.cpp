// Copying, cutting, pasting and duplicating through the editing clipboard,
// first form: a paste or a duplicate is one step that makes its boxes with
// one "newobjects" and joins them with one "newlines", so that undo takes
// them away at once.
#include "editing/controller_edits.h"
#include "editing/patcher_clipboard.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

// Each paste since the copy lands this much further right and down, and a
// duplicate this far from its original.
constexpr double kPasteStep = 10.0;

} // namespace

namespace tessel::editing {

namespace {

std::vector<t_atom> cordsAmong(t_jpatchercontroller *c, t_atom_long argc, t_atom *argv, bool cords) {
    std::vector<t_atom> out;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_object *o = resolveBoxAtom(c, argv[i]);
        if (!o || (object_classname(o) == gensym("jpatchline")) != cords) continue;
        t_atom a;
        atom_setobj(&a, o);
        out.push_back(a);
    }
    return out;
}

} // namespace

void copyBoxes(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc <= 0 || !argv) return;
    std::vector<t_atom> boxes = cordsAmong(c, argc, argv, false);
    if (boxes.empty()) return;
    clipboard().take(c->patcher, t_atom_long(boxes.size()), boxes.data());
    clipboardPasteCount() = 0;
}

void cutBoxes(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc <= 0 || !argv) return;
    copyBoxes(controller, argc, argv);
    std::vector<t_atom> boxes = cordsAmong(c, argc, argv, false), cords = cordsAmong(c, argc, argv, true);
    jpatchercontroller_begintransaction_tr(controller, "cut");
    if (!cords.empty()) jpatchercontroller_removelines(controller, t_atom_long(cords.size()), cords.data());
    if (!boxes.empty()) jpatchercontroller_removeobjects(controller, t_atom_long(boxes.size()), boxes.data());
    jpatchercontroller_endtransaction(controller);
}

std::vector<t_object *> pasteClipboard(t_object *controller) {
    if (!jpatchercontroller_cast(controller) || clipboard().empty()) return {};
    const double step = kPasteStep * ++clipboardPasteCount();
    jpatchercontroller_begintransaction_tr(controller, "paste");
    std::vector<t_object *> made = clipboard().paste(controller, step, step);
    jpatchercontroller_endtransaction(controller);
    return made;
}

std::vector<t_object *> pasteClipboardAt(t_object *controller, double x, double y) {
    double ox = 0, oy = 0;
    if (!jpatchercontroller_cast(controller) || clipboard().empty() || !clipboard().origin(ox, oy)) return {};
    jpatchercontroller_begintransaction_tr(controller, "paste");
    std::vector<t_object *> made = clipboard().paste(controller, x - ox, y - oy);
    jpatchercontroller_endtransaction(controller);
    return made;
}

std::vector<t_object *> duplicateBoxes(t_object *controller, t_atom_long argc, t_atom *argv, double dx, double dy) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc <= 0 || !argv) return {};
    std::vector<t_atom> boxes = cordsAmong(c, argc, argv, false);
    if (boxes.empty()) return {};
    BoxCopy copy;
    copy.take(c->patcher, t_atom_long(boxes.size()), boxes.data());
    jpatchercontroller_begintransaction_tr(controller, "duplicate");
    std::vector<t_object *> made = copy.paste(controller, dx, dy);
    jpatchercontroller_endtransaction(controller);
    return made;
}

} // namespace tessel::editing

t_max_err jpatchercontroller_copy(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    tessel::editing::copyBoxes(controller, argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_cut(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    tessel::editing::cutBoxes(controller, argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_paste(t_object *controller, t_symbol *, t_atom_long, t_atom *) {
    tessel::editing::pasteClipboard(controller);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_duplicate(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    tessel::editing::duplicateBoxes(controller, argc, argv, kPasteStep, kPasteStep);
    return KERNEL_ERR_NONE;
}
