// What a box's dictionary says about its attributes beyond their values:
// attributes added to this box alone ("instance_attributes"), attributes
// whose values are frozen ("frozen_box_attributes"), the attributes of
// attributes kept per attribute ("saved_attribute_attributes"), the values
// in which "#N" patcher arguments were replaced ("replaced_args", the
// attribute frozen to the value as written), and the text-layout hints the
// box component takes at its first paint ("boxtextinfo"). The box reads
// them when it is made, finishes the frozen and saved ones when it is
// ready, and writes them back from its attributes when it is saved. The
// same three kinds of state of the object an object box holds go under
// keys of their own ("saved_object_attributes", "frozen_object_attributes"
// and the object's "saved_attribute_attributes").
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <memory>
#include <vector>

#include "box/box_internal.h"
#include "box/box_services.h"
#include "kernel/pointer_index.h"
#include "kernel/pointer_map.h"
#include "object/attribute.h"
#include "object/dictionary_record.h"
#include "object/notify.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "patcher/patcher_internal.h"
#include "patcher/style.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/patcher/styles.h"

namespace tessel::box {

namespace {

struct StateSymbols {
    t_symbol *instanceAttributes = gensym("instance_attributes");
    t_symbol *frozenBoxAttributes = gensym("frozen_box_attributes");
    t_symbol *savedAttributeAttributes = gensym("saved_attribute_attributes");
    t_symbol *frozenObjectAttributes = gensym("frozen_object_attributes");
    t_symbol *replacedArgs = gensym("replaced_args");
    t_symbol *frozenPending = gensym("frozen_pendingattrs");
    t_symbol *instanceattr = gensym("instanceattr");
    t_symbol *frozen = gensym("frozen");
    t_symbol *autofrozen = gensym("autofrozen");
    t_symbol *freezevalue = gensym("freezevalue");
    t_symbol *attrAttrSave = gensym("attr_attr_save");
    t_symbol *save = gensym("save");
    t_symbol *deflt = gensym("default");
    t_symbol *valueof = gensym("valueof");
    t_symbol *jspainterfile = gensym("jspainterfile");
    t_symbol *attributes = gensym("attributes");
    t_symbol *text = gensym("text");
    t_symbol *patcher = gensym("#P");
    t_symbol *atom = gensym("atom");
    t_symbol *longType = gensym("long");
    t_symbol *charType = gensym("char");
    t_symbol *boxtextinfo = gensym("boxtextinfo");
    t_symbol *fixwidth = gensym("fixwidth");
    t_symbol *linecount = gensym("linecount");
    t_symbol *presentationLinecount = gensym("presentation_linecount");
    t_symbol *invisible = gensym("invisible");
};

const StateSymbols &syms() {
    static const StateSymbols s;
    return s;
}

// Flags of the attributes a box is given from its dictionary: neither
// users nor the inspector read or set them.
constexpr int32_t kInstanceAttrFlags = 0x300;

// An attribute-attribute's value as a long, 0 when there is none.
// Asked for every attribute of every box a save writes: the first atom
// goes into the caller's atom (the getters' protocol), so no block is made
// and freed per question; a getter that makes its own anyway is freed.
t_atom_long attrAttrLong(t_object *x, t_symbol *attr, t_symbol *which) {
    t_atom first;
    t_atom_long ac = 1;
    t_atom *av = &first;
    if (object_attr_attr_getvalueof(x, attr, which, &ac, &av) != KERNEL_ERR_NONE) return 0;
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    if (av != &first) sysmem_freeptr(av);
    return v;
}

void addAttrAttr(t_object *x, t_symbol *attr, t_symbol *name, t_symbol *type, t_atom_long ac, t_atom *av) {
    // An attribute-attribute the attribute has already takes the value;
    // another is added to the box's own copy of the attribute.
    if (object_attr_attr_get(x, attr, name)) {
        object_attr_enforcelocal(x, attr);
        object_attr_attr_setvalueof(x, attr, name, ac, av);
        return;
    }
    object_attr_addattr_atoms(x, attr->s_name, name->s_name, type, 0, ac, av);
}

void addCharAttrAttr(t_object *x, t_symbol *attr, t_symbol *name) {
    t_atom one;
    atom_setlong(&one, 1);
    addAttrAttr(x, attr, name, syms().charType, 1, &one);
}

// The atoms of a dictionary entry that can be an attribute's value, texts
// as symbols; false for a nested dictionary, which is no value.
bool entryAtoms(t_dictionary *d, t_symbol *key, t_atom_long *ac, t_atom **av) {
    if (dictionary_entryisdictionary(d, key)) return false;
    return dictionary_getatoms_ext(d, key, 1, ac, av) == KERNEL_ERR_NONE && *ac > 0 && *av;
}

t_symbol *nameOf(const t_atom &a) {
    if (a.a_type == ATOMTYPE_SYM) return a.a_w.w_sym;
    if (atomisstring(&a)) return gensym(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)));
    return nullptr;
}

t_linklist *pendingFrozen(t_jbox *b) {
    void *list = nullptr;
    if (object_obex_lookup(&b->b_ob, syms().frozenPending, &list) != KERNEL_ERR_NONE) return nullptr;
    return static_cast<t_linklist *>(list);
}

t_dictionary *pendingSaved(t_jbox *b) {
    void *d = nullptr;
    if (object_obex_lookup(&b->b_ob, syms().savedAttributeAttributes, &d) != KERNEL_ERR_NONE) return nullptr;
    return static_cast<t_dictionary *>(d);
}

