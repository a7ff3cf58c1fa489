// Linked lists: ordered, locked lists of elements, objects of class "linklist".
// Iterations leave the lock around each call; nodes that a running iteration
// may still reach are only marked when removed and freed by the purge that
// follows the last iteration.
//
// Each running iteration keeps a frame (the node it visits, the successor it
// will step to) linked into the list: a removal takes the element out at once
// (count, indexes, freeing by the ownership flags), but a node a frame still
// refers to is only marked. An element visited by another thread's iteration
// is freed only after that call returns, and elements are always freed after
// the lock is left, since a free method is a call out. The critical section
// lives in the list's own block.
#include "kernel/linklist.h"

#include <cstdarg>
#include <new>
#include <mutex>

#include "kernel/collection_classes.h"
#include "kernel/hashtab.h"
#include "kernel/memory.h"
#include "kernel/patcher_services.h"
#include "kernel/shared_random.h"
#include "platform/assertion.h"
#include "object/class_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::kernel {

// One running iteration, on the iterating thread's stack. While a frame
// exists, the node it visits and the successor it will step to are never
// freed by others: removing them only marks them.
struct IterationFrame {
    _llelem *node = nullptr; // being visited; null once removed and freed by its own thread
    _llelem *next = nullptr; // successor taken before the call
    const void *thread = nullptr;
    IterationFrame *outer = nullptr; // older frame
    IterationFrame *inner = nullptr; // newer frame
};

} // namespace tessel::kernel

using namespace tessel::kernel;

namespace {

t_class *linklistClass = nullptr;

// The address of a thread-local byte names the calling thread.
thread_local char threadTagByte;
const void *threadTag() { return &threadTagByte; }

constexpr int32_t kMarkedGone = 1;    // removed; its element is already dealt with
constexpr int32_t kMarkedPending = 2; // removed; its element is disposed of by the purge (kind in flags)

bool isTrue(t_atom_long r) { return int32_t(r) != 0; }
bool isTrue(void *r) { return int32_t(reinterpret_cast<intptr_t>(r)) != 0; }

// The count and the depth are written under the lock; getsize and
// isiterating read them without it, so they are accessed atomically.
// Relaxed order is enough: the lock orders every reader that acts on them.
// Every change of a list is made under its lock (a read-only list is not
// changed by two threads at once), while getsize reads the count without
// it: the count is an atomic word, but its update needs no locked
// read-modify-write.
void addCount(t_linklist *x, int32_t d) {
    std::atomic_ref<int32_t> count(x->count);
    count.store(count.load(std::memory_order_relaxed) + d, std::memory_order_relaxed);
}
int32_t countOf(t_linklist *x) { return std::atomic_ref<int32_t>(x->count).load(std::memory_order_relaxed); }
int32_t depthOf(t_linklist *x) { return std::atomic_ref<int32_t>(x->iterating).load(std::memory_order_relaxed); }

_llelem *newNode(void *thing) {
    auto *n = reinterpret_cast<_llelem *>(sysmem_newptr(sizeof(_llelem)));
    if (n) *n = _llelem{thing, nullptr, nullptr, 0, 0, nullptr};
    return n;
}

// Links n before at; a null at links it as the tail.
void linkBefore(t_linklist *x, _llelem *n, _llelem *at) {
    if (!at) {
        n->prev = x->tail;
        n->next = nullptr;
        if (x->tail) x->tail->next = n;
        else x->head = n;
        x->tail = n;
        return;
    }
    n->next = at;
    n->prev = at->prev;
    if (at->prev) at->prev->next = n;
    else x->head = n;
    at->prev = n;
}

void linkAfter(t_linklist *x, _llelem *n, _llelem *at) { linkBefore(x, n, at->next); }

// Takes n out of the chain; the count and the cursor are the caller's.
void unlinkNode(t_linklist *x, _llelem *n) {
    if (n->prev) n->prev->next = n->next;
    else x->head = n->next;
    if (n->next) n->next->prev = n->prev;
    else x->tail = n->prev;
    n->next = n->prev = nullptr;
}

_llelem *nextLive(_llelem *n) {
    for (n = n->next; n && n->marked; n = n->next) {}
    return n;
}

_llelem *prevLive(_llelem *n) {
    for (n = n->prev; n && n->marked; n = n->prev) {}
    return n;
}

_llelem *firstLive(t_linklist *x) {
    _llelem *n = x->head;
    while (n && n->marked) n = n->next;
    return n;
}

_llelem *lastLive(t_linklist *x) {
    _llelem *n = x->tail;
    while (n && n->marked) n = n->prev;
    return n;
}

_llelem *nodeAt(t_linklist *x, t_atom_long index) {
    if (index < 0) return nullptr;
    for (_llelem *n = firstLive(x); n; n = nextLive(n))
        if (index-- == 0) return n;
    return nullptr;
}

t_atom_long indexOf(t_linklist *x, const _llelem *node) {
    t_atom_long i = 0;
    for (_llelem *n = firstLive(x); n; n = nextLive(n), ++i)
        if (n == node) return i;
    return -1;
}

// The cursor's node first, then a scan; a null element is never found.
_llelem *nodeOf(t_linklist *x, const void *thing) {
    if (!thing) return nullptr;
    if (x->cursor && x->cursor->thing == thing) return x->cursor;
    for (_llelem *n = firstLive(x); n; n = nextLive(n))
        if (n->thing == thing) return n;
    return nullptr;
}

// Under the lock, when the last iteration has ended: unlinks and frees every
// marked node.
void purgeLocked(t_linklist *x, Reaper &reaper) {
    if (!x->pending || depthOf(x) != 0) return;
    x->pending = 0;
    for (_llelem *n = x->head, *next; n; n = next) {
        next = n->next;
        if (!n->marked) continue;
        bool withElement = n->marked == kMarkedPending;
        unlinkNode(x, n);
        reaper.addNode(n, withElement ? n->thing : nullptr, withElement ? Reaper::Kind(n->flags) : Reaper::None);
    }
}

// A running iteration: its frame is linked into the list while it exists.
// Made and ended with the lock held.
class Iteration {
public:
    explicit Iteration(t_linklist *x) : x_(x) {
        frame.thread = threadTag();
        frame.outer = x->frames;
        if (x->frames) x->frames->inner = &frame;
        x->frames = &frame;
        std::atomic_ref<int32_t>(x->iterating).fetch_add(1, std::memory_order_relaxed);
    }
    ~Iteration() {
        if (frame.inner) frame.inner->outer = frame.outer;
        else x_->frames = frame.outer;
        if (frame.outer) frame.outer->inner = frame.inner;
        std::atomic_ref<int32_t>(x_->iterating).fetch_sub(1, std::memory_order_relaxed);
    }
    Iteration(const Iteration &) = delete;
    Iteration &operator=(const Iteration &) = delete;

