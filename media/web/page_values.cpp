// Atoms and dictionaries to and from the engine's values
// (media/web/page_values.h). An integer the engine holds in more than 32
// bits was a fractional or large number on the page, as the page's own
// conversion makes only 32-bit integers ints, so it comes back a float.
#include "media/web/page_values.h"

#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

juce::var newDictionary() { return juce::var(new juce::DynamicObject()); }

// One atom as an engine value; void (nothing set) for what has none.
juce::var atomToValue(const t_atom *a) {
    switch (atom_gettype(a)) {
    // Keeps the low 32 bits only: 4294967297 becomes 1 and 2147483648 becomes -2147483648.
    case ATOMTYPE_LONG: return juce::var(int(int32_t(uint32_t(uint64_t(atom_getlong(a))))));
    case ATOMTYPE_FLOAT: return juce::var(double(atom_getfloat(a)));
    case ATOMTYPE_SYM: return juce::var(juce::String::fromUTF8(atom_getsym(a)->s_name));
    case ATOMTYPE_OBJ: {
        auto *o = static_cast<t_object *>(atom_getobj(a));
        if (!o) return {};
        t_symbol *cls = object_classname(o);
        if (cls == gensym("string")) {
            auto *text = static_cast<const char *>(object_method(o, gensym("getptr")));
            return juce::var(juce::String::fromUTF8(text ? text : ""));
        }
        // Arrays and dictionaries call back into the public converters, so nested content is
        // converted to its full depth.
        if (cls == gensym("atomarray")) {
            int32_t n = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &av);
            juce::var list = juce::var(juce::Array<juce::var>());
            cefvalue_atomstolist(n, av, list, 0);
            return list;
        }
        if (cls == gensym("dictionary")) {
            juce::var d;
            cefvalue_dictionarytocef(reinterpret_cast<t_dictionary *>(o), d);
            return d;
        }
        return {};
    }
    default: return {};
    }
}

// Turns one engine value into an atom. Dictionaries and non-empty lists become new objects that
// belong to whoever receives the atom; cefvalue_freeatoms releases them for a whole block. An
// empty list, like a void value, ends up as an atom of type nothing. Booleans become the integers
// 1 and 0.
void valueToAtom(const juce::var &v, t_atom *a) {
    if (v.isBool()) atom_setlong(a, bool(v) ? 1 : 0);
    else if (v.isInt()) atom_setlong(a, int(v));
    else if (v.isInt64() || v.isDouble()) atom_setfloat(a, double(v));
    else if (v.isString()) atom_setsym(a, gensym(v.toString().toRawUTF8()));
    else if (v.getDynamicObject()) {
        t_dictionary *d = dictionary_new();
        cefvalue_ceftodictionary(v, d);
        atom_setobj(a, d);
    } else if (const juce::Array<juce::var> *list = v.getArray(); list && !list->isEmpty()) {
        long n = 0;
        t_atom *av = nullptr;
        cefvalue_listtoatoms(v, &n, &av);
        t_atomarray *array = atomarray_new(n, av);
        // The array owns the dictionaries and arrays made for its elements.
        if (array) atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
        atom_setobj(a, array);
        // Frees the block alone, not through cefvalue_freeatoms: the objects in its atoms now
        // belong to the array, and freeing them here would leave it with dead pointers.
        if (av) sysmem_freeptr(av);
    } else {
        // Sets the value field to a defined 0 first; the type is then overwritten, as the atom
        // holds nothing.
        atom_setlong(a, 0);
        a->a_type = ATOMTYPE_NOTHING;
    }
}

void listToAtoms(const juce::var &list, int skip, long *count, t_atom **atoms) {
    *count = 0;
    *atoms = nullptr;
    const juce::Array<juce::var> *items = list.getArray();
    // Four items with skip 1 give n = 3, read from items 1 to 3. A value that is no list, or one
    // with nothing left after the skip, leaves the count 0 and the pointer null.
    int n = items ? items->size() - skip : 0;
    if (n <= 0) return;
    auto *block = reinterpret_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * n));
    if (!block) return;
    for (int i = 0; i < n; ++i) valueToAtom(items->getReference(i + skip), block + i);
    *count = n;
    *atoms = block;
}

} // namespace

