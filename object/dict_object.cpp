// The dict and dictwrap objects' life: both classes made together, the
// constructor that binds the object to a named dictionary (restoring
// embedded contents and reading a file argument), the name attribute that
// moves the object's registration count between dictionaries, the free
// method, and the change notification that reaches every object of a name.
//
// The dict box and dictwrap share one record (dict_values.cpp,
// dict_class.cpp, dictwrap_class.cpp); each holds one count of its name's
// dictionary, and every change is announced ("modified") to all objects of
// the name, which mark their patcher dirty when they embed their contents.
// Their editor is "jed" (dataview/text_editor.cpp); YAML files go through
// runtime/yaml_bridge.cpp.
#include "object/dict_object.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "object/class_record.h"
#include "object/dictionary_record.h"
#include "object/dictobj_internal.h"
#include "object/liveness.h"
#include "object/patcher_place.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/method_object.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::object {

// The messages of each class, in their own files.
void addDictMessages(t_class *c);
void addDictwrapMessages(t_class *c);

namespace {

// Both class pointers stay null until dictClassesSetup has run.
t_class *dictKlass = nullptr;
t_class *dictwrapKlass = nullptr;

// Every dict and dictwrap object, not owned: told when a dictionary of
// their name changes.
std::mutex allLock;
// Callers must hold allLock while they use the list.
std::vector<t_dict_object *> &allObjects() {
    static std::vector<t_dict_object *> all;
    return all;
}

// Returns a copy, so the lock is free again while the objects are notified. Code run by a
// notification may create or free a dict object, which takes allLock itself and would deadlock on
// this non-recursive mutex. The pointers can go stale for the same reason, so dictNotify checks
// each one.
std::vector<t_dict_object *> objectsNamed(t_symbol *name) {
    std::lock_guard<std::mutex> g(allLock);
    std::vector<t_dict_object *> out;
    for (t_dict_object *o : allObjects())
        if (o->name == name) out.push_back(o);
    return out;
}

t_max_err nameSetter(t_dict_object *x, void *, t_atom_long argc, t_atom *argv) {
    t_symbol *name = nullptr;
    // A missing or non-symbol argument leaves the name null, and dictSetName then makes a unique
    // one.
    if (argc > 0 && argv && argv->a_type == ATOMTYPE_SYM) name = argv->a_w.w_sym;
    return dictSetName(x, name);
}

void *dictNew(t_symbol *, t_atom_long argc, t_atom *argv) { return dictObjectNew(false, argc, argv); }
void *dictwrapNew(t_symbol *, t_atom_long argc, t_atom *argv) { return dictObjectNew(true, argc, argv); }

void addAttributes(t_class *c, bool wrap) {
    t_symbol *sym = gensym("symbol"), *chr = gensym("char");
    // Reading uses the field's offset, but writing goes through nameSetter. Storing the symbol
    // directly would leave the object holding the dictionary of its old name.
    class_addattr(c, attr_offset_new("name", sym, 0, nullptr, reinterpret_cast<method>(nameSetter),
                                     int32_t(offsetof(t_dict_object, name))));
    class_attr_addattr_parse(c, "name", "category", sym, 0, "Dictionary");
    class_attr_addattr_parse(c, "name", "label", sym, 0, "Name");
    class_attr_addattr_parse(c, "name", "basic", gensym("long"), 0, "1");
    // dictwrap gets no embed attribute, so its field keeps the 0 set by the constructor.
    if (!wrap) {
        class_addattr(c, attr_offset_new("embed", chr, 0, nullptr, nullptr, int32_t(offsetof(t_dict_object, embed))));
        class_attr_addattr_parse(c, "embed", "category", sym, 0, "Storage");
        class_attr_addattr_parse(c, "embed", "label", sym, 0, "Embed");
        class_attr_addattr_parse(c, "embed", "style", sym, 0, "onoff");
        class_attr_addattr_parse(c, "embed", "basic", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, "embed", "save", gensym("long"), 0, "1");
    }
    class_addattr(c, attr_offset_new("quiet", chr, 0, nullptr, nullptr, int32_t(offsetof(t_dict_object, quiet))));
    class_attr_addattr_parse(c, "quiet", "label", sym, 0, "Quiet");
    class_attr_addattr_parse(c, "quiet", "basic", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "quiet", "introduced", sym, 0, "7.0.0");
}

void markMethods(t_class *c, std::initializer_list<const char *> names, const char *attr, const char *type,
                 const char *value) {
    // A name without a method object in the class is skipped silently.
    for (const char *name : names)
        if (t_method_object *m = class_getmethod_object(c, gensym(name)))
            object_addattr_parse(m, attr, gensym(type), 0, value);
}

void readFileArgument(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc > 0 && argv && argv->a_type == ATOMTYPE_SYM) dictRead(x, gensym("read"), argv->a_w.w_sym);
}

} // namespace

