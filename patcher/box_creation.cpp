// Making boxes in a patcher: from a box dictionary (the road of every file
// load, paste and undo), from a word of the older text form, or as a
// placeholder that stands for a missing class and keeps the whole box
// dictionary; and removing and replacing boxes, making cords and views.
// Every creation runs inside the creation context: "#P" bound to the
// patcher (restored afterwards, also on failure).
//
// While a file is read, the patcher's folder is the whole default list (put
// back afterwards). An object box sends its text to the class factory of the
// patcher's namespace (for "box" the object maker bound to "#N"), which makes
// a registered class's object or, for a name no class answers, loads the
// plug-in or the abstraction of that name (the loading container first). A
// cord connects outlet to inlet and re-sorts that outlet's connections right
// to left, or stays pending until its box appears.
#include <string>

#include "box/box_internal.h"
#include "box/box_key_filter.h"
#include "kernel/symbol.h"
#include "object/class_record.h"
#include "object/dictionary_internal.h"
#include "object/liveness.h"
#include "object/prototype.h"
#include "patcher/creation_context.h"
#include "patcher/patcher_internal.h"
#include "patcher/upper_services.h"
#include "patcher/patcher_methods.h"
#include "patcher/patcher_workspace.h"
#include "patcher/ui_symbols.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;
using tessel::kernel::interned;
using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {

void atomObj(t_atom *a, void *o) { atom_setobj(a, o); }

bool classConstructsFromDictionary(t_class *c) { return c && (c->flags & CLASS_FLAG_NEWDICTIONARY); }

// What every new box is given after it is made.
void afterCreation(t_jpatcher *p, t_object *box) {
    p->lastbox = box;
    if (!box) return;
    if (p->newboxes) {
        void *last = nullptr;
        linklist_last(p->newboxes, &last);
        if (last != box) linklist_append(p->newboxes, box);
    }
    if (p->createhidden) object_attr_setlong(box, ui.hidden ? ui.hidden : gensym("hidden"), 1);
    restoreBoxSubpatchers(box);
}

// The class name a placeholder reports missing: for an object box, the
// first word of its text (the class the user asked for).
t_symbol *missingName(t_symbol *classname, t_dictionary *box) {
    if (classname != gensym("newobj") || !box) return classname;
    t_symbol *text = nullptr;
    if (dictionary_getsym(box, gensym("text"), &text) != KERNEL_ERR_NONE || !text) return classname;
    std::string word(text->s_name);
    size_t start = word.find_first_not_of(" \t");
    if (start == std::string::npos) return classname;
    size_t end = word.find_first_of(" \t", start);
    return gensym(word.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
}

void restoreReplacedArgs(t_dictionary *b) {
    t_symbol *sReplaced = interned<"replaced_args">();
    t_object *replaced = nullptr;
    if (dictionary_getdictionary(b, sReplaced, &replaced) != KERNEL_ERR_NONE || !replaced) return;
    auto *r = reinterpret_cast<t_dictionary *>(replaced);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(r, &n, &keys) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < n; ++i) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            // Texts as symbols: the copy must not share the entry's string.
            if (dictionary_getatoms_ext(r, keys[i], 1, &ac, &av) != KERNEL_ERR_NONE) continue;
            dictionary_deleteentry(b, keys[i]);
            if (ac == 1) dictionary_appendatom(b, keys[i], av);
            else dictionary_appendatoms(b, keys[i], ac, av);
        }
        dictionary_freekeys(r, n, keys);
    }
    dictionary_deleteentry(b, sReplaced);
}

// Whether the class defaults of the object box B makes need not be copied
// into B: a box of a file of the current form (asked as each box is made: a
// box may change it) that has its own patching rectangle, in a patcher that
// does not make its boxes hidden and has no object-defaults object (one may
// come with an earlier box).
bool putsOffDefaults(t_jpatcher *p, t_dictionary *b, t_class *c, bool quietDefaults) {
    if (!quietDefaults || !tessel::box::isObjectBoxClass(c) || p->createhidden || !jpatcher_dictionary_modernui(nullptr))
        return false;
    void *defaults = nullptr;
    if (object_obex_lookup(&p->ob, interned<"defaults">(), &defaults) == KERNEL_ERR_NONE && defaults) return false;
    return tessel::box::KeyFilter(b).hasentry(interned<"patching_rect">());
}

