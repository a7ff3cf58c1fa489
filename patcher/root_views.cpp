// Which views are windows of their own. The writer's "visible" rule and the
// workspace's view list ask the same question, with one meaning: the view
// answers "rootpatcherview" by writing its root view through the pointer.
#include "patcher/patcher_internal.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::patcher {

bool isOwnRootView(t_object *view) {
    if (!view) return false;
    method m = object_getmethod(view, gensym("rootpatcherview"));
    if (!m || m == reinterpret_cast<method>(method_false)) return true;
    t_object *root = nullptr;
    object_method(view, gensym("rootpatcherview"), &root);
    return root == view;
}

} // namespace tessel::patcher