void dictClassesSetup() {
    static std::once_flag once;
    // call_once makes concurrent first callers wait until both classes are complete.
    std::call_once(once, [] {
        // The placeholder symbols exist before any object needs them.
        dictobjSymbols();
        t_class *c = class_new("dict", reinterpret_cast<method>(dictNew), reinterpret_cast<method>(dictObjectFree),
                               int32_t(sizeof(t_dict_object)), nullptr, ATOMTYPE_GIMME, 0);
        addDictMessages(c);
        addAttributes(c, false);
        class_register(gensym("box"), c);
        // Has to follow addDictMessages, since it looks up methods that are already in the class.
        markMethods(c, {"gettype", "parse", "readany", "setparse", "wclose"}, "introduced", "symbol", "7.0.0");
        dictKlass = c;

        t_class *w = class_new("dictwrap", reinterpret_cast<method>(dictwrapNew),
                               reinterpret_cast<method>(dictObjectFree), int32_t(sizeof(t_dict_object)), nullptr,
                               ATOMTYPE_GIMME, 0);
        addDictwrapMessages(w);
        addAttributes(w, true);
        markMethods(w, {"set", "replace", "append", "parse", "setparse"}, "atomex", "long", "1");
        w->flags |= CLASS_FLAG_POLYGLOT;
        class_register(gensym("nobox"), w);
        dictwrapKlass = w;
    });
}

t_class *dictClass() {
    dictClassesSetup();
    return dictKlass;
}

t_class *dictwrapClass() {
    dictClassesSetup();
    return dictwrapKlass;
}

// Liveness is tested before the class is read, so a stale pointer is not followed. Before the
// setup both class pointers are null and the answer is false.
bool isDictObject(const void *o) {
    if (!o || !isLiveObject(o)) return false;
    t_class *c = object_class(const_cast<void *>(o));
    return c && (c == dictKlass || c == dictwrapKlass);
}