    IterationFrame frame;

private:
    t_linklist *x_;
};

// Walks the live nodes from the head. call(element) runs with the lock left;
// after(node, element, result, frame) runs with it held and returns true to
// stop. Returns whether it stopped early.
template <typename Call, typename After>
bool walk(t_linklist *x, Call call, After after) {
    Reaper reaper; // declared first: it frees after the lock is left
    ListLock lock(x);
    bool stopped = false;
    {
        Iteration it(x);
        for (_llelem *n = x->head; n; n = it.frame.next) {
            it.frame.node = n;
            it.frame.next = n->next;
            if (n->marked || !n->thing) continue;
            void *thing = n->thing;
            lock.unlock();
            reaper.dispose(); // what the previous step removed
            auto r = call(thing);
            lock.lock();
            if (after(n, thing, r, it.frame, reaper)) {
                stopped = true;
                break;
            }
        }
    }
    purgeLocked(x, reaper);
    return stopped;
}

// Calls call(element) on one live node, found under the lock, with the same
// protection as an iteration. False when find gives no node.
template <typename Find, typename Call>
bool visitOne(t_linklist *x, Find find, Call call) {
    Reaper reaper;
    ListLock lock(x);
    _llelem *n = find();
    if (!n) return false;
    {
        Iteration it(x);
        it.frame.node = n;
        void *thing = n->thing;
        lock.unlock();
        call(thing);
        lock.lock();
    }
    purgeLocked(x, reaper);
    return true;
}

void *methodallMessage(t_linklist *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                       void *p7) {
    return linklist_methodall_imp(x, s, p1, p2, p3, p4, p5, p6, p7, nullptr);
}

void *methodindexMessage(t_linklist *x, void *i, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                         void *p6) {
    return linklist_methodindex_imp(x, i, s, p1, p2, p3, p4, p5, p6, nullptr, nullptr);
}

void linklist_destroy(t_linklist *x);

} // namespace