t_dictionary *subDictionary(t_dictionary *d, t_symbol *key) {
    t_object *o = nullptr;
    if (!dictionary_entryisdictionary(d, key) || dictionary_getdictionary(d, key, &o) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

std::vector<t_symbol *> orderedKeys(t_dictionary *d) {
    std::vector<t_symbol *> out;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return out;
    out.assign(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    return out;
}

// The names of the attributes the box carries in its own table, for its
// save. Those it defers (its text-layout hints) are left unmade: they carry
// no saved state, and a box that defers them has no own attributes added
// since, so the table as it stands holds every other one.
std::vector<t_symbol *> ownAttributeNames(t_jbox *b) {
    std::vector<t_symbol *> out;
    t_object *table = tessel::object::obexAttributeTableAsItStands(&b->b_ob);
    if (!table) return out;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(reinterpret_cast<t_hashtab *>(table), &n, &keys) != KERNEL_ERR_NONE) return out;
    out.assign(keys, keys + n);
    sysmem_freeptr(keys);
    return out;
}

bool sameAtoms(t_atom_long ac, const t_atom *av, t_atom_long bc, const t_atom *bv) {
    if (ac != bc) return false;
    for (t_atom_long i = 0; i < ac; ++i)
        if (!atom_equals(av + i, bv + i)) return false;
    return true;
}

// One atom as itself, several as an atom array.
void storeValue(t_dictionary *d, t_symbol *key, t_atom_long ac, t_atom *av) {
    if (ac == 1) dictionary_appendatom(d, key, av);
    else if (t_atomarray *a = atomarray_new(ac, av)) dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(a));
}

// No value at all, or only the empty symbol: nothing to write.
bool emptyValue(t_atom_long ac, const t_atom *av) {
    return ac <= 0 || !av || (ac == 1 && av[0].a_type == ATOMTYPE_SYM && av[0].a_w.w_sym && !*av[0].a_w.w_sym->s_name);
}

// The attribute's attribute-attributes that are saved with it, at values
// other than their defaults; null when there is none.
void sortByName(t_symbol **names, t_atom_long count) {
    if (names && count > 1)
        std::sort(names, names + count, [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
}

t_dictionary *savedAttrAttrsOf(t_object *attr, bool sorted) {
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(attr, &count, &names) != KERNEL_ERR_NONE || !names) return nullptr;
    if (sorted) sortByName(names, count);
    t_dictionary *out = nullptr;
    for (t_atom_long i = 0; i < count; ++i) {
        if (!attrAttrLong(attr, names[i], syms().save)) continue;
        t_atom_long ac = 0, dc = 0;
        t_atom *av = nullptr, *dv = nullptr;
        bool frozen = attrAttrLong(attr, names[i], syms().frozen) != 0;
        t_max_err err = frozen ? object_attr_attr_getvalueof(attr, names[i], syms().freezevalue, &ac, &av)
                               : object_attr_getvalueof(attr, names[i], &ac, &av);
        if (err == KERNEL_ERR_NONE && !emptyValue(ac, av)) {
            bool atDefault = object_attr_attr_getvalueof(attr, names[i], syms().deflt, &dc, &dv) == KERNEL_ERR_NONE &&
                             dv && sameAtoms(ac, av, dc, dv);
            if (!atDefault) {
                if (!out) out = dictionary_new();
                if (out) storeValue(out, names[i], ac, av);
            }
        }
        sysmem_freeptr(av);
        sysmem_freeptr(dv);
    }
    sysmem_freeptr(names);
    return out;
}

} // namespace

void replaceDictionaryArguments(t_jbox *b, t_dictionary *d, t_atom_long argc, t_atom *argv) {
    if (!b || !d || argc <= 0 || !argv) return;
    const StateSymbols &s = syms();
    t_dictionary *replaced = subDictionary(d, s.replacedArgs);
    for (t_symbol *key : orderedKeys(d)) {
        if (key == s.text || key == s.patcher || key == s.replacedArgs || dictionary_entryisdictionary(d, key))
            continue;
        t_atom_long oc = 0;
        t_atom *ov = nullptr;
        if (!dictionary_getatoms_substargs(d, key, argc, argv, &oc, &ov) || !ov) continue;
        if (!replaced) {
            replaced = dictionary_new();
            if (replaced) dictionary_appenddictionary(d, s.replacedArgs, reinterpret_cast<t_object *>(replaced));
        }
        // The entry's value as written, which the box also saves: its
        // attribute is frozen to it, and being frozen through the patcher's
        // arguments it is not listed among the frozen ones.
        if (replaced) {
            dictionary_deleteentry(replaced, key);
            storeValue(replaced, key, oc, ov);
        }
        if (object_attr_get(&b->b_ob, key)) {
            addCharAttrAttr(&b->b_ob, key, s.frozen);
            addCharAttrAttr(&b->b_ob, key, s.autofrozen);
            addAttrAttr(&b->b_ob, key, s.freezevalue, s.atom, oc, ov);
        }
        sysmem_freeptr(ov);
    }
}

namespace {

using TextInfo = std::array<t_atom_long, 3>; // fixwidth, linecount, presentation_linecount

// The text layouts of the boxes whose "boxtextinfo" is not made yet. Most
// boxes of a load are never asked for it before their first paint or
// their end: the attribute, its table and its attribute-attribute (a dozen
// objects and blocks a box) are made only when something looks for them.
// Never destroyed: boxes may still be freed after static destructors ran.
struct PendingTextInfo {
    std::mutex lock;
    tessel::kernel::PointerMap<TextInfo> values;
};
PendingTextInfo &pendingTextInfo() {
    static auto *const p = new PendingTextInfo;
    return *p;
}

bool takePendingTextInfo(const t_object *box, TextInfo *out) {
    PendingTextInfo &p = pendingTextInfo();
    std::lock_guard<std::mutex> g(p.lock);
    if (DeferredTextInfo *slot = deferredTextInfoSlotOf(box)) {
        if (!slot->held) return false;
        slot->held = false;
        std::copy(std::begin(slot->values), std::end(slot->values), out->begin());
        return true;
    }
    return p.values.take(box, out);
}

// The hidden attribute and its "invisible" attribute-attribute; told to
// the box's listeners when made with the box, untold when made later.
void makeBoxTextInfo(t_jbox *b, const TextInfo &values, bool tell) {
    const StateSymbols &s = syms();
    t_atom info[3];
    for (size_t i = 0; i < values.size(); ++i) atom_setlong(info + i, values[i]);
    t_object *attr = attribute_new_atoms(s.boxtextinfo->s_name, s.longType, kInstanceAttrFlags, 3, info);
    if (!attr) return;
    if (tessel::object::addInstanceAttribute(&b->b_ob, attr, tell) != KERNEL_ERR_NONE) {
        object_free(attr);
        return;
    }
    t_atom one;
    atom_setlong(&one, 1);
    object_attr_addattr_atoms(&b->b_ob, s.boxtextinfo->s_name, "invisible", s.longType, 0, 1, &one);
}

} // namespace

void makeDeferredBoxAttributes(t_object *x) {
    TextInfo values;
    if (takePendingTextInfo(x, &values)) makeBoxTextInfo(reinterpret_cast<t_jbox *>(x), values, false);
}

bool defersBoxAttributeNamed(t_object *, t_symbol *name) { return name == syms().boxtextinfo; }

void dropDeferredBoxAttributes(t_object *x) {
    TextInfo values;
    takePendingTextInfo(x, &values);
}

bool takeBoxTextInfo(t_object *box, t_atom_long values[3]) {
    // Not made yet, and nobody could hear of its leaving: taken as it is.
    if (tessel::object::obexDefersAttributes(box) && !tessel::object::notificationsReachSomeone(box) &&
        tessel::object::obexTakeDeferredAttributes(box)) {
        TextInfo v;
        if (!takePendingTextInfo(box, &v)) return false;
        std::copy(v.begin(), v.end(), values);
        return true;
    }
    t_symbol *info = syms().boxtextinfo;
    if (!object_attr_get(box, info)) return false;
    object_attr_getlong_array(box, info, 3, values);
    object_deleteattr(box, info);
    return true;
}

void addBoxTextInfo(t_jbox *b, t_dictionary *d) {
    if (!b || !d) return;
    const StateSymbols &s = syms();
    TextInfo values{0, 1, 1};
    dictionary_getlong(d, s.fixwidth, &values[0]);
    dictionary_getlong(d, s.linecount, &values[1]);
    dictionary_getlong(d, s.presentationLinecount, &values[2]);
    // Deferred only where the object model will ask this layer for it.
    if (tessel::object::objectServices().makeDeferredAttributes == makeDeferredBoxAttributes) {
        PendingTextInfo &p = pendingTextInfo();
        {
            std::lock_guard<std::mutex> g(p.lock);
            if (DeferredTextInfo *slot = deferredTextInfoSlotOf(&b->b_ob))
                *slot = DeferredTextInfo{{values[0], values[1], values[2]}, true};
            else
                p.values.set(&b->b_ob, values);
        }
        if (tessel::object::obexDeferAttributes(&b->b_ob)) return;
        takePendingTextInfo(&b->b_ob, &values);
    }
    makeBoxTextInfo(b, values, true);
}

namespace {

// The boxes that give their saved attribute-attributes at ready from their
// kept copy of the dictionary (keptKeys), which holds the same nested
// dictionary as it was read, instead of from a clone of their own: the
// clone (its dictionaries, strings and lists made, read once and freed)
// cost a box of a large file more than any other step of its making.
// Never destroyed: boxes may still be freed after static destructors ran.
struct KeptAttrAttrs {
    std::mutex lock;
    tessel::kernel::PointerMap<> boxes;
    // The map's size, read without the lock by a box that looks for its
    // mark: a box is marked by the thread that makes it, which also readies
    // it, so it always sees its own mark; another box's mark changing the
    // count meanwhile only sends it to the lock.
    std::atomic<size_t> count{0};
};
KeptAttrAttrs &keptAttrAttrs() {
    static auto *const k = new KeptAttrAttrs;
    return *k;
}

void setReadsKeptAttrAttrs(t_jbox *b, bool reads) {
    KeptAttrAttrs &k = keptAttrAttrs();
    if (!reads && k.count.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard<std::mutex> g(k.lock);
    if (reads) k.boxes.set(b);
    else k.boxes.take(b);
    k.count.store(k.boxes.size(), std::memory_order_relaxed);
}

bool takeReadsKeptAttrAttrs(t_jbox *b) {
    KeptAttrAttrs &k = keptAttrAttrs();
    if (k.count.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> g(k.lock);
    const bool marked = k.boxes.take(b);
    k.count.store(k.boxes.size(), std::memory_order_relaxed);
    return marked;
}

// Whether the kept copy holds the saved attribute-attributes as the box
// would apply them: no patcher arguments to put into "valueof" (the clone
// takes them), and the entry read before the class defaults and not
// replaced by "replaced_args", so the copy's entry is the dictionary's own.
bool keptAttrAttrsAsRead(t_jbox *b, t_dictionary *d, t_atom_long argc, t_atom *argv) {
    if (argc > 0 && argv) return false;
    if (dictionary_hasentry(d, syms().replacedArgs)) return false;
    t_dictionary *kept = keptKeys(b);
    return kept && subDictionary(kept, syms().savedAttributeAttributes);
}

// Each attribute of the box named in saved takes the attribute-attributes
// under its name, texts as symbols. A dictionary the box owns (its clone)
// is read as the getters convert; one it shares (the kept copy, which the
// box writes back as read) is left as it is and its texts converted here.
void giveSavedAttrAttrs(t_object *box, t_dictionary *saved, bool owned) {
    const StateSymbols &s = syms();
    std::vector<t_atom> converted;
    for (t_symbol *attr : orderedKeys(saved)) {
        t_dictionary *values = subDictionary(saved, attr);
        if (!values || !object_attr_get(box, attr)) continue;
        for (t_symbol *key : orderedKeys(values)) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (owned) {
                if (entryAtoms(values, key, &ac, &av)) addAttrAttr(box, attr, key, s.atom, ac, av);
                continue;
            }
            if (dictionary_entryisdictionary(values, key) ||
                dictionary_getatoms_ext(values, key, 0, &ac, &av) != KERNEL_ERR_NONE || ac <= 0 || !av)
                continue;
            converted.assign(av, av + ac);
            for (t_atom &a : converted)
                if (atomisstring(&a)) atom_setsym(&a, gensym(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj))));
            addAttrAttr(box, attr, key, s.atom, ac, converted.data());
        }
    }
}

} // namespace