t_object *makeFromDictionary(t_jpatcher *p, t_dictionary *b, t_symbol *classname, bool quietDefaults) {
    t_symbol *ns = p->classnamespace ? p->classnamespace : interned<"box">();
    t_class *c = class_findbyname_casefree(ns, classname);
    t_object *box = nullptr;
    if (c) {
        t_symbol *own = class_nameget(c);
        t_atom a[2];
        if (classConstructsFromDictionary(c)) {
            dictionary_appendobject_flags(b, interned<"#P">(), &p->ob, COLLFLAG_REF);
            // The keys after this mark are the class defaults the object
            // layer fills in: the box writes back only the ones before it.
            dictionary_appendlong(b, interned<"#jbox_readkeys_end">(),
                                  putsOffDefaults(p, b, c, quietDefaults) ? tessel::object::kDefaultsPutOff : 1);
            atomObj(a, b);
            box = static_cast<t_object *>(object_new_typed(ns, own, 1, a));
            // A stand-in keeps B whole, the defaults included.
            if (!box || !asBox(box)) tessel::object::mergeDeferredDefaults(b, c);
            dictionary_deleteentry(b, interned<"#P">());
            dictionary_deleteentry(b, interned<"#jbox_readkeys_end">());
            restoreReplacedArgs(b);
        } else {
            atomObj(a, p);
            atomObj(a + 1, b);
            box = static_cast<t_object *>(object_new_typed(ns, own, 2, a));
        }
    }
    // What the patcher holds must be a box: an object of a class that is not
    // one would stand in no list and write nothing back. It goes, and the
    // placeholder keeps the box dictionary.
    if (box && !asBox(box)) {
        object_free(box);
        box = nullptr;
    }
    if (box) return box;
    if (!dictionary_hasentry(b, interned<"patching_rect">())) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(b, interned<"patching_position">(), &ac, &av) == KERNEL_ERR_NONE && ac >= 2 && av) {
            t_atom r[4] = {av[0], av[1]};
            atom_setfloat(r + 2, 100.0);
            atom_setfloat(r + 3, 20.0);
            dictionary_appendatoms(b, interned<"patching_rect">(), 4, r);
        }
    }
    return jpatcher_newplaceholder(&p->ob, classname, b);
}

// The box of B, once the context is made; false (with the dictionary's
// error in *result) when B names no class.
bool boxOfDictionary(t_jpatcher *p, t_dictionary *b, t_object **box, t_max_err *result, bool quietDefaults = false) {
    t_symbol *classname = nullptr;
    *result = dictionary_getsym(b, interned<"tesselclass">(), &classname);
    if (*result != KERNEL_ERR_NONE || !classname) {
        if (*result == KERNEL_ERR_NONE) *result = KERNEL_ERR_GENERIC;
        p->lastbox = nullptr;
        return false;
    }
    // The box's id becomes a symbol as the box is made: the first of the
    // two steps of its lookup is asked for now, the box the second.
    tessel::object::dictionaryPrefetchSymbolOf(b, interned<"id">(), false);
    *box = makeFromDictionary(p, b, classname, quietDefaults);
    return true;
}

} // namespace

void *legacyWordMethod(t_jpatcher *x, t_symbol *word, t_atom_long argc, t_atom *argv) {
    return jpatcher_legacyword(&x->ob, word, argc, argv);
}

void *makeviewMethod(t_jpatcher *x, t_object *owner) { return jpatcher_makeview(&x->ob, owner); }

void *getoverriddenprototypeMethod(t_jpatcher *x, t_class *c) { return jpatcher_getoverriddenprototype(&x->ob, c); }

void *objectnameMethod(t_jpatcher *, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_symbol *name = (argc > 0 && argv && argv->a_type == ATOMTYPE_SYM) ? argv->a_w.w_sym : nullptr;
    auto *newest = static_cast<t_object *>(gensym("g_tessel_newest_box")->s_thing);
    if (newest && isLiveObject(newest)) {
        t_atom a;
        atom_setsym(&a, name ? name : gensym(""));
        object_attr_setvalueof(newest, ui.varname ? ui.varname : gensym("varname"), 1, &a);
    }
    return nullptr;
}

