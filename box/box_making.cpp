// The shared tail of the box classes' constructors.
#include "box/box_making.h"

#include "patcher/style.h"

namespace tessel::box {

bool finishNewBox(t_jbox *b, int32_t flags, uint32_t steps, t_dictionary *d, t_atom_long argc, t_atom *argv) {
    if (jbox_new(b, flags, argc, argv) != KERNEL_ERR_NONE) {
        // The record is gone after this, so a caller must not touch or free it again on false;
        // newBoxFromDictionary just hands back null.
        object_free(b);
        return false;
    }
    if (steps & kBoxRestyle) patcher::style_setfromdictionary(&b->b_ob, d);
    attr_dictionary_process(b, d);
    if (steps & kBoxClearSetFlags) object_attr_clearsetflags(b);
    jbox_ready(b);
    return true;
}

} // namespace tessel::box
