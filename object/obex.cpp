// The per-object store: a three-slot hash table whose spare pointer holds
// the fixed record of the values the kernel reads on every message. An
// object keeps it at its class's obex offset, or in its first inlet's
// object-extension field (an "obex_container" stands in for the inlet of an
// object that has none).
//
// Nearly every object only ever uses the record (its patcher, its box, its
// flags), so an obex starts as its record alone: the place holds the
// record's address with its lowest bit set, and the table is made, around
// the same record, when a key the table keeps is first stored or when the
// obex itself is handed out (object_obex_get, object_obex_enforce). Until
// then every lookup answers as the empty table would. A load of a large
// patcher makes tens of thousands of obexes, and each table is a live object
// twice the record's size, written to fresh memory.
#include "object/obex.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "kernel/diagnostics.h"
#include "kernel/hashtab.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/prefetch.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/object_services.h"
#include "object/registry.h"
#include "platform/debug_output.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::kernel::objectError;
using tessel::kernel::postError;
using tessel::kernel::postMessage;
using tessel::kernel::postWarning;

using namespace tessel::object;

namespace {

constexpr uintptr_t kNotifyNotLookedUp = 74;

// The record flag of an object whose own attributes are deferred; kept out
// of what object_obex_getregflags answers, as the two after it are.
constexpr uint32_t kDeferredAttributes = 0x80;
// A kept answer relies on the object's own attribute table lacking a name
// (see obexRelyOnOwnAttributes).
constexpr uint32_t kAbsenceReliedOn = 0x100;
// The own attribute table went out through object_obex_lookup: its holder
// may store into it unseen, so no answer about it is kept from then on.
constexpr uint32_t kTableHandedOut = 0x200;
constexpr uint32_t kPrivateFlags = kDeferredAttributes | kAbsenceReliedOn | kTableHandedOut;

// The mark of an obex that is its record alone (see above).
constexpr uintptr_t kRecordOnlyTag = 1;

struct Keys {
    t_symbol *attributes, *patcher, *box, *time, *scheduler, *dumpout, *all;
};
const Keys &keys() {
    static const Keys k{gensym("attributes"), gensym("#P"), gensym("#B"), gensym("time"),
                        gensym("#S"),         gensym("dumpout"), gensym("all")};
    return k;
}

bool isRecordOnly(const t_obex *o) { return (reinterpret_cast<uintptr_t>(o) & kRecordOnlyTag) != 0; }
// The table of an obex, or null while it is its record alone: the table
// calls answer null as an empty table (nothing found, nothing removed).
t_hashtab *tableOf(t_obex *o) { return isRecordOnly(o) ? nullptr : reinterpret_cast<t_hashtab *>(o); }
t_obex_record *recordOf(t_obex *o) {
    if (!o) return nullptr;
    if (isRecordOnly(o)) return reinterpret_cast<t_obex_record *>(reinterpret_cast<uintptr_t>(o) & ~kRecordOnlyTag);
    return static_cast<t_obex_record *>(reinterpret_cast<t_hashtab *>(o)->reserved);
}
t_obex *recordOnlyObex(t_obex_record *r) {
    return reinterpret_cast<t_obex *>(reinterpret_cast<uintptr_t>(r) | kRecordOnlyTag);
}

// Sets record flags; a kept answer about the own table is given up when it
// was relied on. Sequentially consistent, as the mark itself: either the
// mark is seen here, or it came after and the lookup behind it sees what
// this change did.
void setFlagsAndForget(t_obex_record *r, uint32_t f) {
    std::atomic_ref<uint32_t> flags(r->flags);
    if ((flags.load(std::memory_order_seq_cst) & f) == f) return;
    if (flags.fetch_or(f, std::memory_order_seq_cst) & kAbsenceReliedOn) attributeStateChanged();
}

// An instance of x's class may hold attributes of its own from now on:
// marked before the obex holds them, so a thread that sees them sees the
// mark too.
void markInstancesHoldAttributes(t_object *x) {
    t_class *c = classOf(x);
    if (!c) return;
    std::atomic_ref<uint8_t> mark(c->instances_hold_attributes);
    if (!mark.load(std::memory_order_relaxed)) mark.store(1, std::memory_order_seq_cst);
}

// Whether an obex being given to an object may hold attributes already:
// a table without a record is read by name, so anything may be stored
// into it later.
bool obexMayHoldAttributesNow(t_obex *o) {
    if (!o) return false;
    t_obex_record *r = recordOf(o);
    return !r || r->attributes || (regFlags(r) & kDeferredAttributes);
}

void forgetKeptAbsences(t_obex_record *r) {
    if (r && (std::atomic_ref<uint32_t>(r->flags).load(std::memory_order_seq_cst) & kAbsenceReliedOn))
        attributeStateChanged();
}

// The record field of a key that lives in the record, or null.
t_object **recordField(t_obex_record *r, t_symbol *key) {
    const Keys &k = keys();
    if (key == k.attributes) return &r->attributes;
    if (key == k.patcher) return &r->patcher;
    if (key == k.box) return &r->box;
    if (key == k.time) return &r->time;
    if (key == k.scheduler) return &r->scheduler;
    return nullptr;
}
bool recordOnly(t_symbol *key) {
    const Keys &k = keys();
    return key == k.patcher || key == k.box || key == k.scheduler;
}

t_obex **slotOf(t_object *x) {
    t_class *c = classOf(x);
    if (!c) return nullptr;
    if (c->obex_offset > 0) {
        if (uint64_t(c->obex_offset) + sizeof(void *) > uint64_t(c->instance_size)) return nullptr;
        return reinterpret_cast<t_obex **>(reinterpret_cast<char *>(x) + c->obex_offset);
    }
    if (c->obex_offset < 0 || c->header_only) return nullptr;
    auto *inlet = static_cast<InletHead *>(x->o_inlet);
    return inlet && isLiveObject(inlet) ? &inlet->obex : nullptr;
}

bool hasPlace(t_object *x) {
    t_class *c = classOf(x);
    return c && (c->obex_offset > 0 || (c->obex_offset == 0 && !c->header_only));
}

// The obex of an object known live, or null.
t_obex *obexOfLive(t_object *x) {
    t_obex **slot = slotOf(x);
    return slot ? *slot : nullptr;
}

// The attributes entry of an obex without a record: its table holds it.
t_object *attributesInTable(t_obex *o) {
    t_object *v = nullptr;
    hashtab_lookup(tableOf(o), keys().attributes, &v);
    return v;
}

t_obex *find(void *p) {
    auto *x = static_cast<t_object *>(p);
    return isLiveObject(x) ? obexOfLive(x) : nullptr;
}

// Clears the mark; true for the one caller that saw it set.
bool takeDeferred(t_obex_record *r) {
    return r && (regFlags(r) & kDeferredAttributes) &&
           (std::atomic_ref<uint32_t>(r->flags).fetch_and(~kDeferredAttributes, std::memory_order_acq_rel) &
            kDeferredAttributes);
}

// One object's deferred attributes are made at a time, and marked made
// only then: another thread looking for them meanwhile waits and finds
// them, and the lookups of the making itself (on this thread) pass.
std::recursive_mutex &deferredMaking() {
    static auto *const m = new std::recursive_mutex;
    return *m;
}
thread_local const t_object *makingDeferredOf = nullptr;

void makeDeferred(t_object *x, t_obex_record *r) {
    std::lock_guard<std::recursive_mutex> g(deferredMaking());
    if (makingDeferredOf == x || !(regFlags(r) & kDeferredAttributes)) return;
    const t_object *outer = makingDeferredOf;
    makingDeferredOf = x;
    if (auto make = objectServices().makeDeferredAttributes) make(x);
    makingDeferredOf = outer;
    takeDeferred(r);
    forgetKeptAbsences(r);
}

inline void makeDeferredIfMarked(t_object *x, t_obex_record *r) {
    if (r && (regFlags(r) & kDeferredAttributes)) makeDeferred(x, r);
}

// A new obex: its record alone (see the top of this file).
t_obex *makeObex() {
    auto *r = reinterpret_cast<t_obex_record *>(sysmem_newptrclear(sizeof(t_obex_record)));
    if (!r) return nullptr;
    r->notify_method = reinterpret_cast<method>(kNotifyNotLookedUp);
    r->retain_count = 1;
    return recordOnlyObex(r);
}

void freeRecordOnly(t_obex *o) { sysmem_freeptr(recordOf(o)); }

// An own attribute table stored into an obex that is its record alone stays
// in the record: the obex's table, which would hold the same pointer once
// more, is made when the obex needs it (tableMadeOf), with that entry first,
// where the store would have put it. Start-up gives some three thousand class
// attributes attributes of their own; each took a second table, its slot
// list and its entry for it. The field of such an obex is read and written
// under this lock by the store, the chuck and the table's making, so that a
// table made on another thread holds what the record holds.
std::mutex &recordAttributesLock() {
    static auto *const m = new std::mutex;
    return *m;
}

// As the table would free the value it held under a key given a new one.
void freeReplacedAttributes(t_object *old, t_object *now) {
    if (old && old != now && isLiveObject(old)) freeobject(old);
}

// Stores an owned attributes table into the record of an obex that is its
// record alone; false, with nothing done, when the obex has its table.
bool storeAttributesInRecordAlone(t_object *x, t_object *val) {
    t_obex **slot = slotOf(x);
    if (!slot) return false;
    t_obex_record *r;
    t_object *old;
    {
        std::lock_guard<std::mutex> g(recordAttributesLock());
        t_obex *o = std::atomic_ref<t_obex *>(*slot).load(std::memory_order_acquire);
        if (!o || !isRecordOnly(o)) return false;
        r = recordOf(o);
        old = r->attributes;
        r->attributes = val;
    }
    forgetKeptAbsences(r);
    freeReplacedAttributes(old, val);
    return true;
}

// Takes the attributes table out of the record of an obex that is its
// record alone, as a chuck of the table's entry would; false when there
// is no such entry to take.
bool chuckAttributesFromRecordAlone(t_object *x) {
    t_obex **slot = slotOf(x);
    if (!slot) return false;
    std::lock_guard<std::mutex> g(recordAttributesLock());
    t_obex *o = std::atomic_ref<t_obex *>(*slot).load(std::memory_order_acquire);
    if (!o || !isRecordOnly(o) || !recordOf(o)->attributes) return false;
    recordOf(o)->attributes = nullptr;
    return true;
}

// The table of a live object's obex, made around its record when the obex
// is its record alone; null when the object has no obex or without memory.
// Two threads may make it at once: one table wins the place, the other is
// freed, and both callers get the winner.
t_hashtab *tableMadeOf(t_object *x) {
    t_obex **slot = slotOf(x);
    if (!slot) return nullptr;
    std::atomic_ref<t_obex *> place(*slot);
    t_obex *o = place.load(std::memory_order_acquire);
    if (!o) return nullptr;
    if (!isRecordOnly(o)) return tableOf(o);
    t_hashtab *t = hashtab_new(3);
    if (!t) return nullptr;
    t_obex_record *r = recordOf(o);
    t->reserved = r;
    t_symbol *attributes = keys().attributes;
    bool won = false;
    {
        std::lock_guard<std::mutex> g(recordAttributesLock());
        // The attributes table the record alone held is the table's first
        // key, as it was the first stored (any other store made the table).
        t_object *held = r->attributes;
        if (!held || tessel::kernel::hashtabStoreNew(t, attributes, held, 0) == KERNEL_ERR_NONE) {
            won = place.compare_exchange_strong(o, reinterpret_cast<t_obex *>(t), std::memory_order_acq_rel);
            // The entry stays the record's holder's when the table goes.
            if (!won && held) hashtab_chuckkey(t, attributes);
        } else {
            o = nullptr; // no memory for the entry: no table
        }
    }
    if (won) return t;
    // Freed outside the lock: a free method never runs under it.
    t->reserved = nullptr;
    freeobject(reinterpret_cast<t_object *>(t));
    return o ? tableOf(o) : nullptr;
}

// The obex container: an inlet-shaped stand-in that holds the obex of an
// object without inlets. Freed, it unlinks itself from its owner's list.
t_class *containerClass = nullptr;

void containerFree(InletHead *c) {
    if (!c->owner || !isLiveObject(c->owner)) return;
    auto **link = reinterpret_cast<InletHead **>(&c->owner->o_inlet);
    while (*link && *link != c) link = reinterpret_cast<InletHead **>(&(*link)->next);
    if (*link == c) *link = static_cast<InletHead *>(c->next);
}

t_class *obexContainerClass() {
    if (!containerClass) {
        t_class *k = class_new("obex_container", nullptr, reinterpret_cast<method>(containerFree),
                               int32_t(sizeof(InletHead)), nullptr, 0);
        if (!k) return nullptr;
        k->header_only = 1;
        class_register(gensym("nobox"), k);
        containerClass = k;
    }
    return containerClass;
}

t_hashtab *categoryTable(t_object *x, t_symbol *category, bool create) {
    void *table = nullptr;
    object_obex_lookup(x, category, &table);
    if (table || !create) return static_cast<t_hashtab *>(table);
    t_hashtab *t = hashtab_new(0);
    if (!t) return nullptr;
    if (object_obex_store(x, category, t) != KERNEL_ERR_NONE) {
        freeobject(reinterpret_cast<t_object *>(t));
        return nullptr;
    }
    return t;
}

} // namespace