void *dictObjectNew(bool wrap, t_atom_long argc, t_atom *argv) {
    // A null array overrides whatever count came with it.
    if (!argv) argc = 0;
    auto n16 = int16_t(argc > INT16_MAX ? INT16_MAX : argc);
    // Counts the arguments that stand before the first attribute: for "foo data.json @embed 1" it
    // is 2.
    int32_t plain = argc > 0 ? attr_args_offset(n16, argv) : 0;
    auto *x = static_cast<t_dict_object *>(object_alloc(wrap ? dictwrapClass() : dictClass()));
    if (!x) return nullptr;
    // The fields are cleared before anything can fail, because dictObjectFree tests these pointers
    // to see what there is to release.
    std::fill(std::begin(x->outlets), std::end(x->outlets), nullptr);
    x->proxy = nullptr;
    x->inletNumber = 0;
    x->name = nullptr;
    x->dictionary = nullptr;
    x->editor = nullptr;
    x->embed = x->quiet = 0;
    x->text = nullptr;
    x->lastFile = nullptr;
    x->wrap = wrap;
    // dictwrap has neither outlets nor a second inlet, so its outlet pointers and proxy stay null.
    if (!wrap) {
        // Made right to left: each new outlet stands to the left.
        for (int i = 3; i >= 1; --i) x->outlets[i] = outlet_new(x, nullptr);
        x->outlets[0] = outlet_new(x, "dictionary");
        // The proxy provides inlet 1 and records the inlet in use in x->inletNumber.
        x->proxy = proxy_new(x, 1, &x->inletNumber);
    }

    t_symbol *name = nullptr, *file = nullptr;
    bool dictionaryArgument = false;
    if (plain >= 1) {
        const t_atom &first = argv[0];
        if (first.a_type == ATOMTYPE_SYM) {
            name = first.a_w.w_sym;
        } else if (atomisstring(&first)) {
            name = gensym(string_getptr(reinterpret_cast<t_string *>(first.a_w.w_obj)));
        } else if (first.a_type == ATOMTYPE_OBJ && isDictionary(first.a_w.w_obj)) {
            // A dictionary argument is bound through its registered name. If it has none, name
            // stays null and dictSetName picks a unique one, which does not bring in the
            // argument's contents. The flag also keeps embedded data from overwriting the
            // dictionary that was passed in.
            dictionaryArgument = true;
            name = dictobj_namefromptr(reinterpret_cast<t_dictionary *>(first.a_w.w_obj));
        }
        if (plain >= 2) {
            const t_atom &second = argv[1];
            if (second.a_type == ATOMTYPE_SYM) file = second.a_w.w_sym;
            else if (atomisstring(&second)) file = gensym(string_getptr(reinterpret_cast<t_string *>(second.a_w.w_obj)));
        }
    }
    // Runs before the plain name is used: an "@name" attribute reaches nameSetter here and wins
    // over the first argument.
    attr_args_process(x, n16, argv);
    if (!x->name) dictSetName(x, name);
    if (!x->dictionary) {
        // The name is held by an object of another class: nothing to bind.
        freeobject(&x->ob);
        return nullptr;
    }

    // Contents embedded in the box dictionary being built.
    auto *box = static_cast<t_dictionary *>(gensym("#D")->s_thing);
    // The symbol can be bound to something other than a dictionary, hence the type check.
    if (!dictionaryArgument && box && isDictionary(box)) {
        t_object *data = nullptr;
        if (dictionary_getdictionary(box, gensym("data"), &data) == KERNEL_ERR_NONE && isDictionary(data))
            dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(data), x->dictionary);
    }
    // The file is read after the embedded contents are restored, so it has the last word. A failed
    // read does not stop the object from being made.
    if (file) {
        if (systhread_ismainthread()) {
            dictRead(x, gensym("read"), file);
        } else {
            t_atom a;
            atom_setsym(&a, file);
            defer_low(x, reinterpret_cast<method>(readFileArgument), nullptr, 1, &a);
        }
    }
    // The object joins the list last, when it is fully built. A file read directly above therefore
    // does not reach it through dictNotify and does not mark its patcher dirty.
    std::lock_guard<std::mutex> g(allLock);
    allObjects().push_back(x);
    return x;
}

void dictObjectFree(t_dict_object *x) {
    {
        // Leaving the list comes first, so that no later dictNotify picks up an object that is
        // being taken apart. An object that failed during construction was never listed, and the
        // erase then removes nothing.
        std::lock_guard<std::mutex> g(allLock);
        auto &all = allObjects();
        all.erase(std::remove(all.begin(), all.end(), x), all.end());
    }
    if (x->text) freeobject(x->text);
    x->text = nullptr;
    // Gives back this object's count; other holders of the name keep the dictionary.
    if (x->dictionary) dictobj_release(x->dictionary);
    x->dictionary = nullptr;
    if (x->editor) {
        t_object *editor = x->editor;
        // Cleared before the editor is freed: if the editor reports its closing, dictEditorClose
        // finds null and returns without freeing it again or notifying.
        x->editor = nullptr;
        freeobject(editor);
    }
    if (x->proxy) proxy_delete(static_cast<t_proxy *>(x->proxy));
    x->proxy = nullptr;
}