void readAttributeState(t_jbox *b, t_dictionary *d, t_atom_long argc, t_atom *argv) {
    if (!b || !d) return;
    const StateSymbols &s = syms();
    if (t_dictionary *own = subDictionary(d, s.instanceAttributes)) {
        t_atom one;
        atom_setlong(&one, 1);
        for (t_symbol *name : orderedKeys(own)) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (!entryAtoms(own, name, &ac, &av)) continue;
            if (object_addattr_atoms(&b->b_ob, name->s_name, s.atom, kInstanceAttrFlags, ac, av) != KERNEL_ERR_NONE)
                continue;
            object_attr_addattr_atoms(&b->b_ob, name->s_name, s.instanceattr->s_name, s.longType, 0, 1, &one);
        }
    }
    t_atom_long fc = 0;
    t_atom *fv = nullptr;
    if (dictionary_getatoms_ext(d, s.frozenBoxAttributes, 0, &fc, &fv) == KERNEL_ERR_NONE && fc > 0 && fv) {
        // Names, not objects: the list is freed by the box, never with
        // its entries.
        if (t_linklist *names = linklist_new()) {
            for (t_atom_long i = 0; i < fc; ++i)
                if (t_symbol *name = nameOf(fv[i])) linklist_append(names, name);
            if (object_obex_storeflags(&b->b_ob, s.frozenPending, names, COLLFLAG_REF) != KERNEL_ERR_NONE)
                linklist_chuck(names);
        }
    }
    if (t_dictionary *saved = subDictionary(d, s.savedAttributeAttributes)) {
        // A mark that a box at this address was given and never took (one
        // freed without jbox_free) is not this box's.
        const bool fromKept = keptAttrAttrsAsRead(b, d, argc, argv);
        setReadsKeptAttrAttrs(b, fromKept);
        if (fromKept) return;
        auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(saved)));
        if (copy) {
            if (t_dictionary *valueof = subDictionary(copy, s.valueof); valueof && argc > 0 && argv)
                for (t_symbol *key : orderedKeys(valueof))
                    dictionary_getatoms_substargs(valueof, key, argc, argv, nullptr, nullptr);
            if (object_obex_storeflags(&b->b_ob, s.savedAttributeAttributes, copy, COLLFLAG_NONE) != KERNEL_ERR_NONE)
                object_free(copy);
        }
    }
}