namespace tessel::object {

bool obexHasPlace(t_object *x) { return hasPlace(x); }

t_obex_record *obexRecordOfLiveObject(t_object *x) {
    t_obex **slot = slotOf(x);
    return slot ? recordOf(*slot) : nullptr;
}

void obexPrefetch(t_object *x) {
    t_obex **slot = slotOf(x);
    if (!slot || !*slot) return;
    // The record, and the table's header and slots when it has one.
    if (t_hashtab *t = tableOf(*slot)) tessel::kernel::prefetchBytes(t, 2 * tessel::kernel::kCacheLineBytes);
    tessel::kernel::prefetchBytes(recordOf(*slot), sizeof(t_obex_record));
}

t_object *obexAttributeTableFor(t_object *x, t_symbol *name) {
    // x is live (the caller asked): only the slot is read here.
    t_obex *o = obexOfLive(x);
    if (!o) return nullptr;
    if (t_obex_record *r = recordOf(o)) return obexAttributeTableOfRecord(x, r, name);
    return attributesInTable(o);
}

t_object *obexAttributeTable(t_object *x) { return obexAttributeTableFor(x, nullptr); }

t_object *obexAttributeTableFor(t_object *x, t_symbol *name, t_obex_record **relied) {
    *relied = nullptr;
    // x is live (the caller asked): only the slot is read here.
    t_obex *o = obexOfLive(x);
    if (!o) return nullptr;
    t_obex_record *r = recordOf(o);
    if (!r) return attributesInTable(o);
    std::atomic_ref<uint32_t> flags(r->flags);
    const uint32_t f = flags.load(std::memory_order_seq_cst);
    // Without a table the look is cheap, and most objects have none: they
    // are not marked.
    if ((f & (kDeferredAttributes | kTableHandedOut)) || !r->attributes) return obexAttributeTableOfRecord(x, r, name);
    // Marked before the caller reads the counter and looks: a change made
    // meanwhile either sees the mark and moves the counter, or came first
    // and is seen by the look. A deferral or a hand-out that raced the mark
    // is seen here.
    if ((f & kAbsenceReliedOn) ||
        !(flags.fetch_or(kAbsenceReliedOn, std::memory_order_seq_cst) & (kDeferredAttributes | kTableHandedOut)))
        *relied = r;
    return obexAttributeTableOfRecord(x, r, name);
}

t_object *obexAttributeTableOfRecord(t_object *x, t_obex_record *r, t_symbol *name) {
    if (regFlags(r) & kDeferredAttributes) {
        auto named = objectServices().defersAttributeNamed;
        if (!name || !named || named(x, name)) makeDeferred(x, r);
    }
    return r->attributes;
}

bool obexAttributeTableStandsFor(t_object *x, t_symbol *const *names, int count, t_object **table) {
    *table = nullptr;
    for (int i = 0; i < count; ++i)
        if (!names[i]) return false;
    // x is live (the caller asked): only the slot is read here.
    t_obex *o = obexOfLive(x);
    if (!o) return true;
    t_obex_record *r = recordOf(o);
    if (!r) {
        *table = attributesInTable(o);
        return true;
    }
    if (regFlags(r) & kDeferredAttributes) {
        auto named = objectServices().defersAttributeNamed;
        if (!named) return false;
        for (int i = 0; i < count; ++i)
            if (named(x, names[i])) return false;
    }
    *table = r->attributes;
    return true;
}

void obexOwnAttributesChanged(t_object *x) {
    forgetKeptAbsences(recordOf(obexOfLive(x)));
}

t_object *obexAttributeTableAsItStands(t_object *x, bool *deferred) {
    if (deferred) *deferred = false;
    t_obex *o = obexOfLive(x);
    if (!o) return nullptr;
    if (t_obex_record *r = recordOf(o)) {
        if (deferred) *deferred = (regFlags(r) & kDeferredAttributes) != 0;
        return r->attributes;
    }
    return attributesInTable(o);
}

bool obexDeferAttributes(t_object *x) {
    t_obex_record *r = obexEnforceRecord(x);
    if (!r) return false;
    // No kept answer is read while the mark stands, and the making forgets
    // them: a box, asked about as it is made and deferred after, keeps the
    // counter where it was.
    markInstancesHoldAttributes(x);
    regFlagsSet(r, kDeferredAttributes);
    return true;
}

bool obexDefersAttributes(t_object *x) {
    t_obex_record *r = recordOf(find(x));
    return r && (regFlags(r) & kDeferredAttributes);
}

bool obexMayHoldAttributes(t_object *x) {
    // Most selectors asked of an object without attributes reach here: its
    // class's mark answers them without a read of the obex, a record
    // apart from the object.
    t_class *c = classOf(x);
    if (!c || !std::atomic_ref<uint8_t>(c->instances_hold_attributes).load(std::memory_order_seq_cst)) return false;
    // x is live (the caller asked): only the slot is read here.
    t_obex *o = obexOfLive(x);
    if (!o) return false;
    if (t_obex_record *r = recordOf(o)) return r->attributes || (regFlags(r) & kDeferredAttributes);
    return attributesInTable(o) != nullptr;
}

void obexMakeDeferredAttributes(t_object *x) { makeDeferredIfMarked(x, recordOf(find(x))); }

bool obexTakeDeferredAttributes(t_object *x) { return takeDeferred(recordOf(find(x))); }

void obexTeardown(t_object *x) {
    t_obex *o = obexOfLive(x);
    if (!o) return;
    if (!isRecordOnly(o) && !isLiveObject(o)) {
        char text[64];
        snprintf(text, sizeof text, "object_obex_free: %lx: bad obex object", (unsigned long)(uintptr_t)o);
        tessel::platform::debugOutput(text);
        return;
    }
    // Every record is a block of its own, made with its obex (the table's
    // spare pointer is ours alone), and goes with it.
    t_obex_record *r = recordOf(o);
    if (r) {
        // The object's address, and the record's, may be a new object's.
        forgetKeptAbsences(r);
        if (takeDeferred(r))
            if (auto drop = objectServices().dropDeferredAttributes) drop(x);
        if (r->attached_count > 0) {
            if (tessel::kernel::diagnosticsOn())
                postMessage("warning: object %p was freed but was still attached to %d registered object(s)",
                            static_cast<void *>(x), int(r->attached_count));
            detachFromAllServers(x);
        }
    }
    // The detaching may have made the table: the place is read again.
    t_obex **slot = slotOf(x);
    t_hashtab *t = slot ? tableOf(*slot) : nullptr;
    if (!t) {
        if (slot) *slot = nullptr;
        // An attributes table the record alone held goes as the table's
        // entry would have, before the record.
        if (r && r->attributes) {
            t_object *attributes = r->attributes;
            r->attributes = nullptr;
            if (isLiveObject(attributes)) freeobject(attributes);
        }
        sysmem_freeptr(r);
        return;
    }
    t->reserved = nullptr;
    // The values the table does not own are taken out before it frees the
    // rest; most obexes hold nothing in their table (the patcher and the box
    // live in the record), and a chuck of an empty table finds nothing.
    if (hashtab_getsize(t) > 0) {
        const Keys &k = keys();
        hashtab_chuckkey(t, k.dumpout);
        hashtab_chuckkey(t, k.patcher);
        hashtab_chuckkey(t, k.box);
    }
    freeobject(reinterpret_cast<t_object *>(t));
    // The slot may have moved (a free function replaced the first inlet).
    if (t_obex **now = slotOf(x)) *now = nullptr;
    // The record goes after the table's values, whose free functions may
    // still read it.
    sysmem_freeptr(r);
}

void obexMarkFlags(t_object *x, uint32_t flags) {
    // Any thread may mark an object (a deferred call, a clock) while its
    // registry bits change on another: one atomic or loses neither.
    if (t_obex_record *r = obexEnforceRecord(x)) regFlagsSet(r, flags);
}

t_obex_record *obexEnforceRecord(void *p) {
    auto *x = static_cast<t_object *>(p);
    return isLiveObject(x) ? recordOf(obexEnforceOfLive(x)) : nullptr;
}

void cloneInstanceAttributes(t_object *src, t_object *copy) {
    t_obex_record *r = recordOf(find(src));
    makeDeferredIfMarked(src, r);
    auto *attrs = r ? reinterpret_cast<t_hashtab *>(r->attributes) : nullptr;
    if (!attrs || hashtab_getsize(attrs) < 1) return;
    auto *mine = categoryTable(copy, keys().attributes, true);
    if (!mine) return;
    int32_t count = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(attrs, &count, &names);
    for (int32_t i = 0; i < count; ++i) {
        t_object *attr = nullptr;
        if (hashtab_lookup(attrs, names[i], &attr) != KERNEL_ERR_NONE || !attr) continue;
        if (t_object *clone = object_clone(attr)) hashtab_store(mine, names[i], clone);
    }
    sysmem_freeptr(names);
}

t_messlist *objectOwnMethodEntryFromObex(t_object *x, t_symbol *s) {
    void *methods = nullptr;
    if (object_obex_lookup(x, gensym("methods"), &methods) != KERNEL_ERR_NONE || !methods) return nullptr;
    t_object *mo = nullptr;
    if (hashtab_lookup(static_cast<t_hashtab *>(methods), s, &mo) != KERNEL_ERR_NONE || !isLiveObject(mo))
        return nullptr;
    return &reinterpret_cast<MethodObject *>(mo)->entry;
}

t_obex **inletObexSlot(void *inlet) { return &static_cast<InletHead *>(inlet)->obex; }

} // namespace tessel::object