namespace tessel::kernel {

void Reaper::addNode(_llelem *node, void *thing, Kind kind) {
    node->thing = thing;
    node->flags = kind;
    node->next = nullptr;
    if (last_) last_->next = node;
    else chain_ = node;
    last_ = node;
}

bool Reaper::addElement(void *thing, Kind kind) {
    _llelem *record = newNode(thing);
    if (!record) return false;
    addNode(record, thing, kind);
    return true;
}

void Reaper::dispose() {
    last_ = nullptr;
    while (chain_) {
        _llelem *r = chain_;
        chain_ = r->next;
        if (r->thing) {
            if (r->flags == Object) freeobject(static_cast<t_object *>(r->thing));
            else if (r->flags == Memory) sysmem_freeptr(r->thing);
        }
        sysmem_freeptr(r);
    }
}

Reaper::Kind disposalKind(const t_linklist *x, const _llelem *node) {
    if ((x->flags | node->flags) & (COLLFLAG_REF | COLLFLAG_DATA)) return Reaper::None;
    return (x->flags & COLLFLAG_MEMORY) ? Reaper::Memory : Reaper::Object;
}

_llelem *findKeyLocked(t_linklist *x, void *key, t_atom_long *index) {
    t_atom_long i = 0;
    for (_llelem *n = firstLive(x); n; n = nextLive(n), ++i) {
        auto *e = static_cast<t_hashtab_entry *>(n->thing);
        if (e && e->key == key) {
            if (index) *index = i;
            return n;
        }
    }
    return nullptr;
}

_llelem *findSlotKeyLocked(t_linklist *x, void *key) {
    for (_llelem *n = firstLive(x); n; n = nextLive(n)) {
        if (n->key != key) continue;
        TESSEL_ASSERT(n->thing && static_cast<t_hashtab_entry *>(n->thing)->key == key);
        return n;
    }
    return nullptr;
}

int32_t firstLiveNodesLocked(t_linklist *x, _llelem **out, int32_t max) {
    int32_t n = 0;
    for (_llelem *node = firstLive(x); node && n < max; node = nextLive(node)) out[n++] = node;
    return n;
}

_llelem *findNodeLocked(t_linklist *x, void *thing) { return nodeOf(x, thing); }

bool appendLocked(t_linklist *x, void *thing) { return appendKeyedLocked(x, thing, nullptr); }

bool appendKeyedLocked(t_linklist *x, void *thing, void *key) {
    _llelem *n = newNode(thing);
    if (!n) return false;
    n->key = key;
    linkBefore(x, n, nullptr);
    addCount(x, 1);
    return true;
}

// A node that no running iteration is at or about to step onto, or that only
// the calling thread's innermost iteration visits, goes at once; any other is
// marked and stays linked until the purge. Its element is disposed of now,
// unless another thread's iteration is calling out with it: then the purge
// does it, after that call has returned.
void removeLocked(t_linklist *x, _llelem *node, bool release, Reaper &reaper) {
    Reaper::Kind kind = release ? disposalKind(x, node) : Reaper::None;
    void *thing = node->thing;
    if (x->cursor == node) x->cursor = nullptr;
    addCount(x, -1);
    if (depthOf(x) == 0) {
        unlinkNode(x, node);
        reaper.addNode(node, thing, kind);
        return;
    }
    const void *me = threadTag();
    IterationFrame *mine = nullptr, *visitor = nullptr;
    bool steppedOnto = false, foreignVisitor = false;
    int visitors = 0;
    for (IterationFrame *f = x->frames; f; f = f->outer) {
        if (!mine && f->thread == me) mine = f;
        if (f->next == node) steppedOnto = true;
        if (f->node == node) {
            ++visitors;
            visitor = f;
            if (f->thread != me) foreignVisitor = true;
        }
    }
    if (!steppedOnto && visitors == 1 && visitor == mine) {
        unlinkNode(x, node);
        visitor->node = nullptr;
        reaper.addNode(node, thing, kind);
        return;
    }
    node->marked = kMarkedGone;
    node->thing = nullptr;
    x->pending = 1;
    if (kind == Reaper::None || !thing) return;
    if (foreignVisitor || !reaper.addElement(thing, kind)) {
        node->marked = kMarkedPending;
        node->thing = thing;
        node->flags = kind;
    }
}

void linklistChuckInto(t_linklist *x, std::vector<void *> &out) {
    if (!x) return;
    {
        Reaper reaper;
        ListLock lock(x);
        for (_llelem *n = firstLive(x), *next; n; n = next) {
            next = nextLive(n);
            if (n->thing) out.push_back(n->thing);
            removeLocked(x, n, false, reaper);
        }
    }
    freeobject(&x->ob);
}

bool linklistDetachChain(t_linklist *x, _llelem **last) {
    *last = nullptr;
    if (!x) return true;
    {
        ListLock lock(x);
        if (depthOf(x) != 0 || x->pending) return false;
        *last = x->tail;
        x->head = x->tail = nullptr;
        x->cursor = nullptr;
        addCount(x, -countOf(x));
    }
    freeobject(&x->ob);
    return true;
}

void *linklistChainTakeLast(_llelem **last) {
    _llelem *cell = *last;
    if (!cell) return nullptr;
    *last = cell->prev;
    void *thing = cell->thing;
    sysmem_freeptr(cell);
    return thing;
}

bool visitKey(t_linklist *x, void *key, method fun, void *arg) {
    if (!x || !fun) return false;
    return visitOne(
        x, [&] { return findKeyLocked(x, key, nullptr); }, [&](void *thing) { fun(thing, arg); });
}

} // namespace tessel::kernel

