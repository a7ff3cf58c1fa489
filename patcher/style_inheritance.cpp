// The inherited marks: every styled object (a box, a patcher, a style) owns
// an inheritance table, kept in its obex under "inheritab", that says for
// each attribute name whether the value comes from the style chain (bit 0
// of its flags) and holds the object's own fill dictionaries. An object
// without one (a patch cord) may keep the mark itself through its
// "defaultattr" and "setdefaultattr" methods. Also the questions the
// editing tools ask about the marks, and the kept answers of the
// attribute-attributes the style system reads on every lookup.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "graphics/style_value_lock.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "box/box_internal.h"
#include "object/attribute.h"
#include "patcher/style.h"
#include "patcher/style_kept.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::graphics::StyleValueGuard;
using tessel::kernel::interned;

namespace tessel::patcher {

namespace {

// Bit 0 of an attribute's flags: its value comes from the style chain.
constexpr uint32_t kInherited = 1;

// An attribute without an entry reads as flags 0, the same as an entry whose bit 0 is clear: the
// value is the object's own.
struct InheritEntry {
    t_symbol *name;
    uint32_t flags;
};
struct FillEntry {
    t_symbol *name;
    t_dictionary *fill; // owned
};

// The record of the class "inheritab": the marks and the own fills, a few
// entries each, kept as short arrays read under the style value lock.
struct Inheritab {
    // Must stay the first member: tableOf and the obex treat a pointer to the record and a pointer
    // to its object header as the same address.
    t_object ob;
    std::vector<InheritEntry> *flags;
    // Null until style_setownfill stores the first fill, so readers test it before they loop.
    std::vector<FillEntry> *fills;
};

t_class *inheritabClass = nullptr;

// Both counters start at 1 because a kept record uses generation 0 for "nothing kept". The first
// moves on each change that is counted, the second only on changes that can alter what other
// objects read through the chain.
std::atomic<uint64_t> generation{1};
std::atomic<uint64_t> chainGeneration{1};

void *inheritabNew() {
    if (!inheritabClass) return nullptr;
    auto *x = static_cast<Inheritab *>(object_alloc(inheritabClass));
    if (!x) return nullptr;
    // The fills only once one is stored: most objects never hold one.
    x->flags = new std::vector<InheritEntry>;
    x->fills = nullptr;
    return x;
}

// Takes the style value lock so that no walk is reading a fill while it is freed. Both generations
// move at the end, since kept answers may have come through this table.
void inheritabFree(Inheritab *x) {
    StyleValueGuard hold;
    if (x->fills)
        for (FillEntry &f : *x->fills)
            if (f.fill) object_free(f.fill);
    delete x->fills;
    delete x->flags;
    x->fills = nullptr;
    x->flags = nullptr;
    styleChanged();
}

// For an object with a slot in its box record the slot alone decides, even when it is empty; the
// obex is asked only for the others. The class check comes before the cast, so another kind of
// object stored under the name counts as no table.
Inheritab *tableOf(t_object *x) {
    if (!x) return nullptr;
    t_object *found = nullptr;
    if (t_object **slot = box::inheritTableSlotOf(x)) found = *slot;
    else if (object_obex_lookup(x, interned<"inheritab">(), &found) != KERNEL_ERR_NONE) found = nullptr;
    return found && object_class(found) == inheritabClass ? reinterpret_cast<Inheritab *>(found) : nullptr;
}

// Keeps the object's new table: an object box in its record, any other
// object in its obex under "inheritab" (freed with it either way).
void keepTable(t_object *x, Inheritab *t) {
    // Takes ownership of the table: an earlier one in the slot is freed, and a table the obex
    // refuses is freed too, so a caller must not touch it afterwards.
    if (t_object **slot = box::inheritTableSlotOf(x)) {
        if (*slot) object_free(*slot);
        *slot = &t->ob;
        return;
    }
    if (object_obex_store(x, interned<"inheritab">(), t) != KERNEL_ERR_NONE) object_free(t);
}

// The pointer leads into the vector and is good only until the next push_back.
InheritEntry *entryOf(Inheritab *t, t_symbol *name) {
    for (InheritEntry &e : *t->flags)
        if (e.name == name) return &e;
    return nullptr;
}

bool lessByName(t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; }

// The styleable attribute names of a class, found once per class while the
// attributes stay as they are.
struct StyleableNames {
    // 0 means never filled, which is why a current generation of 0 is never accepted as a match
    // below.
    uint64_t generation = 0;
    std::vector<t_symbol *> names;
};

const std::vector<t_symbol *> &styleableOfClass(t_object *x) {
    static std::mutex guard;
    // Allocated once and never deleted, so no destructor runs on it at exit.
    static auto *cache = new std::unordered_map<t_class *, StyleableNames>;
    std::lock_guard<std::mutex> g(guard);
    StyleableNames &entry = (*cache)[object_class(x)];
    const uint64_t now = object::attributeStateGeneration();
    if (entry.generation == now && now != 0) return entry.names;
    entry.names.clear();
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    if (object::classAttributeNamesOf(x, &n, &names)) {
        for (t_atom_long i = 0; i < n; ++i)
            if (object_attr_isstyleable(x, names[i])) entry.names.push_back(names[i]);
        sysmem_freeptr(names);
    }
    entry.generation = now;
    return entry.names;
}

// The cord's form of the marks: "defaultattr" answers 1 while the colour is
// the default one; "setdefaultattr" (flag, redraw) sets it.
bool keepsMarkItself(t_object *x, t_symbol *name) {
    // Asks the attribute, not the object, and through style_attrmeta, so repeated questions are
    // mostly answered from the kept slot. Only a non-zero answer lets the callers go on to the
    // object's own methods.
    t_object *attr = object_attr_get(x, name);
    t_atom a;
    return attr && style_attrmeta(attr, interned<"defaultattr">(), &a) && atom_getlong(&a) != 0;
}

} // namespace

uint64_t styleGeneration() { return generation.load(std::memory_order_acquire); }
uint64_t styleChainGeneration() { return chainGeneration.load(std::memory_order_acquire); }
void styleChanged() {
    // The chain counter moves first, so a reader that sees the new general generation also sees
    // the new chain generation.
    chainGeneration.fetch_add(1, std::memory_order_acq_rel);
    generation.fetch_add(1, std::memory_order_acq_rel);
}
// A box's table affects only that box's lookups. With generation 7 and chain 4, a mark changed on
// a box gives 8 and 4, and what its patcher's chain answered stays kept; the same change on a
// patcher or a style gives 8 and 5.
void ownStyleStateChanged(t_object *x) {
    if (box::asBox(x)) generation.fetch_add(1, std::memory_order_acq_rel);
    else styleChanged();
}

bool style_attrmeta(t_object *attr, t_symbol *name, t_atom *out) {
    if (!attr || !name || !out) return false;
    // Read before the answer is worked out and compared again before it is kept: if an attribute
    // changed in between, the answer is returned but not stored under a generation it may not
    // belong to.
    const uint64_t g = object::attributeStateGeneration();
    StyleKept::Slot *slot = StyleKept::slotFor(attr, name);
    const StyleQuestion q{attr, name, StyleQuestionKind::Meta};
    if (slot && slot->answers(q, g)) {
        *out = slot->answer.atoms[0];
        return slot->answer.code != 0;
    }
    const bool stable = object::attributeAttrAnswerIsStable(attr, name);
    t_object *meta = object_attr_get(attr, name);
    StyleAnswer answer{};
    // Code 0 records that the attribute-attribute is absent, and that answer is kept as well.
    // Callers must test the return value before they use the atom.
    answer.code = meta && object::attributeFirstValueOf(attr, meta, name, &answer.atoms[0]) ? 1 : 0;
    if (slot && stable && object::attributeStateGeneration() == g) slot->keep(q, answer, g);
    *out = answer.atoms[0];
    return answer.code != 0;
}

// Has to run before the first object_style_setup: until the class is set, inheritabNew returns
// null and the object gets no table. Calling it again does nothing.
void inheritab_declareclass() {
    if (inheritabClass) return;
    t_class *c = class_new("inheritab", reinterpret_cast<method>(inheritabNew), reinterpret_cast<method>(inheritabFree),
                           int32_t(sizeof(Inheritab)), nullptr, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    inheritabClass = c;
}

void object_attr_setinherited_nonotify(t_object *x, t_symbol *name, t_atom_long inherited, t_atom_long notify) {
    if (!x || !name) return;
    StyleValueGuard hold;
    if (Inheritab *t = tableOf(x)) {
        InheritEntry *e = entryOf(t, name);
        // A name not yet in the table gets an entry with flags 0. Clearing the mark of such a name
        // changes no answer, so no generation moves, but style_inheritednames lists the name from
        // then on.
        if (!e) {
            t->flags->push_back(InheritEntry{name, 0});
            e = &t->flags->back();
        }
        const uint32_t before = e->flags;
        // Only bit 0 changes: flags 4 become 5 when set, and 5 become 4 when cleared.
        e->flags = inherited ? (e->flags | kInherited) : (e->flags & ~kInherited);
        if (e->flags != before) ownStyleStateChanged(x);
        return;
    }
    if (!keepsMarkItself(x, name)) return;
    object_method(x, interned<"setdefaultattr">(), reinterpret_cast<void *>(t_atom_long(inherited != 0)),
                  reinterpret_cast<void *>(notify));
    // The object's earlier mark is not known here, so the generations move even if it was the
    // same.
    styleChanged();
}

uint32_t object_attr_getinheritflags(t_object *x, t_symbol *name) {
    if (!x || !name) return 0;
    {
        // The lock covers the table only and is released before the object's own method is called.
        StyleValueGuard hold;
        if (Inheritab *t = tableOf(x)) {
            const InheritEntry *e = entryOf(t, name);
            return e ? e->flags : 0;
        }
    }
    if (!keepsMarkItself(x, name)) return 0;
    return uint32_t(reinterpret_cast<t_atom_long>(object_method(x, interned<"defaultattr">())));
}

void object_style_setup(t_object *x) {
    if (!x || !object_attr_get(x, interned<"style">())) return;
    auto *t = static_cast<Inheritab *>(inheritabNew());
    if (!t) return;
    const std::vector<t_symbol *> &names = styleableOfClass(x);
    t->flags->reserve(names.size());
    // Each attribute starts as inherited, and the table is filled before keepTable makes it
    // visible to other readers.
    for (t_symbol *name : names) t->flags->push_back(InheritEntry{name, kInherited});
    StyleValueGuard hold;
    keepTable(x, t);
    ownStyleStateChanged(x);
}

long object_attr_isstyleable(t_object *x, t_symbol *name) {
    // These two choose the chain itself, so they can't take their value from it.
    if (!x || !name || name == interned<"style">() || name == interned<"parentstyle">()) return 0;
    return style_attrisstyleable(object_attr_get(x, name)) ? 1 : 0;
}

// What makes an attribute styleable is its getter: one with any other getter never walks the
// chain.
bool style_attrisstyleable(t_object *attr) {
    return attr && object::attributeAccessor(attr, true) == reinterpret_cast<method>(style_attr_get);
}

long object_attr_matchesstyle(t_object *x, t_symbol *name) {
    if (object_attr_getinherited(x, name)) return 1;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) != KERNEL_ERR_NONE) return 0;
    // With the mark set for a moment, the comparison below reads the chain's value against the own
    // value saved in av. The mark was clear on entry, so clearing it afterwards restores it. Each
    // switch also moves the style generation, which keeps the two reads from sharing a kept link.
    object_attr_setinherited_nonotify(x, name, 1, 0);
    const long differs = object_attr_valuediffers(x, name, ac, av);
    object_attr_setinherited_nonotify(x, name, 0, 0);
    sysmem_freeptr(av);
    return differs ? 0 : 1;
}

