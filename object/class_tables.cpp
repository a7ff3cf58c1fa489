// Keyed tables of the class model, all kernel hash tables: the namespace
// table (namespace symbol -> class table), each class table (class name ->
// class record, as data), and each class's extras. Tables are never freed.
#include "object/class_tables.h"


#include <atomic>
#include <mutex>

#include "kernel/char_class.h"
#include "kernel/hashtab.h"
#include "kernel/memory.h"
#include "kernel/thread_block.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/object/object.h"

namespace tessel::object {

namespace {

// Published once with release order; read with acquire by lookups on any
// thread.
std::atomic<t_hashtab *> namespaceTable{nullptr};
// A registration is a lookup and a store: both under this lock, so two
// threads cannot register one name twice.
std::mutex registrationLock;

t_hashtab *table() { return namespaceTable.load(std::memory_order_acquire); }

// What a thread found last: the class table of a namespace, and the
// answers of class lookups (see namespaceLookup). One block per thread, so
// the library's static thread-local storage grows by no more than a pointer.
struct Answers {
    t_symbol *lastNs = nullptr;
    t_hashtab *lastTable = nullptr;
    static constexpr size_t kCount = 16;
    struct Answer {
        t_hashtab *ct = nullptr;
        t_symbol *name = nullptr;
        uint32_t stamp = 0;
        t_class *c = nullptr;
    };
    Answer answers[kCount];
};

t_hashtab *classTable(t_symbol *ns, bool create) {
    t_hashtab *t = table();
    if (!t) return nullptr;
    // A namespace's class table, once made, stays its table for good: the
    // one found last is kept per thread (a load asks for "box" and "nobox"
    // some 40,000 times).
    Answers *kept = tessel::kernel::threadBlock<Answers>();
    if (kept && ns && ns == kept->lastNs) return kept->lastTable;
    t_object *found = nullptr;
    if (hashtab_lookup(t, ns, &found) == KERNEL_ERR_NONE && found) {
        if (kept) {
            kept->lastNs = ns;
            kept->lastTable = reinterpret_cast<t_hashtab *>(found);
        }
        return reinterpret_cast<t_hashtab *>(found);
    }
    if (!create) return nullptr;
    std::lock_guard<std::mutex> g(registrationLock);
    if (hashtab_lookup(t, ns, &found) == KERNEL_ERR_NONE && found) return reinterpret_cast<t_hashtab *>(found);
    t_hashtab *ct = hashtab_new(0);
    if (!ct) return nullptr;
    if (hashtab_store(t, ns, reinterpret_cast<t_object *>(ct)) != KERNEL_ERR_NONE) {
        object_free(ct);
        return nullptr;
    }
    return ct;
}

} // namespace

bool classNamespacesInit() {
    std::lock_guard<std::mutex> g(registrationLock);
    if (namespaceTable.load(std::memory_order_relaxed)) return true;
    t_hashtab *t = hashtab_new(0);
    if (!t) return false;
    namespaceTable.store(t, std::memory_order_release);
    return true;
}

bool classNamespacesReady() { return table() != nullptr; }

t_hashtab *namespaceClassTable(t_symbol *ns, bool create) { return classTable(ns, create); }

t_class *namespaceLookup(t_symbol *ns, t_symbol *name) {
    t_hashtab *ct = classTable(ns, false);
    if (!ct) return nullptr;
    // A class table holds hundreds of names, more than its slots' lookup
    // records cover, so most lookups took the slot's lock and walked its
    // list (a load asks 40,000 times). The answers of the names asked last
    // are kept per thread with their slot's change count: class tables are
    // never freed, and any change to the slot moves the count.
    uint32_t stamp = 0;
    const bool stable = tessel::kernel::hashtabSlotStamp(ct, name, &stamp);
    Answers *kept = stable ? tessel::kernel::threadBlock<Answers>() : nullptr;
    Answers::Answer *pair = nullptr;
    if (kept) {
        // Two places a name may be kept in, the one used last first.
        pair = &kept->answers[((reinterpret_cast<uintptr_t>(name) >> 4) % (Answers::kCount / 2)) * 2];
        for (int i = 0; i < 2; ++i)
            if (pair[i].ct == ct && pair[i].name == name && pair[i].stamp == stamp) return pair[i].c;
    }
    t_object *c = nullptr;
    t_class *found = hashtab_lookup(ct, name, &c) == KERNEL_ERR_NONE ? reinterpret_cast<t_class *>(c) : nullptr;
    // Kept only when no change to the slot began or ended around the lookup.
    uint32_t after = 0;
    if (pair && tessel::kernel::hashtabSlotStamp(ct, name, &after) && after == stamp) {
        if (pair[0].name != name) pair[1] = pair[0];
        pair[0] = {ct, name, stamp, found};
    }
    return found;
}

t_class *namespaceLookupCaseFree(t_symbol *ns, const char *name) {
    t_hashtab *ct = classTable(ns, false);
    if (!ct) return nullptr;
    int32_t count = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(ct, &count, &names);
    t_class *found = nullptr;
    for (int32_t i = 0; i < count && !found; ++i) {
        if (!tessel::kernel::equalsIgnoringCase(names[i]->s_name, name)) continue;
        t_object *c = nullptr;
        if (hashtab_lookup(ct, names[i], &c) == KERNEL_ERR_NONE && c) found = reinterpret_cast<t_class *>(c);
    }
    sysmem_freeptr(names);
    return found;
}

t_max_err namespaceStore(t_symbol *ns, t_symbol *name, t_class *c) {
    t_hashtab *ct = classTable(ns, true);
    if (!ct) return KERNEL_ERR_OUT_OF_MEM;
    std::lock_guard<std::mutex> g(registrationLock);
    t_object *old = nullptr;
    if (hashtab_lookup(ct, name, &old) == KERNEL_ERR_NONE && old) return KERNEL_ERR_DUPLICATE;
    return hashtab_storeflags(ct, name, reinterpret_cast<t_object *>(c), COLLFLAG_DATA);
}

bool namespaceEnsure(t_symbol *ns) { return classTable(ns, true) != nullptr; }

std::vector<t_class *> namespaceClasses(t_symbol *ns) {
    std::vector<t_class *> out;
    t_hashtab *ct = classTable(ns, false);
    if (!ct) return out;
    int32_t count = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(ct, &count, &names);
    for (int32_t i = 0; i < count; ++i) {
        t_object *c = nullptr;
        if (hashtab_lookup(ct, names[i], &c) == KERNEL_ERR_NONE && c) out.push_back(reinterpret_cast<t_class *>(c));
    }
    sysmem_freeptr(names);
    return out;
}

namespace detail {
std::atomic<uint64_t> classExtrasCounter{1};
}

namespace {

// After the change: a reader that drew its answer before it holds an
// older number.
void extrasChanged() { detail::classExtrasCounter.fetch_add(1, std::memory_order_acq_rel); }

} // namespace

t_max_err classExtraStore(t_class *c, t_symbol *key, void *value, int32_t flags) {
    if (!c || !key) return KERNEL_ERR_INVALID_PTR;
    if (!c->extras) {
        c->extras = hashtab_new(0);
        if (!c->extras) return KERNEL_ERR_OUT_OF_MEM;
    }
    t_max_err err = hashtab_storeflags(c->extras, key, static_cast<t_object *>(value), flags);
    extrasChanged();
    return err;
}

t_hashtab *classExtraTable(t_class *c, t_symbol *key) {
    void *found = nullptr;
    if (classExtraFind(c, key, &found) && found) return static_cast<t_hashtab *>(found);
    t_hashtab *table = hashtab_new(0);
    if (!table) return nullptr;
    if (classExtraStore(c, key, table, 0) != KERNEL_ERR_NONE) {
        freeobject(reinterpret_cast<t_object *>(table));
        return nullptr;
    }
    return table;
}

bool classExtraFind(t_class *c, t_symbol *key, void **value) {
    if (!c || !c->extras) return false;
    t_object *v = nullptr;
    if (hashtab_lookup(c->extras, key, &v) != KERNEL_ERR_NONE) return false;
    if (value) *value = v;
    return true;
}

t_max_err classExtraRemove(t_class *c, t_symbol *key, bool chuck) {
    if (!c || !c->extras) return KERNEL_ERR_GENERIC;
    t_max_err err = chuck ? hashtab_chuckkey(c->extras, key) : hashtab_delete(c->extras, key);
    extrasChanged();
    return err;
}

void classExtrasReadonly(t_class *c) {
    if (c && c->extras) hashtab_readonly(c->extras, 1);
}

void classExtrasFree(t_class *c) {
    if (c && c->extras && isLiveObject(c->extras)) freeobject(reinterpret_cast<t_object *>(c->extras));
    if (c) c->extras = nullptr;
    extrasChanged();
}

} // namespace tessel::object