void applyPendingAttributeState(t_jbox *b) {
    if (!b) return;
    const StateSymbols &s = syms();
    if (t_linklist *names = pendingFrozen(b)) {
        object_obex_chuck(&b->b_ob, s.frozenPending);
        for (t_atom_long i = 0, n = linklist_getsize(names); i < n; ++i) {
            auto *name = static_cast<t_symbol *>(linklist_getindex(names, i));
            if (!name || !object_attr_get(&b->b_ob, name)) continue;
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            object_attr_enforcelocal(&b->b_ob, name);
            object_attr_getvalueof(&b->b_ob, name, &ac, &av);
            addCharAttrAttr(&b->b_ob, name, s.frozen);
            addAttrAttr(&b->b_ob, name, s.freezevalue, s.atom, ac, av);
            sysmem_freeptr(av);
        }
        linklist_chuck(names);
    }
    if (takeReadsKeptAttrAttrs(b)) {
        if (t_dictionary *kept = keptKeys(b))
            if (t_dictionary *saved = subDictionary(kept, s.savedAttributeAttributes))
                giveSavedAttrAttrs(&b->b_ob, saved, false);
    } else if (t_dictionary *saved = pendingSaved(b)) {
        object_obex_chuck(&b->b_ob, s.savedAttributeAttributes);
        giveSavedAttrAttrs(&b->b_ob, saved, true);
        object_free(saved);
    }
}

void dropPendingAttributeState(t_jbox *b) {
    if (!b) return;
    takeReadsKeptAttrAttrs(b);
    if (t_linklist *names = pendingFrozen(b)) {
        object_obex_chuck(&b->b_ob, syms().frozenPending);
        linklist_chuck(names);
    }
}

bool isAttributeStateKey(t_symbol *key) {
    const StateSymbols &s = syms();
    return key == s.instanceAttributes || key == s.frozenBoxAttributes || key == s.savedAttributeAttributes;
}

const std::vector<t_symbol *> &attributeStateKeys() {
    static const std::vector<t_symbol *> keys{syms().instanceAttributes, syms().frozenBoxAttributes,
                                              syms().savedAttributeAttributes};
    return keys;
}

namespace {

// As attrAttrLong on the box, with the attribute already found: the same
// atom protocol, the same answer.
int8_t askAttribute(t_object *attr, t_symbol *which) {
    t_atom first;
    t_atom_long ac = 1;
    t_atom *av = &first;
    if (object_attr_getvalueof(attr, which, &ac, &av) != KERNEL_ERR_NONE) return 0;
    const int8_t answer = ac > 0 && av && atom_getlong(av) != 0;
    if (av != &first) sysmem_freeptr(av);
    return answer;
}

// The answers of attributes shared by many boxes (a class attribute is one
// object for every box of its class), kept across boxes and saves on the
// main thread while the attribute state counter stays put: a save of 5,000
// boxes asked the same 180 questions of the same attributes for each box,
// most of them about attribute-attributes that are not there. An answer is
// kept only when it comes from state whose every change moves the counter.
class SharedAnswers {
public:
    static constexpr int8_t kUnknown = -1, kAskEachTime = -2;
    // The slot of one attribute's answers, made on first use; it stays where
    // it is until the counter moves.
    int8_t *answersOf(t_object *attr, uint64_t generation) {
        if (generation != generation_) {
            entries_.clear();
            index_.clear();
            generation_ = generation;
        }
        auto attrAt = [this](size_t k) -> const void * { return entries_[k].attr; };
        if (int64_t k = index_.find(attr, attrAt); k >= 0) return entries_[size_t(k)].known;
        entries_.push_back(Entry{attr, {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown}});
        index_.added(entries_.size(), attrAt);
        return entries_.back().known;
    }

private:
    struct Entry {
        t_object *attr;
        int8_t known[AttributeFacts::kWhichCount];
    };
    uint64_t generation_ = ~uint64_t(0);
    std::deque<Entry> entries_; // grows without moving what boxes point at
    tessel::kernel::PointerIndex index_;
};

// Main thread only.
SharedAnswers theSharedAnswers;

t_symbol *whichName(AttributeFacts::Which which) {
    const StateSymbols &s = syms();
    t_symbol *const names[AttributeFacts::kWhichCount] = {s.frozen, s.autofrozen, s.instanceattr, s.save,
                                                          s.attrAttrSave};
    return names[which];
}

// The answers of each class's attributes by name, for the boxes that have
// no copy of their own of the attribute: all of them found and asked once
// for the class, so that a box finds each of its class attributes without
// asking its tables, and a save skips those that carry no saved state.
// Kept on the main thread while the attribute state counter stays put: an
// attribute added to a class moves it, and so does any change to a kept
// attribute (each is marked as relied on), its freeing included, so a
// class freed and another made at its address finds nothing kept. Only
// kernel attributes are kept; a plug-in's attribute class is asked as
// before.
class ClassAnswers {
public:
    static constexpr int8_t kAskEachTime = SharedAnswers::kAskEachTime;
    // The most atoms of a "default" kept.
    static constexpr t_atom_long kMostDefaults = 16;
    struct Answers {
        t_symbol *name;
        t_object *attr;
        int8_t known[AttributeFacts::kWhichCount]; // an answer, or kAskEachTime
        bool mayCarryState;
        int8_t hasDefault; // 0 or 1 (its atoms in defaults), or kAskEachTime
        std::vector<t_atom> defaults;
        // style_attrisstyleable of attr: its getter, whose change moves the
        // counter (attr is relied on).
        bool styleable = false;
    };