// Appends each name in the table, whatever its flags. The copy lets callers change marks while
// they loop, which may grow the table. With null names it only tells whether there is a table.
bool style_inheritednames(t_object *x, std::vector<t_symbol *> *names) {
    StyleValueGuard hold;
    Inheritab *t = tableOf(x);
    if (!t) return false;
    if (names) {
        names->reserve(names->size() + t->flags->size());
        for (const InheritEntry &e : *t->flags) names->push_back(e.name);
    }
    return true;
}

// An object that names no style has nothing to override and answers 0.
long object_style_hasoverrides(t_object *x) {
    t_symbol *style = object_attr_getsym(x, interned<"style">());
    if (!style || !*style->s_name) return 0;
    std::vector<t_symbol *> names;
    if (!style_inheritednames(x, &names)) return 0;
    std::sort(names.begin(), names.end(), lessByName);
    for (t_symbol *name : names)
        if (name != interned<"style">() && !(object_attr_getinheritflags(x, name) & kInherited)) return 1;
    return 0;
}

long object_style_allinherited(t_object *x) {
    StyleValueGuard hold;
    Inheritab *t = tableOf(x);
    // No table answers 0, while a table without entries answers 1.
    if (!t) return 0;
    for (const InheritEntry &e : *t->flags)
        if (e.name != interned<"style">() && e.name != interned<"parentstyle">() && e.flags == 0) return 0;
    return 1;
}

