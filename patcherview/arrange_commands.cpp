// The Arrange menu's commands of the view: aligning and distributing the
// selected boxes, their stacking order and background, fitting their width,
// hiding them on lock, ignoring clicks and the presentation. Each sends the
// patcher's editing controller one edit message with the selection, so each
// is one undoable step named after its command; the enabler greys a command
// until the unlocked view holds as many selected boxes as it needs.
#include <vector>

#include "editing/patcher_controller.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// What a command sends the controller before the selection.
enum class Head {
    none,          // the boxes alone
    rectangle,     // the rectangle attribute the view shows
    rectangleMode, // that attribute and the command's own name (the mode)
    view,          // the view itself
};

struct Arrangement {
    const char *command;
    const char *message; // to the controller
    Head head;
    int least;           // selected boxes it needs
    bool cords;          // selected cords go too
};

// Aligning takes two boxes, distributing three; the rest one.
constexpr Arrangement kArrangements[] = {
    {"lineup", "alignboxes", Head::rectangle, 2, false},
    {"align_left", "alignboxes_specific", Head::rectangleMode, 2, false},
    {"align_center", "alignboxes_specific", Head::rectangleMode, 2, false},
    {"align_right", "alignboxes_specific", Head::rectangleMode, 2, false},
    {"align_top", "alignboxes_specific", Head::rectangleMode, 2, false},
    {"align_middle", "alignboxes_specific", Head::rectangleMode, 2, false},
    {"align_bottom", "alignboxes_specific", Head::rectangleMode, 2, false},
    {"distribute_horizontally", "distribute", Head::rectangleMode, 3, false},
    {"distribute_vertically", "distribute", Head::rectangleMode, 3, false},
    {"bfront", "bringtofront", Head::none, 1, false},
    {"back", "sendtoback", Head::none, 1, false},
    {"forward", "bringforward", Head::none, 1, false},
    {"backward", "sendbackward", Head::none, 1, false},
    {"includebg", "includebg", Head::none, 1, false},
    {"excludebg", "excludebg", Head::none, 1, false},
    {"fixwidth", "fixwidth", Head::view, 1, false},
    {"hide", "hide", Head::none, 1, true},
    {"show", "show", Head::none, 1, true},
    {"ignoreclick", "ignoreclick", Head::none, 1, false},
    {"respondtoclick", "respondtoclick", Head::none, 1, false},
    {"addtopresentation", "addtopresentation", Head::none, 1, false},
    {"removefrompresentation", "removefrompresentation", Head::none, 1, false},
};

const Arrangement *arrangementOf(t_symbol *command) {
    for (const Arrangement &a : kArrangements)
        if (command == gensym(a.command)) return &a;
    return nullptr;
}

t_atom objectAtom(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

t_atom_long enableArrangement(t_patcherview *v, t_symbol *command) {
    const Arrangement *a = arrangementOf(command);
    if (!a || !v->component || v->locked || v->component->editingBox()) return 0;
    const int boxes = v->component->boxSelection.getNumSelected();
    const int cords = a->cords ? v->component->cordSelection.getNumSelected() : 0;
    return boxes >= a->least || (cords > 0 && boxes == 0) ? 1 : 0;
}

t_max_err arrangeCommand(t_patcherview *v, t_symbol *command, t_atom_long, t_atom *, t_atom *) {
    const Arrangement *a = arrangementOf(command);
    PatcherComponent *canvas = v->component;
    t_object *controller = v->patcher ? jpatcher_get_controller(v->patcher) : nullptr;
    if (!a || !canvas || !controller || !enableArrangement(v, command)) return KERNEL_ERR_GENERIC;
    std::vector<t_atom> atoms;
    t_symbol *rect = gensym(canvas->isPresentation() ? "presentation_rect" : "patching_rect");
    if (a->head == Head::rectangle || a->head == Head::rectangleMode) {
        t_atom s;
        atom_setsym(&s, rect);
        atoms.push_back(s);
    }
    if (a->head == Head::rectangleMode) {
        t_atom s;
        atom_setsym(&s, command);
        atoms.push_back(s);
    }
    if (a->head == Head::view) atoms.push_back(objectAtom(&v->ob));
    for (SelectableComponent *c : canvas->boxSelection) atoms.push_back(objectAtom(c->getObject()));
    if (a->cords)
        for (SelectableComponent *c : canvas->cordSelection) atoms.push_back(objectAtom(c->getObject()));
    // The step's notices go to this view, as for the canvas's own edits.
    jpatchercontroller_setpatcherview(controller, &v->ob);
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(controller, gensym(a->message), t_atom_long(atoms.size()), atoms.data(), &rv);
    jpatchercontroller_setpatcherview(controller, nullptr);
    return KERNEL_ERR_NONE;
}

} // namespace

void addArrangeCommands(t_class *c) {
    for (const Arrangement &a : kArrangements)
        class_addcommand(c, M(arrangeCommand), M(enableArrangement), viewCommandDispatcher(), a.command);
}

} // namespace tessel::patcherview