t_max_err dictSetName(t_dict_object *x, t_symbol *name) {
    if (!x) return KERNEL_ERR_GENERIC;
    if (!name || !name->s_name[0]) name = symbol_unique();
    // Setting the current name again must not take a second count, since dictObjectFree gives back
    // just one.
    if (name == x->name && x->dictionary) return KERNEL_ERR_NONE;
    // An existing dictionary of that name is shared, and the count taken here belongs to x.
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d) {
        t_dictionary *fresh = dictionary_new();
        if (!fresh) return KERNEL_ERR_GENERIC;
        // A null result means the name could not be registered. The new dictionary then still
        // belongs to this function and is freed, while x keeps its previous name and dictionary.
        d = static_cast<t_dictionary *>(object_register(dictionaryNamespace(), name, fresh));
        if (!d) {
            freeobject(reinterpret_cast<t_object *>(fresh));
            return KERNEL_ERR_GENERIC;
        }
    }
    // Nothing can fail from here on. The new binding is in place before the old count is released,
    // so x never points to a dictionary that the release may have freed.
    t_dictionary *previous = x->dictionary;
    x->name = name;
    x->dictionary = d;
    // Frees the old dictionary when no other user holds it.
    if (previous) dictobj_release(previous);
    return KERNEL_ERR_NONE;
}

// Tells the observers of the changed dictionary first, then those of the object's own, and last
// every listed object of the same name, x included.
void dictNotify(t_dict_object *x, t_dictionary *changed) {
    t_symbol *modified = gensym("modified");
    if (changed) object_notify(changed, modified, nullptr);
    // When the changed dictionary is the object's own, as after dictRead, its observers are told
    // once and not twice.
    if (changed != x->dictionary && x->dictionary) object_notify(x->dictionary, modified, nullptr);
    for (t_dict_object *o : objectsNamed(x->name)) {
        // An earlier notification in this loop may have freed an object that is still in the
        // copied list.
        if (!isLiveObject(o)) continue;
        object_notify(o, modified, nullptr);
        // Without embed the patcher holds none of the contents, so the change gives it nothing to
        // save.
        if (!o->embed) continue;
        if (t_object *patcher = obexPatcher(o)) object_attr_setlong(patcher, gensym("dirty"), 1);
    }
}

// Turns references to dictionaries and strings into copies, which the caller then owns; other
// values come back unchanged.
t_atom dictConvertValue(const t_atom &a) {
    t_atom out = a;
    if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) {
        t_symbol *ns = nullptr, *name = nullptr;
        // The prefix test spares ordinary symbols the parsing. A symbol naming another namespace,
        // or a dictionary that is not registered, stays a symbol.
        if (std::strncmp(a.a_w.w_sym->s_name, "obj:", 4) == 0 &&
            reg_object_parse_objname(a.a_w.w_sym, &ns, &name) == KERNEL_ERR_NONE && ns == dictionaryNamespace())
            if (t_dictionary *copy = dictobj_findregistered_clone(name)) atom_setobj(&out, copy);
        return out;
    }
    if (a.a_type != ATOMTYPE_OBJ || !a.a_w.w_obj) return out;
    t_object *o = a.a_w.w_obj;
    if (isDictObject(o)) {
        auto *w = reinterpret_cast<t_dict_object *>(o);
        // A dictwrap stands for its dictionary and is replaced by a clone of it. A dict box object
        // is passed on as it is.
        if (w->wrap && w->dictionary) atom_setobj(&out, dictionary_clone(w->dictionary));
    } else if (isDictionary(o) || isStringObject(o)) {
        atom_setobj(&out, object_clone(o));
    }
    return out;
}

} // namespace tessel::object

// Repeated calls do no harm, since the setup runs once.
void dict_setup(void) { tessel::object::dictClassesSetup(); }