namespace {

void linklist_destroy(t_linklist *x) {
    // An emptied list (the common end: chucked) has nothing to clear.
    if (firstLive(x)) linklist_clear(x);
    x->cursor = nullptr;
    // Nodes still marked belong to an iteration that outlived its list (a
    // caller's error); free them so nothing leaks.
    Reaper reaper;
    for (_llelem *n = x->head, *next; n; n = next) {
        next = n->next;
        bool withElement = n->marked == kMarkedPending;
        reaper.addNode(n, withElement ? n->thing : nullptr, withElement ? Reaper::Kind(n->flags) : Reaper::None);
    }
    x->head = x->tail = nullptr;
    reaper.dispose();
    if (x->lock == static_cast<void *>(x->ownLock)) std::launder(reinterpret_cast<tessel::platform::RecursiveMutex *>(x->ownLock))->~RecursiveMutex();
    x->lock = nullptr;
}

} // namespace

void linklist_initclass() {
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("linklist", reinterpret_cast<method>(linklist_new),
                               reinterpret_cast<method>(linklist_destroy), int32_t(sizeof(t_linklist)), nullptr, 0);
        if (!c) return;
        c->flags |= CLASS_FLAG_DO_NOT_ZERO; // linklist_new sets every field
        struct Message {
            const char *name;
            method fn;
        };
        const Message messages[] = {
            {"append", reinterpret_cast<method>(linklist_append)},
            {"insert", reinterpret_cast<method>(linklist_insertindex)},
            {"getindex", reinterpret_cast<method>(linklist_getindex)},
            {"getsize", reinterpret_cast<method>(linklist_getsize)},
            {"objptr2index", reinterpret_cast<method>(linklist_objptr2index)},
            {"last", reinterpret_cast<method>(linklist_last)},
            {"next", reinterpret_cast<method>(linklist_next)},
            {"prev", reinterpret_cast<method>(linklist_prev)},
            {"makearray", reinterpret_cast<method>(linklist_makearray)},
            {"delete", reinterpret_cast<method>(linklist_deleteindex)},
            {"chuckindex", reinterpret_cast<method>(linklist_chuckindex)},
            {"substitute", reinterpret_cast<method>(linklist_substitute)},
            {"clear", reinterpret_cast<method>(linklist_clear)},
            {"chuck", reinterpret_cast<method>(linklist_chuck)},
            {"funall", reinterpret_cast<method>(linklist_funall)},
            {"funallsafe", reinterpret_cast<method>(linklist_funall)},
            {"funall_break", reinterpret_cast<method>(linklist_funall_break)},
            {"funindex", reinterpret_cast<method>(linklist_funindex)},
            {"methodall", reinterpret_cast<method>(methodallMessage)},
            {"methodindex", reinterpret_cast<method>(methodindexMessage)},
            {"findfirst", reinterpret_cast<method>(linklist_findfirst)},
            {"findall", reinterpret_cast<method>(linklist_findall)},
            {"sort", reinterpret_cast<method>(linklist_sort)},
            {"reverse", reinterpret_cast<method>(linklist_reverse)},
            {"rotate", reinterpret_cast<method>(linklist_rotate)},
            {"shuffle", reinterpret_cast<method>(linklist_shuffle)},
            {"swap", reinterpret_cast<method>(linklist_swap)},
            {"readonly", reinterpret_cast<method>(linklist_readonly)},
            {"flags", reinterpret_cast<method>(linklist_flags)},
            {"getflags", reinterpret_cast<method>(linklist_getflags)},
            {"objptrflags", reinterpret_cast<method>(linklist_objptrflags)},
            {"getobjptrflags", reinterpret_cast<method>(linklist_getobjptrflags)},
            {"isiterating", reinterpret_cast<method>(linklist_isiterating)},
        };
        for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        linklistClass = c;
    });
}

t_linklist *linklist_new(void) {
    if (!linklistClass) linklist_initclass();
    auto *x = static_cast<t_linklist *>(object_alloc(linklistClass));
    if (!x) return nullptr;
    x->count = 0;
    x->head = x->tail = nullptr;
    x->readonly = 0;
    x->lock = nullptr;
    x->cursor = nullptr;
    x->flags = 0;
    x->frames = nullptr;
    x->iterating = 0;
    x->pending = 0;
    x->lock = new (x->ownLock) tessel::platform::RecursiveMutex(200);
    return x;
}

void linklist_chuck(t_linklist *x) {
    if (!x) return;
    {
        Reaper reaper;
        ListLock lock(x);
        for (_llelem *n = firstLive(x), *next; n; n = next) {
            next = nextLive(n);
            removeLocked(x, n, false, reaper);
        }
    }
    freeobject(&x->ob);
}

