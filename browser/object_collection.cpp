// Object collections. Each is an object of the nobox class
// "objectcollection" holding its lists in a dictionary (list name -> atom
// array of symbols); a change sets the collection's save element, whose one
// run writes every collection into the simple preferences under
// "objectcollection" as {"kind|name": {list: [texts]}}.
#include "browser/object_collection.h"

#include <cstring>
#include <string>

#include "box/entered_text.h"
#include "kernel/main_thread.h"
#include "tessel/app/simpleprefs.h"
#include "tessel/browser/objectcollection.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::browser {

namespace {

// The limit holds for the "recent" list; other lists grow without one.
constexpr t_atom_long kRecentEntries = 20;
// The size includes the closing zero, so a key holds at most 255 bytes and snprintf cuts what is
// longer.
constexpr size_t kKeyBytes = 256;
constexpr const char *kStoreKey = "objectcollection";

// The record does not keep its kind and name; they exist only in its table key. Both the lists and
// the save element belong to the collection and are freed with it.
struct t_objectcollection {
    t_object ob;
    t_dictionary *lists;
    t_qelem *save;
};

t_class *collectionClass = nullptr;
t_hashtab *table = nullptr; // "kind|name" -> collection, not owned
t_symbol *sRecent = nullptr;

// A null part becomes an empty text: "box" and "newobj" give "box|newobj", a null name gives
// "box|". loadStored splits at the first bar, so a name may hold a "|" but a kind may not.
t_symbol *keyOf(t_symbol *kind, t_symbol *name) {
    char key[kKeyBytes];
    std::snprintf(key, sizeof key, "%s|%s", kind ? kind->s_name : "", name ? name->s_name : "");
    return gensym(key);
}

// One save writes all collections.
void *saveAll(t_objectcollection *) {
    // The collection that set the element does not matter: the table is walked in full, so
    // whichever one runs writes the same result.
    TESSEL_ASSERT_MAIN_THREAD();
    t_dictionary *prefs = simpleprefs_dictionary();
    if (!prefs || !table) return nullptr;
    t_dictionary *all = dictionary_new();
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    for (int32_t i = 0; i < n; ++i) {
        t_object *found = nullptr;
        if (hashtab_lookup(table, keys[i], &found) != KERNEL_ERR_NONE || !found) continue;
        auto *c = reinterpret_cast<t_objectcollection *>(found);
        t_dictionary *lists = dictionary_new();
        t_atom_long count = 0;
        t_symbol **names = nullptr;
        dictionary_getkeys_ordered(c->lists, &count, &names);
        for (t_atom_long k = 0; k < count; ++k) {
            t_object *list = nullptr;
            if (dictionary_getatomarray(c->lists, names[k], &list) != KERNEL_ERR_NONE || !list) continue;
            // The preferences get copies, because a dictionary owns what is appended to it;
            // sharing the array would leave two owners and let later additions change the stored
            // form.
            t_object *copy = object_clone(list);
            // Only an atom array may be appended as one. A clone of another class has no owner
            // yet, so it is freed here.
            if (copy && object_classname(copy) == gensym("atomarray")) dictionary_appendatomarray(lists, names[k], copy);
            else if (copy) object_free(copy);
        }
        dictionary_freekeys(c->lists, count, names);
        dictionary_appenddictionary(all, keys[i], reinterpret_cast<t_object *>(lists));
    }
    // The key array is a block made for this call, while the symbols in it are not ours to free.
    if (keys) sysmem_freeptr(keys);
    // The old entry is removed only once the new tree is complete, then replaced as a whole, so
    // collections that no longer exist drop out of the preferences.
    dictionary_deleteentry(prefs, gensym(kStoreKey));
    dictionary_appenddictionary(prefs, gensym(kStoreKey), reinterpret_cast<t_object *>(all));
    return nullptr;
}

// The table must exist already, which is why objectcollection_findorcreate runs the class setup
// first. COLLFLAG_REF stores the pointer without ownership.
void *collectionNew(t_symbol *kind, t_symbol *name) {
    auto *x = static_cast<t_objectcollection *>(object_alloc(collectionClass));
    if (!x) return nullptr;
    x->lists = dictionary_new();
    x->save = qelem_new(x, reinterpret_cast<method>(saveAll));
    hashtab_storeflags(table, keyOf(kind, name), &x->ob, COLLFLAG_REF);
    return x;
}

// A collection leaves the table as it goes: the table holds no reference.
void collectionFree(t_objectcollection *x) {
    if (table) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        // The record doesn't know its key, so the entry is found by comparing pointers. The keys
        // are a separate list, so entries can be taken out of the table during the walk.
        // hashtab_chuckkey drops the entry without freeing the object, which is already being
        // freed.
        hashtab_getkeys(table, &n, &keys);
        for (int32_t i = 0; i < n; ++i) {
            t_object *found = nullptr;
            if (hashtab_lookup(table, keys[i], &found) == KERNEL_ERR_NONE && found == &x->ob) hashtab_chuckkey(table, keys[i]);
        }
        if (keys) sysmem_freeptr(keys);
    }
    // The element goes before the lists, so no waiting run can be handed this record once it is
    // half taken down.
    if (x->save) qelem_free(x->save);
    if (x->lists) object_free(x->lists);
}

