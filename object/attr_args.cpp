// Attribute arguments: the "@name values" groups among creation arguments,
// applied to an object as attribute messages or filed into a dictionary;
// box dictionaries applied to an object and checked against it; and the
// clearing of the set-since-creation marks once a constructor's saved
// values are in.
#include "tessel/object/attr_args.h"

#include <cstring>
#include <vector>

#include "object/object_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/object/attribute.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/string_object.h"

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using tessel::kernel::objectError;

using namespace tessel::object;

namespace {

// A lone "@" counts as well and gives a group with an empty name.
bool isGroupStart(const t_atom &a) { return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '@'; }

// Calls fn(name, count, values) for each group, in order.
template <typename F> void eachGroup(int16_t ac, t_atom *av, F fn) {
    if (!av || ac <= 0) return;
    // For 1 2 @size 3 4 @name foo the offset is 2, and fn gets size with two values and then name
    // with one. A group without values is still passed on, with count 0, and its pointer may then
    // lie just past the last argument.
    int32_t i = attr_args_offset(ac, av);
    while (i < ac) {
        t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
        int32_t first = i + 1, end = first;
        while (end < ac && !isGroupStart(av[end])) ++end;
        fn(name, end - first, av + first);
        i = end;
    }
}

bool isBoxAttribute(t_object *attr) {
    auto flags = t_atom_long(intptr_t(object_method(attr, gensym("getflags"))));
    return (flags & ATTR_FLAG_BOX) != 0;
}

// A string object's text as a symbol; any other atom as it is.
t_atom withStringsAsSymbols(const t_atom &a) {
    if (!atomisstring(&a)) return a;
    t_atom s;
    const char *text = string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    atom_setsym(&s, gensym(text ? text : ""));
    return s;
}

// Sets one dictionary entry. An atom array is unfolded into a list of values, unless the attribute
// has an "atomarray" attribute of its own that is not zero; then the array goes to the setter as a
// single object.
void applyEntry(void *x, t_object *attr, t_symbol *key, const t_atom &value) {
    if (value.a_type == ATOMTYPE_OBJ && atomisatomarray(&value)) {
        t_symbol *wantsArray = gensym("atomarray");
        if (!(object_attr_get(attr, wantsArray) && object_attr_getlong(attr, wantsArray))) {
            int32_t n = 0;
            t_atom *items = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(value.a_w.w_obj), &n, &items);
            // Works on a copy, so turning strings into symbols does not change the array that the
            // dictionary holds.
            std::vector<t_atom> values(items, items + (items ? n : 0));
            for (t_atom &v : values) v = withStringsAsSymbols(v);
            object_attr_setvalueof(x, key, t_atom_long(values.size()), values.data());
            return;
        }
    }
    t_atom one = withStringsAsSymbols(value);
    // The setter gets the empty symbol instead of a null pointer.
    if (one.a_type == ATOMTYPE_SYM && !one.a_w.w_sym) atom_setsym(&one, gensym(""));
    object_attr_setvalueof(x, key, 1, &one);
}

} // namespace

int32_t attr_args_offset(int16_t ac, t_atom *av) {
    // A negative count gives 0; a null list gives the count itself, as if no group followed.
    if (!av || ac <= 0) return ac < 0 ? 0 : ac;
    for (int32_t i = 0; i < ac; ++i)
        if (isGroupStart(av[i])) return i;
    return ac;
}

void attr_args_process(void *x, int16_t ac, t_atom *av) {
    if (!isLiveObject(x)) return;
    eachGroup(ac, av, [x](t_symbol *name, int32_t n, t_atom *values) {
        t_object *attr = object_attr_get(x, name);
        // false asks about setting: the attribute must exist and be open to the user, otherwise
        // the error below is posted and the next group follows.
        if (attr && attributeUserCan(attr, false)) {
            // Sent as a message named after the attribute, with the count and the values. An empty
            // group passes a null pointer, since its own may lie past the list.
            object_method_imp(x, name, reinterpret_cast<void *>(intptr_t(n)), n > 0 ? values : nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
            return;
        }
        objectError(static_cast<t_object *>(x), "%s: \"%s\" is not a valid attribute argument",
                    object_classname(x)->s_name, name->s_name);
    });
}

void object_attr_clearsetflags(void *x) {
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(x, &n, &names) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i)
        if (t_object *attr = object_attr_get(x, names[i])) attributeClearSet(attr);
    // With no instance attributes the class's own key array comes back;
    // either way the caller frees it.
    sysmem_freeptr(names);
}

// One value is stored as a plain atom and several as an atom array; a name without values leaves
// the dictionary as it was.
void attr_args_dictionary(t_dictionary *d, int16_t ac, t_atom *av) {
    if (!d) return;
    eachGroup(ac, av, [d](t_symbol *name, int32_t n, t_atom *values) {
        if (n == 1) {
            dictionary_appendatom(d, name, values);
        } else if (n > 1) {
            t_atomarray *aa = atomarray_new(n, values);
            // A refused store leaves the array with us.
            if (aa && dictionary_appendatomarray(d, name, reinterpret_cast<t_object *>(aa)) != KERNEL_ERR_NONE)
                object_free(aa);
        }
    });
}

void attr_dictionary_process(void *x, t_dictionary *d) {
    if (!isLiveObject(x) || !d) return;
    // The style comes first so that the entries applied below win over it. Its key is skipped in
    // the loop because it has been dealt with here.
    if (auto setStyle = objectServices().styleFromDictionary) setStyle(static_cast<t_object *>(x), d);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    t_symbol *style = gensym("style");
    for (t_atom_long i = 0; i < n; ++i) {
        if (keys[i] == style) continue;
        t_object *attr = object_attr_get(x, keys[i]);
        // Box attributes and unknown keys are passed over silently here; attr_dictionary_check is
        // what reports them.
        if (!attr || isBoxAttribute(attr)) continue;
        t_atom value;
        if (dictionary_getatom(d, keys[i], &value) != KERNEL_ERR_NONE) continue;
        applyEntry(x, attr, keys[i], value);
    }
    dictionary_freekeys(d, n, keys);
    // Comes last, because the setters above may mark the attributes as set.
    object_attr_clearsetflags(x);
}

// Only reports and changes nothing. Any key that names no attribute of the object, or names a box
// attribute, gets an error; "#P" is the one exception.
void attr_dictionary_check(void *x, t_dictionary *d) {
    if (!isLiveObject(x) || !d) return;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    t_symbol *patcher = gensym("#P");
    for (t_atom_long i = 0; i < n; ++i) {
        if (keys[i] == patcher) continue;
        t_object *attr = object_attr_get(x, keys[i]);
        if (!attr || isBoxAttribute(attr))
            objectError(static_cast<t_object *>(x), "invalid attribute %s", keys[i]->s_name);
    }
    dictionary_freekeys(d, n, keys);
}