t_max_err newObjectFromBoxDictionary(t_jpatcher *p, t_dictionary *b, t_atom *rv, bool quietDefaults) {
    if (rv) atom_setobj(rv, nullptr);
    if (!p || !b) return KERNEL_ERR_GENERIC;
    CreationContext context(p);
    t_object *box = nullptr;
    t_max_err result = KERNEL_ERR_NONE;
    if (!boxOfDictionary(p, b, &box, &result, quietDefaults)) return result;
    if (rv) atom_setobj(rv, box);
    afterCreation(p, box);
    return result;
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_max_err jpatcher_newobject_fromdictionary(t_object *po, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    t_jpatcher *p = asPatcher(po);
    if (rv) atom_setobj(rv, nullptr);
    if (!p) return KERNEL_ERR_GENERIC;
    if (argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    CreationContext context(p);
    t_object *box = nullptr;
    t_max_err result = KERNEL_ERR_NONE;
    if (atomisdictionary(argv)) {
        auto *d = reinterpret_cast<t_dictionary *>(argv->a_w.w_obj);
        t_object *inner = nullptr;
        auto *b = dictionary_getdictionary(d, interned<"box">(), &inner) == KERNEL_ERR_NONE && inner
                      ? reinterpret_cast<t_dictionary *>(inner)
                      : d;
        if (!boxOfDictionary(p, b, &box, &result)) return result;
    } else if (argv->a_type == ATOMTYPE_SYM) {
        // The older word's handler takes the words after the word itself.
        box = static_cast<t_object *>(typedmess(&p->ob, argv->a_w.w_sym, int16_t(argc - 1), argv + 1));
        if (box && !isLiveObject(box)) box = nullptr;
        if (!box) result = KERNEL_ERR_GENERIC;
    } else {
        result = KERNEL_ERR_GENERIC;
    }
    if (rv) atom_setobj(rv, box);
    afterCreation(p, box);
    return result;
}

t_object *jpatcher_newplaceholder(t_object *po, t_symbol *classname, t_dictionary *b) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return nullptr;
    t_dictionary *d = b ? reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(b))) : dictionary_new();
    if (!d) return nullptr;
    dictionary_appendobject_flags(d, gensym("#P"), po, COLLFLAG_REF);
    dictionary_appendsym(d, gensym("realclass"), classname ? classname : gensym(""));
    // The placeholder's class defaults follow this mark: the box keeps only
    // the keys it was read with.
    dictionary_appendlong(d, gensym("#jbox_readkeys_end"), 1);
    t_atom a;
    atom_setobj(&a, d);
    auto *box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("juibogus"), 1, &a));
    object_free(d);
    if (t_jbox *jb = asBox(box)) {
        jb->b_containerstate = 1;
        object_error(box, "%s: no such object", missingName(classname, b)->s_name);
    }
    return box;
}

t_object *jpatcher_legacyword(t_object *po, t_symbol *word, t_atom_long argc, t_atom *argv) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !word) return nullptr;
    if (argc < 0 || (argc > 0 && !argv)) argc = 0;
    bool twoByte = false;
    if (word == gensym("user")) {
        if (argc < 1) return nullptr;
        word = atom_getsym(argv);
        ++argv;
        --argc;
        if (word == gensym("com")) {
            word = gensym("comment");
            twoByte = true;
        }
    }
    // A preset box read while a preset store gathers its records would stand
    // in the gathering: none is made, and nothing is said.
    if (word == gensym("preset"))
        if (auto captureSet = upperServices().presetCaptureSet; captureSet && captureSet()) return nullptr;
    CreationContext context(p);
    std::vector<t_atom> args(size_t(argc + 1 + (twoByte ? 1 : 0)));
    atom_setobj(args.data(), po);
    size_t at = 1;
    if (twoByte) atom_setsym(&args[at++], gensym("twobytecomment"));
    for (t_atom_long i = 0; i < argc; ++i) args[at++] = argv[i];
    if (word == gensym("vpicture")) word = gensym("fpic");
    // "newex" is the older name of the object box; the converter still
    // tells it from "newobj", whose object earlier lines made.
    t_symbol *legacyWord = word;
    if (word == gensym("newex")) word = gensym("newobj");
    t_symbol *ns = p->classnamespace ? p->classnamespace : gensym("box");
    t_class *c = class_findbyname_casefree(ns, word);
    t_dictionary *made = nullptr;
    t_atom_long count = t_atom_long(args.size());
    if (c && classConstructsFromDictionary(c)) {
        word = class_nameget(c);
        made = dictionary_new();
        dictionary_appendobject_flags(made, gensym("#P"), po, COLLFLAG_REF);
        atom_setobj(args.data(), made);
        if (word == gensym("newex") || word == gensym("newobj")) {
            tessel::box::objectBoxFromLegacyArgs(made, legacyWord, count - 1, args.data() + 1);
            count = 1;
        }
    }
    auto *box = static_cast<t_object *>(object_new_typed_imp(ns, word, count, args.data(), 1));
    if (box && !asBox(box)) {
        object_free(box);
        box = nullptr;
    }
    if (!box) {
        if (made && isLiveObject(made)) object_free(made);
        made = nullptr;
        t_dictionary *d = dictionary_new();
        t_atom r[4];
        r[0] = args.size() > 1 ? args[1] : t_atom{};
        r[1] = args.size() > 2 ? args[2] : t_atom{};
        for (int i = 0; i < 2; ++i)
            if (r[i].a_type != ATOMTYPE_LONG && r[i].a_type != ATOMTYPE_FLOAT) atom_setlong(r + i, 0);
        atom_setfloat(r + 2, 100.0);
        atom_setfloat(r + 3, 20.0);
        dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
        box = jpatcher_newplaceholder(po, word, d);
        object_free(d);
    }
    if (box) afterCreation(p, box);
    if (made && isLiveObject(made)) object_free(made);
    return box;
}

