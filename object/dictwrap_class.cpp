// The messages of "dictwrap": the dict object without inlets or outlets,
// for typed calls. Each takes its arguments as atoms and gives its answer
// in the result atom; objects it returns belong to the caller, except the
// "stringify" text, which the dictwrap keeps until the next call.
#include <cstring>
#include <string>
#include <vector>

#include "object/dict_object.h"
#include "object/dictobj_internal.h"
#include "object/dictionary_record.h"
#include "object/json_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"

namespace tessel::object {

namespace {

using Handler = t_max_err (*)(t_dict_object *, t_symbol *, t_atom_long, t_atom *, t_atom *);

void setNothing(t_atom *rv) {
    if (rv) atom_setobj(rv, nullptr);
}

t_symbol *firstSymbol(t_atom_long argc, t_atom *argv) { return argc > 0 && argv ? dictKeySymbol(argv) : nullptr; }

t_atomarray *symbolArray(const std::vector<t_symbol *> &symbols) {
    std::vector<t_atom> atoms;
    for (t_symbol *s : symbols) {
        t_atom a;
        atom_setsym(&a, s);
        atoms.push_back(a);
    }
    return atomarray_new(t_atom_long(atoms.size()), atoms.data());
}

t_max_err wrapClear(t_dict_object *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    setNothing(rv);
    dictClear(x);
    return KERNEL_ERR_NONE;
}

t_max_err wrapRemove(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    return argc > 0 ? dictRemove(x, argv) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err wrapClone(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictCloneFrom(x, firstSymbol(argc, argv));
    return KERNEL_ERR_NONE;
}

t_max_err wrapGet(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (argc <= 0 || !dictGet(x, argv, &n, &av)) return KERNEL_ERR_GENERIC;
    if (!rv) return KERNEL_ERR_NONE;
    if (n == 1 && av[0].a_type == ATOMTYPE_OBJ && isDictionary(av[0].a_w.w_obj)) {
        // A new dictwrap holding a copy: the caller owns it.
        t_atom none;
        auto *w = static_cast<t_dict_object *>(dictObjectNew(true, 0, &none));
        if (w) dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj), w->dictionary);
        atom_setobj(rv, w);
    } else if (n == 1) {
        *rv = av[0];
    } else {
        atom_setobj(rv, atomarray_new(n, av));
    }
    return KERNEL_ERR_NONE;
}

t_max_err wrapSet(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictSet(x, argc, argv, false);
    return KERNEL_ERR_NONE;
}

t_max_err wrapReplace(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictSet(x, argc, argv, true);
    return KERNEL_ERR_NONE;
}

t_max_err wrapAppend(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictAppend(x, argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err wrapParse(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictParse(x, argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err wrapSetParse(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictSetParse(x, argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err wrapGetKeys(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    bool sorted = argc > 0 && atom_getlong(argv) != 0;
    if (rv) atom_setobj(rv, symbolArray(dictGetKeys(x, sorted)));
    return KERNEL_ERR_NONE;
}

t_max_err wrapGetNames(t_dict_object *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    bool all = argc > 0 && atom_getlong(argv) != 0;
    if (rv) atom_setobj(rv, symbolArray(dictGetNames(all)));
    return KERNEL_ERR_NONE;
}

t_max_err wrapContains(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (rv) atom_setlong(rv, argc > 0 && dictContains(x, argv) ? 1 : 0);
    return KERNEL_ERR_NONE;
}

t_max_err wrapGetSize(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    t_atom_long n = argc > 0 ? dictGetSize(x, argv) : -1;
    if (rv) atom_setlong(rv, n < 0 ? 0 : n);
    return n < 0 ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE;
}

t_max_err wrapGetType(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    t_symbol *type = argc > 0 ? dictGetType(x, argv) : nullptr;
    if (!rv) return KERNEL_ERR_NONE;
    if (type) atom_setsym(rv, type);
    else atom_setlong(rv, 0);
    return type ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err wrapStringify(t_dict_object *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    setNothing(rv);
    t_object *w = newJsonWriter();
    if (!w) return KERNEL_ERR_GENERIC;
    jsonWriteDictionary(w, x->dictionary);
    t_handle h = nullptr;
    jsonWriterOutput(w, &h);
    t_string *text = string_new(h && *h ? *h : "");
    freeobject(w);
    if (!text) return KERNEL_ERR_GENERIC;
    if (x->text) freeobject(x->text);
    x->text = reinterpret_cast<t_object *>(text);
    if (rv) atom_setobj(rv, text);
    return KERNEL_ERR_NONE;
}

// The YAML forms name YAML files: a bare name gets the ".yaml" suffix.
t_symbol *namedFor(t_symbol *message, t_symbol *name) {
    if (!name || !name->s_name[0]) return name;
    if (message != gensym("import_yaml") && message != gensym("export_yaml")) return name;
    std::string text = name->s_name;
    auto ends = [&](const char *suffix) {
        size_t n = std::strlen(suffix);
        return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
    };
    return ends(".yaml") || ends(".yml") ? name : gensym((text + ".yaml").c_str());
}

t_max_err wrapRead(t_dict_object *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    // "import_json" and "import_yaml" read as "read" does; "readany" takes
    // the name as it is.
    t_symbol *message = s == gensym("readany") ? s : gensym("read");
    return dictRead(x, message, namedFor(s, firstSymbol(argc, argv)));
}

t_max_err wrapWrite(t_dict_object *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    return dictWrite(x, namedFor(s, firstSymbol(argc, argv)));
}

t_max_err wrapWriteAgain(t_dict_object *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    setNothing(rv);
    return dictWriteAgain(x);
}

t_max_err wrapPull(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictPullFromColl(x, firstSymbol(argc, argv));
    return KERNEL_ERR_NONE;
}

t_max_err wrapPush(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    setNothing(rv);
    dictPushToColl(x, firstSymbol(argc, argv));
    return KERNEL_ERR_NONE;
}

} // namespace

void addDictwrapMessages(t_class *c) {
    struct Message {
        const char *name;
        Handler fn;
    } messages[] = {
        {"clear", wrapClear},       {"remove", wrapRemove},       {"clone", wrapClone},
        {"get", wrapGet},           {"set", wrapSet},             {"replace", wrapReplace},
        {"append", wrapAppend},     {"parse", wrapParse},         {"setparse", wrapSetParse},
        {"getkeys", wrapGetKeys},   {"contains", wrapContains},   {"getnames", wrapGetNames},
        {"getsize", wrapGetSize},   {"gettype", wrapGetType},     {"stringify", wrapStringify},
        {"import_json", wrapRead},  {"export_json", wrapWrite},   {"import_yaml", wrapRead},
        {"export_yaml", wrapWrite}, {"writeagain", wrapWriteAgain}, {"readany", wrapRead},
        {"pull_from_coll", wrapPull}, {"push_to_coll", wrapPush},
    };
    for (const Message &m : messages)
        class_addmethod(c, reinterpret_cast<method>(m.fn), m.name, ATOMTYPE_GIMMEBACK, 0);
}

} // namespace tessel::object