// The whole table goes out: the deferred attributes are made first, and
// the table itself when the obex is its record alone.
t_obex *object_obex_get(void *x) {
    t_obex *o = find(x);
    if (!o) return nullptr;
    makeDeferredIfMarked(static_cast<t_object *>(x), recordOf(o));
    return reinterpret_cast<t_obex *>(tableMadeOf(static_cast<t_object *>(x)));
}

namespace {

t_max_err obexSetSneakyOfLive(t_object *x, t_obex *obex);

// object_obex_set for an object known live: a new object's obex is set
// without asking the registry again.
t_max_err obexSetOfLive(t_object *x, t_obex *obex) {
    t_class *c = classOf(x);
    if (c->obex_offset > 0) {
        t_obex **slot = slotOf(x);
        if (!slot) return KERNEL_ERR_GENERIC;
        if (*slot != obex) forgetKeptAbsences(recordOf(*slot));
        if (obexMayHoldAttributesNow(obex)) markInstancesHoldAttributes(x);
        *slot = obex;
        return KERNEL_ERR_NONE;
    }
    if (c->header_only) return KERNEL_ERR_GENERIC;
    return obexSetSneakyOfLive(x, obex);
}

} // namespace

t_max_err object_obex_set(void *p, t_obex *obex) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    return obexSetOfLive(x, obex);
}

