// "Changed Attributes to Arguments": the transform of object boxes that
// writes what the user changed of the held object back into the box text.
// The text keeps its words up to its first "@" argument; then every "@"
// argument of the text follows with the object's current value where the
// attribute was changed, and after them the other attributes changed since
// the object was made or frozen, in the object's order of attributes.
#include <string>
#include <vector>

#include "kernel/atom_text.h"
#include "kernel/text_builder.h"
#include "tessel/editing/transforms.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

// Whether the user changed the attribute since the object was made, or
// froze it.
bool changedOrFrozen(t_object *x, t_symbol *name) {
    t_object *attr = object_attr_get(x, name);
    if (!attr || !object_attr_usercanset(x, name)) return false;
    const auto flags = t_atom_long(intptr_t(object_method(attr, gensym("getflags"))));
    if (flags & ATTR_FLAG_SET_SINCE_CREATION) return true;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    bool frozen = false;
    if (object_attr_attr_getvalueof(x, name, gensym("frozen"), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av)
        frozen = atom_getlong(av) != 0;
    sysmem_freeptr(av);
    return frozen;
}

// An entry's atoms as the text of the box writes them, texts read as
// symbols; empty when the entry holds no atom.
std::string entryText(t_dictionary *d, t_symbol *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms_ext(d, key, 1, &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) return {};
    tessel::kernel::TextBuilder out;
    for (t_atom_long i = 0; i < ac; ++i) tessel::kernel::appendAtomText(out, av + i);
    if (out.failed()) return {};
    std::string text(out.text(), out.size());
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

t_dictionary *transform_changedattrs_apply(t_object *box, t_symbol *, t_dictionary **result) {
    if (!box) return nullptr;
    t_object *x = jbox_get_object(box);
    if (!x) x = box;
    t_object *field = jbox_get_textfield(box);
    const char *typed = field ? static_cast<const char *>(object_method(field, gensym("getptr"))) : nullptr;
    if (!typed) return nullptr;
    const std::string text = typed;

    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    // The "@" arguments the text already has, in their order.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, text.c_str()) == KERNEL_ERR_NONE && av) {
        for (t_atom_long i = 0; i < ac; ++i) {
            if (av[i].a_type == ATOMTYPE_SYM && av[i].a_w.w_sym && av[i].a_w.w_sym->s_name[0] == '@') {
                attr_args_dictionary(d, int16_t(ac - i), av + i);
                break;
            }
        }
    }
    sysmem_freeptr(av);

    t_atom_long count = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(x, &count, &names) == KERNEL_ERR_NONE && names) {
        for (t_atom_long i = 0; i < count; ++i) {
            if (!changedOrFrozen(x, names[i])) continue;
            t_atom_long vc = 0;
            t_atom *vv = nullptr;
            if (object_attr_getvalueof(x, names[i], &vc, &vv) == KERNEL_ERR_NONE && vc > 0 && vv) {
                // An entry the text had takes the new value at its place.
                if (t_atomarray *a = atomarray_new(vc, vv))
                    if (dictionary_appendatomarray(d, names[i], reinterpret_cast<t_object *>(a)) != KERNEL_ERR_NONE)
                        object_free(a);
            }
            sysmem_freeptr(vv);
        }
        sysmem_freeptr(names);
    }

    // The words before the first "@", the blank before it kept.
    std::string out = text.substr(0, text.find('@'));
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) == KERNEL_ERR_NONE && keys) {
        for (t_atom_long i = 0; i < n; ++i) {
            const std::string values = entryText(d, keys[i]);
            if (values.empty()) continue;
            out += " @";
            out += keys[i]->s_name;
            out += ' ';
            out += values;
        }
        dictionary_freekeys(d, n, keys);
    }
    object_free(d);

    // The description is made entry by entry rather than parsed from a
    // text: a box text with quotes of its own stays whole.
    t_dictionary *made = dictionary_new();
    if (made) {
        dictionary_appendsym(made, gensym("tesselclass"), gensym("newobj"));
        dictionary_appendsym(made, gensym("text"), gensym(out.c_str()));
    }
    if (result) *result = made;
    return made;
}

void class_addtransform_changedattrs(t_class *c) {
    class_addtransform(c, reinterpret_cast<method>(transform_changedattrs_apply), "transform_changedattrs",
                       "transform_changedattrs_enable", "Changed Attributes to Arguments");
}