void linklist_clear(t_linklist *x) {
    if (!x) return;
    Reaper reaper;
    ListLock lock(x);
    for (_llelem *n = firstLive(x), *next; n; n = next) {
        next = nextLive(n);
        removeLocked(x, n, true, reaper);
    }
    x->cursor = nullptr;
}

t_atom_long linklist_append(t_linklist *x, void *o) {
    if (!x) return -1;
    ListLock lock(x);
    if (!appendLocked(x, o)) return -1;
    return countOf(x);
}

t_atom_long linklist_insertindex(t_linklist *x, void *o, t_atom_long index) {
    if (!x) return -1;
    ListLock lock(x);
    _llelem *n = newNode(o);
    if (!n) return -1;
    int32_t count = countOf(x);
    t_atom_long result;
    if (count == 0) {
        linkBefore(x, n, nullptr);
        result = 0;
    } else if (index < 0) {
        linkBefore(x, n, firstLive(x));
        result = 0;
    } else if (index >= count) {
        linkBefore(x, n, nullptr);
        result = count - 1; // where the walk stopped: the former last node
    } else {
        linkBefore(x, n, nodeAt(x, index));
        result = index;
    }
    addCount(x, 1);
    return result;
}

t_atom_long linklist_insert_sorted(t_linklist *x, void *o, t_cmpfn cmpfn) {
    if (!x || !cmpfn) return -1;
    ListLock lock(x);
    _llelem *n = newNode(o);
    if (!n) return -1;
    t_atom_long index = 0;
    _llelem *at = firstLive(x);
    for (; at; at = nextLive(at), ++index)
        if (isTrue(cmpfn(o, at->thing))) break;
    linkBefore(x, n, at);
    addCount(x, 1);
    return index;
}

static t_llelem *insertNear(t_linklist *x, void *o, void *objptr, bool after) {
    if (!x) return nullptr;
    ListLock lock(x);
    _llelem *at = nodeOf(x, objptr);
    if (!at) return nullptr;
    _llelem *n = newNode(o);
    if (!n) return nullptr;
    if (after) linkAfter(x, n, at);
    else linkBefore(x, n, at);
    addCount(x, 1);
    return n;
}

t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr) { return insertNear(x, o, objptr, false); }
t_llelem *linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr) { return insertNear(x, o, objptr, true); }

static t_llelem *moveNear(t_linklist *x, void *o, void *objptr, bool after) {
    if (!x) return nullptr;
    ListLock lock(x);
    _llelem *n = nodeOf(x, o);
    _llelem *at = nodeOf(x, objptr);
    if (!n || !at || n == at) return nullptr;
    unlinkNode(x, n);
    if (after) linkAfter(x, n, at);
    else linkBefore(x, n, at);
    return n;
}

t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr) { return moveNear(x, o, objptr, false); }
t_llelem *linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr) { return moveNear(x, o, objptr, true); }

t_atom_long linklist_append_unique(t_linklist *x, void *o) {
    if (!x) return -1;
    ListLock lock(x);
    if (!nodeOf(x, o) && !appendLocked(x, o)) return -1;
    return countOf(x);
}

void *linklist_getindex(t_linklist *x, t_atom_long index) {
    if (!x) return nullptr;
    ListLock lock(x);
    _llelem *n = nodeAt(x, index);
    return n ? n->thing : nullptr;
}

t_atom_long linklist_getsize(t_linklist *x) { return x ? countOf(x) : 0; }

t_atom_long linklist_objptr2index(t_linklist *x, void *p) {
    if (!x || !p) return -1;
    ListLock lock(x);
    t_atom_long i = 0;
    for (_llelem *n = firstLive(x); n; n = nextLive(n), ++i)
        if (n->thing == p) return i;
    return -1;
}

t_atom_long linklist_last(t_linklist *x, void **item) {
    if (item) *item = nullptr;
    if (!x || !item) return -1;
    ListLock lock(x);
    _llelem *n = lastLive(x);
    if (!n) return -1;
    x->cursor = n;
    *item = n->thing;
    return 0;
}

static t_atom_long stepFrom(t_linklist *x, void *p, void **out, bool forward) {
    if (out) *out = nullptr;
    if (!x || !out) return -1;
    ListLock lock(x);
    _llelem *n = nodeOf(x, p);
    if (!n) return -1;
    _llelem *m = forward ? nextLive(n) : prevLive(n);
    if (!m) return -1;
    x->cursor = m;
    *out = m->thing;
    return 0;
}

t_atom_long linklist_next(t_linklist *x, void *p, void **next) { return stepFrom(x, p, next, true); }
t_atom_long linklist_prev(t_linklist *x, void *p, void **prev) { return stepFrom(x, p, prev, false); }

