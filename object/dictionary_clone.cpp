// Copying between dictionaries: whole copies, merges, copies of the keys a
// destination lacks and of chosen keys. Every copy walks the source in key
// order without holding its lock, so new keys land in the destination in
// the source's order; owned objects (nested dictionaries, atom arrays,
// strings) are cloned, values the source only refers to stay references.
//
// A key the destination has keeps its place; a value that cannot be cloned
// leaves a null object and one debugger line.
#include "tessel/object/dictionary_clone.h"

#include "kernel/posting.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;

namespace tessel::object {

namespace {

struct EntriesCopy {
    t_symbol **keys;
    t_dictionary *dest;
};

bool keyListed(t_symbol **keys, t_symbol *key) {
    for (t_symbol **k = keys; k && *k; ++k)
        if (*k == key) return true;
    return false;
}

} // namespace

// Stores one source entry into the destination: plain values and values
// the source does not own as they are (a reference keeps its flags), owned
// objects as their clones. An object that cannot be cloned leaves a null
// object under the key and one debugger line naming the caller.
void copyEntryInto(t_dictionary_entry *e, t_dictionary *dest, const char *caller) {
    if (!e || !dest) return;
    t_atom value = e->value;
    int32_t flags = 0;
    if (value.a_type == ATOMTYPE_OBJ) {
        if (e->flags & kNotOwned) {
            flags = e->flags;
        } else {
            t_object *source = value.a_w.w_obj;
            t_object *copy = source ? object_clone(source) : nullptr;
            if (!copy) {
                t_symbol *cls = source ? object_classname(source) : nullptr;
                debugPost("%s: non-clonable entity for key %s; class is %s", caller, e->key->s_name,
                          cls ? cls->s_name : "<NULL>");
            }
            value.a_w.w_obj = copy;
        }
    }
    // A copy the destination could not take is no one's.
    if (dictionaryStore(dest, e->key, &value, flags) != KERNEL_ERR_NONE && value.a_type == ATOMTYPE_OBJ &&
        !(e->flags & kNotOwned) && value.a_w.w_obj)
        freeobject(value.a_w.w_obj);
}

t_object *dictionaryClone(t_dictionary *d) {
    if (!isDictionary(d)) return nullptr;
    return reinterpret_cast<t_object *>(dictionary_clone(d));
}

} // namespace tessel::object

using namespace tessel::object;

void dictionary_clone_cb(t_dictionary_entry *e, void *dest) {
    copyEntryInto(e, static_cast<t_dictionary *>(dest), "dictionary_clone_cb");
}

void dictionary_copyunique_cb(t_dictionary_entry *e, void *dest) {
    auto *d = static_cast<t_dictionary *>(dest);
    if (!e || !d || dictionary_hasentry(d, e->key)) return;
    copyEntryInto(e, d, "dictionary_copyunique_cb");
}

void dictionary_copyentries_cb(t_dictionary_entry *e, void *data) {
    auto *copy = static_cast<EntriesCopy *>(data);
    if (e && copy && keyListed(copy->keys, e->key)) copyEntryInto(e, copy->dest, "dictionary_clone_cb");
}

t_dictionary *dictionary_clone(t_dictionary *d) {
    t_dictionary *copy = dictionary_new();
    if (!copy) return nullptr;
    if (d) dictionary_funall(d, reinterpret_cast<method>(dictionary_clone_cb), copy);
    return copy;
}

t_max_err dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dest) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    dictionary_clear(dest);
    dictionary_funall(src, reinterpret_cast<method>(dictionary_clone_cb), dest);
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dest) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    dictionary_funall(src, reinterpret_cast<method>(dictionary_clone_cb), dest);
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_copyunique(t_dictionary *dest, t_dictionary *src) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    dictionary_funall(src, reinterpret_cast<method>(dictionary_copyunique_cb), dest);
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_copyentries(t_dictionary *src, t_dictionary *dest, t_symbol **keys) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    if (!keys) return KERNEL_ERR_NONE;
    EntriesCopy copy{keys, dest};
    dictionary_funall(src, reinterpret_cast<method>(dictionary_copyentries_cb), &copy);
    return KERNEL_ERR_NONE;
}
