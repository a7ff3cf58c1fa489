// Dependency graphs: nodes, edges, the graph that keeps itself acyclic, its
// dependency order, and the pass scheduler that hands ready nodes to the
// workers of a parallel task. Graphs change on the main thread only; a pass
// scheduler is shared by the workers under its own lock.
//
// Order, reachability and neighbour walks use explicit work lists (no
// recursion, so a chain may be any length); the order is computed in time
// proportional to nodes and edges, walking upstream from the ends: a node is
// placed once every node it feeds is placed. A node remembers the graph it
// was added to, so resizing it keeps that graph's end lists.
#include "kernel/multigraph.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace {

struct Pass {
    std::mutex lock;
    std::condition_variable cond;
    std::vector<t_multinode *> pending; // not yet handed out, in dependency order
    std::vector<t_multinode *> taken;   // handed out, in the order handed out
    int32_t active = 0;                 // workers not waiting
    int32_t available = 0;              // nodes that may be handed out now; -1: pass over
};

} // namespace

struct _multigraph_scheduler {
    t_object ob;
    Pass *pass;
    t_multigraph *graph;
};

// A node as allocated: the public record, then the graph it was added to,
// whose end lists must follow when resizing drops some of its edges.
struct NodeRecord {
    t_multinode node;
    t_multigraph *graph;
};

struct _multigraph_parallel_iterator {
    t_sysparallel_task *task;
    t_multigraph_scheduler *scheduler;
    void *data;
    method fn;
};

namespace {

t_class *graphClass, *nodeClass, *edgeClass, *schedulerClass;
std::once_flag classesOnce;

void freeOwned(void *thing, int32_t flags) {
    if (!thing || (flags & (COLLFLAG_REF | COLLFLAG_DATA))) return;
    if (flags & COLLFLAG_MEMORY) sysmem_freeptr(thing);
    else object_free(thing);
}

void edgeFree(t_multiedge *e) { freeOwned(e->data, e->flags); }

t_linklist **newLists(int32_t n) {
    if (n <= 0) return nullptr;
    auto **lists = reinterpret_cast<t_linklist **>(sysmem_newptrclear(sizeof(t_linklist *) * uint64_t(n)));
    if (!lists) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        lists[i] = linklist_new();
        if (lists[i]) linklist_flags(lists[i], COLLFLAG_REF); // edges belong to the graph
    }
    return lists;
}

// The items of a list, copied so that the list may change while they are
// dealt with.
template <typename T> std::vector<T *> itemsOf(t_linklist *list) {
    std::vector<T *> out;
    t_atom_long n = list ? linklist_getsize(list) : 0;
    if (n <= 0) return out;
    out.resize(size_t(n));
    n = linklist_makearray(list, reinterpret_cast<void **>(out.data()), n);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::vector<t_multiedge *> edgesOf(t_linklist *list) { return itemsOf<t_multiedge>(list); }

// Takes an edge out of the neighbour's list and lowers both counts; the
// edge itself stays with whoever owns it.
void detachFromNeighbour(t_multiedge *e, t_multinode *self) {
    if (!e->src || !e->dst) return;
    multiedge_disconnect(e, self);
    --e->src->numoutgoing;
    --e->dst->numincoming;
}

void dropLists(t_multinode *x, t_linklist **lists, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        if (!lists[i]) continue;
        for (t_multiedge *e : edgesOf(lists[i])) detachFromNeighbour(e, x);
        linklist_chuck(lists[i]);
        lists[i] = nullptr;
    }
}

// A node going alone takes its edges out of its neighbours' lists, so no
// neighbour keeps a path to freed memory or waits for an input that is gone.
void nodeFree(t_multinode *x) {
    dropLists(x, x->inputs, 0, x->numinputs);
    dropLists(x, x->outputs, 0, x->numoutputs);
    if (x->inputs) sysmem_freeptr(x->inputs);
    if (x->outputs) sysmem_freeptr(x->outputs);
    x->inputs = x->outputs = nullptr;
    freeOwned(x->object, x->flags);
    x->object = nullptr;
}