t_obex *object_obex_enforce(void *p) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x) || !obexEnforceOfLive(x)) return nullptr;
    return reinterpret_cast<t_obex *>(tableMadeOf(x));
}

t_obex *tessel::object::obexEnforceOfLive(t_object *x) {
    t_obex **slot = slotOf(x);
    if (slot && *slot) return *slot;
    if (!hasPlace(x)) return nullptr;
    t_obex *o = makeObex();
    if (!o) return nullptr;
    if (obexSetOfLive(x, o) != KERNEL_ERR_NONE) {
        freeRecordOnly(o);
        return nullptr;
    }
    return o;
}

t_max_err object_obex_lookup(void *x, t_symbol *key, void *val) {
    auto **out = static_cast<void **>(val);
    if (!out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    t_obex *o = find(x);
    if (!o) return KERNEL_ERR_GENERIC;
    if (t_obex_record *r = recordOf(o)) {
        if (t_object **field = recordField(r, key)) {
            if (key == keys().attributes) {
                makeDeferredIfMarked(static_cast<t_object *>(x), r);
                setFlagsAndForget(r, kTableHandedOut);
            }
            *out = *field;
            return KERNEL_ERR_NONE;
        }
    }
    t_object *v = nullptr;
    t_max_err err = hashtab_lookup(tableOf(o), key, &v);
    *out = v;
    return err;
}

t_max_err object_obex_lookupsym(void *x, t_symbol *key, t_symbol **val) { return object_obex_lookup(x, key, val); }
t_max_err object_obex_lookuplong(void *x, t_symbol *key, t_atom_long *val) {
    return object_obex_lookup(x, key, val);
}

t_max_err object_obex_storeflags(void *p, t_symbol *key, void *val, int32_t flags) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    return obexStoreOfLive(x, key, val, flags);
}

