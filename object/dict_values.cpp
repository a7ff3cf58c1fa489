// What the dict and dictwrap objects do to their dictionary: reading,
// storing, appending and removing values by key path, the questions about
// keys, sizes and types, the key and name listings, clearing, copying in a
// named dictionary and parsing atoms into it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/posting.h"
#include "object/dict_object.h"
#include "object/dictionary_record.h"
#include "object/dictobj_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::kernel::objectError;
using tessel::kernel::objectWarn;

namespace tessel::object {

namespace {

// Where a key path ends: the dictionary that holds the last key, that key, and an array index that
// stays -1 when the path has none or the caller didn't ask for one. The operations below resolve
// their path into one of these through walk, act on d, which may be a nested dictionary and not
// the object's own, and after a change pass that same d to dictNotify.
struct Walk {
    t_dictionary *d = nullptr;
    t_symbol *key = nullptr;
    t_int32 index = -1;
};

bool walk(t_dict_object *x, const t_atom *keyAtom, bool create, bool withIndex, Walk &w) {
    if (!keyAtom) return false;
    // The parser takes a non-const atom, so it gets a copy and the caller's key stays as it was.
    t_atom key = *keyAtom;
    return dictobj_key_parse(&x->ob, x->dictionary, &key, create ? 1 : 0, &w.d, &w.key,
                             withIndex ? &w.index : nullptr) == KERNEL_ERR_NONE &&
           w.d && w.key;
}

// Gives error messages a text that is never null, even when the atom yields no key symbol.
const char *keyText(const t_atom *a) {
    t_symbol *s = dictKeySymbol(a);
    return s ? s->s_name : "";
}

// The entry's atoms as stored (strings stay strings); 0 atoms when missing.
t_atom_long storedAtoms(t_dictionary *d, t_symbol *key, t_atom **av) {
    t_atom_long n = 0;
    *av = nullptr;
    if (dictionary_getatoms_ext(d, key, 0, &n, av) != KERNEL_ERR_NONE) return 0;
    return n;
}

// argc must not be negative, as it sizes the reserve; callers pass the argument count less the
// key, after checking that there is a key.
std::vector<t_atom> converted(t_atom_long argc, const t_atom *argv) {
    std::vector<t_atom> out;
    out.reserve(size_t(argc));
    for (t_atom_long i = 0; i < argc; ++i) out.push_back(dictConvertValue(argv[i]));
    return out;
}

// The flag makes the array free the objects among its atoms when it goes. On null nothing has
// taken the atoms over, so the caller still has to free what it converted.
t_atomarray *owningArray(const std::vector<t_atom> &atoms) {
    t_atomarray *a = atomarray_new(t_atom_long(atoms.size()), atoms.data());
    if (a) atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return a;
}

// Frees the objects of converted atoms that were not stored.
void dropConverted(const std::vector<t_atom> &atoms, t_atom_long argc, const t_atom *argv) {
    // An atom whose object is the very one in the argument was passed through unconverted and
    // belongs to the caller, so it is left alone; other objects are copies made for this store.
    for (size_t i = 0; i < atoms.size() && t_atom_long(i) < argc; ++i)
        if (atoms[i].a_type == ATOMTYPE_OBJ && atoms[i].a_w.w_obj &&
            !(argv[i].a_type == ATOMTYPE_OBJ && argv[i].a_w.w_obj == atoms[i].a_w.w_obj))
            freeobject(atoms[i].a_w.w_obj);
}

bool isPlainType(short type) {
    return type == ATOMTYPE_LONG || type == ATOMTYPE_FLOAT || type == ATOMTYPE_SYM || type == ATOMTYPE_OBJ;
}

// The store of "set" without an index: nothing, one value or several.
bool storeValues(t_dict_object *x, t_dictionary *d, t_symbol *key, t_atom_long argc, t_atom *argv) {
    // Without values the key still gets an entry, so "set" with just a key overwrites the old
    // value and does not delete it.
    if (argc <= 0) return dictionary_appendsym(d, key, gensym("")) == KERNEL_ERR_NONE;
    if (argc == 1) {
        // The type is checked before the conversion, so a refused value leaves no copy behind to
        // free.
        if (!isPlainType(argv[0].a_type)) {
            objectError(&x->ob, "can't set key with this data type");
            return false;
        }
        t_atom v = dictConvertValue(argv[0]);
        return dictionaryStore(d, key, &v, 0) == KERNEL_ERR_NONE;
    }
    // The pair "dictionary" and a name stores a nested copy of that registered dictionary. If no
    // such name is found, control falls through and the symbols are stored as an ordinary list.
    if (argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym == gensym("dictionary") &&
        argv[1].a_type == ATOMTYPE_SYM)
        if (t_dictionary *copy = dictobj_findregistered_clone(argv[1].a_w.w_sym))
            return dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(copy)) == KERNEL_ERR_NONE;
    // Several values become one array entry: 1 2 3 under a key is a single atomarray of three
    // atoms, which frees its objects with itself.
    std::vector<t_atom> values = converted(argc, argv);
    t_atomarray *a = owningArray(values);
    if (!a) {
        dropConverted(values, argc, argv);
        return false;
    }
    return dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(a)) == KERNEL_ERR_NONE;
}

