#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/multigraph.h"
#include "tessel/object/object.h"

namespace {

std::vector<t_multinode *> toVector(t_linklist *l) {
    std::vector<t_multinode *> v;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i) v.push_back(static_cast<t_multinode *>(linklist_getindex(l, i)));
    return v;
}

bool contains(t_linklist *l, void *p) { return linklist_objptr2index(l, p) >= 0; }

// A graph of named nodes; the node's object is its name, not owned.
struct Graph {
    t_multigraph *g = multigraph_new(nullptr, 0);
    std::map<char, t_multinode *> n;
    explicit Graph(const char *names, int ins = 2, int outs = 2) {
        for (const char *c = names; *c; ++c) {
            n[*c] = multinode_new(ins, outs, reinterpret_cast<void *>(intptr_t(*c)), COLLFLAG_DATA);
            multigraph_add(g, n[*c]);
        }
    }
    ~Graph() { object_free(g); }
    t_max_err connect(char a, char b, int out = 0, int in = 0) { return multigraph_connect(g, n[a], out, n[b], in, nullptr, 0); }
    std::string order() {
        t_linklist *l = multigraph_dependency_chain(g, nullptr);
        if (!l) return "<cycle>";
        std::string s;
        for (t_multinode *x : toVector(l)) s += char(intptr_t(x->object));
        object_free(l);
        return s;
    }
};

char name(t_multinode *x) { return x ? char(intptr_t(x->object)) : '-'; }

TEST(DependencyGraph, AChainIsOrderedAndHandedOutInOrderPassAfterPass) {
    Graph G("abc");
    ASSERT_EQ(G.connect('a', 'b'), 0);
    ASSERT_EQ(G.connect('b', 'c'), 0);
    EXPECT_EQ(G.order(), "abc");
    t_multigraph_scheduler *s = multigraph_scheduler_new(G.g);
    for (int pass = 0; pass < 2; ++pass) {
        std::string got;
        while (t_multinode *x = multigraph_scheduler_acquire(s)) {
            got += name(x);
            multigraph_scheduler_release(s, x);
        }
        EXPECT_EQ(got, "abc") << pass;
        multigraph_scheduler_complete(s);
    }
    object_free(s);
}

TEST(DependencyGraph, ConnectRefusesCyclesAndSelfLoopsRelaxedConnectDoesNot) {
    Graph G("abc");
    G.connect('a', 'b');
    G.connect('b', 'c');
    EXPECT_EQ(G.connect('c', 'a'), -1);
    EXPECT_EQ(G.connect('c', 'c', 0, 1), -1); // a node waiting for itself would never be ready
    EXPECT_EQ(linklist_getsize(G.g->edges), 2);
    EXPECT_EQ(multigraph_connect_relaxed(G.g, G.n['c'], 0, G.n['a'], 0, nullptr, 0), 0);
    t_multinode *at = nullptr;
    EXPECT_EQ(multigraph_dependency_chain(G.g, &at), nullptr);
    EXPECT_TRUE(at == G.n['a'] || at == G.n['b'] || at == G.n['c']);
}

TEST(DependencyGraph, CyclesBehindTheEndsAndSelfLoopsGiveNoOrder) {
    Graph G("abcd");
    G.connect('a', 'b');
    multigraph_connect_relaxed(G.g, G.n['b'], 1, G.n['a'], 1, nullptr, 0);
    G.connect('b', 'c');
    EXPECT_EQ(G.order(), "<cycle>");
    Graph S("xy");
    multigraph_connect_relaxed(S.g, S.n['x'], 0, S.n['x'], 0, nullptr, 0);
    S.connect('x', 'y');
    EXPECT_EQ(S.order(), "<cycle>");
}