t_max_err tessel::object::obexStoreOfLive(t_object *x, t_symbol *key, void *val, int32_t flags) {
    t_obex *o = obexEnforceOfLive(x);
    if (!o || !key) return KERNEL_ERR_GENERIC;
    if (key == keys().attributes) {
        makeDeferredIfMarked(static_cast<t_object *>(x), recordOf(o));
        markInstancesHoldAttributes(x);
        if (flags == 0 && storeAttributesInRecordAlone(x, static_cast<t_object *>(val))) return KERNEL_ERR_NONE;
    }
    t_max_err err = KERNEL_ERR_NONE;
    if (!recordOnly(key)) {
        t_hashtab *t = tableMadeOf(x);
        if (!t) return KERNEL_ERR_GENERIC;
        err = hashtab_storeflags(t, key, static_cast<t_object *>(val), flags);
    }
    // A value the table could not take stays the caller's (who may free it
    // at once): the record must not point at it either.
    if (err != KERNEL_ERR_NONE) return err;
    if (t_obex_record *r = recordOf(o)) {
        if (t_object **field = recordField(r, key)) *field = static_cast<t_object *>(val);
        if (key == keys().attributes) forgetKeptAbsences(r);
    }
    return err;
}

t_max_err object_obex_store(void *x, t_symbol *key, void *val) { return object_obex_storeflags(x, key, val, 0); }
t_max_err object_obex_storesym(void *x, t_symbol *key, t_symbol *val) {
    return object_obex_storeflags(x, key, val, COLLFLAG_DATA);
}
t_max_err object_obex_storelong(void *x, t_symbol *key, t_atom_long val) {
    return object_obex_storeflags(x, key, reinterpret_cast<void *>(intptr_t(val)), COLLFLAG_DATA);
}