t_symbol *typeName(const t_atom &a) {
    switch (a.a_type) {
    case ATOMTYPE_NOTHING: return gensym("null");
    case ATOMTYPE_LONG: return gensym("int");
    case ATOMTYPE_FLOAT: return gensym("float");
    case ATOMTYPE_SYM: return gensym("symbol");
    case ATOMTYPE_OBJ: {
        t_symbol *c = a.a_w.w_obj ? object_classname(a.a_w.w_obj) : nullptr;
        if (!c) return gensym("");
        // Arrays are called "array" here, not by their class name; other objects answer with their
        // class, so a nested dictionary gives "dictionary".
        return c == gensym("atomarray") ? gensym("array") : c;
    }
    default: return gensym("");
    }
}

// Unique names: "u" and nine decimal digits.
bool isUniqueName(const char *s) {
    // The length is tested first, so the loop can read positions 1 to 9 without passing the end.
    // "u123456789" matches, "u12" does not.
    if (std::strlen(s) != 10 || s[0] != 'u') return false;
    for (int i = 1; i < 10; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

} // namespace

bool dictGet(t_dict_object *x, const t_atom *key, t_atom_long *ac, t_atom **av) {
    *ac = 0;
    *av = nullptr;
    t_symbol *k = dictKeySymbol(key);
    if (!k) return false;
    char errtext[DICTIONARY_ERRORTEXT_SIZE];
    errtext[0] = 0;
    // A failure without a text falls through to the empty check below, which obeys quiet; a
    // message from the lookup is posted even when quiet is set.
    if (dictionary_get_ex(x->dictionary, k, ac, av, errtext) != KERNEL_ERR_NONE && errtext[0]) {
        // The lookup's own message, posted as it stands.
        objectError(&x->ob, "%s", errtext);
        return false;
    }
    if (*ac <= 0 || !*av) {
        if (!x->quiet) objectError(&x->ob, "index out of range for key %s", k->s_name);
        return false;
    }
    // Atoms without a type are turned into the integer 0 in place, so a caller can send the result
    // on without meeting an empty atom.
    for (t_atom_long i = 0; i < *ac; ++i)
        if ((*av)[i].a_type <= ATOMTYPE_NOTHING) atom_setlong(*av + i, 0);
    return true;
}

void dictSet(t_dict_object *x, t_atom_long argc, t_atom *argv, bool create) {
    if (argc <= 0 || !argv) return;
    Walk w;
    if (!walk(x, argv, create, true, w)) return;
    t_atom_long nvalues = argc - 1;
    t_atom *values = argv + 1;
    // With an index, one array member is replaced, which takes exactly one value and an existing
    // position.
    if (w.index >= 0) {
        if (nvalues != 1) {
            objectError(&x->ob, "wrong number of values for setting array member %s", keyText(argv));
            return;
        }
        t_atom *current = nullptr;
        t_atom_long n = storedAtoms(w.d, w.key, &current);
        if (!current) return;
        // The last valid index is n - 1: with three atoms stored, 2 passes and 3 is refused.
        if (w.index >= n) {
            if (!x->quiet) objectError(&x->ob, "index out of range for key %s", keyText(argv));
            return;
        }
        // Converted only after the checks above, since their early returns would otherwise leave a
        // copy without an owner.
        t_atom v = dictConvertValue(values[0]);
        // An entry that is a real array is changed in place; a single value has no array to
        // change, so the new value replaces the whole entry.
        t_object *array = nullptr;
        if (dictionary_entryisatomarray(w.d, w.key) && dictionary_getatomarray(w.d, w.key, &array) == KERNEL_ERR_NONE)
            atomarray_setindex(reinterpret_cast<t_atomarray *>(array), w.index, &v);
        else
            dictionaryStore(w.d, w.key, &v, 0);
        dictNotify(x, w.d);
        return;
    }
    if (storeValues(x, w.d, w.key, nvalues, values)) dictNotify(x, w.d);
}

void dictAppend(t_dict_object *x, t_atom_long argc, t_atom *argv) {
    if (argc <= 0 || !argv || (argv[0].a_type != ATOMTYPE_SYM && !atomisstring(argv))) return;
    Walk w;
    // An index written after the key is dropped: values go after the value.
    if (!walk(x, argv, true, true, w)) return;
    t_atom_long nvalues = argc - 1;
    t_atom *values = argv + 1;
    t_object *array = nullptr;
    if (dictionary_entryisatomarray(w.d, w.key) && dictionary_getatomarray(w.d, w.key, &array) == KERNEL_ERR_NONE &&
        array) {
        // The existing array grows in place and takes over the converted objects. With no values
        // it stays as it is, yet the notification still goes out.
        std::vector<t_atom> more = converted(nvalues, values);
        if (!more.empty()) atomarray_appendatoms(reinterpret_cast<t_atomarray *>(array), t_atom_long(more.size()), more.data());
        dictNotify(x, w.d);
        return;
    }
    t_atom *current = nullptr;
    t_atom_long n = storedAtoms(w.d, w.key, &current);
    // Appending to a missing key acts like "set" with the same values.
    if (n <= 0) {
        if (storeValues(x, w.d, w.key, nvalues, values)) dictNotify(x, w.d);
        return;
    }
    // A single value is widened to an array: 5 with 6 and 7 appended becomes 5 6 7.
    std::vector<t_atom> all(current, current + n);
    std::vector<t_atom> more = converted(nvalues, values);
    all.insert(all.end(), more.begin(), more.end());
    t_atomarray *a = owningArray(all);
    if (!a) {
        // Only the new atoms are freed: the old ones still belong to the entry, which has not been
        // touched yet.
        dropConverted(more, nvalues, values);
        return;
    }
    // The old value moves into the array, which owns it from now on.
    dictionary_chuckentry(w.d, w.key);
    // Chucking blanks the entry's value before removing it, so the old object survives to live in
    // the array. Because the key was removed, it comes back at the end of the key order: appending
    // to a in a, b, c leaves b, c, a.
    dictionary_appendatomarray(w.d, w.key, reinterpret_cast<t_object *>(a));
    dictNotify(x, w.d);
}

t_max_err dictRemove(t_dict_object *x, const t_atom *key) {
    Walk w;
    bool removed = walk(x, key, false, false, w) && dictionary_deleteentry(w.d, w.key) == KERNEL_ERR_NONE;
    // In quiet mode a failed removal counts as success and still notifies, with the object's own
    // dictionary standing in when the walk found none.
    if (removed || x->quiet) {
        dictNotify(x, w.d ? w.d : x->dictionary);
        return KERNEL_ERR_NONE;
    }
    objectError(&x->ob, "failed to remove key named '%s'", keyText(key));
    return KERNEL_ERR_GENERIC;
}

bool dictContains(t_dict_object *x, const t_atom *key) {
    // The parser's quiet flag is shared, so its former value is put back as soon as the walk ends;
    // asking about an absent path then posts no parse error.
    bool quiet = keyParseQuiet;
    keyParseQuiet = true;
    Walk w;
    bool walked = walk(x, key, false, false, w);
    keyParseQuiet = quiet;
    return walked && dictionary_hasentry(w.d, w.key);
}

t_atom_long dictGetSize(t_dict_object *x, const t_atom *key) {
    Walk w;
    if (!walk(x, key, false, true, w)) return -1;
    t_atom *av = nullptr;
    t_atom_long n = storedAtoms(w.d, w.key, &av);
    // Without an index the answer is the number of stored atoms: 0 for a missing key, 1 for a
    // single value, the length for an array.
    if (w.index < 0) return n;
    if (w.index >= n || !av) return 0;
    const t_atom &a = av[w.index];
    // An indexed member has a size only if it is a dictionary, counted by its entries; a number or
    // symbol there gives 0.
    if (a.a_type == ATOMTYPE_OBJ && isDictionary(a.a_w.w_obj))
        return dictionary_getentrycount(reinterpret_cast<t_dictionary *>(a.a_w.w_obj));
    return 0;
}

t_symbol *dictGetType(t_dict_object *x, const t_atom *key) {
    Walk w;
    if (!walk(x, key, false, true, w)) return nullptr;
    t_atom *av = nullptr;
    t_atom_long n = storedAtoms(w.d, w.key, &av);
    if (n <= 0 || !av) return gensym("");
    if (w.index >= 0) return w.index < n ? typeName(av[w.index]) : gensym("");
    // The atom count decides, so an array of one element reports that element's type: 5 alone is
    // "int", 5 6 is "array".
    return n == 1 ? typeName(av[0]) : gensym("array");
}

std::vector<t_symbol *> dictGetKeys(t_dict_object *x, bool sorted) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    std::vector<t_symbol *> out;
    if (dictionary_getkeys_ordered(x->dictionary, &n, &keys) != KERNEL_ERR_NONE) return out;
    // Sorting rearranges the returned block of keys, not the dictionary, whose own order stays. An
    // empty dictionary gives a null block, and the result is empty.
    if (sorted && n > 0) symbolarray_sort(n, keys);
    out.assign(keys, keys + n);
    if (keys) dictionary_freekeys(x->dictionary, n, keys);
    return out;
}

