// What the dictionary-layer tests share: dictionaries from JSON text, a
// compact text of a dictionary's contents to compare against, and an owner
// that frees a dictionary at the end of a test.
#pragma once

#include <string>

#include "support/atom_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace tessel::test {

struct OwnedDict {
    t_dictionary *d;
    explicit OwnedDict(t_dictionary *given = dictionary_new()) : d(given) {}
    OwnedDict(const char *json) : d(dictionary_newfromjson(json)) {}
    ~OwnedDict() {
        if (d) object_free(d);
    }
    OwnedDict(const OwnedDict &) = delete;
    OwnedDict &operator=(const OwnedDict &) = delete;
    operator t_dictionary *() const { return d; }
};

std::string compactText(t_dictionary *d);

// One atom: numbers and symbols as text, strings quoted, dictionaries and
// arrays in braces and brackets.
inline std::string compactAtom(const t_atom &a) {
    if (a.a_type == ATOMTYPE_NOTHING) return "null";
    if (a.a_type != ATOMTYPE_OBJ) return textOf(1, &a);
    t_object *o = a.a_w.w_obj;
    if (!o) return "null";
    t_symbol *cls = object_classname(o);
    if (cls == gensym("dictionary")) return compactText(reinterpret_cast<t_dictionary *>(o));
    if (cls == gensym("string")) return std::string("\"") + string_getptr(reinterpret_cast<t_string *>(o)) + "\"";
    if (cls == gensym("atomarray")) {
        t_atom_long n = 0;
        t_atom *av = nullptr;
        atomarray_copyatoms(reinterpret_cast<t_atomarray *>(o), &n, &av);
        std::string out = "[";
        for (t_atom_long i = 0; i < n; ++i) out += (i ? " " : "") + compactAtom(av[i]);
        if (av) sysmem_freeptr(av);
        return out + "]";
    }
    return std::string("<") + (cls ? cls->s_name : "?") + ">";
}

// "{a:1 b:{c:[2 3]}}" in key order; symbols holding blanks are quoted, as
// atom texts quote them. Reading turns string values into symbols.
inline std::string compactText(t_dictionary *d) {
    if (!d) return "<none>";
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::string out = "{";
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom v;
        atom_setobj(&v, nullptr);
        dictionary_getatom(d, keys[i], &v);
        out += (i ? " " : "") + std::string(keys[i]->s_name) + ":" + compactAtom(v);
    }
    if (keys) dictionary_freekeys(d, n, keys);
    return out + "}";
}

} // namespace tessel::test
