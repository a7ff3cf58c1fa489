// A sidebar tab object's patcher view, made again each time the drawer
// asks for it.
#include "dataview/sidebar/tab_patcherview.h"

#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::dataview {

t_object *sidebar_remakepatcherview(t_object *owner, t_object **view, t_object *patcher, t_atom_long flag) {
    if (t_object *old = *view) {
        *view = nullptr;
        if (object::isLiveObject(old)) {
            object_detach_byptr(owner, old);
            object_free(old);
        }
    }
    if (!patcher || !object::isLiveObject(patcher)) return nullptr;
    t_atom args[2];
    atom_setobj(args, patcher);
    atom_setsym(args + 1, gensym(""));
    *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), flag ? 2 : 1, args));
    // *view is set before the owner is: the object hears of that setting as
    // a change of its view, which it knows by *view.
    if (*view) {
        object_attach_byptr_register(owner, *view, gensym("nobox"));
        object_attr_setobj(*view, gensym("owner"), owner);
    }
    return *view;
}

} // namespace tessel::dataview