void graphFree(t_multigraph *x) {
    if (x->inputless) linklist_chuck(x->inputless);
    if (x->outputless) linklist_chuck(x->outputless);
    if (x->nodes) object_free(x->nodes);
    if (x->edges) object_free(x->edges);
}

void schedulerFree(t_multigraph_scheduler *x) {
    delete x->pass;
    x->pass = nullptr;
}

void initClasses() {
    t_symbol *nobox = gensym("nobox");
    nodeClass = class_new("multinode", nullptr, (method)nodeFree, int32_t(sizeof(NodeRecord)), nullptr, 0, 0);
    class_register(nobox, nodeClass);
    edgeClass = class_new("multiedge", nullptr, (method)edgeFree, int32_t(sizeof(t_multiedge)), nullptr, 0, 0);
    class_register(nobox, edgeClass);
    schedulerClass = class_new("multigraph_scheduler", nullptr, (method)schedulerFree,
                               int32_t(sizeof(t_multigraph_scheduler)), nullptr, 0, 0);
    class_register(nobox, schedulerClass);
    graphClass = class_new("graph", nullptr, (method)graphFree, int32_t(sizeof(t_multigraph)), nullptr, 0, 0);
    class_register(nobox, graphClass);
    gensym("add");
}

// Normally done by the object system's start-up; the first graph makes the
// classes when it runs earlier.
void ensureClasses() { std::call_once(classesOnce, initClasses); }

// Keeps the end lists after a count changed, from the counts before.
void updateEnds(t_multigraph *g, t_multinode *n, int32_t inBefore, int32_t outBefore) {
    if (inBefore && !n->numincoming) linklist_append(g->inputless, n);
    else if (!inBefore && n->numincoming) linklist_chuckobject(g->inputless, n);
    if (outBefore && !n->numoutgoing) linklist_append(g->outputless, n);
    else if (!outBefore && n->numoutgoing) linklist_chuckobject(g->outputless, n);
}

t_multigraph *&graphOf(t_multinode *n) { return reinterpret_cast<NodeRecord *>(n)->graph; }

// The edges of one side of a node, list by list in index order.
template <typename Fn> void forEachEdge(t_multinode *n, bool incoming, Fn &&fn) {
    t_linklist **lists = incoming ? n->inputs : n->outputs;
    int32_t count = incoming ? n->numinputs : n->numoutputs;
    if (!lists) return;
    for (int32_t i = 0; i < count; ++i)
        if (lists[i])
            for (t_multiedge *e : edgesOf(lists[i])) fn(e);
}

// Depth first along outgoing edges, with an explicit work list: a chain can
// be longer than any stack.
bool reaches(t_multinode *from, t_multinode *target) {
    std::unordered_set<t_multinode *> visited;
    std::vector<t_multinode *> work{from};
    while (!work.empty()) {
        t_multinode *n = work.back();
        work.pop_back();
        bool found = false;
        std::vector<t_multinode *> next;
        forEachEdge(n, false, [&](t_multiedge *e) {
            t_multinode *d = e->dst;
            if (found || !d || !visited.insert(d).second) return;
            if (d == target) found = true;
            next.push_back(d);
        });
        if (found) return true;
        // Pushed in reverse, so the first edge's destination is walked first.
        work.insert(work.end(), next.rbegin(), next.rend());
    }
    return false;
}

// The dependency order, in time proportional to the nodes and edges, with
// explicit work lists. Walking upstream from the given ends, a node is
// placed once every node it feeds (within the part of the graph above the
// ends) is placed; its sources that become ready then come next, the first
// of them first, depth first. Reversed, the list puts each node after all
// of its sources. Nodes never placed lie on, or below, a cycle.
class DependencyOrder {
public:
    std::vector<t_multinode *> order; // consumers before their sources; reversed at the end
    t_multinode *cycleAt = nullptr;