    // Null when the class has no attribute of that name, or its answers are
    // not kept.
    const Answers *of(t_class *c, t_symbol *name, uint64_t generation) {
        Plan &p = planOf(c, generation);
        auto nameAt = [&p](size_t k) -> const void * { return p.entries[k].name; };
        if (int64_t k = p.index.find(name, nameAt); k >= 0) {
            const Answers &a = p.entries[size_t(k)];
            return a.attr ? &a : nullptr;
        }
        Answers a{name, nullptr, {}, false, kAskEachTime, {}};
        t_object *attr = class_attr_get(c, name);
        if (attr && tessel::object::isKernelAttribute(attr)) {
            tessel::object::attributeMarkReliedOn(attr);
            a.attr = attr;
            a.styleable = tessel::patcher::style_attrisstyleable(attr);
            for (int w = 0; w < AttributeFacts::kWhichCount; ++w) {
                t_symbol *which = whichName(AttributeFacts::Which(w));
                // Judged (marking what it relies on) before it is asked.
                a.known[w] = tessel::object::attributeAttrAnswerIsStable(attr, which) ? askAttribute(attr, which)
                                                                                       : kAskEachTime;
                if (a.known[w] != 0) a.mayCarryState = true;
            }
            if (tessel::object::attributeAttrAnswerIsStable(attr, syms().deflt)) {
                t_atom_long dc = 0;
                t_atom *dv = nullptr;
                a.hasDefault = object_attr_getvalueof(attr, syms().deflt, &dc, &dv) == KERNEL_ERR_NONE && dv;
                if (a.hasDefault && dc > kMostDefaults) a.hasDefault = kAskEachTime;
                else if (a.hasDefault) a.defaults.assign(dv, dv + dc);
                sysmem_freeptr(dv);
            }
        }
        // Asked again next time when anything moved the counter meanwhile.
        if (tessel::object::attributeStateGeneration() != generation) return nullptr;
        p.entries.push_back(a);
        p.index.added(p.entries.size(), nameAt);
        return p.entries.back().attr ? &p.entries.back() : nullptr;
    }

    // The class's attribute names in the order object_attr_getnames lists
    // them, and of those the ones that may carry saved state; null when the
    // class lists its names itself or its answers are not all kept.
    struct List {
        std::vector<t_symbol *> names;
        std::vector<bool> carries;
        std::vector<t_symbol *> carriers;
        // The carriers whose answers are kept, then those of the box keys
        // and the painter file that carry no saved state, as a box without an attribute of its
        // own of the name finds them at its first question, and their
        // index: a box takes them as one row.
        std::vector<AttributeFacts::Entry> row;
        tessel::kernel::PointerIndex rowIndex;
    };
    const List *listOf(t_class *c, t_object *x, uint64_t generation) {
        Plan &p = planOf(c, generation);
        if (p.listed < 0) {
            List list;
            t_atom_long n = 0;
            t_symbol **names = nullptr;
            bool listed = tessel::object::classAttributeNamesOf(x, &n, &names);
            for (t_atom_long i = 0; listed && i < n; ++i) {
                const Answers *a = of(c, names[i], generation);
                const bool carries = !a || a->mayCarryState;
                list.names.push_back(names[i]);
                list.carries.push_back(carries);
                if (carries) list.carriers.push_back(names[i]);
                if (carries && a) addToRow(list, names[i], a, generation);
            }
            sysmem_freeptr(names);
            // The box's own keys and its painter file, where the class has
            // attributes for them that carry no saved state ("id",
            // "patching_rect", "jspainterfile"): every save asks for each
            // of their attributes, so their answers go at the row's end,
            // after the carriers the save's loops go down in order.
            std::vector<t_symbol *> asked = boxKeyNames();
            asked.push_back(syms().jspainterfile);
            for (t_symbol *name : asked)
                if (const Answers *a = listed ? of(c, name, generation) : nullptr; a && !a->mayCarryState)
                    addToRow(list, name, a, generation);
            // Anything that moved the counter meanwhile leaves it unlisted
            // until the next save asks again.
            if (tessel::object::attributeStateGeneration() != generation) return nullptr;
            Plan &again = planOf(c, generation);
            again.listed = listed;
            if (listed) again.list = std::move(list);
            return listed ? &again.list : nullptr;
        }
        return p.listed ? &p.list : nullptr;
    }

private:
    // The entry a box's first question about the name finds, while the
    // counter stays at generation.
    static void addToRow(List &list, t_symbol *name, const Answers *a, uint64_t generation) {
        AttributeFacts::Entry e{name, a->attr, {-1, -1, -1, -1, -1}, true, nullptr, generation, a, generation};
        for (int w = 0; w < AttributeFacts::kWhichCount; ++w)
            if (a->known[w] >= 0) e.known[w] = a->known[w];
        list.row.push_back(e);
        auto nameAt = [&list](size_t k) -> const void * { return list.row[k].name; };
        list.rowIndex.added(list.row.size(), nameAt);
    }

    struct Plan {
        t_class *c;
        // The names asked about, null attr for none kept; a deque, so that an
        // entry stays where it is while names are added (boxes keep where
        // their names' answers are, see AttributeFacts::Entry).
        std::deque<Answers> entries;
        tessel::kernel::PointerIndex index;
        int8_t listed = -1; // -1 not asked yet
        List list;
    };

    Plan &planOf(t_class *c, uint64_t generation) {
        if (generation != generation_) {
            plans_.clear();
            last_ = nullptr;
            generation_ = generation;
        }
        if (last_ && last_->c == c) return *last_;
        for (auto &p : plans_)
            if (p->c == c) return *(last_ = p.get());
        plans_.push_back(std::make_unique<Plan>());
        plans_.back()->c = c;
        return *(last_ = plans_.back().get());
    }

    uint64_t generation_ = ~uint64_t(0);
    std::vector<std::unique_ptr<Plan>> plans_;
    Plan *last_ = nullptr;
};

// Main thread only.
ClassAnswers theClassAnswers;

} // namespace

bool AttributeFacts::onMainThread() {
    if (onMainThread_ < 0) onMainThread_ = systhread_ismainthread() != 0;
    return onMainThread_ != 0;
}

const std::vector<t_symbol *> &AttributeFacts::ownNames() {
    if (!ownAnswered_) {
        own_ = ownAttributeNames(b_);
        ownAnswered_ = true;
    }
    return own_;
}

namespace {

// The lists of the last facts let go on this thread, kept for the next: a
// save makes the facts of one box after another (one made while another's
// are held, a subpatcher's box inside its box's, makes its own).
struct FactsLists {
    bool held = false;
    std::vector<AttributeFacts::Entry> entries;
    tessel::kernel::PointerIndex index;
    std::vector<t_symbol *> names, carriers, own;
};
thread_local FactsLists spareLists;

} // namespace

