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
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

namespace {

// The method object the class keeps for a selector, or null.
t_object *methodObject(t_class *c, t_symbol *name) {
    auto *methods = c ? static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods"))) : nullptr;
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, name, &mo) != KERNEL_ERR_NONE) return nullptr;
    return mo;
}

} // namespace

void transform_fromattribute(t_object *box, t_symbol *name, t_dictionary **result) {
    if (!result) return;
    *result = nullptr;
    t_object *mo = box && name ? methodObject(object_class(box), name) : nullptr;
    if (!mo || !object_attr_get(mo, gensym("transform"))) return;
    t_symbol *text = object_attr_getsym(mo, gensym("transform"));
    // The text is the whole description: no values follow it.
    if (text && *text->s_name) *result = dictionary_sprintf("%s", text->s_name);
}

void class_addtransform(t_class *c, method m, const char *name, const char *enabler, const char *label) {
    if (!c || !name) return;
    // Without a method of its own the transform is the dictionary text its
    // method object may carry.
    class_addmethod(c, m ? m : reinterpret_cast<method>(transform_fromattribute), name, ATOMTYPE_CANT, 0);
    // The class keeps a method object per selector in its "methods" extra
    // (its lookup table is only built when the class is registered).
    t_object *mo = methodObject(c, gensym(name));
    if (!mo) return;
    if (label)
        if (t_object *a = attribute_new_parse("transformlabel", gensym("symbol"), 0, mayquote(label)))
            object_addattr(mo, a);
    if (enabler)
        if (t_object *a = attribute_new_parse("transformenabler", gensym("symbol"), 0, enabler)) object_addattr(mo, a);
}
