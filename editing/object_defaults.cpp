// The defaults objects and what they keep: one entry per default with its
// current value, its factory value (the class's first one), its label,
// style and category for the inspector, and the class and attribute it
// belongs to. A change of a global default goes into the class's prototype,
// so new boxes are made with it, and to every patcher (each hears of the
// change) and its boxes that still hold the old value. Each default is also
// an attribute of its defaults object, which is what the inspector shows.
#include "editing/object_defaults.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/editing/defaults.h"
#include "kernel/fourcc.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"
#include "tessel/uikit/dialog.h"

namespace {

using Atoms = std::vector<t_atom>;

// An empty value means that there is nothing to read or set: setValue, entryGet and defaultOf
// refuse such an entry. A null classname marks a value read from a file before its class was
// known; defaults_registerclassattr fills in the rest when the class turns up.
struct Entry {
    Atoms value, factory, enumvals;
    t_symbol *label = nullptr, *style = nullptr, *classname = nullptr, *attrname = nullptr, *category = nullptr;
    bool hasFactory = false; // a value read from a file for a class not loaded yet has none
};

// The record comes from object_alloc, which runs no C++ constructors, so the map is held by
// pointer: defaultsNew makes it and defaultsFree deletes it.
struct Defaults {
    t_object ob;
    std::map<t_symbol *, Entry> *entries;
};

t_class *defaultsClass = nullptr;
// Raised by setValue for the global object only, which includes values that applyFile puts on
// known entries. While it is false, defaults_save writes nothing.
bool changed = false; // a global default was set since start-up

constexpr const char *kDefaultsFile = "defaults.tesseldefaults";

// Turns an object pointer into the record only if it is alive and of this class, and tests
// liveness before asking for the class. Null also tells defaultOf that it has some other object
// standing in.
Defaults *asDefaults(t_object *x) {
    return x && defaultsClass && tessel::object::isLiveObject(x) && object_class(x) == defaultsClass
               ? reinterpret_cast<Defaults *>(x)
               : nullptr;
}

// An attribute's attribute as one text: a label declared in several words
// is held as several symbols.
t_symbol *wordsOf(t_object *attr, t_symbol *key) {
    // The symbols "Background" and "Color" give "Background Color"; atoms of other types are
    // skipped. The result is a symbol even when the attribute is missing, so callers may read its
    // s_name without a test.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::string text;
    if (object_attr_getvalueof(attr, key, &ac, &av) == KERNEL_ERR_NONE && av)
        for (t_atom_long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOMTYPE_SYM) text += (text.empty() ? "" : " ") + std::string(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    return gensym(text.c_str());
}

t_symbol *categoryOf(t_symbol *cls) { return cls == gensym("jpatcher") ? gensym("Patcher") : cls; }

// The key under which a default is stored, and also its attribute name on the defaults object:
// class "button" and attribute "bgcolor" give "button_bgcolor".
t_symbol *keyOf(t_symbol *cls, t_symbol *attr) {
    return gensym((std::string(cls->s_name) + "_" + attr->s_name).c_str());
}

Atoms atomsOfEntry(t_dictionary *d, t_symbol *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != KERNEL_ERR_NONE || !av) return {};
    // Copied because the entry outlives the dictionary: applyFile's callers and
    // defaults_readdefinitions free theirs after reading. For the same reason no object atom is
    // kept, as it would point into what was freed.
    Atoms out(av, av + ac);
    // Strings read from a file are symbols here.
    for (t_atom &a : out)
        if (a.a_type == ATOMTYPE_OBJ) atom_setsym(&a, gensym(""));
    return out;
}

// Order and count both matter. Two empty lists are equal, and their pointers are then not read.
bool sameAtoms(t_atom_long ac, const t_atom *av, t_atom_long bc, const t_atom *bv) {
    if (ac != bc) return false;
    for (t_atom_long i = 0; i < ac; ++i)
        if (!atom_equals(av + i, bv + i)) return false;
    return true;
}

t_class *classOf(t_symbol *cls) {
    // A name found in both namespaces means the box class.
    if (t_class *c = class_findbyname(gensym("box"), cls)) return c;
    return class_findbyname(gensym("nobox"), cls);
}

} // namespace

void tessel::editing::followDefaultChange(t_object *patcher, const t_defaults_change *change) {
    if (!patcher || !change || !change->classname) return;
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        // A default can belong to the box's class or to that of the object inside it. The box is
        // taken if its own class matches, otherwise the inner object is tried. Names are compared
        // as pointers, because gensym gives one symbol for each name.
        t_object *target = object_classname(box) == change->classname ? box : jbox_get_object(box);
        if (target && object_classname(target) == change->classname) defaults_updateifunchanged(target, change);
    }
    // The patcher has defaults of its own, and it is updated after its boxes.
    if (object_classname(patcher) == change->classname) defaults_updateifunchanged(patcher, change);
}