AttributeFacts::AttributeFacts(t_jbox *b) : b_(b) {
    if (!spareLists.held) return;
    spareLists.held = false;
    entries_.swap(spareLists.entries);
    std::swap(index_, spareLists.index);
    names_.swap(spareLists.names);
    carriers_.swap(spareLists.carriers);
    own_.swap(spareLists.own);
}

AttributeFacts::~AttributeFacts() {
    if (spareLists.held) return;
    entries_.clear();
    index_.clear();
    names_.clear();
    carriers_.clear();
    own_.clear();
    entries_.swap(spareLists.entries);
    std::swap(index_, spareLists.index);
    names_.swap(spareLists.names);
    carriers_.swap(spareLists.carriers);
    own_.swap(spareLists.own);
    spareLists.held = true;
}

t_class *AttributeFacts::boxClass() {
    if (!class_) class_ = object_class(&b_->b_ob);
    return class_;
}

t_dictionary *AttributeFacts::kept() {
    // Held for the box's save, as its callers held it before: the box
    // keeps the dictionary it was read with for as long as it lives.
    if (!keptFound_) {
        kept_ = keptKeys(b_);
        keptFound_ = true;
    }
    return kept_;
}

namespace {

// The kept answers of the class attribute the box answers with, or null: off
// the main thread, for an attribute of the box's own (its own copy of a class
// attribute too), for one not kept. Valid until the next question.
const ClassAnswers::Answers *classEntryOf(AttributeFacts &facts, t_symbol *name, uint64_t generation) {
    for (t_symbol *own : facts.ownNames())
        if (own == name) return nullptr;
    return theClassAnswers.of(facts.boxClass(), name, generation);
}

const ClassAnswers::Answers *classEntryOf(AttributeFacts &facts, t_symbol *name) {
    return classEntryOf(facts, name, tessel::object::attributeStateGeneration());
}

} // namespace

bool AttributeFacts::keptClassAnswers(t_symbol *name, const void **answers) const {
    if (last_ >= entries_.size()) return false;
    const Entry &e = entries_[last_];
    if (e.name != name || e.classAnswersGeneration == 0 ||
        e.classAnswersGeneration != tessel::object::attributeStateGeneration())
        return false;
    *answers = e.classAnswers;
    return true;
}

bool AttributeFacts::atDefault(t_symbol *name) {
    t_object *box = &b_->b_ob;
    // The save asks whether a name is saved just before: its entry found the
    // class's answers, which hold while the counter stays put.
    const ClassAnswers::Answers *a = nullptr;
    if (onMainThread()) {
        const void *kept = nullptr;
        a = keptClassAnswers(name, &kept) ? static_cast<const ClassAnswers::Answers *>(kept) : classEntryOf(*this, name);
    }
    if (!a || a->hasDefault == ClassAnswers::kAskEachTime) return jbox_isdefaultattribute(box, name) != 0;
    // As jbox_isdefaultattribute, with the attribute and its default known.
    if (boxInheritsFromPatcher(b_, name, a->attr)) return true;
    if (a->styleable && object_attr_getinherited(box, name)) return true;
    if (!a->hasDefault) return false;
    t_atom defaults[ClassAnswers::kMostDefaults];
    const t_atom_long dc = t_atom_long(a->defaults.size());
    std::copy(a->defaults.begin(), a->defaults.end(), defaults);
    t_object *attr = a->attr;
    t_atom_long vc = 0;
    t_atom *vv = nullptr;
    bool same = false;
    if (tessel::object::attributeValueOf(box, attr, name, &vc, &vv) == KERNEL_ERR_NONE && vc == dc) {
        same = true;
        for (t_atom_long i = 0; i < dc && same; ++i)
            if (!atom_equals(defaults + i, vv + i)) same = false;
    }
    sysmem_freeptr(vv);
    return same;
}

const int8_t *AttributeFacts::classAnswersOf(t_symbol *name, t_object **attr) {
    if (!onMainThread()) return nullptr;
    const ClassAnswers::Answers *a = classEntryOf(*this, name);
    if (!a) return nullptr;
    if (attr) *attr = a->attr;
    return a->known;
}

AttributeFacts::Entry AttributeFacts::freshEntry(t_symbol *name) {
    Entry e{name, nullptr, {-1, -1, -1, -1, -1}, false, nullptr, 0};
    const ClassAnswers::Answers *a = nullptr;
    if (onMainThread()) {
        const uint64_t generation = tessel::object::attributeStateGeneration();
        a = classEntryOf(*this, name, generation);
        e.classAnswers = a;
        e.classAnswersGeneration = generation;
    }
    if (a) {
        e.attr = a->attr;
        for (int w = 0; w < kWhichCount; ++w)
            if (a->known[w] >= 0) e.known[w] = a->known[w];
    } else {
        e.attr = object_attr_get(&b_->b_ob, name);
    }
    return e;
}

// Out of line, so that the common question (the name asked last or the
// next one, its entry made) saves and restores no more than it uses.
[[gnu::noinline]] size_t AttributeFacts::foundOrAdded(t_symbol *name) {
    auto nameAt = [this](size_t k) -> const void * { return entries_[k].name; };
    if (const int64_t found = index_.find(name, nameAt); found >= 0) return size_t(found);
    if (entries_.empty()) entries_.reserve(32);
    entries_.push_back(freshEntry(name));
    index_.added(entries_.size(), nameAt);
    return entries_.size() - 1;
}

[[gnu::noinline]] void AttributeFacts::refoundRowEntry(Entry &e) { e = freshEntry(e.name); }

void AttributeFacts::takeClassRow(const std::vector<Entry> &row, const tessel::kernel::PointerIndex &rowIndex) {
    if (row.empty()) return;
    // The entries made so far (a box's own attributes, a few), set aside
    // without allocating when they are few; the row then goes into the
    // space they were in.
    constexpr size_t kFew = 8;
    Entry few[kFew];
    std::vector<Entry> many;
    const size_t held = entries_.size();
    if (held <= kFew) std::copy(entries_.begin(), entries_.end(), few);
    else many = entries_;
    const Entry *asked = held <= kFew ? few : many.data();
    if (entries_.capacity() < row.size() + held) entries_.reserve(row.size() + held + 16);
    entries_.assign(row.begin(), row.end());
    index_ = rowIndex;
    // Names already asked about keep the entry they were found with.
    auto nameAt = [this](size_t k) -> const void * { return entries_[k].name; };
    for (size_t i = 0; i < held; ++i) {
        const Entry &e = asked[i];
        if (int64_t k = index_.find(e.name, nameAt); k >= 0) {
            entries_[size_t(k)] = e;
        } else {
            entries_.push_back(e);
            index_.added(entries_.size(), nameAt);
        }
    }
    last_ = 0;
}