    // All nodes: every node of the graph must be placed, else there is a cycle.
    bool build(const std::vector<t_multinode *> &ends, const std::vector<t_multinode *> *all) {
        collectUpstream(ends);
        // How many of each node's consumers above the ends wait to be placed.
        for (t_multinode *m : members_)
            forEachEdge(m, true, [&](t_multiedge *e) {
                if (e->src) ++waiting_[e->src];
            });
        std::vector<t_multinode *> work;
        for (auto it = ends.rbegin(); it != ends.rend(); ++it)
            if (waiting_[*it] == 0) work.push_back(*it);
        std::unordered_set<t_multinode *> placed;
        while (!work.empty()) {
            t_multinode *n = work.back();
            work.pop_back();
            if (!placed.insert(n).second) continue;
            order.push_back(n);
            std::vector<t_multinode *> ready;
            forEachEdge(n, true, [&](t_multiedge *e) {
                if (e->src && --waiting_[e->src] == 0) ready.push_back(e->src);
            });
            work.insert(work.end(), ready.rbegin(), ready.rend());
        }
        const std::vector<t_multinode *> &must = all ? *all : members_;
        for (t_multinode *n : must)
            if (!placed.count(n)) {
                cycleAt = nodeOnCycle(n, placed);
                return false;
            }
        return true;
    }

private:
    std::vector<t_multinode *> members_;
    std::unordered_map<t_multinode *, int64_t> waiting_;

    void collectUpstream(const std::vector<t_multinode *> &ends) {
        std::vector<t_multinode *> work;
        for (t_multinode *n : ends)
            if (waiting_.emplace(n, 0).second) {
                members_.push_back(n);
                work.push_back(n);
            }
        while (!work.empty()) {
            t_multinode *n = work.back();
            work.pop_back();
            forEachEdge(n, true, [&](t_multiedge *e) {
                if (e->src && waiting_.emplace(e->src, 0).second) {
                    members_.push_back(e->src);
                    work.push_back(e->src);
                }
            });
        }
    }

    // An unplaced node waits for a consumer that was never placed: following
    // such consumers must come back to a node already met, which is on a
    // cycle. A dead end (a node whose edges leave the graph) names the start.
    static t_multinode *nodeOnCycle(t_multinode *start, const std::unordered_set<t_multinode *> &placed) {
        std::unordered_set<t_multinode *> met;
        for (t_multinode *n = start; n;) {
            if (!met.insert(n).second) return n;
            t_multinode *next = nullptr;
            forEachEdge(n, false, [&](t_multiedge *e) {
                if (!next && e->dst && !placed.count(e->dst)) next = e->dst;
            });
            n = next;
        }
        return start;
    }
};

t_linklist *chainToList(DependencyOrder &b, t_multinode **cyclenode, bool ok) {
    if (!ok) {
        if (cyclenode) *cyclenode = b.cycleAt;
        return nullptr;
    }
    t_linklist *out = linklist_new();
    if (!out) return nullptr;
    linklist_flags(out, COLLFLAG_REF);
    for (auto it = b.order.rbegin(); it != b.order.rend(); ++it) linklist_append(out, *it);
    return out;
}

std::vector<t_multinode *> listToVector(t_linklist *list) { return itemsOf<t_multinode>(list); }

int32_t inputlessCount(t_multigraph *g) { return g && g->inputless ? int32_t(linklist_getsize(g->inputless)) : 0; }

bool isReady(t_multinode *n) { return __atomic_load_n(&n->inputsdone, __ATOMIC_ACQUIRE) >= n->numincoming; }

// ---- neighbour walk ----

struct Walk {
    int32_t flags;
    method fn;
    void *data;
    std::unordered_set<void *> visited;
    std::unordered_set<t_multinode *> path; // keeps a cyclic graph from walking forever
};