t_max_err jpatcher_newpatchline(t_object *po, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (rv) atom_setobj(rv, nullptr);
    if (!asPatcher(po) || argc < 1 || !argv || !atomisdictionary(argv)) return KERNEL_ERR_NONE;
    t_object *line = nullptr;
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(argv->a_w.w_obj), gensym("patchline"), &line) !=
            KERNEL_ERR_NONE ||
        !line)
        return KERNEL_ERR_NONE;
    t_atom a[2];
    atom_setobj(a, po);
    atom_setobj(a + 1, line);
    auto *cord = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 2, a));
    if (rv) atom_setobj(rv, cord);
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_remove(t_object *po, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!asPatcher(po) || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    // No box may go away under a message the debugger holds stopped.
    if (trace_isheld()) return KERNEL_ERR_GENERIC;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_object *box = nullptr;
        if (argv[i].a_type == ATOMTYPE_SYM) box = jpatcher_getboxbyid(po, argv[i].a_w.w_sym);
        else if (argv[i].a_type == ATOMTYPE_OBJ) box = static_cast<t_object *>(jpatcher_resolveref(po, argv[i].a_w.w_obj));
        if (!asBox(box) || asBox(box)->b_patcher != po) continue;
        jpatcher_deleteobj(po, box);
    }
    return KERNEL_ERR_NONE;
}

t_object *jpatcher_makeview(t_object *po, t_object *owner) {
    if (!asPatcher(po) || !class_findbyname(gensym("nobox"), gensym("patcherview"))) return nullptr;
    t_atom a[2];
    atom_setobj(a, po);
    atom_setobj(a + 1, owner);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), owner ? 2 : 1, a));
}

t_dictionary *jpatcher_getoverriddenprototype(t_object *po, t_class *c) {
    if (!asPatcher(po) || !c) return nullptr;
    void *defaults = nullptr;
    if (object_obex_lookup(po, gensym("defaults"), &defaults) != KERNEL_ERR_NONE || !defaults) return nullptr;
    t_symbol *name = class_nameget(c);
    t_symbol *sTable = gensym("overriddenprototypes");
    void *found = nullptr;
    t_hashtab *table = nullptr;
    if (object_obex_lookup(po, sTable, &found) == KERNEL_ERR_NONE && found) {
        table = static_cast<t_hashtab *>(found);
        t_object *proto = nullptr;
        if (hashtab_lookup(table, name, &proto) == KERNEL_ERR_NONE && proto) return reinterpret_cast<t_dictionary *>(proto);
    } else {
        table = hashtab_new(0);
        if (!table) return nullptr;
        hashtab_readonly(table, 1);
        if (object_obex_storeflags(po, sTable, table, 0) != KERNEL_ERR_NONE) {
            object_free(table);
            return nullptr;
        }
    }
    auto *proto = static_cast<t_dictionary *>(object_method(defaults, gensym("createoverridenprototype"), c));
    if (!proto) return nullptr;
    dictionary_appendobject_flags(proto, gensym("#P"), po, COLLFLAG_REF);
    if (hashtab_store(table, name, reinterpret_cast<t_object *>(proto)) != KERNEL_ERR_NONE) {
        object_free(proto);
        return nullptr;
    }
    return proto;
}