const std::vector<t_symbol *> *AttributeFacts::namesThatMayCarryState() {
    if (!onMainThread()) return attributeNames();
    const uint64_t now = tessel::object::attributeStateGeneration();
    if (carriersAnswered_ && now == carriersGeneration_) return &carriers_;
    carriers_.clear();
    // Read first: the list is not held across anything that could ask for
    // the box's attributes (making its deferred ones).
    const std::vector<t_symbol *> &own = ownNames();
    if (const ClassAnswers::List *list = theClassAnswers.listOf(boxClass(), &b_->b_ob, now)) {
        // object_attr_getnames: the class's names, then the box's own that
        // are not the class's; a box's own copy of a class attribute is
        // asked about where the class's name stands.
        std::vector<t_symbol *> ownOnly;
        for (t_symbol *name : own)
            if (!class_attr_get(boxClass(), name)) ownOnly.push_back(name);
        if (ownOnly.size() == own.size()) {
            carriers_ = list->carriers;
            // None of the box's own attributes is a class attribute: each
            // class name finds the class's answers, taken in one.
            takeClassRow(list->row, list->rowIndex);
        } else {
            for (size_t i = 0; i < list->names.size(); ++i)
                if (list->carries[i] || std::find(own.begin(), own.end(), list->names[i]) != own.end())
                    carriers_.push_back(list->names[i]);
        }
        carriers_.insert(carriers_.end(), ownOnly.begin(), ownOnly.end());
    } else {
        const std::vector<t_symbol *> *names = attributeNames();
        if (!names) return nullptr;
        for (t_symbol *name : *names) {
            const int8_t *known = classAnswersOf(name, nullptr);
            bool carries = !known;
            for (int w = 0; w < kWhichCount && !carries; ++w) carries = known[w] != 0;
            if (carries) carriers_.push_back(name);
        }
    }
    carriersAnswered_ = true;
    carriersGeneration_ = now;
    return &carriers_;
}

const std::vector<t_symbol *> *AttributeFacts::attributeNames() {
    const uint64_t now = tessel::object::attributeStateGeneration();
    if (!namesAnswered_ || now != namesGeneration_) {
        names_.clear();
        t_atom_long count = 0;
        t_symbol **names = nullptr;
        namesAnswered_ = object_attr_getnames(&b_->b_ob, &count, &names) == KERNEL_ERR_NONE && names;
        if (namesAnswered_) names_.assign(names, names + count);
        sysmem_freeptr(names);
        namesGeneration_ = now;
        // Failed: asked again next time, as each caller asked before.
        if (!namesAnswered_) return nullptr;
    }
    return &names_;
}

bool AttributeFacts::askOf(t_symbol *name, Which which) {
    Entry &e = entryOf(name);
    int8_t &known = e.known[which];
    if (known >= 0) return known != 0;
    t_symbol *const names[kWhichCount] = {whichName(kFrozen), whichName(kAutofrozen), whichName(kInstanceAttr),
                                          whichName(kSave), whichName(kAttrAttrSave)};
    if (!e.attr) {
        known = 0;
    } else if (!onMainThread()) {
        known = askAttribute(e.attr, names[which]);
    } else {
        const uint64_t before = tessel::object::attributeStateGeneration();
        if (!e.shared || e.sharedGeneration != before) {
            e.shared = theSharedAnswers.answersOf(e.attr, before);
            e.sharedGeneration = before;
        }
        const int8_t shared = e.shared[which];
        if (shared >= 0) {
            known = shared;
        } else if (shared == SharedAnswers::kAskEachTime) {
            known = askAttribute(e.attr, names[which]);
        } else {
            // Judged (and the attributes marked as relied on) before the
            // value is asked, so that any change after it moves the counter;
            // kept only if nothing moved it meanwhile (a getter of a
            // plug-in's own may change things).
            const bool stable = tessel::object::attributeAttrAnswerIsStable(e.attr, names[which]);
            known = askAttribute(e.attr, names[which]);
            if (tessel::object::attributeStateGeneration() == before)
                e.shared[which] = stable ? known : SharedAnswers::kAskEachTime;
        }
    }
    return known != 0;
}

void collectAttributeState(AttributeFacts &facts, bool imprint, AttributeState &state) {
    t_jbox *b = facts.box();
    if (!b) return;
    const StateSymbols &s = syms();
    // Instance attributes: those of this box alone, at values worth
    // keeping, in the order the box was given them where it was.
    std::vector<t_symbol *> own;
    for (t_symbol *name : facts.ownNames())
        if (facts.instanceAttr(name)) own.push_back(name);
    if (!own.empty()) {
        std::vector<t_symbol *> ordered;
        if (t_dictionary *kept = facts.kept())
            for (t_symbol *name : orderedKeys(subDictionary(kept, s.instanceAttributes)))
                for (t_symbol *o : own)
                    if (o == name) ordered.push_back(name);
        for (t_symbol *o : own)
            if (std::find(ordered.begin(), ordered.end(), o) == ordered.end()) ordered.push_back(o);
        state.instance = dictionary_new();
        for (t_symbol *name : ordered) {
            const bool frozen = facts.frozen(name);
            if (!frozen && !imprint && facts.atDefault(name)) continue;
            if (state.instance && frozen)
                tessel::object::dictionary_appendattribute_imp(state.instance, name, name, &b->b_ob, true);
            else if (state.instance)
                tessel::object::dictionaryAppendAttributeValue(state.instance, name, name, &b->b_ob,
                                                               facts.attribute(name));
        }
    }
    // Frozen ones, the class's and the box's own, except those the
    // patcher's arguments froze.
    if (const std::vector<t_symbol *> *names = facts.namesThatMayCarryState()) {
        for (t_symbol *name : *names)
            if (facts.frozen(name) && !facts.autofrozen(name)) state.frozen.push_back(name);
        // Saved attribute-attributes, for a box with a value to save (its
        // entry is the one the save's "valueof" asks for again).
        if (facts.attribute(s.valueof)) {
            for (t_symbol *name : *names) {
                if (!facts.savesAttrAttrs(name)) continue;
                t_dictionary *one = savedAttrAttrsOf(facts.attribute(name), false);
                if (!one) continue;
                if (!state.saved) state.saved = dictionary_new();
                if (state.saved) dictionary_appenddictionary(state.saved, name, reinterpret_cast<t_object *>(one));
                else object_free(one);
            }
        }
    }
    // The order of a listed name follows the box's reading when it had one.
    if (t_dictionary *kept = facts.kept(); kept && state.frozen.size() > 1) {
        t_atom_long fc = 0;
        t_atom *fv = nullptr;
        if (dictionary_getatoms_ext(kept, s.frozenBoxAttributes, 0, &fc, &fv) == KERNEL_ERR_NONE && fv) {
            std::vector<t_symbol *> ordered;
            for (t_atom_long i = 0; i < fc; ++i)
                if (t_symbol *name = nameOf(fv[i]);
                    name && std::find(state.frozen.begin(), state.frozen.end(), name) != state.frozen.end() &&
                    std::find(ordered.begin(), ordered.end(), name) == ordered.end())
                    ordered.push_back(name);
            for (t_symbol *name : state.frozen)
                if (std::find(ordered.begin(), ordered.end(), name) == ordered.end()) ordered.push_back(name);
            state.frozen = ordered;
        }
    }
}