// Depth first with an explicit stack of frames, one per node being walked:
// its edges in index order, copied when the walk reaches them.
void walkFrom(Walk &w, t_multinode *start) {
    bool incoming = w.flags & MULTINODE_ITER_INCOMING;
    struct Frame {
        t_multinode *node;
        std::vector<t_multiedge *> edges;
        size_t pos;
    };
    std::vector<Frame> stack;
    auto enter = [&](t_multinode *n) {
        if ((incoming ? n->inputs : n->outputs) && w.path.insert(n).second) {
            Frame f{n, {}, 0};
            forEachEdge(n, incoming, [&](t_multiedge *e) { f.edges.push_back(e); });
            stack.push_back(std::move(f));
        }
    };
    auto leave = [&] {
        w.path.erase(stack.back().node);
        stack.pop_back();
    };
    enter(start);
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (f.pos == f.edges.size()) {
            leave();
            continue;
        }
        t_multiedge *e = f.edges[f.pos++];
        t_multinode *other = incoming ? e->src : e->dst;
        if (!other) continue;
        void *item = (w.flags & MULTINODE_ITER_EDGES)     ? static_cast<void *>(e)
                     : (w.flags & MULTINODE_ITER_OBJECTS) ? other->object
                                                          : static_cast<void *>(other);
        if ((w.flags & MULTINODE_ITER_UNIQUE) && !w.visited.insert(item).second) continue;
        void *r = w.fn(item, w.data);
        // A nonzero result ends this node's remaining edges, over all of its
        // inputs or outputs; the node above goes on.
        if ((w.flags & MULTINODE_ITER_BREAK) && r) {
            leave();
            continue;
        }
        if (!(w.flags & MULTINODE_ITER_SHALLOW)) enter(other);
    }
}

} // namespace

void multinode_initclass() { ensureClasses(); }
void multigraph_initclass() { multinode_initclass(); }

// ---- nodes and edges ----

t_multinode *multinode_new(int32_t numinputs, int32_t numoutputs, void *object, int32_t flags) {
    ensureClasses();
    if (numinputs < 0) numinputs = 0;
    if (numoutputs < 0) numoutputs = 0;
    auto *x = static_cast<t_multinode *>(object_alloc(nodeClass));
    if (!x) return nullptr;
    x->flags = flags;
    x->object = object;
    x->numinputs = numinputs;
    x->numoutputs = numoutputs;
    x->inputs = newLists(numinputs);
    x->outputs = newLists(numoutputs);
    return x;
}

// Lists of indexes kept move over; lists beyond the new counts go, and
// their edges are first taken out of the neighbours' lists and counts. The
// end lists of the graphs of the nodes whose counts changed follow.
t_max_err multinode_resizeio(t_multinode *x, int32_t numinputs, int32_t numoutputs) {
    if (!x) return -1;
    if (numinputs < 0) numinputs = 0;
    if (numoutputs < 0) numoutputs = 0;
    struct Before {
        t_multinode *node;
        int32_t in, out;
    };
    std::vector<Before> touched{{x, x->numincoming, x->numoutgoing}};
    auto note = [&](t_linklist **lists, int32_t from, int32_t to) {
        for (int32_t i = from; lists && i < to; ++i)
            if (lists[i])
                for (t_multiedge *e : edgesOf(lists[i]))
                    for (t_multinode *n : {e->src, e->dst})
                        if (n && std::none_of(touched.begin(), touched.end(), [n](const Before &b) { return b.node == n; }))
                            touched.push_back({n, n->numincoming, n->numoutgoing});
    };
    note(x->inputs, numinputs, x->numinputs);
    note(x->outputs, numoutputs, x->numoutputs);
    auto resize = [x](t_linklist **&lists, int32_t &count, int32_t wanted) {
        if (wanted == count) return;
        t_linklist **fresh = wanted ? reinterpret_cast<t_linklist **>(
                                          sysmem_newptrclear(sizeof(t_linklist *) * uint64_t(wanted)))
                                    : nullptr;
        if (wanted && !fresh) return;
        int32_t keep = std::min(count, wanted);
        for (int32_t i = 0; i < keep; ++i) fresh[i] = lists ? lists[i] : nullptr;
        for (int32_t i = keep; i < wanted; ++i) {
            fresh[i] = linklist_new();
            if (fresh[i]) linklist_flags(fresh[i], COLLFLAG_REF);
        }
        if (lists) {
            dropLists(x, lists, keep, count);
            sysmem_freeptr(lists);
        }
        lists = fresh;
        count = wanted;
    };
    resize(x->inputs, x->numinputs, numinputs);
    resize(x->outputs, x->numoutputs, numoutputs);
    for (const Before &b : touched)
        if (t_multigraph *g = graphOf(b.node)) updateEnds(g, b.node, b.in, b.out);
    return 0;
}