// The class name is checked before the cast, so null or an object of another class gives null.
// Callers rely on this instead of checking their argument themselves.
t_objectcollection *asCollection(t_object *x) {
    return x && object_classname(x) == gensym("objectcollection") ? reinterpret_cast<t_objectcollection *>(x)
                                                                   : nullptr;
}

void loadStored() {
    t_dictionary *prefs = simpleprefs_dictionary();
    t_object *stored = nullptr;
    // No preferences or no stored entry is normal on a first run and leaves the collections empty.
    if (!prefs || dictionary_getdictionary(prefs, gensym(kStoreKey), &stored) != KERNEL_ERR_NONE || !stored) return;
    auto *d = reinterpret_cast<t_dictionary *>(stored);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (t_atom_long i = 0; i < n; ++i) {
        const char *key = keys[i]->s_name;
        // "box|newobj" splits into kind "box" and name "newobj". A key without a bar, or one whose
        // value is not a dictionary, is passed over and the rest still load.
        const char *bar = std::strchr(key, '|');
        t_object *inner = nullptr;
        if (!bar || dictionary_getdictionary(d, keys[i], &inner) != KERNEL_ERR_NONE || !inner) continue;
        t_symbol *kind = gensym(std::string(key, size_t(bar - key)).c_str());
        // This calls back into objectcollection_initclass, which returns at once because the class
        // is already set when loading starts from there.
        auto *c = asCollection(objectcollection_findorcreate(kind, gensym(bar + 1)));
        if (!c) continue;
        auto *lists = reinterpret_cast<t_dictionary *>(inner);
        t_atom_long count = 0;
        t_symbol **names = nullptr;
        dictionary_getkeys_ordered(lists, &count, &names);
        for (t_atom_long k = 0; k < count; ++k) {
            t_object *value = nullptr;
            if (dictionary_getatomarray(lists, names[k], &value) != KERNEL_ERR_NONE || !value) continue;
            // The collection gets its own copy, so texts added later don't reach into the
            // preferences dictionary before a save.
            t_object *copy = object_clone(value);
            if (copy && object_classname(copy) == gensym("atomarray")) {
                // A stored list replaces one of the same name, and lists that are not stored stay.
                // Writing to the dictionary directly, not through objectcollection_append, also
                // means that loading sets no save.
                dictionary_deleteentry(c->lists, names[k]);
                dictionary_appendatomarray(c->lists, names[k], copy);
            } else if (copy) {
                object_free(copy);
            }
        }
        dictionary_freekeys(lists, count, names);
    }
    dictionary_freekeys(d, n, keys);
}

void addAndSave(t_symbol *kind, t_symbol *name, t_symbol *list, t_symbol *text) {
    auto *c = asCollection(objectcollection_findorcreate(kind, name));
    // The save is set only when the list really changed, so a repeated or empty text costs no
    // write. Several sets before the element runs lead to one run.
    if (c && objectcollection_append(&c->ob, list, text)) qelem_set(c->save);
}