void writeAttributeStateKey(AttributeState &state, t_symbol *key, t_dictionary *d) {
    const StateSymbols &s = syms();
    if (key == s.instanceAttributes && state.instance) {
        dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(state.instance));
        state.instance = nullptr;
    } else if (key == s.frozenBoxAttributes && !state.frozen.empty()) {
        std::vector<t_atom> atoms(state.frozen.size());
        for (size_t i = 0; i < atoms.size(); ++i) atom_setsym(&atoms[i], state.frozen[i]);
        if (t_atomarray *a = atomarray_new(t_atom_long(atoms.size()), atoms.data()))
            dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(a));
        state.frozen.clear();
    } else if (key == s.savedAttributeAttributes && state.saved) {
        dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(state.saved));
        state.saved = nullptr;
    }
}

AttributeState::~AttributeState() {
    if (instance) object_free(instance);
    if (saved) object_free(saved);
}

// --- the state of the object a box holds ---

namespace {

// The object's attribute names in byte order.
std::vector<t_symbol *> sortedAttributeNames(t_object *o) {
    std::vector<t_symbol *> out;
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(o, &count, &names) != KERNEL_ERR_NONE || !names) return out;
    sortByName(names, count);
    out.assign(names, names + count);
    sysmem_freeptr(names);
    return out;
}

// The value an attribute saves: its freeze value when it is frozen.
bool savedValue(t_object *o, t_symbol *name, t_atom_long *ac, t_atom **av) {
    const bool frozen = attrAttrLong(o, name, syms().frozen) != 0;
    t_max_err err = frozen ? object_attr_attr_getvalueof(o, name, syms().freezevalue, ac, av)
                           : object_attr_getvalueof(o, name, ac, av);
    return err == KERNEL_ERR_NONE && !emptyValue(*ac, *av);
}

// A dictionary that stayed empty is not written.
void addUnlessEmpty(t_dictionary *into, t_symbol *key, t_dictionary *d) {
    if (!d) return;
    if (dictionary_getentrycount(d) == 0 ||
        dictionary_appenddictionary(into, key, reinterpret_cast<t_object *>(d)) != KERNEL_ERR_NONE)
        object_free(d);
}

} // namespace

void appendHeldObjectState(t_object *o, t_dictionary *d, bool imprint) {
    if (!o || !d) return;
    const StateSymbols &s = syms();
    // Each made when it first gets an entry: most objects have nothing to
    // write under any of the three keys.
    t_dictionary *saved = nullptr, *frozen = nullptr, *attrAttrs = nullptr;
    auto made = [](t_dictionary *&dict) {
        if (!dict) dict = dictionary_new();
        return dict;
    };
    for (t_symbol *name : sortedAttributeNames(o)) {
        const bool isFrozen = attrAttrLong(o, name, s.frozen) != 0;
        // A saved one at its default is left out unless it is frozen or
        // the patcher imprints its defaults.
        if (attrAttrLong(o, name, s.save) && (isFrozen || imprint || !jbox_isdefaultattribute(o, name))) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (savedValue(o, name, &ac, &av) && made(saved))
                tessel::object::dictionary_appendattribute_imp(saved, name, name, o, true);
            sysmem_freeptr(av);
        }
        if (isFrozen) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_attr_getvalueof(o, name, s.freezevalue, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av &&
                made(frozen))
                storeValue(frozen, name, ac, av);
            sysmem_freeptr(av);
        }
        if (attrAttrLong(o, name, s.attrAttrSave))
            if (t_dictionary *one = savedAttrAttrsOf(object_attr_get(o, name), true))
                if (!made(attrAttrs) ||
                    dictionary_appenddictionary(attrAttrs, name, reinterpret_cast<t_object *>(one)) != KERNEL_ERR_NONE)
                    object_free(one);
    }
    static t_symbol *const sSaved = gensym("saved_object_attributes"), *const sFrozen = gensym("frozen_object_attributes");
    addUnlessEmpty(d, sSaved, saved);
    addUnlessEmpty(d, sFrozen, frozen);
    addUnlessEmpty(d, s.savedAttributeAttributes, attrAttrs);
}

void restoreHeldObjectState(t_object *o, t_dictionary *d) {
    if (!o || !d) return;
    const StateSymbols &s = syms();
    if (t_dictionary *frozen = subDictionary(d, s.frozenObjectAttributes)) {
        for (t_symbol *name : orderedKeys(frozen)) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            // The entry's own atoms: the dictionary keeps them.
            if (!entryAtoms(frozen, name, &ac, &av)) continue;
            if (object_attr_get(o, name) && object_attr_setvalueof(o, name, ac, av) == KERNEL_ERR_NONE) {
                addCharAttrAttr(o, name, s.frozen);
                addAttrAttr(o, name, s.freezevalue, s.atom, ac, av);
            }
        }
    }
    if (t_dictionary *saved = subDictionary(d, s.savedAttributeAttributes)) {
        for (t_symbol *attr : orderedKeys(saved)) {
            t_dictionary *values = subDictionary(saved, attr);
            if (!values || !object_attr_get(o, attr)) continue;
            for (t_symbol *key : orderedKeys(values)) {
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                if (entryAtoms(values, key, &ac, &av)) addAttrAttr(o, attr, key, s.atom, ac, av);
            }
        }
    }
}

} // namespace tessel::box