t_multiedge *multiedge_new(t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet, void *data,
                           int32_t flags) {
    if (!src || !dst || !src->outputs || !dst->inputs) return nullptr;
    if (outlet < 0 || outlet >= src->numoutputs || inlet < 0 || inlet >= dst->numinputs) return nullptr;
    if (!src->outputs[outlet] || !dst->inputs[inlet]) return nullptr;
    ensureClasses();
    auto *e = static_cast<t_multiedge *>(object_alloc(edgeClass));
    if (!e) return nullptr;
    e->flags = flags;
    e->data = data;
    e->src = src;
    e->outlet = outlet;
    e->dst = dst;
    e->inlet = inlet;
    linklist_append(src->outputs[outlet], e);
    linklist_append(dst->inputs[inlet], e);
    return e;
}

void multiedge_disconnect(t_multiedge *x, t_multinode *spare) {
    if (!x) return;
    t_multinode *s = x->src, *d = x->dst;
    if (s && s != spare && s->outputs && x->outlet >= 0 && x->outlet < s->numoutputs && s->outputs[x->outlet])
        linklist_chuckobject(s->outputs[x->outlet], x);
    if (d && d != spare && d->inputs && x->inlet >= 0 && x->inlet < d->numinputs && d->inputs[x->inlet])
        linklist_chuckobject(d->inputs[x->inlet], x);
}

t_multiedge *multinode_connect(t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet, void *data,
                               int32_t flags) {
    t_multiedge *e = multiedge_new(src, outlet, dst, inlet, data, flags);
    if (!e) return nullptr;
    ++src->numoutgoing;
    ++dst->numincoming;
    return e;
}

t_multiedge *multinode_disconnect(t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet) {
    if (!src || !src->outputs || outlet < 0 || outlet >= src->numoutputs || !src->outputs[outlet]) return nullptr;
    for (t_multiedge *e : edgesOf(src->outputs[outlet])) {
        if (e->src == src && e->outlet == outlet && e->dst == dst && e->inlet == inlet) {
            --src->numoutgoing;
            if (dst) --dst->numincoming;
            multiedge_disconnect(e, nullptr);
            return e;
        }
    }
    return nullptr;
}

int32_t multinode_hasdescendant(t_multinode *x, t_multinode *other) {
    if (!x || !other || !x->numoutgoing) return 0;
    return reaches(x, other) ? 1 : 0;
}

t_linklist *multinode_dependency_chain(t_multinode *x, t_multinode **cyclenode) {
    if (cyclenode) *cyclenode = nullptr;
    if (!x) return nullptr;
    DependencyOrder b;
    bool ok = b.build({x}, nullptr);
    return chainToList(b, cyclenode, ok);
}

t_max_err multinode_iterfun(t_multinode *x, int32_t flags, method fn, void *data) {
    if (!x || !fn) return 0;
    Walk w{flags, fn, data, {}, {}};
    if (flags & MULTINODE_ITER_SELF) {
        void *self = (flags & MULTINODE_ITER_OBJECTS) ? x->object : static_cast<void *>(x);
        if (flags & MULTINODE_ITER_UNIQUE) w.visited.insert(self);
        if (!(flags & MULTINODE_ITER_EDGES)) fn(self, data);
    }
    walkFrom(w, x);
    return 0;
}

// ---- graphs ----

t_multigraph *multigraph_new(t_object *owner, int32_t flags) {
    ensureClasses();
    auto *x = static_cast<t_multigraph *>(object_alloc(graphClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->flags = flags;
    x->nodes = linklist_new();
    x->edges = linklist_new();
    x->inputless = linklist_new();
    x->outputless = linklist_new();
    if (!x->nodes || !x->edges || !x->inputless || !x->outputless) {
        object_free(x);
        return nullptr;
    }
    linklist_flags(x->inputless, COLLFLAG_REF);
    linklist_flags(x->outputless, COLLFLAG_REF);
    return x;
}

t_atom_long multigraph_add(t_multigraph *x, t_multinode *node) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !node) return -1;
    linklist_append(x->nodes, node);
    graphOf(node) = x;
    if (!node->numincoming) linklist_append(x->inputless, node);
    if (!node->numoutgoing) linklist_append(x->outputless, node);
    object_notify(x, gensym("add"), node);
    return linklist_getsize(x->nodes);
}