TEST(DependencyGraph, EndListsFollowTheConnections) {
    Graph G("ab");
    EXPECT_TRUE(contains(G.g->inputless, G.n['a']));
    EXPECT_TRUE(contains(G.g->outputless, G.n['a']));
    G.connect('a', 'b');
    EXPECT_FALSE(contains(G.g->outputless, G.n['a']));
    EXPECT_TRUE(contains(G.g->inputless, G.n['a']));
    EXPECT_FALSE(contains(G.g->inputless, G.n['b']));
    EXPECT_EQ(multigraph_disconnect(G.g, G.n['a'], 0, G.n['b'], 0), 0);
    EXPECT_TRUE(contains(G.g->outputless, G.n['a']));
    EXPECT_TRUE(contains(G.g->inputless, G.n['b']));
    EXPECT_EQ(multigraph_disconnect(G.g, G.n['a'], 0, G.n['b'], 0), -1);
}

TEST(DependencyGraph, BadIndexesAndNullsAreRefused) {
    Graph G("ab", 1, 1);
    EXPECT_EQ(G.connect('a', 'b', 1, 0), -1);
    EXPECT_EQ(G.connect('a', 'b', 0, -1), -1);
    EXPECT_EQ(multigraph_connect(G.g, nullptr, 0, G.n['b'], 0, nullptr, 0), -1);
    EXPECT_EQ(multigraph_connect_relaxed(nullptr, G.n['a'], 0, G.n['b'], 0, nullptr, 0), -1);
    EXPECT_EQ(multiedge_new(G.n['a'], 0, nullptr, 0, nullptr, 0), nullptr);
    EXPECT_EQ(linklist_getsize(G.g->edges), 0);
}

TEST(DependencyGraph, ADiamondHandsOutTheJoinOnlyAfterBothBranches) {
    Graph G("abcd");
    G.connect('a', 'b');
    G.connect('a', 'c');
    G.connect('b', 'd');
    G.connect('c', 'd', 0, 1);
    t_multigraph_scheduler *s = multigraph_scheduler_new(G.g);
    t_multinode *a = multigraph_scheduler_acquire(s);
    EXPECT_EQ(name(a), 'a');
    EXPECT_EQ(multigraph_scheduler_release(s, a), 2);
    t_multinode *x = multigraph_scheduler_acquire(s);
    t_multinode *y = multigraph_scheduler_acquire(s);
    EXPECT_NE(name(x), 'd');
    EXPECT_NE(name(y), 'd');
    t_multinode *b = name(x) == 'b' ? x : y, *c = name(x) == 'b' ? y : x;
    EXPECT_EQ(multigraph_scheduler_release(s, b), 0);
    EXPECT_EQ(multigraph_scheduler_release(s, c), 1);
    t_multinode *d = multigraph_scheduler_acquire(s);
    EXPECT_EQ(name(d), 'd');
    multigraph_scheduler_release(s, d);
    EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr);
    object_free(s);
}

std::vector<void *> visited;
void *collect(void *item, void *) {
    visited.push_back(item);
    return nullptr;
}

TEST(DependencyGraph, NeighbourWalkPassesEachNodeOnceWithTheStartFirst) {
    Graph G("abcd");
    G.connect('a', 'b');
    G.connect('a', 'c', 1);
    G.connect('b', 'd');
    G.connect('c', 'd', 0, 1);
    visited.clear();
    multinode_iterfun(G.n['a'], MULTINODE_ITER_SELF | MULTINODE_ITER_UNIQUE, (method)collect, nullptr);
    std::string got;
    for (void *p : visited) got += name(static_cast<t_multinode *>(p));
    EXPECT_EQ(got, "abdc");
    visited.clear();
    multinode_iterfun(G.n['d'], MULTINODE_ITER_INCOMING | MULTINODE_ITER_SHALLOW | MULTINODE_ITER_OBJECTS,
                      (method)collect, nullptr);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(char(intptr_t(visited[0])), 'b');
    visited.clear();
    multinode_iterfun(G.n['a'], MULTINODE_ITER_EDGES | MULTINODE_ITER_SHALLOW, (method)collect, nullptr);
    EXPECT_EQ(visited.size(), 2u);
    EXPECT_EQ(multinode_hasdescendant(G.n['a'], G.n['d']), 1);
    EXPECT_EQ(multinode_hasdescendant(G.n['d'], G.n['a']), 0);
    EXPECT_EQ(multinode_hasdescendant(G.n['a'], G.n['a']), 0);
}