namespace {

t_max_err setValue(Defaults *x, t_symbol *name, Atoms value) {
    auto it = x->entries->find(name);
    // Setting never creates a default. An unknown name, an entry without a value and an empty new
    // value are all refused, so a value once present cannot be emptied.
    if (it == x->entries->end() || it->second.value.empty() || value.empty()) return KERNEL_ERR_GENERIC;
    Entry &e = it->second;
    // The old value is copied out because the change record points at it while the entry is
    // overwritten below.
    Atoms old = e.value;
    // The record borrows the atoms of two local vectors, so it is good only during the
    // notification; a listener that wants to keep them must copy.
    t_defaults_change change{&x->ob,      t_atom_long(old.size()), old.data(),   e.attrname, e.classname,
                             t_atom_long(value.size()), value.data(), name};
    e.value = value;
    // Sent after the entry holds the new value, so that a listener who reads the default back gets
    // the new one. The class prototype is changed only after this.
    object_notify(&x->ob, gensym("defaultvaluechanged"), &change);
    // Other defaults objects stop here: their values reach neither the class prototype nor the
    // saved file.
    if (&x->ob == defaults_get()) {
        changed = true;
        if (e.classname && e.attrname) {
            // New boxes of the class are made with the default.
            if (t_class *c = classOf(e.classname))
                if (t_dictionary *proto = dictionary_prototypefromclass(c))
                    dictionary_appendatoms(proto, e.attrname, t_atom_long(value.size()), value.data());
        }
    }
    return KERNEL_ERR_NONE;
}

// Every default is also an attribute of its defaults object, so that the
// inspector lists, shows and sets it (the Object Defaults window): the value
// stays in the entry, the attribute's own attributes say how it is shown.
t_max_err entryGet(t_object *ob, t_object *attr, t_atom_long *ac, t_atom **av) {
    Defaults *x = asDefaults(ob);
    if (!x || !ac || !av) return KERNEL_ERR_GENERIC;
    // The attribute has the entry's key as its name, so this one getter serves every default.
    auto it = x->entries->find(tessel::object::attributeName(attr));
    if (it == x->entries->end() || it->second.value.empty()) return KERNEL_ERR_GENERIC;
    const Atoms &v = it->second.value;
    char alloc = 0;
    // The caller gets an array of its own; the entry's vector is not handed out, so writing to the
    // result cannot alter the default.
    if (atom_alloc_array(t_atom_long(v.size()), ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    std::memcpy(*av, v.data(), sizeof(t_atom) * v.size());
    *ac = t_atom_long(v.size());
    return KERNEL_ERR_NONE;
}

t_max_err entrySet(t_object *ob, t_object *attr, t_atom_long ac, t_atom *av) {
    Defaults *x = asDefaults(ob);
    if (!x || ac <= 0 || !av) return KERNEL_ERR_GENERIC;
    // Goes through setValue so that an edit in the inspector is notified and reaches the prototype
    // just like a message does.
    return setValue(x, tessel::object::attributeName(attr), Atoms(av, av + ac));
}

void setAttrAttr(Defaults *x, t_symbol *name, const char *key, t_symbol *type, const Atoms &value) {
    object_attr_addattr_atoms(&x->ob, name->s_name, key, type, 0, t_atom_long(value.size()),
                              const_cast<t_atom *>(value.data()));
}

void setAttrSym(Defaults *x, t_symbol *name, const char *key, t_symbol *value) {
    t_atom a;
    // A null symbol is replaced, because entries may lack a style or a label.
    atom_setsym(&a, value ? value : gensym(""));
    setAttrAttr(x, name, key, gensym("symbol"), {a});
}

void setAttrLong(Defaults *x, t_symbol *name, const char *key, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    setAttrAttr(x, name, key, gensym("long"), {a});
}

// Made on the entry's first need, refreshed when its class tells more. A
// value kept for a class not loaded yet is saved again but never shown.
void exposeEntry(Defaults *x, t_symbol *name) {
    // The entry must already be in the map; a name without one is ignored.
    auto it = x->entries->find(name);
    if (it == x->entries->end()) return;
    const Entry &e = it->second;
    // The attribute is added once. A later call for the same name skips this and only rewrites the
    // descriptions below.
    if (!object_attr_get(&x->ob, name)) {
        t_object *attr = attribute_new(name->s_name, gensym("atom"), 0, reinterpret_cast<method>(entryGet),
                                       reinterpret_cast<method>(entrySet));
        if (!attr) return;
        if (object_addattr(&x->ob, attr) != KERNEL_ERR_NONE) {
            // An attribute that could not be added still belongs to this function and has to be
            // freed here.
            object_free(attr);
            return;
        }
    }
    if (!e.classname) {
        setAttrLong(x, name, "save", 1);
        setAttrLong(x, name, "invisible", 1);
        return;
    }
    // An empty label is not sent through translation.
    const bool labelled = e.label && *e.label->s_name;
    setAttrSym(x, name, "label", labelled ? symbol_tr(e.label) : gensym(""));
    setAttrSym(x, name, "style", e.style);
    setAttrSym(x, name, "classname", e.classname);
    setAttrSym(x, name, "attrname", e.attrname);
    if (!e.enumvals.empty()) setAttrAttr(x, name, "enumvals", gensym("atom"), e.enumvals);
    setAttrSym(x, name, "category", e.category);
    if (e.category == gensym("Patcher")) setAttrLong(x, name, "category_first", 1);
}

// A file's "defaults": each value goes to its default; a name without one
// (a class not loaded yet) is kept as it is, to be saved again.
void applyFile(Defaults *x, t_dictionary *file) {
    t_object *inner = nullptr;
    // The inner dictionary is part of the file's, so it is not freed here; the callers free the
    // file when this returns.
    if (!file || dictionary_getdictionary(file, gensym("defaults"), &inner) != KERNEL_ERR_NONE || !inner) return;
    auto *d = reinterpret_cast<t_dictionary *>(inner);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i) {
        Atoms value = atomsOfEntry(d, keys[i]);
        if (value.empty()) continue;
        // A known default goes through setValue, with its notification and prototype change. An
        // unknown one gets a bare value without a factory value, so fileOf keeps writing it and
        // defaultDefaults leaves it alone.
        auto it = x->entries->find(keys[i]);
        if (it == x->entries->end()) {
            (*x->entries)[keys[i]].value = value;
            exposeEntry(x, keys[i]);
        } else {
            setValue(x, keys[i], value);
        }
    }
    dictionary_freekeys(d, n, keys);
}

// {"defaults": {...}} of the values (all of them, or only those that differ
// from the factory values); the caller frees it.
t_dictionary *fileOf(Defaults *x, bool all) {
    t_dictionary *file = dictionary_new(), *values = dictionary_new();
    for (auto &[name, e] : *x->entries) {
        if (e.value.empty()) continue;
        // With a factory value of 12, a value of 12 is left out and one of 14 is written. Without
        // a factory value there is nothing to compare with, so the entry is written in either
        // mode.
        if (!all && e.hasFactory && sameAtoms(t_atom_long(e.value.size()), e.value.data(),
                                              t_atom_long(e.factory.size()), e.factory.data()))
            continue;
        dictionary_appendatoms(values, name, t_atom_long(e.value.size()), e.value.data());
    }
    dictionary_appenddictionary(file, gensym("defaults"), reinterpret_cast<t_object *>(values));
    return file;
}

// A skin's name becomes a file name: it must stay a name.
bool acceptableSkinName(const std::string &name) {
    // "dark" passes; an empty name, "a/b" and "../dark" do not, nor does "v1..2", since two dots
    // in a row are refused anywhere. defaults_dumpclass holds class names to the same rule.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

std::string skinFile(const std::string &name) { return name + ".tesseldefaults"; }

void loadSkin(Defaults *x, const std::string &name) {
    if (!acceptableSkinName(name)) {
        object_error(&x->ob, "loadskin: %s is not a name of a settings file", name.c_str());
        return;
    }
    const t_pathid folder = tessel::editing::defaults_settingsfolder();
    t_dictionary *file = nullptr;
    // A missing folder or an unreadable file ends the load without a message; only a bad name is
    // reported.
    if (!folder || dictionary_read(skinFile(name).c_str(), folder, &file) != KERNEL_ERR_NONE || !file) return;
    // Nothing is reset first: defaults that the skin does not mention keep their present values.
    applyFile(x, file);
    object_free(file);
}

void saveSkin(Defaults *x) {
    const t_pathid folder = tessel::editing::defaults_settingsfolder();
    if (!folder) return;
    char *text = nullptr;
    // A cancelled dialog is no error and leaves everything as it was.
    if (!jdialog_showtext("Settings Filename", "untitled", 0, &text) || !text) return;
    const std::string name = text;
    if (!acceptableSkinName(name)) {
        object_error(&x->ob, "saveskin: %s is not a name of a settings file", name.c_str());
        return;
    }
    // All values are written, those equal to the factory ones too, so that loading the skin later
    // also brings those back over other settings.
    t_dictionary *file = fileOf(x, true);
    const t_max_err err = dictionary_write(file, skinFile(name).c_str(), folder);
    if (err != KERNEL_ERR_NONE) error("error %d writing %s", int(err), skinFile(name).c_str());
    object_free(file);
    // The skins' menu lists the new one.
    if (err == KERNEL_ERR_NONE) jmenu_command_invalidate(gensym("loadskin"), nullptr, nullptr);
}

// Only the defaults that differ from their factory values change (and are
// heard of).
void defaultDefaults(Defaults *x) {
    // Entries without a factory value are passed over, as there is nothing to go back to. setValue
    // replaces an entry's value but adds and removes no entries, so the loop over the map stays
    // valid.
    for (auto &[name, e] : *x->entries)
        if (e.hasFactory && !sameAtoms(t_atom_long(e.value.size()), e.value.data(), t_atom_long(e.factory.size()),
                                       e.factory.data()))
            setValue(x, name, e.factory);
}

// ---- the class's messages ----

void *defaultsNew() {
    auto *x = static_cast<Defaults *>(object_alloc(defaultsClass));
    if (!x) return nullptr;
    x->entries = new std::map<t_symbol *, Entry>;
    // A unique name, since several of these objects can exist at once: the global one and any
    // others made by defaults_new.
    object_register(gensym("nobox"), symbol_unique(), x);
    object_attach_byptr(x, x);
    return x;
}

void defaultsFree(Defaults *x) { delete x->entries; }

void *loadskinMethod(Defaults *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Anything but a symbol as the first atom is ignored without a message.
    if (argc >= 1 && argv && argv[0].a_type == ATOMTYPE_SYM) loadSkin(x, atom_getsym(argv)->s_name);
    return nullptr;
}

void *saveskinMethod(Defaults *x, t_symbol *, t_atom_long, t_atom *) {
    saveSkin(x);
    return nullptr;
}

void *defaultdefaultsMethod(Defaults *x, t_symbol *, t_atom_long, t_atom *) {
    defaultDefaults(x);
    return nullptr;
}

// A message named by a default sets it.
void *anythingMethod(Defaults *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // A missing or empty argument list makes an empty range, which setValue refuses, so a bare
    // "button_bgcolor" ends in the same error as an unknown name.
    if (setValue(x, s, Atoms(argv, argv + (argv && argc > 0 ? argc : 0))) != KERNEL_ERR_NONE)
        object_error(&x->ob, "no default named %s", s ? s->s_name : "");
    return nullptr;
}

// "dumpclass <class> [<namespace>]": the class's defaults as a definition
// file in the first default-definitions folder.
void *dumpclassMethod(Defaults *, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_symbol *name = argc > 0 && argv ? atom_getsym(argv) : gensym("");
    t_symbol *space = argc > 1 && argv ? atom_getsym(argv + 1) : gensym("");
    // Without a second word the class is looked for among the boxes.
    t_class *c = *name->s_name ? class_findbyname(*space->s_name ? space : gensym("box"), name) : nullptr;
    if (!c) {
        error("defaults dump: unknown class %s", name->s_name);
        return nullptr;
    }
    t_pathid folder = 0;
    if (t_linklist *list = packages_createsubpathlist("default-definitions", 1)) {
        // The list keeps path ids in its pointer slots, hence the cast through intptr_t. An id of
        // 0 stands for no folder.
        if (linklist_getsize(list) > 0) folder = t_pathid(intptr_t(linklist_getindex(list, 0)));
        object_free(list);
    }
    if (!folder) {
        error("defaults dump: no default-definitions folder");
        return nullptr;
    }
    tessel::editing::defaults_dumpclass(c, folder);
    return nullptr;
}

void *notifyMethod(Defaults *, t_symbol *, t_symbol *, void *, void *) { return nullptr; }

void *commandEnableMethod(Defaults *, t_symbol *) { return reinterpret_cast<void *>(intptr_t(1)); }

void *initnameddefaultMethod(Defaults *x, t_symbol *name) {
    Defaults *global = asDefaults(defaults_get());
    // A default already present is kept, so a repeated call does not undo a local change. The
    // global object cannot be initialised from itself.
    if (!name || x->entries->count(name) || !global || global == x) return nullptr;
    auto it = global->entries->find(name);
    if (it == global->entries->end()) return nullptr;
    (*x->entries)[name] = it->second;
    // The copy above takes the whole entry, factory value and labels included. From then on the
    // two are separate: a later change of the global default does not alter this one.
    exposeEntry(x, name);
    return nullptr;
}

void *createoverridenprototypeMethod(Defaults *x, t_class *c) {
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    // The clone is changed instead of the class's own prototype, so the overrides hold only for
    // whoever uses the returned dictionary. Without a prototype the answer is null.
    auto *copy = proto ? reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(proto))) : nullptr;
    if (!copy) return nullptr;
    t_symbol *cls = class_nameget(c);
    // Only this object's values for the given class are laid over the copy; attributes it has no
    // entry for keep what the prototype says.
    for (auto &[name, e] : *x->entries)
        if (e.classname == cls && e.attrname && !e.value.empty())
            dictionary_appendatoms(copy, e.attrname, t_atom_long(e.value.size()), e.value.data());
    return copy;
}

} // namespace

