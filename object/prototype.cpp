// Class prototypes: the dictionary of each class's attribute defaults (the
// class extra "prototype"), filled at registration from every attribute
// that has a "default" or "defaultname", and the copies of it that objects
// made from dictionaries start from.
//
// Box dictionaries get the defaults they lack from here, overridden by the
// object-defaults object of the patcher being built and replaced by
// "legacydefault" values for patchers saved with the older interface.
#include "object/prototype.h"

#include <memory>
#include <vector>

#include "kernel/main_thread.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/symbol.h"
#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "object/object_services.h"
#include "object/patcher_place.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/obex.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"

using tessel::kernel::interned;

using tessel::kernel::debugPost;

using namespace tessel::object;

namespace {

t_symbol *sPrototype() {
    static t_symbol *const s = interned<"prototype">();
    return s;
}

// Copies one entry into the destination: plain values and values the source
// does not own as they are, owned objects as clones.
struct CopyInto {
    t_dictionary *dest;
    bool onlyMissing;
};

void copyEntry(t_dictionary_entry *e, CopyInto *into) {
    if (into->onlyMissing && dictionary_hasentry(into->dest, e->key)) return;
    t_atom value = e->value;
    int32_t flags = e->flags;
    if (value.a_type == ATOMTYPE_OBJ && !(flags & (COLLFLAG_REF | COLLFLAG_DATA))) {
        t_object *copy = isLiveObject(value.a_w.w_obj) ? object_clone(value.a_w.w_obj) : nullptr;
        if (!copy) return; // an object that cannot be cloned is left out
        value.a_w.w_obj = copy;
        flags = 0;
        // A copy the destination could not take is no one's.
        if (dictionaryStore(into->dest, e->key, &value, flags) != KERNEL_ERR_NONE) freeobject(copy);
        return;
    }
    dictionaryStore(into->dest, e->key, &value, flags);
}

void copyAll(t_dictionary *src, t_dictionary *dest, bool onlyMissing) {
    CopyInto into{dest, onlyMissing};
    dictionary_funall(src, reinterpret_cast<method>(copyEntry), &into);
}

// The defaults copy: the class and whether the patcher being loaded was
// saved with the older interface, whose attributes may name other defaults.
struct DefaultsInto {
    t_dictionary *dest;
    t_class *c;
    bool legacy;
    tessel::object::ValueRoom room; // in the destination's own block
};

// A default that is an atom array whose clone could stand compact in the
// box's dictionary (flags that a compact array's array takes), or null.
t_atomarray *compactableList(const t_atom &value) {
    if (value.a_type != ATOMTYPE_OBJ || !tessel::object::isAtomArray(value.a_w.w_obj)) return nullptr;
    auto *array = reinterpret_cast<t_atomarray *>(value.a_w.w_obj);
    const int32_t flags = atomarray_getflags(array);
    return flags == 0 || flags == ATOMARRAY_FLAG_FREECHILDREN ? array : nullptr;
}

// The bytes the source's lists take kept compact in the destination.
size_t compactListsBytes(t_dictionary *source) {
    tessel::object::OpGuard g(source);
    size_t n = 0;
    for (t_dictionary_entry *e = source->head; e; e = e->next)
        if (!e->removed)
            if (t_atomarray *array = compactableList(e->value))
                n += tessel::object::compactListBytes(atomarray_getsize(array));
    return n;
}

// A list of plain atoms stored, for a key the destination lacks, as a
// compact array in the destination's own block, which answers every call as
// its clone would, and makes the atom array (with the clone's flags) when a
// caller asks for the object. False for any other value, or when the list
// does not fit (nothing is done).
bool storeCompactDefault(DefaultsInto *into, t_symbol *key, const t_atom &value) {
    t_atomarray *array = compactableList(value);
    if (!array) return false;
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    return tessel::object::dictionaryStoreMissingList(into->dest, key, into->room, ac, av,
                                                      atomarray_getflags(array) == 0);
}

void copyDefault(t_dictionary_entry *e, DefaultsInto *into) {
    t_atom value = e->value;
    t_atomarray *legacyValue = nullptr;
    if (into->legacy) {
        if (dictionary_hasentry(into->dest, e->key)) return;
        t_object *attr = class_attr_get(into->c, e->key);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (attr && object_attr_get(attr, interned<"legacydefault">()) &&
            object_attr_getvalueof(attr, interned<"legacydefault">(), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
            if (ac == 1) value = av[0];
            else if ((legacyValue = atomarray_new(ac, av))) atom_setobj(&value, legacyValue);
        }
        if (av) sysmem_freeptr(av);
    }
    if (!legacyValue) {
        // A value that needs no clone (a list kept compact in the
        // destination's block, a plain atom) is stored with one lookup of
        // its key, which a box's dictionary mostly lacks.
        if (storeCompactDefault(into, e->key, value)) return;
        if (value.a_type != ATOMTYPE_OBJ || !value.a_w.w_obj) {
            tessel::object::dictionaryStoreMissing(into->dest, e->key, &value, 0);
            return;
        }
        // An object is cloned only for a key the destination lacks.
        if (!into->legacy && dictionary_hasentry(into->dest, e->key)) return;
    }
    if (value.a_type == ATOMTYPE_OBJ && value.a_w.w_obj) {
        t_object *source = value.a_w.w_obj;
        t_object *copy = object_clone(source);
        if (!copy) {
            t_symbol *cls = object_classname(source);
            debugPost("dictionary_copyunique_defaults_cb: non-clonable entity for key %s; class is %s", e->key->s_name,
                      cls ? cls->s_name : "<NULL>");
        }
        value.a_w.w_obj = copy;
    }
    // A copy the destination could not take is no one's.
    if (dictionaryStore(into->dest, e->key, &value, 0) != KERNEL_ERR_NONE && value.a_type == ATOMTYPE_OBJ &&
        value.a_w.w_obj)
        freeobject(value.a_w.w_obj);
    if (legacyValue) freeobject(reinterpret_cast<t_object *>(legacyValue));
}

// The prototype's values when they are all plain atoms and lists of plain
// atoms (a class's own prototype holds nothing else), read under one hold
// of its lock, with the bytes their lists take kept compact: a box
// dictionary then takes the ones it lacks in one run of stores.
struct PlainDefaults {
    static constexpr int32_t kMost = 32;
    tessel::object::MissingValue values[kMost];
    int32_t count = 0;
    size_t listBytes = 0;
};

// False (the prototype is copied entry by entry, as it always could be) for
// a compact value, an object that is not an atom array of the flags a
// compact list takes, or more than kMost. (A list whose atoms are not all
// plain is refused by the run of stores, which then leaves it to that road.)
bool readPlainDefaults(t_dictionary *source, PlainDefaults *out) {
    tessel::object::OpGuard g(source);
    for (t_dictionary_entry *e = source->head; e; e = e->next) {
        if (e->removed) continue;
        if (out->count == PlainDefaults::kMost || tessel::object::isCompact(e->value)) return false;
        tessel::object::MissingValue &v = out->values[out->count++];
        v = {e->key, e->value, nullptr, 0, false};
        if (e->value.a_type != ATOMTYPE_OBJ || !e->value.a_w.w_obj) continue;
        t_atomarray *array = compactableList(e->value);
        if (!array) return false;
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(array, &ac, &av);
        if (!av) return false; // an empty list: no compact form
        v.av = av;
        v.ac = ac;
        v.leavesChildren = atomarray_getflags(array) == 0;
        out->listBytes += tessel::object::compactListBytes(ac);
    }
    return true;
}

// The older form's defaults of one class as one run of stores: the
// prototype's values with each attribute's "legacydefault" in its place,
// read once while a ClassDefaultsDecidedOnce scope lives.
struct DecidedLegacyDefaults {
    t_class *c = nullptr;
    t_dictionary *source = nullptr; // the prototype they were read from
    t_atom_long entries = 0;        // its entry count then
    bool plain = false;             // false: copied entry by entry, as always
    PlainDefaults run;
    // The lists the run's values point into (legacy values and the
    // prototype's own); sized before any pointer is taken, never after.
    std::vector<std::vector<t_atom>> legacyLists;
};

struct DecidedScope {
    int depth = 0;
    uint64_t serial = 0;
    std::vector<std::unique_ptr<DecidedLegacyDefaults>> classes;
};

DecidedScope &decidedScope() {
    static DecidedScope scope;
    return scope;
}

// What copyDefault gives each entry of the prototype in the older form, as
// a run: false (each box then takes the entry by entry copy) where an entry
// or its legacy value is not a plain atom or a list of plain atoms.
bool decideLegacyDefaults(t_class *c, t_dictionary *source, DecidedLegacyDefaults *out) {
    PlainDefaults &run = out->run;
    if (!readPlainDefaults(source, &run)) return false;
    out->legacyLists.resize(size_t(run.count));
    run.listBytes = 0;
    for (int32_t i = 0; i < run.count; ++i) {
        tessel::object::MissingValue &v = run.values[i];
        t_object *attr = class_attr_get(c, v.key);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (attr && object_attr_get(attr, interned<"legacydefault">()) &&
            object_attr_getvalueof(attr, interned<"legacydefault">(), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
            const bool object = ac == 1 && av[0].a_type == ATOMTYPE_OBJ;
            if (ac == 1) {
                // A single atom stands as itself, as copyDefault stores it.
                v.value = av[0];
                v.av = nullptr;
                v.ac = 0;
            } else {
                // A list becomes an atom array of flags 0, which a compact
                // list that leaves its children answers for.
                out->legacyLists[size_t(i)].assign(av, av + ac);
                v.av = out->legacyLists[size_t(i)].data();
                v.ac = ac;
                v.leavesChildren = true;
            }
            sysmem_freeptr(av);
            if (object) return false;
        } else {
            if (av) sysmem_freeptr(av);
            // The prototype's own list is kept too: the run outlives this
            // read of the prototype.
            if (v.av) {
                out->legacyLists[size_t(i)].assign(v.av, v.av + v.ac);
                v.av = out->legacyLists[size_t(i)].data();
            }
        }
        if (v.av) run.listBytes += tessel::object::compactListBytes(v.ac);
    }
    return true;
}

// The run of the older form's defaults of C read from SOURCE, or null
// (the entry by entry copy) outside a scope or where no run stands for them.
const PlainDefaults *decidedLegacyDefaults(t_class *c, t_dictionary *source) {
    DecidedScope &scope = decidedScope();
    if (scope.depth == 0 || !tessel::kernel::onMainThread()) return nullptr;
    const t_atom_long entries = dictionary_getentrycount(source);
    for (const auto &each : scope.classes)
        if (each->c == c && each->source == source && each->entries == entries)
            return each->plain ? &each->run : nullptr;
    auto made = std::make_unique<DecidedLegacyDefaults>();
    made->c = c;
    made->source = source;
    made->entries = entries;
    made->plain = decideLegacyDefaults(c, source, made.get());
    const PlainDefaults *run = made->plain ? &made->run : nullptr;
    scope.classes.push_back(std::move(made));
    return run;
}

} // namespace

namespace tessel::object {

ClassDefaultsDecidedOnce::ClassDefaultsDecidedOnce() : active_(tessel::kernel::onMainThread()) {
    if (!active_) return;
    DecidedScope &scope = decidedScope();
    if (scope.depth++ == 0) ++scope.serial;
}

ClassDefaultsDecidedOnce::~ClassDefaultsDecidedOnce() {
    if (!active_) return;
    DecidedScope &scope = decidedScope();
    if (--scope.depth == 0) scope.classes.clear();
}

uint64_t classDefaultsDecidedScope() {
    const DecidedScope &scope = decidedScope();
    return scope.depth > 0 && tessel::kernel::onMainThread() ? scope.serial : 0;
}

void prototypeStep(t_class *c, t_object *attr) {
    if (!c || !attr) return;
    t_symbol *source = nullptr;
    if (object_attr_get(attr, interned<"default">())) source = interned<"default">();
    else if (object_attr_get(attr, interned<"defaultname">())) source = interned<"defaultname">();
    if (!source) return;
    t_symbol *name = attributeName(attr);
    t_dictionary *proto = name ? dictionary_prototypefromclass(c) : nullptr;
    if (!proto) return;
    dictionary_appendattribute_imp(proto, name, source, attr, false);
    if (source == interned<"defaultname">())
        if (auto registerAttribute = objectServices().registerDefaultsAttribute) registerAttribute(c, attr);
}

void prototypeCopyMissing(t_dictionary *d, t_class *c) { dictionary_copyunique_defaults(d, c); }

bool defaultsDeferred(t_dictionary *d) {
    t_atom_long mark = 0;
    return d && dictionary_getlong(d, interned<"#jbox_readkeys_end">(), &mark) == KERNEL_ERR_NONE &&
           mark == kDefaultsPutOff;
}

void mergeDeferredDefaults(t_dictionary *d, t_class *c) {
    if (!c || !defaultsDeferred(d)) return;
    dictionary_appendlong(d, interned<"#jbox_readkeys_end">(), 1);
    prototypeCopyMissing(d, c);
}

} // namespace tessel::object

t_max_err dictionary_copyunique_defaults(t_dictionary *dest, t_class *c) {
    if (!dest || !c) return KERNEL_ERR_GENERIC;
    // The patcher being built may override the class defaults through its
    // object-defaults object; its answer is a new dictionary of our own.
    t_dictionary *overridden = nullptr;
    if (t_object *patcher = patcherBeingBuilt()) {
        t_object *defaults = nullptr;
        if (object_obex_lookup(patcher, interned<"defaults">(), &defaults) == KERNEL_ERR_NONE && defaults &&
            isLiveObject(defaults)) {
            auto *made = static_cast<t_object *>(object_method(defaults, interned<"createoverridenprototype">(), c));
            if (made && isDictionary(made)) overridden = reinterpret_cast<t_dictionary *>(made);
        }
    }
    t_dictionary *source = overridden ? overridden : dictionary_prototypefromclass(c);
    if (source) {
        auto modernUi = objectServices().loadingPatcherModernUi;
        DefaultsInto into{dest, c, (modernUi ? modernUi() : 1) == 0, {}};
        PlainDefaults plain;
        const PlainDefaults *run = nullptr;
        if (!into.legacy) {
            if (readPlainDefaults(source, &plain)) run = &plain;
        } else if (!overridden) {
            // The older form's values, read once per class while a file's
            // boxes are made (an object-defaults object's answer is new for
            // each box, and is copied entry by entry).
            run = decidedLegacyDefaults(c, source);
        }
        // Most of the defaults are new keys of the box's dictionary (a
        // read one has no room of its own): their entries share one block,
        // with room for their lists.
        const size_t listBytes = run ? run->listBytes : compactListsBytes(source);
        const int32_t entries = run ? run->count : int32_t(dictionary_getentrycount(source));
        tessel::object::dictionaryReserveEntries(dest, entries, listBytes, &into.room.at);
        if (into.room.at) into.room.left = listBytes;
        if (!run || !tessel::object::dictionaryStoreMissingRun(dest, run->values, run->count, into.room))
            dictionary_funall(source, reinterpret_cast<method>(copyDefault), &into);
    }
    if (overridden) freeobject(reinterpret_cast<t_object *>(overridden));
    return KERNEL_ERR_NONE;
}

t_dictionary *dictionary_prototypefromclass(t_class *c) {
    if (!c) return nullptr;
    auto *proto = static_cast<t_dictionary *>(classExtraLookup(c, sPrototype()));
    if (proto) return proto;
    proto = dictionary_new();
    if (!proto) return nullptr;
    // Filled on the main thread while the class is declared, then only read.
    dictionarySetReadOnly(proto, true);
    if (classExtraStore(c, sPrototype(), proto, 0) != KERNEL_ERR_NONE) {
        freeobject(reinterpret_cast<t_object *>(proto));
        return nullptr;
    }
    return proto;
}

t_dictionary *class_cloneprototype(t_class *c) {
    t_dictionary *copy = dictionary_new();
    if (!copy) return nullptr;
    auto *proto = c ? static_cast<t_dictionary *>(classExtraLookup(c, sPrototype())) : nullptr;
    if (proto && isDictionary(proto)) copyAll(proto, copy, false);
    // One thread fills the copy: it takes no locks.
    dictionarySetReadOnly(copy, true);
    return copy;
}

t_max_err class_buildprototype(t_class *c) {
    if (!c || !c->attributes) return KERNEL_ERR_NONE;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(c->attributes, &n, &keys);
    for (int32_t i = 0; i < n; ++i) prototypeStep(c, class_attr_get(c, keys[i]));
    sysmem_freeptr(keys);
    return KERNEL_ERR_NONE;
}