std::vector<t_symbol *> dictGetNames(bool all) {
    int32_t n = 0;
    t_symbol **names = nullptr;
    std::vector<t_symbol *> out;
    if (object_register_getnames(dictionaryNamespace(), &n, &names) != KERNEL_ERR_NONE) return out;
    if (n > 0) symbolarray_sort(n, names);
    for (int32_t i = 0; i < n; ++i)
        if (all || !isUniqueName(names[i]->s_name)) out.push_back(names[i]);
    // Just the list is freed; the symbols in it outlive it, so the returned pointers stay usable.
    if (names) sysmem_freeptr(names);
    return out;
}

void dictClear(t_dict_object *x) {
    // The dictionary is emptied, not replaced, so other holders of it keep a valid pointer.
    // Clearing also lifts its read-only state.
    dictionary_clear(x->dictionary);
    dictNotify(x, x->dictionary);
}

void dictCloneFrom(t_dict_object *x, t_symbol *name) {
    if (!name) return;
    // Symbols are unique per text, so comparing pointers compares names.
    if (name == x->name) {
        objectWarn(&x->ob, "cannot clone dictionary '%s' to itself.", name->s_name);
        return;
    }
    // The retained reference keeps the source alive while it is copied and must be released
    // afterwards; an unknown name returns before anything changes.
    t_dictionary *source = dictobj_findregistered_retain(name);
    if (!source) return;
    dictionary_clone_to_existing(source, x->dictionary);
    dictobj_release(source);
    dictNotify(x, x->dictionary);
}