namespace tessel::editing {

void defaults_registerclassattr(t_class *c, t_object *attr) {
    if (!c || !attr) return;
    Defaults *x = asDefaults(defaults_get());
    t_symbol *name = tessel::object::attributeName(attr), *cls = class_nameget(c);
    if (!x || !name || !cls) return;
    t_symbol *key = keyOf(cls, name);
    t_dictionary *proto = dictionary_prototypefromclass(c);
    // Read before the user's value is written into the prototype at the end; the other way round,
    // that value would become the factory value.
    Atoms value = proto ? atomsOfEntry(proto, name) : Atoms{};
    // An attribute without a prototype value gets a single 0, because an entry with an empty value
    // could be neither read nor set.
    if (value.empty()) {
        value.resize(1);
        atom_setlong(value.data(), 0);
    }
    t_symbol *label = wordsOf(attr, gensym("label")), *style = object_attr_getsym(attr, gensym("style"));
    auto it = x->entries->find(key);
    if (it == x->entries->end()) {
        // An attribute can opt out with a nonzero "nodefaultname". This is asked only for a new
        // entry; one known from a file or a definition is completed in any case.
        if (object_attr_get(attr, gensym("nodefaultname")) && object_attr_getlong(attr, gensym("nodefaultname")))
            return;
        Entry &e = (*x->entries)[key];
        // Value and factory value start out equal, so a default nobody has touched is left out of
        // the saved file.
        e.value = e.factory = value;
        e.hasFactory = true;
        e.label = label ? label : gensym("");
        e.style = style ? style : gensym("");
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(attr, gensym("enumvals"), &ac, &av) == KERNEL_ERR_NONE && av)
            e.enumvals.assign(av, av + ac);
        sysmem_freeptr(av);
        e.classname = cls;
        e.attrname = name;
        e.category = categoryOf(cls);
        exposeEntry(x, key);
        return;
    }
    // Known already (from the user's file): the class tells what it is.
    Entry &e = it->second;
    // Only a missing label is made up, from the attribute's label or else its name: "bgcolor" of
    // class "button" becomes "bgcolor (button)".
    if (!e.label || !*e.label->s_name)
        e.label = gensym((std::string(*label->s_name ? label->s_name : name->s_name) + " (" + cls->s_name + ")").c_str());
    // A style from a definition file stays unless the attribute declares one itself.
    if (style && *style->s_name) e.style = style;
    e.category = categoryOf(cls);
    e.classname = cls;
    e.attrname = name;
    // Only the factory value is taken from the class; the entry's current value is kept.
    e.factory = value;
    e.hasFactory = true;
    // A value the file held goes into the prototype as a set value would.
    if (!e.value.empty() && proto) dictionary_appendatoms(proto, name, t_atom_long(e.value.size()), e.value.data());
    exposeEntry(x, key);
}

