// The method a box's object answers a selector with, for the views that ask
// a box before they call it: none when the object is gone, and a method that
// only answers false counts as none.
#pragma once

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/types.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

inline method answeringMethod(t_object *o, const char *selector) {
    if (!o || !object::isLiveObject(o)) return nullptr;
    method m = object_getmethod(o, gensym(selector));
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

} // namespace tessel::patcherview
