// The view's commands on its document as the Edit and File menus reach
// them: undo and redo (their items named after the step they take, and
// given to the box text being typed while a box is edited), save and save
// as (through the view's window), and the lock, checked while the view is
// locked. Each is a command of the view with an enabler, so the interface
// file's update rules grey them like the other edit commands.
#include <string>

#include "editing/patcher_controller.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "tessel/params/hub.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/lookups.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

t_object *controllerOf(t_patcherview *v) { return v->patcher ? jpatcher_get_controller(v->patcher) : nullptr; }

// The editor of the box whose text is being typed in this view, or null.
TextfieldTextEditor *typingEditor(t_patcherview *v) {
    BoxComponent *edited = v->component ? v->component->editingBox() : nullptr;
    TextfieldComponent *field = edited ? edited->textfieldComponent() : nullptr;
    return field ? field->editor() : nullptr;
}

// The command's label, followed by the step's name when there is one.
void nameItem(const char *command, const char *step) {
    t_jcommand *c = jcommand_lookup(gensym(command));
    std::string text = c && c->label ? c->label->s_name : command;
    if (step && *step) text += std::string(" ") + step;
    jmenu_command_settext(gensym(command), text.c_str());
}

t_atom_long historyEnabled(t_patcherview *v, bool undo) {
    const char *command = undo ? "undo" : "redo";
    if (typingEditor(v)) {
        // The box's editor keeps its own history of the typing.
        nameItem(command, nullptr);
        return 1;
    }
    t_object *c = controllerOf(v);
    const bool can = c && object_method(c, gensym(undo ? "canundo" : "canredo"));
    nameItem(command, can ? static_cast<const char *>(object_method(c, gensym(undo ? "topundoname" : "topredoname")))
                          : nullptr);
    return can ? 1 : 0;
}

t_atom_long enableUndo(t_patcherview *v, t_symbol *) { return historyEnabled(v, true); }
t_atom_long enableRedo(t_patcherview *v, t_symbol *) { return historyEnabled(v, false); }

t_max_err undoCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (TextfieldTextEditor *editor = typingEditor(v)) editor->undo();
    else if (t_object *c = controllerOf(v)) jpatchercontroller_undo(c);
    return KERNEL_ERR_NONE;
}

t_max_err redoCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (TextfieldTextEditor *editor = typingEditor(v)) editor->redo();
    else if (t_object *c = controllerOf(v)) jpatchercontroller_redo(c);
    return KERNEL_ERR_NONE;
}

// Saving is the window's: it knows the file, asks for one when there is
// none, and writes the view's patcher.
t_atom_long enableSave(t_patcherview *v, t_symbol *) { return v->wind ? 1 : 0; }

// The Parameters window lists the parameters of the view's whole patcher
// tree: it is the window of the hub of the patcher's hub holder.
t_atom_long enableShowParameters(t_patcherview *v, t_symbol *) { return v->patcher ? 1 : 0; }

t_max_err showParametersCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_object *holder = v->patcher ? jpatcher_get_hubholder(v->patcher) : nullptr;
    if (t_object *hub = holder ? param_hub_get(holder, 1) : nullptr) object_method(hub, gensym("show_window"));
    return KERNEL_ERR_NONE;
}

t_max_err saveCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (v->wind) object_method(v->wind, gensym("save"));
    return KERNEL_ERR_NONE;
}

t_max_err saveasCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (v->wind) object_method(v->wind, gensym("saveas"));
    return KERNEL_ERR_NONE;
}

// A patcher that may not be edited stays locked.
t_atom_long enableLock(t_patcherview *v, t_symbol *) {
    jmenu_command_setstate(gensym("lock"), v->locked ? 1 : 0);
    return v->patcher && object_attr_getlong(v->patcher, gensym("noedit")) && v->locked ? 0 : 1;
}

t_max_err lockCommand(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (v->locked && v->patcher && object_attr_getlong(v->patcher, gensym("noedit"))) return KERNEL_ERR_NONE;
    object_method(&v->ob, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(v->locked ? 0 : 1)));
    jmenu_command_setstate(gensym("lock"), v->locked ? 1 : 0);
    return KERNEL_ERR_NONE;
}

} // namespace

void addDocumentCommands(t_class *c) {
    struct Row {
        const char *name;
        method command, enabler;
    };
    const Row rows[] = {
        {"undo", M(undoCommand), M(enableUndo)},       {"redo", M(redoCommand), M(enableRedo)},
        {"save", M(saveCommand), M(enableSave)},       {"saveas", M(saveasCommand), M(enableSave)},
        {"lock", M(lockCommand), M(enableLock)},
        {"showparameters", M(showParametersCommand), M(enableShowParameters)},
    };
    for (const Row &r : rows) class_addcommand(c, r.command, r.enabler, viewCommandDispatcher(), r.name);
}

} // namespace tessel::patcherview