t_pathid defaults_settingsfolder() {
    static t_pathid folder = 0;
    // Only a folder that was found is remembered. While the id is still 0, each call looks again.
    if (!folder) path_sysnameinpath("default-settings", &folder);
    return folder;
}

} // namespace tessel::editing

void defaults_initclass(void) {
    if (defaultsClass) return;
    t_class *k = class_new("defaults", reinterpret_cast<method>(defaultsNew), reinterpret_cast<method>(defaultsFree),
                           int32_t(sizeof(Defaults)), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(loadskinMethod), "loadskin", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(saveskinMethod), "saveskin", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(defaultdefaultsMethod), "defaultdefaults", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(anythingMethod), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(dumpclassMethod), "dumpclass", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(notifyMethod), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(commandEnableMethod), "command_enable", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(initnameddefaultMethod), "initnameddefault", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(createoverridenprototypeMethod), "createoverridenprototype",
                    ATOMTYPE_CANT, 0);
    // The window's methods are added before the class is registered, along with those above.
    tessel::editing::defaults_addwindowmethods(k);
    class_register(gensym("nobox"), k);
    // Set at the end, since defaultsNew allocates from this pointer and asDefaults compares with
    // it.
    defaultsClass = k;
}

t_object *defaults_new(void) {
    // Makes the class if need be, so a defaults object can be asked for before anything else here
    // has run.
    defaults_initclass();
    return static_cast<t_object *>(defaultsNew());
}