// The fill stays owned by the table and lasts until it is replaced or the table is freed, so a
// caller holds the style value lock for as long as it uses the pointer.
t_dictionary *style_ownfill(t_object *x, t_symbol *name) {
    StyleValueGuard hold;
    Inheritab *t = tableOf(x);
    if (!t || !t->fills) return nullptr;
    for (const FillEntry &f : *t->fills)
        if (f.name == name) return f.fill;
    return nullptr;
}

// Takes ownership of the fill in every case, and frees it when the object has no table. A null
// fill leaves an entry that style_ownfill reports as no fill.
void style_setownfill(t_object *x, t_symbol *name, t_dictionary *fill) {
    StyleValueGuard hold;
    Inheritab *t = tableOf(x);
    if (!t) {
        if (fill) object_free(fill);
        return;
    }
    if (!t->fills) t->fills = new std::vector<FillEntry>;
    for (FillEntry &f : *t->fills) {
        if (f.name != name) continue;
        // Storing the same dictionary again must not free it.
        if (f.fill && f.fill != fill) object_free(f.fill);
        f.fill = fill;
        ownStyleStateChanged(x);
        return;
    }
    t->fills->push_back(FillEntry{name, fill});
    ownStyleStateChanged(x);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void object_attr_setinherited(t_object *x, t_symbol *attrname, t_atom_long inherited, t_atom_long notify) {
    TESSEL_ASSERT_MAIN_THREAD();
    object_attr_setinherited_nonotify(x, attrname, inherited, notify);
    // Sent after the mark has changed, so listeners read the new state, and sent even when the
    // mark was already as asked.
    if (notify && x && attrname) object_notify(x, interned<"attr_modified">(), object_attr_get(x, attrname));
}

t_atom_long object_attr_getinherited(t_object *x, t_symbol *attrname) {
    return object_attr_getinheritflags(x, attrname) & 1;
}

// An attribute without "fill" answers 0. For an object that answers with its own value, the lookup
// uses this to choose between its fill dictionary and the attribute's getter.
t_atom_long object_attr_getfill(t_object *x, t_symbol *attrname) {
    t_object *attr = x && attrname ? object_attr_get(x, attrname) : nullptr;
    t_atom a;
    return attr && style_attrmeta(attr, interned<"fill">(), &a) ? atom_getlong(&a) : 0;
}