t_atom_long multigraph_remove(t_multigraph *x, t_multinode *node) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !node) return -1;
    multigraph_disconnectnode(x, node);
    linklist_chuckobject(x->inputless, node);
    linklist_chuckobject(x->outputless, node);
    linklist_chuckobject(x->nodes, node);
    if (graphOf(node) == x) graphOf(node) = nullptr;
    object_notify(x, gensym("remove"), node);
    return linklist_getsize(x->nodes);
}

t_max_err multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, int32_t outlet, t_multinode *dst,
                                     int32_t inlet, void *data, int32_t flags) {
    if (!x || !src || !dst) return -1;
    int32_t srcIn = src->numincoming, srcOut = src->numoutgoing;
    int32_t dstIn = dst->numincoming, dstOut = dst->numoutgoing;
    t_multiedge *e = multinode_connect(src, outlet, dst, inlet, data, flags);
    if (!e) return -1;
    linklist_append(x->edges, e);
    updateEnds(x, src, srcIn, srcOut);
    if (dst != src) updateEnds(x, dst, dstIn, dstOut);
    object_notify(x, gensym("connect"), e);
    return 0;
}

// A self-loop is refused too: a node waiting for its own output would never
// be ready, and a pass over it would never end.
t_max_err multigraph_connect(t_multigraph *x, t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet,
                             void *data, int32_t flags) {
    if (!x || !src || !dst || src == dst) return -1;
    if (multinode_hasdescendant(dst, src)) return -1;
    return multigraph_connect_relaxed(x, src, outlet, dst, inlet, data, flags);
}

t_max_err multigraph_disconnect(t_multigraph *x, t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet) {
    if (!x || !src || !dst) return -1;
    int32_t srcIn = src->numincoming, srcOut = src->numoutgoing;
    int32_t dstIn = dst->numincoming, dstOut = dst->numoutgoing;
    t_multiedge *e = multinode_disconnect(src, outlet, dst, inlet);
    if (!e) return -1;
    object_notify(x, gensym("disconnect"), e);
    linklist_chuckobject(x->edges, e);
    object_free(e);
    updateEnds(x, src, srcIn, srcOut);
    if (dst != src) updateEnds(x, dst, dstIn, dstOut);
    return 0;
}

t_max_err multigraph_disconnectnode(t_multigraph *x, t_multinode *node) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !node) return -1;
    for (int32_t i = 0; i < node->numinputs; ++i)
        if (node->inputs && node->inputs[i])
            for (t_multiedge *e : edgesOf(node->inputs[i])) multigraph_disconnect(x, e->src, e->outlet, node, i);
    for (int32_t i = 0; i < node->numoutputs; ++i)
        if (node->outputs && node->outputs[i])
            for (t_multiedge *e : edgesOf(node->outputs[i])) multigraph_disconnect(x, node, i, e->dst, e->inlet);
    return 0;
}

t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **cyclenode) {
    if (cyclenode) *cyclenode = nullptr;
    if (!x) return nullptr;
    // Nodes that no end reaches lie on a cycle (only a relaxed connect makes one).
    DependencyOrder b;
    std::vector<t_multinode *> all = listToVector(x->nodes);
    bool ok = b.build(listToVector(x->outputless), &all);
    return chainToList(b, cyclenode, ok);
}

// ---- pass scheduler ----

t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph) {
    if (!graph) return nullptr;
    ensureClasses();
    auto *x = static_cast<t_multigraph_scheduler *>(object_alloc(schedulerClass));
    if (!x) return nullptr;
    x->graph = graph;
    x->pass = new (std::nothrow) Pass;
    if (!x->pass) {
        object_free(x);
        return nullptr;
    }
    t_linklist *chain = multigraph_dependency_chain(graph, nullptr);
    x->pass->pending = listToVector(chain);
    if (chain) object_free(chain);
    x->pass->available = inputlessCount(graph);
    return x;
}