t_max_err object_obex_chuck(void *x, t_symbol *key) {
    t_obex *o = find(x);
    if (!o) return KERNEL_ERR_GENERIC;
    if (key == keys().attributes) {
        makeDeferredIfMarked(static_cast<t_object *>(x), recordOf(o));
        if (chuckAttributesFromRecordAlone(static_cast<t_object *>(x))) return KERNEL_ERR_NONE;
    }
    if (t_obex_record *r = recordOf(o))
        if (t_object **field = recordField(r, key)) *field = nullptr;
    if (recordOnly(key)) return KERNEL_ERR_NONE;
    return hashtab_chuckkey(tableOf(o), key);
}

t_max_err object_obex_dumpout(void *x, t_symbol *s, int32_t argc, t_atom *argv) {
    void *out = nullptr;
    t_max_err err = object_obex_lookup(x, keys().dumpout, &out);
    if (err != KERNEL_ERR_NONE) return err;
    if (!out) return KERNEL_ERR_GENERIC;
    // A send carries at most INT16_MAX atoms: a longer message is refused
    // aloud rather than cut to the count that wraps through 16 bits.
    if (argc > INT16_MAX) {
        postError("object_obex_dumpout: message of %ld atoms is too long to send", long(argc));
        return KERNEL_ERR_GENERIC;
    }
    // An outlet answers every selector by sending it on.
    typedmess(static_cast<t_object *>(out), s, int16_t(argc < 0 ? 0 : argc), argv);
    return KERNEL_ERR_NONE;
}