void dictParse(t_dict_object *x, t_atom_long argc, t_atom *argv) {
    t_dictionary *made = nullptr;
    // The atoms are parsed into a separate dictionary first, so input that fails to parse leaves
    // the present contents alone.
    if (dictobj_dictionaryfromatoms_extended(&made, nullptr, argc, argv) != KERNEL_ERR_NONE || !made) return;
    dictionary_clear(x->dictionary);
    // The entries are cloned across, which is why the parsed dictionary can be freed straight
    // after.
    dictionary_funall(made, reinterpret_cast<method>(dictionary_clone_cb), x->dictionary);
    freeobject(reinterpret_cast<t_object *>(made));
    dictNotify(x, x->dictionary);
}

void dictSetParse(t_dict_object *x, t_atom_long argc, t_atom *argv) {
    // argv[0] is the key path and the rest is the text to parse, so at least two atoms are needed.
    if (argc < 2 || !argv) return;
    t_dictionary *made = nullptr;
    if (dictobj_dictionaryfromatoms_extended(&made, nullptr, argc - 1, argv + 1) != KERNEL_ERR_NONE || !made) return;
    Walk w;
    if (!walk(x, argv, false, false, w)) {
        // Until it is stored, the parsed dictionary is ours to free.
        freeobject(reinterpret_cast<t_object *>(made));
        return;
    }
    // From here the parsed dictionary belongs to the one that holds the key and must not be freed
    // here.
    dictionary_appenddictionary(w.d, w.key, reinterpret_cast<t_object *>(made));
    dictNotify(x, w.d);
}

} // namespace tessel::object