void *stopAtD(void *item, void *) {
    visited.push_back(item);
    return reinterpret_cast<void *>(intptr_t(name(static_cast<t_multinode *>(item)) == 'd'));
}

// A nonzero result ends the walk over the rest of that node's edges (all of
// its outputs), and the walk goes on above it.
TEST(DependencyGraph, ABreakingResultEndsTheWalkOverTheNodesRemainingEdges) {
    Graph G("abcde");
    G.connect('a', 'b');
    G.connect('a', 'c', 1);
    G.connect('b', 'd');
    G.connect('b', 'e', 1);
    visited.clear();
    multinode_iterfun(G.n['a'], MULTINODE_ITER_BREAK, (method)stopAtD, nullptr);
    std::string got;
    for (void *p : visited) got += name(static_cast<t_multinode *>(p));
    EXPECT_EQ(got, "bdc");
}

TEST(DependencyGraph, ShrinkingANodeDisconnectsTheEdgesOfDroppedInputs) {
    Graph G("ab");
    G.connect('a', 'b', 0, 1);
    t_multinode *a = G.n['a'], *b = G.n['b'];
    ASSERT_EQ(multinode_resizeio(b, 1, 2), 0);
    EXPECT_EQ(b->numinputs, 1);
    EXPECT_EQ(b->numincoming, 0);
    EXPECT_EQ(a->numoutgoing, 0);
    EXPECT_EQ(linklist_getsize(a->outputs[0]), 0); // no edge left pointing at the dropped list
    ASSERT_EQ(multinode_resizeio(b, 3, 2), 0);
    EXPECT_EQ(linklist_getsize(b->inputs[2]), 0);
    EXPECT_EQ(G.connect('a', 'b', 0, 2), 0);
}

TEST(DependencyGraph, ShrinkingANodeKeepsTheEndListsOfItsGraph) {
    Graph G("ab");
    G.connect('a', 'b', 0, 1);
    ASSERT_EQ(multinode_resizeio(G.n['b'], 1, 2), 0);
    EXPECT_TRUE(contains(G.g->outputless, G.n['a']));
    EXPECT_TRUE(contains(G.g->inputless, G.n['b']));
    EXPECT_EQ(G.order().size(), 2u); // not a cycle
}

TEST(DependencyGraph, RemovingANodeDisconnectsItAndKeepsIt) {
    Graph G("abc");
    G.connect('a', 'b');
    G.connect('b', 'c');
    t_multinode *b = G.n['b'];
    EXPECT_EQ(multigraph_remove(G.g, b), 2);
    EXPECT_EQ(b->numincoming + b->numoutgoing, 0);
    EXPECT_EQ(linklist_getsize(G.g->edges), 0);
    EXPECT_TRUE(contains(G.g->outputless, G.n['a']));
    object_free(b);
}

struct RunLog {
    std::mutex m;
    std::vector<char> order;
    std::atomic<int> calls{0};
};
void *logNode(t_sysparallel_worker *, t_multinode *node, void *data) {
    auto *log = static_cast<RunLog *>(data);
    std::lock_guard<std::mutex> g(log->m);
    log->order.push_back(name(node));
    ++log->calls;
    return nullptr;
}

