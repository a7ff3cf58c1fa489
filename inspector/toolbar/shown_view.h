// A box of the window chrome hears the view that shows it: attached on the
// view's "vis", let go on its "invis", so the box follows that view's
// attributes (its zoom, its patcher) while it is shown there.
#pragma once

#include "tessel/kernel/symbol.h"
#include "tessel/object/registry.h"

namespace tessel::inspector {

inline void followShownView(t_object *box, t_object **kept, t_object *view) {
    if (!view) return;
    object_attach_byptr_register(box, view, gensym("nobox"));
    *kept = view;
}

inline void forgetHiddenView(t_object *box, t_object **kept, t_object *view) {
    if (!view || view != *kept) return;
    object_detach_byptr(box, view);
    *kept = nullptr;
}

} // namespace tessel::inspector