void object_obex_free(void *) {}

void object_obex_quickref(void *, int32_t *, t_symbol **) { postWarning("object_obex_quickref obsolete"); }

t_max_err object_obex_set_sneaky(void *p, t_obex *obex) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    return obexSetSneakyOfLive(x, obex);
}

namespace {

t_max_err obexSetSneakyOfLive(t_object *x, t_obex *obex) {
    if (!x->o_inlet) {
        if (!obex) return KERNEL_ERR_NONE;
        t_class *k = obexContainerClass();
        auto *c = k ? static_cast<InletHead *>(object_alloc(k)) : nullptr;
        if (!c) return KERNEL_ERR_GENERIC;
        c->owner = x;
        x->o_inlet = c;
    }
    auto *first = static_cast<InletHead *>(x->o_inlet);
    if (!first->obex || !obex) {
        if (first->obex != obex) forgetKeptAbsences(recordOf(first->obex));
        if (obexMayHoldAttributesNow(obex)) markInstancesHoldAttributes(x);
        first->obex = obex;
        return KERNEL_ERR_NONE;
    }
    objectError(nullptr, "object_obex_set_sneaky: already existing outlet object %s for %s",
                object_classname(first)->s_name, object_classname(x)->s_name);
    return KERNEL_ERR_GENERIC;
}

} // namespace

