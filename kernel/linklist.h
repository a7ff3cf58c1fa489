// Inside view of linked lists: the list and node records, and the locked
// primitives the hash table builds its single-hold store and lookups on.
#pragma once

#include <atomic>
#include <vector>

#include "platform/mutex.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/thread.h"

// One node: a kernel memory block of its own (the heap rounds it up to
// the same size with or without the key).
struct _llelem {
    void *thing;
    _llelem *next;
    _llelem *prev;
    int32_t flags;  // per-element COLLFLAG bits (REF and DATA honoured)
    int32_t marked; // nonzero: removed while an iteration ran, still linked until purged
    // In a hash table's slot list: the key of the entry the node holds,
    // written with the node and never changed (an entry's key never
    // changes), so a lookup passes over other keys without reading their
    // entries. Null in every other list, where it is never read: a null key
    // is a key like any other.
    void *key;
};

namespace tessel::kernel {
struct IterationFrame;
}

struct _linklist {
    t_object ob;
    int32_t count; // live (unmarked) nodes; read without the lock by getsize
    _llelem *head;
    _llelem *tail;
    int32_t readonly; // nonzero: element operations take no lock
    t_critical lock;  // the list's own lock below
    _llelem *cursor;  // last node reached by next, prev or last; never a marked node
    int32_t flags;
    tessel::kernel::IterationFrame *frames; // running iterations, innermost first
    int32_t iterating;                      // number of running iterations (atomic)
    int32_t pending;                        // marked nodes wait for the purge
    // Kept in the list's block: a list is made for every slot of a hash
    // table and every node with children, and a lock of its own block
    // would be one more allocation and free each time.
    alignas(tessel::platform::RecursiveMutex) unsigned char ownLock[sizeof(tessel::platform::RecursiveMutex)];
};

namespace tessel::kernel {

// Holds a list's lock unless the list is read-only; the choice is made once,
// so a list switched to read-only meanwhile is still unlocked correctly.
class ListLock {
public:
    explicit ListLock(t_linklist *x) : x_(x), locking_(!std::atomic_ref<int32_t>(x->readonly).load(std::memory_order_relaxed)) {
        lock();
    }
    // Always locks, read-only or not (readonly, flags, getflags).
    ListLock(t_linklist *x, bool always) : x_(x), locking_(always) { lock(); }
    ~ListLock() {
        if (held_) critical_exit(x_->lock);
    }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

    void lock() {
        if (locking_ && !held_) {
            critical_enter(x_->lock);
            held_ = true;
        }
    }
    void unlock() {
        if (held_) {
            critical_exit(x_->lock);
            held_ = false;
        }
    }

private:
    t_linklist *x_;
    bool locking_;
    bool held_ = false;
};

// Elements whose freeing waits until the list's lock is left: freeing an
// object runs its free method, which must never run under a kernel lock.
class Reaper {
public:
    Reaper() = default;
    ~Reaper() { dispose(); }
    Reaper(const Reaper &) = delete;
    Reaper &operator=(const Reaper &) = delete;

    enum Kind : int32_t { None = 0, Object = 1, Memory = 2 };

    // Takes an unlinked node: its element is disposed of by kind, then the node freed.
    void addNode(_llelem *node, void *thing, Kind kind);
    // Records an element of a node that stays linked; false when no record
    // could be allocated.
    bool addElement(void *thing, Kind kind);
    // Frees everything recorded, in the order recorded. Call with the lock left.
    void dispose();

private:
    _llelem *chain_ = nullptr;
    _llelem *last_ = nullptr;
};

// How a removed element is to be disposed of under the list's and the
// node's flags.
Reaper::Kind disposalKind(const t_linklist *x, const _llelem *node);

// Under the lock: the first live node whose element, a hash-table entry,
// has the key; its index in *index when given. Any list of entries.
_llelem *findKeyLocked(t_linklist *x, void *key, t_atom_long *index);
// The same in a hash table's slot list, whose nodes carry their entries'
// keys (appendKeyedLocked): only the nodes are read.
_llelem *findSlotKeyLocked(t_linklist *x, void *key);
// Under the lock: up to max of the first live nodes, in list order, into
// out; the number written.
int32_t firstLiveNodesLocked(t_linklist *x, _llelem **out, int32_t max);
// Under the lock: the live node holding the element, or null.
_llelem *findNodeLocked(t_linklist *x, void *thing);
// Under the lock: appends; false when no node could be allocated.
bool appendLocked(t_linklist *x, void *thing);
// appendLocked for a hash table's slot list: the node carries the entry's
// key. Every node of a slot list is made here.
bool appendKeyedLocked(t_linklist *x, void *thing, void *key);
// Under the lock: takes a live node out, disposing of its element by the
// flags when release is set (else the element is only let go).
void removeLocked(t_linklist *x, _llelem *node, bool release, Reaper &reaper);

// linklist_chuck that hands the elements over: every live element is taken
// out, in list order, and appended to `out` (null elements are left out);
// then the list is freed. The elements are neither freed nor touched.
void linklistChuckInto(t_linklist *x, std::vector<void *> &out);

// The other way to hand a list's elements over, for a free of a tree far
// larger than the caches: the list gives up its chain of cells whole and is
// freed, and the caller takes the elements one at a time, last first, with
// linklistChainTakeLast, so each cell is read when its element's turn comes
// (next to where that element was made) instead of all of them ahead.
// False, with nothing done, while an iteration runs on the list or removed
// cells wait for its end: linklistChuckInto then.
bool linklistDetachChain(t_linklist *x, _llelem **last);
// The element of the chain's last cell (null for a cell without one): the
// cell is freed and *last moves on to the one before it.
void *linklistChainTakeLast(_llelem **last);

// Calls fun(element, arg) on the entry with the key, with the lock left and
// the same protection as an iteration; false when no entry has the key.
bool visitKey(t_linklist *x, void *key, method fun, void *arg);

} // namespace tessel::kernel