// Writes the atoms from position start on, keeping what the list holds before it; a value that is
// no list is replaced by an empty one. With 1 item, start 2 and count 3 the list grows to 5, and
// item 1 stays void. An atom without an engine value also leaves a void item, so later positions
// do not shift.
void cefvalue_atomstolist(long count, const t_atom *atoms, juce::var &list, int start) {
    if (!list.isArray()) list = juce::var(juce::Array<juce::var>());
    juce::Array<juce::var> *items = list.getArray();
    if (items->size() < start + count) items->resize(int(start + count));
    for (long i = 0; i < count; ++i) items->set(int(start + i), atomToValue(atoms + i));
}

void cefvalue_dictionarytocef(t_dictionary *d, juce::var &out) {
    // Set before the early returns, so the caller gets a dictionary, if an empty one, even for a
    // null d or when the keys cannot be read.
    out = newDictionary();
    if (!d || dictionary_getentrycount(d) == 0) return;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return;
    juce::DynamicObject *obj = out.getDynamicObject();
    for (t_atom_long i = 0; i < n; ++i) {
        t_symbol *key = keys[i];
        // A string entry is rewritten as a symbol in d itself, so that the atom read below is a
        // symbol. The caller's dictionary keeps that change.
        if (dictionary_entryisstring(d, key)) {
            const char *text = nullptr;
            dictionary_getstring(d, key, &text);
            dictionary_appendsym(d, key, gensym(text ? text : ""));
        }
        t_atom a;
        if (dictionary_getatom(d, key, &a) != KERNEL_ERR_NONE) continue;
        juce::var v = atomToValue(&a);
        // The engine's dictionaries have no entry of an empty key.
        if (!v.isVoid() && *key->s_name) obj->setProperty(juce::Identifier(juce::String::fromUTF8(key->s_name)), v);
    }
    dictionary_freekeys(d, n, keys);
}

// The list must be an array and the index within it; the toolkit's operator only asserts this.
void cefvalue_listelementtoatom(const juce::var &list, int index, t_atom *a) { valueToAtom(list[index], a); }

void cefvalue_dictentrytoatom(const juce::var &dict, const juce::Identifier &key, t_atom *a) {
    // A missing key reads as void and so gives an atom of type nothing.
    valueToAtom(dict.getProperty(key, juce::var()), a);
}

void cefvalue_listtoatoms(const juce::var &list, long *count, t_atom **atoms) { listToAtoms(list, 0, count, atoms); }

void cefvalue_listtoatoms_skipfirst(const juce::var &list, long *count, t_atom **atoms) {
    listToAtoms(list, 1, count, atoms);
}

void cefvalue_ceftodictionary(const juce::var &dict, t_dictionary *d) {
    // Clearing comes first, so d ends up empty when the value is no dictionary.
    dictionary_clear(d);
    juce::DynamicObject *obj = dict.getDynamicObject();
    if (!obj) return;
    for (const auto &p : obj->getProperties()) {
        t_atom a;
        valueToAtom(p.value, &a);
        dictionary_appendatom(d, gensym(p.name.toString().toRawUTF8()), &a);
    }
}

// For blocks from the cefvalue_listtoatoms functions whose objects have not been handed on.
// Freeing an array also frees the objects inside it, through the flag set in valueToAtom. A null
// block with count 0 is accepted.
void cefvalue_freeatoms(long count, t_atom *atoms) {
    for (long i = 0; i < count; ++i)
        if (atom_gettype(atoms + i) == ATOMTYPE_OBJ && atom_getobj(atoms + i))
            object_free(atom_getobj(atoms + i));
    if (atoms) sysmem_freeptr(atoms);
}