t_atom_long linklist_makearray(t_linklist *x, void **a, t_atom_long max) {
    if (!x || !a) return -1;
    ListLock lock(x);
    if (countOf(x) == 0) return -1;
    t_atom_long i = 0;
    for (_llelem *n = firstLive(x); n && i < max; n = nextLive(n)) a[i++] = n->thing;
    return i;
}

t_atom_long linklist_toatoms(t_linklist *x, t_atom *av, t_atom_long max) {
    if (!x || !av) return -1;
    ListLock lock(x);
    if (countOf(x) == 0) return -1;
    t_atom_long i = 0;
    for (_llelem *n = firstLive(x); n && i < max; n = nextLive(n), ++i) {
        av[i].a_type = ATOMTYPE_OBJ;
        av[i].a_w.w_obj = static_cast<t_object *>(n->thing);
    }
    return i;
}

static t_atom_long removeAt(t_linklist *x, t_atom_long index, bool release) {
    if (!x) return -1;
    Reaper reaper;
    ListLock lock(x);
    _llelem *n = nodeAt(x, index);
    if (!n) return -1;
    removeLocked(x, n, release, reaper);
    return index;
}

t_atom_long linklist_deleteindex(t_linklist *x, t_atom_long index) { return removeAt(x, index, true); }
t_atom_long linklist_chuckindex(t_linklist *x, t_atom_long index) { return removeAt(x, index, false); }

static t_atom_long removeThing(t_linklist *x, void *o, bool release) {
    if (!x) return -1;
    Reaper reaper;
    ListLock lock(x);
    _llelem *n = nodeOf(x, o);
    if (!n) return -1;
    removeLocked(x, n, release, reaper);
    return 0;
}

t_atom_long linklist_deleteobject(t_linklist *x, void *o) { return removeThing(x, o, true); }
t_atom_long linklist_chuckobject(t_linklist *x, void *o) { return removeThing(x, o, false); }

t_atom_long linklist_chuckptr(t_linklist *x, t_llelem *p) {
    if (!x || !p) return -1;
    Reaper reaper;
    ListLock lock(x);
    // The node is the caller's word: it is only touched once found linked.
    _llelem *n = firstLive(x);
    while (n && n != p) n = nextLive(n);
    if (!n) return -1;
    removeLocked(x, n, false, reaper);
    return countOf(x);
}

t_atom_long linklist_deleterun(t_linklist *x, void **run) {
    if (!x || !run || !run[0]) return -1;
    t_atom_long wanted = 0;
    while (run[wanted]) ++wanted;
    Reaper reaper;
    ListLock lock(x);
    _llelem *n = nodeOf(x, run[0]);
    if (!n) return -1;
    t_atom_long removed = 0;
    while (n && removed < wanted) {
        _llelem *next = nextLive(n);
        removeLocked(x, n, true, reaper);
        ++removed;
        n = next;
    }
    return removed;
}

t_atom_long linklist_substitute(t_linklist *x, void *p, void *newp) {
    if (!x) return -1;
    ListLock lock(x);
    _llelem *n = nodeOf(x, p);
    if (!n) return -1;
    n->thing = newp;
    return 0;
}

t_atom_long linklist_funall(t_linklist *x, method fun, void *arg) {
    if (!x || !fun) return 0;
    walk(
        x, [&](void *thing) { return fun(thing, arg); },
        [](_llelem *, void *, void *, IterationFrame &, Reaper &) { return false; });
    return 0;
}

t_atom_long linklist_funall_break(t_linklist *x, method fun, void *arg) {
    if (!x || !fun) return 0;
    bool stopped = walk(
        x, [&](void *thing) { return fun(thing, arg); },
        [](_llelem *, void *, void *r, IterationFrame &, Reaper &) { return isTrue(r); });
    return stopped ? 1 : 0;
}

t_atom_long linklist_funindex(t_linklist *x, t_atom_long index, method fun, void *arg) {
    if (!x || !fun) return 0;
    void *result = nullptr;
    visitOne(
        x, [&] { return nodeAt(x, index); }, [&](void *thing) { result = fun(thing, arg); });
    return reinterpret_cast<t_atom_long>(result);
}

