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
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/object/class.h"

#include <vector>

namespace tessel::test {

// The symbol of a name: the dictionary tests spell out many keys.
inline t_symbol *S(const char *s) { return gensym(s); }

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

// "key type value; " of every entry, as dictionary_funall hands them out.
inline std::string funallText(t_dictionary *d) {
    std::string out;
    dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *e, std::string *o) {
                          t_atom a{};
                          dictionary_entry_getvalue(e, &a);
                          *o += std::string(dictionary_entry_getkey(e)->s_name) + " " + std::to_string(a.a_type) + " " +
                                compactAtom(a) + "; ";
                      }),
                      &out);
    return out;
}

// An object that records every message it receives as "selector atoms".
struct MessageRecorder {
    t_object ob;
    std::vector<std::string> *heard;
};

inline void messageRecorderRecord(MessageRecorder *x, const std::string &selector, t_atom_long argc, const t_atom *argv) {
    std::string line = selector;
    if (argc > 0) line += " " + textOf(argc, argv);
    x->heard->push_back(line);
}
inline void messageRecorderAnything(MessageRecorder *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    messageRecorderRecord(x, s ? s->s_name : "", argc, argv);
}
inline void messageRecorderInt(MessageRecorder *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    messageRecorderRecord(x, "int", 1, &a);
}
inline void messageRecorderFloat(MessageRecorder *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    messageRecorderRecord(x, "float", 1, &a);
}
inline void messageRecorderBang(MessageRecorder *x) { messageRecorderRecord(x, "bang", 0, nullptr); }

inline t_class *messageRecorderClass() {
    static t_class *c = [] {
        t_class *k = class_new("dicttest_listener", nullptr, nullptr, int32_t(sizeof(MessageRecorder)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(messageRecorderAnything), "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(messageRecorderAnything), "list", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(messageRecorderInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(messageRecorderFloat), "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(messageRecorderBang), "bang", 0);
        return k;
    }();
    return c;
}

// A listener and what it heard; connect outlets to object().
class HeardMessages {
public:
    HeardMessages() {
        x_ = static_cast<MessageRecorder *>(object_alloc(messageRecorderClass()));
        x_->heard = &lines;
    }
    ~HeardMessages() { object_free(x_); }
    HeardMessages(const HeardMessages &) = delete;
    HeardMessages &operator=(const HeardMessages &) = delete;
    t_object *object() const { return &x_->ob; }
    std::vector<std::string> lines;

private:
    MessageRecorder *x_;
};

} // namespace tessel::test