TEST(DependencyGraph, ParallelPassRunsEveryNodeOnceAfterItsSources) {
    Graph G("abcdefgh");
    const char *edges[] = {"ab", "ac", "bd", "cd", "de", "ef", "eg", "fh", "gh"};
    for (const char *e : edges) ASSERT_EQ(G.connect(e[0], e[1], 0, e[0] == 'c' || e[0] == 'g' ? 1 : 0), 0) << e;
    t_multigraph_scheduler *s = multigraph_scheduler_new(G.g);
    RunLog log;
    t_multigraph_parallel_iterator *it = multigraph_parallel_iterator_new(s, &log, (method)logNode, 4, 0x20);
    for (int pass = 0; pass < 3; ++pass) {
        log.order.clear();
        ASSERT_EQ(multigraph_parallel_iterator_execute(it), 0);
        multigraph_scheduler_complete(s);
        ASSERT_EQ(log.order.size(), 8u);
        std::map<char, size_t> at;
        for (size_t i = 0; i < log.order.size(); ++i) at[log.order[i]] = i;
        for (const char *e : edges) EXPECT_LT(at[e[0]], at[e[1]]) << e;
    }
    EXPECT_EQ(log.calls, 24);
    multigraph_parallel_iterator_free(it);
    object_free(s);
}

TEST(DependencyGraph, AnEmptyGraphPassReturnsAtOnce) {
    Graph G("");
    t_multigraph_scheduler *s = multigraph_scheduler_new(G.g);
    RunLog log;
    t_multigraph_parallel_iterator *it = multigraph_parallel_iterator_new(s, &log, (method)logNode, 2, 0);
    EXPECT_EQ(multigraph_parallel_iterator_execute(it), 0);
    EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr); // never waits
    EXPECT_EQ(log.calls, 0);
    multigraph_parallel_iterator_free(it);
    object_free(s);
}

// Every node connected to every later one: the order must not take time
// growing with the number of paths.
TEST(DependencyGraph, ADenseGraphIsOrderedInTimeProportionalToItsEdges) {
    std::string names;
    for (int i = 0; i < 40; ++i) names += char('0' + i);
    Graph G(names.c_str(), 1, 1);
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) ASSERT_EQ(G.connect(names[i], names[j]), 0);
    EXPECT_EQ(G.order(), names);
}

// A chain far longer than any stack could recurse through.
TEST(DependencyGraph, ALongChainIsOrderedWithoutRecursion) {
    constexpr int kNodes = 50000;
    t_multigraph *g = multigraph_new(nullptr, 0);
    std::vector<t_multinode *> nodes;
    for (int i = 0; i < kNodes; ++i) nodes.push_back(multinode_new(1, 1, nullptr, COLLFLAG_DATA));
    // Connected before they are added, so the end lists are filled once.
    for (int i = 0; i + 1 < kNodes; ++i)
        linklist_append(g->edges, multinode_connect(nodes[i], 0, nodes[i + 1], 0, nullptr, 0));
    for (t_multinode *n : nodes) multigraph_add(g, n);
    EXPECT_EQ(multinode_hasdescendant(nodes[0], nodes[kNodes - 1]), 1);
    t_linklist *l = multigraph_dependency_chain(g, nullptr);
    ASSERT_NE(l, nullptr);
    std::vector<t_multinode *> got(kNodes);
    ASSERT_EQ(linklist_makearray(l, reinterpret_cast<void **>(got.data()), kNodes), kNodes);
    EXPECT_EQ(got, nodes);
    object_free(l);
    l = multinode_dependency_chain(nodes[kNodes - 1], nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(linklist_getsize(l), kNodes);
    object_free(l);
    visited.clear();
    multinode_iterfun(nodes[0], 0, (method)collect, nullptr);
    EXPECT_EQ(visited.size(), size_t(kNodes - 1));
    object_free(g);
}

TEST(DependencyGraph, ANodeOwnsItsObjectByItsFlags) {
    char *block = reinterpret_cast<char *>(sysmem_newptr(16));
    t_multinode *x = multinode_new(-1, 1, block, COLLFLAG_MEMORY);
    EXPECT_EQ(x->numinputs, 0);
    object_free(x); // frees the block (the sanitizer build checks)
}

} // namespace