t_object *defaults_get(void) {
    t_symbol *defs = gensym("defs");
    // The global object hangs on the symbol "defs". If what is bound there is missing, no longer
    // alive or of another class, a new object takes its place, so callers may not keep the pointer
    // as if it were fixed.
    if (auto *x = static_cast<t_object *>(defs->s_thing); asDefaults(x)) return x;
    t_object *x = defaults_new();
    defs->s_thing = x;
    return x;
}

t_max_err defaults_setvalue(t_object *defaults, t_symbol *name, t_atom_long argc, t_atom *argv) {
    Defaults *x = asDefaults(defaults);
    // The count is tested before the vector is built, as a negative one would give a reversed
    // range.
    if (!x || !name || argc <= 0 || !argv) return KERNEL_ERR_GENERIC;
    return setValue(x, name, Atoms(argv, argv + argc));
}

// Gives the caller a block of atoms of its own, to be freed with sysmem_freeptr, whichever kind of
// object the value came from.
t_max_err tessel::editing::defaultOf(t_object *defaults, t_symbol *name, t_atom_long *argc, t_atom **argv) {
    if (!defaults || !name) return KERNEL_ERR_GENERIC;
    Defaults *x = asDefaults(defaults);
    if (!x) {
        // Another object standing in as a defaults object keeps its
        // defaults as attributes of its own.
        if (!tessel::object::isLiveObject(defaults) || !object_attr_get(defaults, name)) return KERNEL_ERR_GENERIC;
        // Fetched into locals, so that the caller's outputs stay untouched when this object has no
        // usable value.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(defaults, name, &ac, &av) != KERNEL_ERR_NONE || ac <= 0 || !av) {
            sysmem_freeptr(av);
            return KERNEL_ERR_GENERIC;
        }
        *argc = ac;
        *argv = av;
        return KERNEL_ERR_NONE;
    }
    auto it = x->entries->find(name);
    if (it == x->entries->end() || it->second.value.empty()) return KERNEL_ERR_GENERIC;
    const Atoms &v = it->second.value;
    *argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * v.size()));
    if (!*argv) return KERNEL_ERR_OUT_OF_MEM;
    std::memcpy(*argv, v.data(), sizeof(t_atom) * v.size());
    *argc = t_atom_long(v.size());
    return KERNEL_ERR_NONE;
}