// What an object box's text becomes: the "recent" list of its patcher's
// class namespace.
void enteredText(t_object *patcher, const char *text) {
    // Without a patcher or a class namespace the text is filed under "box", so it lands in the
    // "recent" list of "box|newobj".
    t_symbol *ns = patcher ? object_attr_getsym(patcher, gensym("classnamespace")) : nullptr;
    addAndSave(ns ? ns : gensym("box"), gensym("newobj"), sRecent, gensym(text));
}

} // namespace

t_object *objectcollection_findorcreate(t_symbol *kind, t_symbol *name) {
    objectcollection_initclass();
    t_object *found = nullptr;
    // One key leads to one living collection. The table holds no reference, so the pointer
    // returned is good only until that collection is freed.
    if (hashtab_lookup(table, keyOf(kind, name), &found) == KERNEL_ERR_NONE && found) return found;
    return static_cast<t_object *>(collectionNew(kind, name));
}

t_atom_long objectcollection_append(t_object *collection, t_symbol *list, t_symbol *text) {
    t_objectcollection *c = asCollection(collection);
    // The result is 1 only when the list changed; a wrong object, a null argument, an empty text
    // or a text already listed gives 0. addAndSave uses this to decide on saving.
    if (!c || !list || !text || !*text->s_name) return 0;
    t_object *existing = nullptr;
    t_atom a;
    atom_setsym(&a, text);
    // The first text makes the list, with that text as its only atom; the dictionary then owns the
    // array.
    if (dictionary_getatomarray(c->lists, list, &existing) != KERNEL_ERR_NONE || !existing) {
        dictionary_appendatomarray(c->lists, list, reinterpret_cast<t_object *>(atomarray_new(1, &a)));
        return 1;
    }
    auto *array = reinterpret_cast<t_atomarray *>(existing);
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    for (int32_t i = 0; i < ac; ++i)
        if (atom_getsym(av + i) == text) return 0; // a string atom counts as its text
    if (list == sRecent && ac >= kRecentEntries) atomarray_setindex(array, 0, &a);
    else atomarray_appendatom(array, &a);
    return 1;
}

// The vector is a copy in the list's order, so later changes to the collection don't affect it. An
// unknown list gives an empty vector and is not created.
std::vector<t_symbol *> objectcollection_list(t_object *collection, t_symbol *list) {
    std::vector<t_symbol *> out;
    t_objectcollection *c = asCollection(collection);
    t_object *array = nullptr;
    if (!c || dictionary_getatomarray(c->lists, list, &array) != KERNEL_ERR_NONE || !array) return out;
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &ac, &av);
    for (int32_t i = 0; i < ac; ++i) out.push_back(atom_getsym(av + i));
    return out;
}

void objectcollection_loadstored() { loadStored(); }

void objectcollection_initclass() {
    if (collectionClass) return;
    collectionClass = class_new("objectcollection", reinterpret_cast<method>(collectionNew),
                                reinterpret_cast<method>(collectionFree), int32_t(sizeof(t_objectcollection)),
                                nullptr, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), collectionClass);
    // The symbol and the table must be ready before loadStored, since it makes collections and
    // each one enters itself in the table.
    sRecent = gensym("recent");
    table = hashtab_new(0);
    hashtab_flags(table, COLLFLAG_REF);
    loadStored();
    // The listener comes last, so a text typed by the user finds the stored lists already loaded.
    box::setEnteredTextListener(enteredText);
}

} // namespace tessel::browser

using namespace tessel::browser;

void objectcollection_addtext(t_symbol *kind, t_symbol *name, t_symbol *list, t_symbol *text) {
    addAndSave(kind, name, list, text);
}

void objectcollection_addobject(t_symbol *kind, t_symbol *list, t_object *box) {
    // Each step allows for null: a box without a text field gives an empty text, and one without
    // an object inside gives an empty name. The collection is looked up or made before the text is
    // judged, so an empty text adds nothing but may still leave a new, empty collection.
    t_object *field = box ? jbox_get_textfield(box) : nullptr;
    const char *text = field ? static_cast<const char *>(object_method(field, gensym("getptr"))) : nullptr;
    t_object *inside = box ? jbox_get_object(box) : nullptr;
    addAndSave(kind, inside ? object_classname(inside) : gensym(""), list, gensym(text ? text : ""));
}