t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x) {
    if (!x || !x->pass) return nullptr;
    Pass &p = *x->pass;
    t_multinode *node = nullptr;
    bool wakeOne;
    {
        std::unique_lock<std::mutex> g(p.lock);
        // Nothing left to hand out: the pass is over for every waiter too.
        if (p.available == 0 && p.pending.empty()) {
            p.available = -1;
            p.cond.notify_all();
        }
        while (p.available == 0) {
            --p.active;
            p.cond.wait(g);
            ++p.active;
        }
        if (p.available > 0) {
            auto it = std::find_if(p.pending.begin(), p.pending.end(), isReady);
            if (it != p.pending.end()) {
                node = *it;
                p.pending.erase(it);
                p.taken.push_back(node);
                --p.available;
            }
        }
        wakeOne = p.active < p.available;
    }
    if (wakeOne) p.cond.notify_one();
    return node;
}

int32_t multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node) {
    if (!x || !x->pass || !node) return 0;
    Pass &p = *x->pass;
    int32_t made = 0;
    bool wakeOne;
    {
        std::lock_guard<std::mutex> g(p.lock);
        for (int32_t i = 0; i < node->numoutputs; ++i) {
            if (!node->outputs || !node->outputs[i]) continue;
            for (t_multiedge *e : edgesOf(node->outputs[i])) {
                t_multinode *d = e->dst;
                if (d && __atomic_add_fetch(&d->inputsdone, 1, __ATOMIC_ACQ_REL) == d->numincoming) ++made;
            }
        }
        p.available += made;
        __atomic_store_n(&node->inputsdone, 0, __ATOMIC_RELEASE);
        if (p.available == 0 && p.pending.empty()) {
            p.available = -1;
            p.cond.notify_all();
        }
        wakeOne = p.active < p.available;
    }
    if (wakeOne) p.cond.notify_one();
    return made;
}

void multigraph_scheduler_complete(t_multigraph_scheduler *x) {
    if (!x || !x->pass) return;
    std::lock_guard<std::mutex> g(x->pass->lock);
    std::swap(x->pass->pending, x->pass->taken);
    x->pass->taken.clear();
    x->pass->available = inputlessCount(x->graph);
}

// ---- parallel iterator ----

t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *s, void *data, method fn,
                                                                 int32_t workercount, int32_t priority) {
    auto *x = reinterpret_cast<t_multigraph_parallel_iterator *>(
        sysmem_newptrclear(sizeof(t_multigraph_parallel_iterator)));
    if (!x) return nullptr;
    x->task = sysparallel_task_new(x, (method)multigraph_parallel_iterator_workerproc, workercount);
    if (!x->task) {
        sysmem_freeptr(x);
        return nullptr;
    }
    x->task->priority = uint8_t(priority);
    x->scheduler = s;
    x->data = data ? data : x;
    x->fn = fn;
    return x;
}

// Returns the parallel task's result: -1 when its pool was busy and no node
// was handed out.
t_max_err multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x) {
    if (!x || !x->scheduler || !x->scheduler->pass) return -1;
    Pass &p = *x->scheduler->pass;
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (p.available == 0 && p.pending.empty()) return 0;
        p.active = x->task->workercount;
    }
    __atomic_store_n(&x->task->cancel, 0, __ATOMIC_RELEASE);
    return sysparallel_task_execute(x->task);
}

void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data) {
    if (x) x->data = data ? data : x;
}

void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x, t_multigraph_scheduler *s) {
    if (x) x->scheduler = s;
}

void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x) {
    if (!x) return;
    if (x->task) object_free(x->task);
    sysmem_freeptr(x);
}

void multigraph_parallel_iterator_workerproc(t_sysparallel_worker *w) {
    auto *x = static_cast<t_multigraph_parallel_iterator *>(w ? w->data : nullptr);
    if (!x || !x->fn) return;
    using NodeFn = void *(*)(t_sysparallel_worker *, t_multinode *, void *);
    while (t_multinode *node = multigraph_scheduler_acquire(x->scheduler)) {
        reinterpret_cast<NodeFn>(x->fn)(w, node, x->data);
        multigraph_scheduler_release(x->scheduler, node);
    }
}