t_atom_long object_attr_isdefault(t_object *x, t_symbol *attr) {
    t_atom_long dc = 0, vc = 0;
    t_atom *dv = nullptr, *vv = nullptr;
    char owned = 0;
    // owned tells whether the default's atoms must be freed here; the attribute's value is freed
    // in either case. An attribute without a default is answered with 0.
    if (defaults_getattrdefault(x, attr, &dc, &dv, &owned) != KERNEL_ERR_NONE || dc <= 0) return 0;
    bool same = false;
    if (object_attr_getvalueof(x, attr, &vc, &vv) == KERNEL_ERR_NONE) same = sameAtoms(dc, dv, vc, vv);
    sysmem_freeptr(vv);
    if (owned) sysmem_freeptr(dv);
    return same ? 1 : 0;
}

t_atom_long jpatchline_isdefaultcolor(t_object *patcher, void *, const t_jrgba *color) {
    if (!color) return 0;
    t_atom_long dc = 0;
    t_atom *dv = nullptr;
    char owned = 0;
    if (defaults_getattrdefault(patcher, gensym("default_plcolor"), &dc, &dv, &owned) != KERNEL_ERR_NONE) return 0;
    // The count is tested first, so a default with fewer than four atoms is not read past its end.
    // The components must match exactly, in the order red, green, blue, alpha.
    const bool same = dc == 4 && atom_getfloat(dv) == color->red && atom_getfloat(dv + 1) == color->green &&
                      atom_getfloat(dv + 2) == color->blue && atom_getfloat(dv + 3) == color->alpha;
    if (owned) sysmem_freeptr(dv);
    return same ? 1 : 0;
}

void defaults_updateifunchanged(t_object *x, const t_defaults_change *change) {
    if (!x || !change || !change->attrname) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, change->attrname, &ac, &av) != KERNEL_ERR_NONE) return;
    // When a default goes from 12 to 14, an object still at 12 follows to 14, while one set to 10
    // keeps its 10. An object that was set by hand to the old value cannot be told apart and
    // follows too.
    const bool unchanged = sameAtoms(ac, av, change->oldc, change->oldv);
    sysmem_freeptr(av);
    if (unchanged) object_attr_setvalueof(x, change->attrname, change->newc, change->newv);
}

