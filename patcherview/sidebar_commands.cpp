// The view's sidebar commands: "showsnapshots" (Window ▸ Snapshots) shows
// the snapshot sidebar of the window's selection, or of its patcher, in the
// window's sidebar; "showreference" (Window ▸ Reference) its Reference tab.
// Enabled in a view whose window has a sidebar.
#include "dataview/sidebar/drawer_controller.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/command.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

t_object *controllerOf(t_patcherview *v) { return rootViewOf(v)->drawercontroller; }

t_atom_long enableSidebar(t_patcherview *v, t_symbol *) { return controllerOf(v) ? 1 : 0; }

t_max_err snapshotsCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (t_object *controller = controllerOf(v)) dataview::drawercontroller_showsnapshots(controller, 1);
    return KERNEL_ERR_NONE;
}

t_max_err referenceCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (t_object *controller = controllerOf(v)) dataview::drawercontroller_showreference(controller, 1);
    return KERNEL_ERR_NONE;
}

} // namespace

void addSidebarCommands(t_class *c) {
    class_addcommand(c, M(snapshotsCommand), M(enableSidebar), viewCommandDispatcher(), "showsnapshots");
    class_addcommand(c, M(referenceCommand), M(enableSidebar), viewCommandDispatcher(), "showreference");
}

} // namespace tessel::patcherview
