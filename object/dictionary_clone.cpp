// Copying a dictionary: an independent copy of every entry, in key order.
// Nested dictionaries, atom arrays and strings the dictionary owns are
// copied too; values it only refers to stay references in the copy.
#include <vector>

#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/object/object.h"

namespace tessel::object {

namespace {

struct Item {
    t_symbol *key;
    t_atom value;
    int32_t flags;
};

// A copy of an owned value, or null when it cannot be copied.
t_object *copyValue(t_object *o) {
    if (isDictionary(o)) return dictionaryClone(reinterpret_cast<t_dictionary *>(o));
    if (isAtomArray(o)) return reinterpret_cast<t_object *>(atomarray_clone(reinterpret_cast<t_atomarray *>(o)));
    if (isStringObject(o)) return reinterpret_cast<t_object *>(string_new(string_getptr(reinterpret_cast<t_string *>(o))));
    return object_clone(o);
}

} // namespace

t_object *dictionaryClone(t_dictionary *d) {
    if (!isDictionary(d)) return nullptr;
    std::vector<Item> items;
    {
        OpGuard g(d);
        items.reserve(size_t(d->count));
        for (t_dictionary_entry *e = d->head; e; e = e->next)
            if (!e->removed) items.push_back(Item{e->key, e->value, e->flags});
    }
    // The copying calls out (a value's own "object_clone"), so it runs after
    // the source's lock is left.
    t_dictionary *copy = dictionary_new();
    if (!copy) return nullptr;
    for (Item &item : items) {
        t_atom value = item.value;
        if (value.a_type == ATOMTYPE_OBJ && value.a_w.w_obj && !(item.flags & kNotOwned)) {
            t_object *c = copyValue(value.a_w.w_obj);
            if (!c) continue;
            value.a_w.w_obj = c;
        }
        dictionaryStore(copy, item.key, &value, item.flags);
    }
    return reinterpret_cast<t_object *>(copy);
}

} // namespace tessel::object