// Fills the global object with entries for classes that need not be loaded yet, so their defaults
// can be listed and set beforehand.
void tessel::editing::defaults_readdefinitions(t_pathid folder) {
    Defaults *x = asDefaults(defaults_get());
    t_pathfolder *f = folder ? path_openfolder(folder) : nullptr;
    if (!x || !f) return;
    // The names are gathered first, so that the folder is closed again before the first file is
    // read.
    std::vector<std::string> files;
    t_fourcc type = 0;
    std::vector<char> name(MAX_PATH_CHARS);
    while (path_foldernextfile(f, &type, name.data(), 0))
        if (type == tessel::kernel::fourcc("JSON")) files.push_back(name.data());
    path_closefolder(f);
    for (const std::string &file : files) {
        t_dictionary *d = nullptr;
        if (dictionary_read(file.c_str(), folder, &d) != KERNEL_ERR_NONE || !d) continue;
        t_object *list = nullptr;
        t_atom_long n = 0;
        t_atom *av = nullptr;
        // Asked for as an array first; if "definitions" is something else, n stays 0 and the loop
        // below does nothing.
        if (dictionary_getatomarray(d, gensym("definitions"), &list) == KERNEL_ERR_NONE && list)
            dictionary_getatoms(d, gensym("definitions"), &n, &av);
        for (t_atom_long i = 0; i < n; ++i) {
            if (!atomisdictionary(av + i)) continue;
            // Belongs to the file's dictionary and is gone once that is freed after the loop; the
            // entry therefore takes copies of the atoms.
            auto *def = reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj);
            t_symbol *cls = nullptr, *attr = nullptr, *label = nullptr, *style = nullptr;
            if (dictionary_getsym(def, gensym("class"), &cls) != KERNEL_ERR_NONE || !cls ||
                dictionary_getsym(def, gensym("attr"), &attr) != KERNEL_ERR_NONE || !attr)
                continue;
            t_symbol *key = keyOf(cls, attr);
            // The first definition of a default wins, so the order in which folders are read
            // decides between two files that define the same one.
            if (x->entries->count(key)) continue;
            dictionary_getsym(def, gensym("label"), &label);
            dictionary_getsym(def, gensym("style"), &style);
            Entry &e = (*x->entries)[key];
            e.value = atomsOfEntry(def, gensym("default"));
            // As with registered attributes, a missing default becomes a single 0 so that the
            // entry is usable.
            if (e.value.empty()) {
                e.value.resize(1);
                atom_setlong(e.value.data(), 0);
            }
            e.factory = e.value;
            e.hasFactory = true;
            e.enumvals = atomsOfEntry(def, gensym("enumvals"));
            e.label = label ? label : gensym("");
            e.style = style ? style : gensym("");
            e.classname = cls;
            e.attrname = attr;
            e.category = categoryOf(cls);
            exposeEntry(x, key);
        }
        object_free(d);
    }
}

namespace tessel::editing {

// Writes one definition for each attribute that has a "defaultname", in the form
// defaults_readdefinitions reads back. False means that no file was written.
bool defaults_dumpclass(t_class *c, t_pathid folder) {
    t_symbol *cls = c ? class_nameget(c) : nullptr;
    if (!cls || !c->attributes) return false;
    // The file is named after the class: a name that would leave the
    // folder is not written.
    if (!acceptableSkinName(cls->s_name)) {
        error("defaults dump: %s is not a name of a definition file", cls->s_name);
        return false;
    }
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(c->attributes, &n, &keys);
    std::vector<t_atom> definitions;
    for (int32_t i = 0; i < n; ++i) {
        t_object *attr = class_attr_get(c, keys[i]);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // "defaultname" holds the default's atoms. Attributes without it have nothing to record
        // and are left out.
        if (!attr || object_attr_getvalueof(attr, gensym("defaultname"), &ac, &av) != KERNEL_ERR_NONE || !av) {
            sysmem_freeptr(av);
            continue;
        }
        t_dictionary *def = dictionary_new();
        dictionary_appendatoms(def, gensym("default"), ac, av);
        // Freed at once, since the dictionary has its own atoms by now; av is then used again for
        // the enum values.
        sysmem_freeptr(av);
        dictionary_appendsym(def, gensym("class"), cls);
        dictionary_appendsym(def, gensym("attr"), keys[i]);
        for (const char *key : {"label", "style"})
            if (t_symbol *s = wordsOf(attr, gensym(key)); *s->s_name) dictionary_appendsym(def, gensym(key), s);
        ac = 0;
        av = nullptr;
        if (object_attr_getvalueof(attr, gensym("enumvals"), &ac, &av) == KERNEL_ERR_NONE && av && ac > 0)
            dictionary_appendatoms(def, gensym("enumvals"), ac, av);
        sysmem_freeptr(av);
        t_atom a;
        atom_setobj(&a, def);
        definitions.push_back(a);
    }
    sysmem_freeptr(keys);
    // A class without such attributes leaves no empty file behind.
    if (definitions.empty()) return false;
    t_atomarray *list = atomarray_new(t_atom_long(definitions.size()), definitions.data());
    // The definitions are held only by the atoms of this list, so the list has to free them;
    // freeing the file's dictionary at the end then releases the whole tree.
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    t_dictionary *file = dictionary_new();
    dictionary_appendatomarray(file, gensym("definitions"), reinterpret_cast<t_object *>(list));
    const std::string fileName = std::string(cls->s_name) + ".tesseldefines";
    const t_max_err err = dictionary_write(file, fileName.c_str(), folder);
    if (err != KERNEL_ERR_NONE) error("error %d writing %s", int(err), fileName.c_str());
    object_free(file);
    return err == KERNEL_ERR_NONE;
}

} // namespace tessel::editing