void *(linklist_methodall)(t_linklist *x, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return linklist_methodall_imp(x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

void *linklist_methodall_imp(void *lx, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                             void *p7, void *p8) {
    auto *x = static_cast<t_linklist *>(lx);
    if (!x || !sym) return nullptr;
    if (x->flags & (COLLFLAG_DATA | COLLFLAG_MEMORY)) return nullptr; // elements are not objects
    walk(
        x, [&](void *thing) { return object_method_imp(thing, sym, p1, p2, p3, p4, p5, p6, p7, p8); },
        [](_llelem *, void *, void *, IterationFrame &, Reaper &) { return false; });
    return nullptr;
}

void *(linklist_methodindex)(t_linklist *x, t_atom_long i, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return linklist_methodindex_imp(x, reinterpret_cast<void *>(i), s, w[0], w[1], w[2], w[3], w[4], w[5], w[6],
                                    w[7]);
}

void *linklist_methodindex_imp(void *lx, void *i, void *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                               void *p6, void *p7, void *p8) {
    auto *x = static_cast<t_linklist *>(lx);
    if (!x || !s) return nullptr;
    if (x->flags & (COLLFLAG_DATA | COLLFLAG_MEMORY)) return nullptr;
    auto index = reinterpret_cast<t_atom_long>(i);
    void *result = nullptr;
    visitOne(
        x, [&] { return nodeAt(x, index); },
        [&](void *thing) { result = object_method_imp(thing, s, p1, p2, p3, p4, p5, p6, p7, p8); });
    return result;
}

t_atom_long linklist_prune(t_linklist *x, t_cmpfn fun, void *arg, t_atom_long flags) {
    if (!x || !fun) return 0;
    walk(
        x, [&](void *thing) { return fun(thing, arg); },
        [&](_llelem *n, void *thing, t_atom_long r, IterationFrame &frame, Reaper &reaper) {
            // The node is touched only while this frame still holds it.
            if (isTrue(r) && frame.node == n && !n->marked && n->thing == thing)
                removeLocked(x, n, !(flags & 1), reaper);
            return false;
        });
    return 0;
}

// The match runs with the lock left, like every other call out of a list.
t_atom_long linklist_findfirst(t_linklist *x, void **o, t_cmpfn cmpfn, void *cmpdata) {
    if (o) *o = nullptr;
    if (!x || !cmpfn) return -1;
    void *found = nullptr;
    t_atom_long index = -1;
    walk(
        x, [&](void *thing) { return cmpfn(thing, cmpdata); },
        [&](_llelem *n, void *thing, t_atom_long r, IterationFrame &frame, Reaper &) {
            if (!isTrue(r) || frame.node != n || n->marked) return false;
            found = thing;
            index = indexOf(x, n);
            return true;
        });
    if (o) *o = found;
    return index;
}

void linklist_findall(t_linklist *x, t_linklist **out, t_cmpfn cmpfn, void *cmpdata) {
    if (out) *out = nullptr;
    if (!x || !out || !cmpfn) return;
    t_linklist *result = nullptr;
    walk(
        x,
        [&](void *thing) {
            if (isTrue(cmpfn(thing, cmpdata))) {
                if (!result) {
                    result = linklist_new();
                    if (result) linklist_flags(result, COLLFLAG_REF); // the found elements stay the caller's
                }
                if (result) linklist_append(result, thing);
            }
            return 0;
        },
        [](_llelem *, void *, int, IterationFrame &, Reaper &) { return false; });
    *out = result;
}

t_atom_long linklist_findkey(t_linklist *x, void *key, void **entry) {
    if (entry) *entry = nullptr;
    if (!x) return -1;
    ListLock lock(x);
    t_atom_long index = -1;
    _llelem *n = findKeyLocked(x, key, &index);
    if (!n) return -1;
    if (entry) *entry = n->thing;
    return index;
}

t_atom_long linklist_match(void *a, void *b) { return a == b ? 1 : 0; }

// Bottom-up merge sort of the live nodes; marked nodes follow them, so an
// iteration standing on one still finds valid links.
t_atom_long linklist_sort(t_linklist *x, t_cmpfn cmpfn) {
    if (!x || !cmpfn || countOf(x) == 0) return 0;
    ListLock lock(x);
    _llelem *live = nullptr, *liveTail = nullptr, *marked = nullptr, *markedTail = nullptr;
    for (_llelem *n = x->head, *next; n; n = next) {
        next = n->next;
        n->next = nullptr;
        _llelem *&head = n->marked ? marked : live;
        _llelem *&tail = n->marked ? markedTail : liveTail;
        if (tail) tail->next = n;
        else head = n;
        tail = n;
    }
    for (int64_t runSize = 1;; runSize *= 2) {
        _llelem *p = live, *outTail = nullptr;
        live = nullptr;
        int merges = 0;
        while (p) {
            ++merges;
            _llelem *q = p;
            int64_t pSize = 0;
            for (int64_t i = 0; i < runSize && q; ++i) {
                ++pSize;
                q = q->next;
            }
            int64_t qSize = runSize;
            while (pSize > 0 || (qSize > 0 && q)) {
                _llelem *e;
                if (pSize == 0) {
                    e = q;
                    q = q->next;
                    --qSize;
                } else if (qSize == 0 || !q || isTrue(cmpfn(p->thing, q->thing))) {
                    e = p;
                    p = p->next;
                    --pSize;
                } else {
                    e = q;
                    q = q->next;
                    --qSize;
                }
                if (outTail) outTail->next = e;
                else live = e;
                outTail = e;
            }
            p = q;
        }
        if (outTail) outTail->next = nullptr;
        if (merges <= 1) break;
    }
    _llelem *tail = live;
    while (tail && tail->next) tail = tail->next;
    if (tail) tail->next = marked;
    else live = marked;
    x->head = live;
    x->tail = marked ? markedTail : tail;
    _llelem *prev = nullptr;
    for (_llelem *n = x->head; n; n = n->next) {
        n->prev = prev;
        prev = n;
    }
    return 0;
}

void linklist_reverse(t_linklist *x) {
    if (!x) return;
    ListLock lock(x);
    for (_llelem *n = x->head, *next; n; n = next) {
        next = n->next;
        n->next = n->prev;
        n->prev = next;
    }
    _llelem *h = x->head;
    x->head = x->tail;
    x->tail = h;
}

void linklist_rotate(t_linklist *x, t_atom_long n) {
    if (!x || n == 0) return;
    ListLock lock(x);
    int32_t count = countOf(x);
    if (count < 2) return;
    // Rotating by the count changes nothing, so only the remainder is done.
    t_atom_long moves = (n > 0 ? n : -n) % count;
    for (t_atom_long i = 0; i < moves; ++i) {
        if (n > 0) {
            _llelem *t = lastLive(x);
            unlinkNode(x, t);
            linkBefore(x, t, x->head);
        } else {
            _llelem *h = firstLive(x);
            unlinkNode(x, h);
            linkBefore(x, h, nullptr);
        }
    }
}

void linklist_shuffle(t_linklist *x) {
    if (!x) return;
    ListLock lock(x);
    int32_t count = countOf(x);
    if (count < 2) return;
    auto **nodes = reinterpret_cast<_llelem **>(sysmem_newptr(sizeof(_llelem *) * uint64_t(count)));
    if (!nodes) return;
    int32_t k = 0;
    for (_llelem *n = firstLive(x); n && k < count; n = nextLive(n)) nodes[k++] = n;
    for (int32_t i = 0; i < k; ++i) {
        int32_t j = tessel::kernel::nextSharedRandom() % k;
        void *t = nodes[i]->thing;
        nodes[i]->thing = nodes[j]->thing;
        nodes[j]->thing = t;
    }
    sysmem_freeptr(nodes);
}

void linklist_swap(t_linklist *x, t_atom_long a, t_atom_long b) {
    if (!x || a < 0 || b < 0) return;
    ListLock lock(x);
    _llelem *na = nullptr, *nb = nullptr;
    t_atom_long i = 0;
    for (_llelem *n = firstLive(x); n && !(na && nb); n = nextLive(n), ++i) {
        if (i == a) na = n;
        if (i == b) nb = n;
    }
    if (!na || !nb) return;
    void *t = na->thing;
    na->thing = nb->thing;
    nb->thing = t;
}

// The patcher model's comparison is its own code and reads only its boxes,
// so it runs with the lock held. Without the patcher model there are no
// tabs to put out of order.
t_atom_long linklist_isordered_tabs(t_linklist *x) {
    if (!x) return 1;
    auto tabCompare = tessel::kernel::patcherServices().tabCompare;
    if (!tabCompare) return 1;
    ListLock lock(x);
    for (_llelem *a = firstLive(x), *b = a ? nextLive(a) : nullptr; b; a = b, b = nextLive(b))
        if (!tabCompare(static_cast<t_object *>(a->thing), static_cast<t_object *>(b->thing)))
            return 0;
    return 1;
}

void linklist_readonly(t_linklist *x, int32_t readonly) {
    if (!x) return;
    ListLock lock(x, true);
    std::atomic_ref<int32_t>(x->readonly).store(readonly, std::memory_order_relaxed);
}

void linklist_flags(t_linklist *x, int32_t flags) {
    if (!x) return;
    ListLock lock(x, true);
    x->flags = flags;
}

int32_t linklist_getflags(t_linklist *x) {
    if (!x) return 0;
    ListLock lock(x, true);
    return x->flags;
}

void linklist_objptrflags(t_linklist *x, void *p, int32_t flags) {
    if (!x) return;
    ListLock lock(x);
    if (_llelem *n = nodeOf(x, p)) n->flags = flags;
}

int32_t linklist_getobjptrflags(t_linklist *x, void *p) {
    if (!x) return 0;
    ListLock lock(x);
    _llelem *n = nodeOf(x, p);
    return n ? n->flags : 0;
}

t_atom_long linklist_isiterating(t_linklist *x) { return x ? depthOf(x) : 0; }
