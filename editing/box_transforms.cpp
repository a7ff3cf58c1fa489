// Declaring box transforms: the transform is an ordinary direct-call method
// of the class; its method object carries the label shown in menus (one
// symbol even when it holds blanks) and the name of its enabler.
#include "tessel/editing/transforms.h"

#include "tessel/app/translation.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/typed_call_family.h"

void class_addtransform(t_class *c, method m, const char *name, const char *enabler, const char *label) {
    // The default transform (a box dictionary kept in an attribute) has no
    // user in this system yet, so a transform comes with its method.
    if (!c || !m || !name) return;
    class_addmethod(c, m, name, ATOMTYPE_CANT, 0);
    // The class keeps a method object per selector in its "methods" extra
    // (its lookup table is only built when the class is registered).
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, gensym(name), &mo) != KERNEL_ERR_NONE || !mo) return;
    if (label)
        if (t_object *a = attribute_new_parse("transformlabel", gensym("symbol"), 0, mayquote(label)))
            object_addattr(mo, a);
    if (enabler)
        if (t_object *a = attribute_new_parse("transformenabler", gensym("symbol"), 0, enabler)) object_addattr(mo, a);
}