void defaults_load(void) {
    // The definitions of the application's and the packages' folders first,
    // then the user's values.
    if (t_linklist *list = packages_createsubpathlist("default-definitions", 1)) {
        // Since the first definition of a name is kept, a folder early in this list takes
        // precedence over later ones.
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            tessel::editing::defaults_readdefinitions(t_pathid(intptr_t(linklist_getindex(list, i))));
        object_free(list);
    }
    Defaults *x = asDefaults(defaults_get());
    t_dictionary *file = nullptr;
    if (!x || preferences_readdictionary(kDefaultsFile, &file) != KERNEL_ERR_NONE || !file) return;
    // Run after the definitions, so that a user's value meets its entry and goes through setValue
    // instead of waiting as a bare value without a class.
    applyFile(x, file);
    object_free(file);
}

void defaults_save(void) {
    // Read straight from the symbol, because defaults_get would make a new object just to save it.
    Defaults *x = asDefaults(static_cast<t_object *>(gensym("defs")->s_thing));
    if (!x || !changed) return;
    // Only values that differ from the factory ones are written, so a default the user never
    // changed follows a new factory value at the next start.
    t_dictionary *file = fileOf(x, false);
    if (const t_max_err err = preferences_writedictionary(file, kDefaultsFile); err != KERNEL_ERR_NONE)
        error("error %d writing %s", int(err), kDefaultsFile);
    object_free(file);
}

// ---- named values per patcher ----

namespace {

std::map<t_symbol *, std::map<t_object *, Atoms>> &patcherDefaults() {
    // Allocated and never deleted, so the table is still there for calls made while the program's
    // static objects are being destroyed. The patchers are only keys in it and are not
    // dereferenced.
    static auto *table = new std::map<t_symbol *, std::map<t_object *, Atoms>>;
    return *table;
}

// A key that no real patcher can have: a value stored under it answers for patchers without one of
// their own.
t_object *const kEveryPatcher = reinterpret_cast<t_object *>(intptr_t(-1));

} // namespace

t_max_err patcher_setdefault(t_object *patcher, t_symbol *name, t_atom_long argc, t_atom *argv) {
    if (!name || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    // Replaces an earlier value for the same patcher and name. A count of 0 is allowed and stores
    // an empty list, which patcher_getdefault then finds as a value with no atoms.
    patcherDefaults()[name][patcher] = Atoms(argv, argv + argc);
    return KERNEL_ERR_NONE;
}

// Copies no more than capacity atoms but reports the full count: a value of four atoms with room
// for two copies two and sets argc to 4. A call with a null argv thus asks for the size alone.
t_max_err patcher_getdefault(t_object *patcher, t_symbol *name, t_atom_long *argc, t_atom *argv,
                             t_atom_long capacity) {
    if (!name || !argc) return KERNEL_ERR_GENERIC;
    auto table = patcherDefaults().find(name);
    if (table == patcherDefaults().end()) return KERNEL_ERR_GENERIC;
    auto found = table->second.find(patcher);
    // The patcher's own value comes first; the shared one is tried only when there is none.
    if (found == table->second.end()) found = table->second.find(kEveryPatcher);
    if (found == table->second.end()) return KERNEL_ERR_GENERIC;
    const Atoms &v = found->second;
    const size_t copied = std::min(v.size(), size_t(capacity > 0 ? capacity : 0));
    if (argv && copied) std::memcpy(argv, v.data(), sizeof(t_atom) * copied);
    *argc = t_atom_long(v.size());
    return KERNEL_ERR_NONE;
}

t_max_err patcher_removedefault(t_object *patcher, t_symbol *name) {
    auto table = patcherDefaults().find(name);
    // Removes just the value stored for this very patcher. If a shared one exists under the same
    // name, it shows through again afterwards.
    if (table == patcherDefaults().end() || !table->second.erase(patcher)) return KERNEL_ERR_GENERIC;
    // A name without values is dropped, so the table does not fill up with names nobody uses.
    if (table->second.empty()) patcherDefaults().erase(table);
    return KERNEL_ERR_NONE;
}
