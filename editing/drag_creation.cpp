// The drag handed to drop handlers: the drop's drag record, whose boxes go
// into the patcher of the view the drop landed in.
#include "tessel/editing/drag.h"

#include "patcher/drag_record.h"
#include "tessel/patcher/accessors.h"

namespace {

tessel::patcher::DragRecord *recordOf(t_jdrag *drag) { return reinterpret_cast<tessel::patcher::DragRecord *>(drag); }

t_object *patcherOfView(t_object *view) { return view ? patcherview_get_patcher(view) : nullptr; }

} // namespace

t_object *jdrag_createobject(t_jdrag *drag, t_object *view, t_dictionary *box, int32_t index) {
    return tessel::patcher::dragCreateObject(recordOf(drag), patcherOfView(view), view, box, index);
}

t_object *jdrag_createnewobj(t_jdrag *drag, t_object *view, const char *classname, const char *text) {
    if (!classname) return nullptr;
    return tessel::patcher::dragCreateNewObj(recordOf(drag), patcherOfView(view), view, classname, text ? text : "");
}

t_object *jdrag_createmessage(t_jdrag *drag, t_object *view, t_symbol *selector, t_atom_long argc, t_atom *argv) {
    return tessel::patcher::dragCreateMessage(recordOf(drag), patcherOfView(view), view, selector, argc, argv);
}
