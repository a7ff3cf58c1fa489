// The view's watchpoint commands on its selected patch cords: "Add
// Watchpoint" watches each selected cord that has none, "Remove Watchpoint"
// takes each selected cord's away. Both set the cords' "wiretap_info"
// through the editing controller, so each is one undoable step.
#include <vector>

#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// The selected cords with (or without) a watchpoint.
std::vector<t_atom> selectedCords(t_patcherview *v, bool watched) {
    std::vector<t_atom> cords;
    if (!v->component) return cords;
    for (SelectableComponent *c : v->component->cordSelection) {
        t_object *cord = c->getObject();
        if (!cord || (jpatchline_get_wiretap(cord) != nullptr) != watched) continue;
        t_atom a;
        atom_setobj(&a, cord);
        cords.push_back(a);
    }
    return cords;
}

t_atom_long enableAdd(t_patcherview *v, t_symbol *) { return selectedCords(v, false).empty() ? 0 : 1; }
t_atom_long enableRemove(t_patcherview *v, t_symbol *) { return selectedCords(v, true).empty() ? 0 : 1; }

// Number 0 asks for the lowest free one; mode 1 watches.
void setInfo(t_patcherview *v, bool watched, const char *step, t_atom_long number, t_atom_long mode) {
    std::vector<t_atom> cords = selectedCords(v, watched);
    t_object *controller = v->patcher ? jpatcher_get_controller(v->patcher) : nullptr;
    if (cords.empty() || !controller) return;
    t_atom info[2];
    atom_setlong(&info[0], number);
    atom_setlong(&info[1], mode);
    jpatchercontroller_begintransaction_tr(controller, step);
    jpatchercontroller_setattrforobjects(controller, t_atom_long(cords.size()), cords.data(), gensym("wiretap_info"), -1,
                                         2, info);
    jpatchercontroller_endtransaction(controller);
}

t_max_err addCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    setInfo(v, false, "Add Watchpoint", 0, 1);
    return KERNEL_ERR_NONE;
}

t_max_err removeCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    setInfo(v, true, "Remove Watchpoint", 0, 0);
    return KERNEL_ERR_NONE;
}

} // namespace

void addWatchpointCommands(t_class *c) {
    class_addcommand(c, M(addCommand), M(enableAdd), viewCommandDispatcher(), "addwatchpoint");
    class_addcommand(c, M(removeCommand), M(enableRemove), viewCommandDispatcher(), "removewatchpoint");
}

} // namespace tessel::patcherview