t_max_err object_sticky(t_object *x, t_symbol *category, t_symbol *name, t_object *value) {
    if (!x || !category || !name || !value) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *t = categoryTable(x, category, true);
    if (!t) return KERNEL_ERR_GENERIC;
    // A value the table could not take stays the caller's, who is told.
    return hashtab_store(t, name, value) == KERNEL_ERR_NONE ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err object_sticky_clear(t_object *x, t_symbol *category, t_symbol *name) {
    if (!category) return KERNEL_ERR_GENERIC;
    if (name && name != keys().all) {
        t_hashtab *t = categoryTable(x, category, false);
        if (!t) return KERNEL_ERR_GENERIC;
        return hashtab_delete(t, name);
    }
    t_obex *o = find(x);
    if (!o) return KERNEL_ERR_GENERIC;
    // An attributes table the record alone holds is the table's entry.
    if (category == keys().attributes && isRecordOnly(o) && recordOf(o)->attributes)
        return hashtab_delete(tableMadeOf(x), category);
    return hashtab_delete(tableOf(o), category);
}

t_obex_record *object_obex_getreginfo(void *x) { return recordOf(find(x)); }

uint32_t object_obex_getregflags(void *x) {
    t_obex_record *r = recordOf(find(x));
    return r ? regFlags(r) & ~kPrivateFlags : 0;
}

t_max_err object_obex_getregname(void *x, t_symbol **ns, t_symbol **name) {
    t_obex_record *r = recordOf(find(x));
    if (!r) return KERNEL_ERR_GENERIC;
    if (ns) *ns = regLoad(r->reg_namespace);
    if (name) *name = regLoad(r->reg_name);
    return KERNEL_ERR_NONE;
}

t_max_err object_obex_setregname(void *x, t_symbol *ns, t_symbol *name) {
    t_obex_record *r = recordOf(find(x));
    if (!r) return KERNEL_ERR_GENERIC;
    regStore(r->reg_namespace, ns);
    regStore(r->reg_name, name);
    return KERNEL_ERR_NONE;
}

t_max_err object_obex_setregistered(void *x, int32_t on) {
    t_obex_record *r = recordOf(find(x));
    if (!r) return KERNEL_ERR_GENERIC;
    if (on) {
        regFlagsSet(r, OBEX_FLAG_REGISTERED);
    } else {
        regFlagsClear(r, OBEX_FLAG_REGISTERED);
        regStore(r->reg_record, static_cast<void *>(nullptr));
    }
    return KERNEL_ERR_NONE;
}

t_max_err object_obex_setattached(void *x, int32_t on) {
    t_obex_record *r = recordOf(find(x));
    if (!r) return KERNEL_ERR_GENERIC;
    if (on) regFlagsSet(r, OBEX_FLAG_HAS_CLIENTS);
    else regFlagsClear(r, OBEX_FLAG_HAS_CLIENTS);
    return KERNEL_ERR_NONE;
}

t_max_err object_obex_setconsoleref(void *x) {
    t_obex_record *r = recordOf(find(x));
    if (!r) return KERNEL_ERR_GENERIC;
    regFlagsSet(r, OBEX_FLAG_CONSOLE_REF);
    return KERNEL_ERR_NONE;
}

method object_obex_getnotifymethod(void *x) {
    return tessel::object::notifyMethodOf(static_cast<t_object *>(x), recordOf(find(x)));
}

method tessel::object::notifyMethodOf(t_object *x, t_obex_record *r) {
    auto none = reinterpret_cast<method>(method_false);
    // Notifiers on several threads may fill the cache at once: each finds
    // the same method, and an atomic store makes the race harmless.
    if (r) {
        method cached = regLoad(r->notify_method);
        if (cached != reinterpret_cast<method>(kNotifyNotLookedUp)) return cached;
    }
    static t_symbol *const sNotify = gensym("notify");
    method m = object_getmethod(x, sNotify);
    if (m == none) m = nullptr;
    if (r) regStore(r->notify_method, m);
    return m;
}

t_max_err obex_notify_client(t_object *client, t_obex_notification *n) {
    if (!n) return KERNEL_ERR_NONE;
    method f = object_obex_getnotifymethod(client);
    if (!f) return KERNEL_ERR_NONE;
    return t_max_err(intptr_t(reinterpret_cast<void *(*)(void *, t_symbol *, t_symbol *, void *, void *)>(f)(
        client, n->sender_name, n->msg, n->sender, n->data)));
}
