/*
 * Registers a box class with instances that are a bare t_object; one static pointer serves both
 * the run-once check and the constructor.
 */
#include "files/onecopy_class.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::files {

namespace {

t_class *onecopyClass = nullptr;

void *onecopyNew(t_symbol *, t_atom_long, t_atom *) { return onecopyClass ? object_alloc(onecopyClass) : nullptr; }

} // namespace

void onecopyClassInit() {
    if (onecopyClass) return;
    t_class *c = class_new("onecopy", reinterpret_cast<method>(onecopyNew), nullptr, int32_t(sizeof(t_object)),
                           nullptr, ATOMTYPE_GIMME, 0);
    // Set only after registration succeeds, so a failed call leaves it null and a later call tries
    // again.
    if (c && class_register(gensym("box"), c) == KERNEL_ERR_NONE) onecopyClass = c;
}

} // namespace tessel::files
