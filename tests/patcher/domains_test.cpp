// Patcher domains: inlet and outlet arrays, their resizing, graph nodes per
// patcher and domain, and the update handler and connection check.
#include <gtest/gtest.h>

#include "object/liveness.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/domains.h"

using namespace tessel::test;

namespace {

// A domain object: one graph node for all its inlets and outlets.
struct Node {
    // Has to stay the first member: the tests cast between t_object pointers and Node pointers.
    t_object ob;
    // Storage slot for object_obex_store; the class learns its place through class_obexoffset_set.
    void *obex;
    // The tests fill node and graph from patcherdomain_node_new, and the methods below hand them
    // back when the domain functions ask.
    t_multinode *node;
    t_multigraph *graph;
};
t_class *nodeClass = nullptr;

// Every inlet and outlet gives the same answer, the name that the tests also pass to
// patcherdomain_node_new. The two must match.
void *getDomain(Node *, t_atom_long, t_atom_long) { return gensym("testdomain"); }
void *getGraph(Node *x, t_symbol *) { return x->graph; }
void *getNode(Node *x, t_symbol *, t_atom_long, t_atom_long) { return x->node; }

t_object *domainObject(t_object *patcher) {
    // The class is registered once and then reused by later tests in the same process.
    if (!nodeClass) {
        // There is no constructor or free method, so objects come straight from object_alloc, and
        // a test must release the node itself before it frees the object.
        nodeClass = class_new("domain_test_node", nullptr, nullptr, int32_t(sizeof(Node)), nullptr, 0);
        class_obexoffset_set(nodeClass, int32_t(offsetof(Node, obex)));
        class_addmethod(nodeClass, reinterpret_cast<method>(getDomain), "patcherdomain_getdomain", ATOMTYPE_CANT, 0);
        class_addmethod(nodeClass, reinterpret_cast<method>(getGraph), "patcherdomain_getmultigraph", ATOMTYPE_CANT,
                        0);
        class_addmethod(nodeClass, reinterpret_cast<method>(getNode), "patcherdomain_getmultinode", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), nodeClass);
    }
    auto *x = static_cast<Node *>(object_alloc(nodeClass));
    // The patcher stored under "#P" ties the object to a patcher, which the graph tests need.
    // Tests that deal with inlets and outlets alone pass null.
    if (patcher) object_obex_store(x, gensym("#P"), patcher);
    return &x->ob;
}

class Domains : public PatcherTest {};

} // namespace

TEST_F(Domains, InletArraysRunFromTheLastProxyAndTheObjectsListInInletOrder) {
    t_object *x = domainObject(nullptr);
    t_proxy **inlets = nullptr;
    // The object itself is the first of the three inlets, so the array holds two proxies and a
    // closing null: slot 0 is inlet 2, slot 1 is inlet 1.
    ASSERT_EQ(patcherdomain_makeinlets(x, 3, &inlets, nullptr), 0);
    ASSERT_NE(inlets, nullptr);
    EXPECT_EQ(inlet_nth(x, 1), proxy_getinletptr(inlets[1])) << "the proxy of inlet 1 second";
    EXPECT_EQ(inlet_nth(x, 2), proxy_getinletptr(inlets[0])) << "the proxy of inlet 2 first";
    EXPECT_EQ(inlets[2], nullptr);
    patcherdomain_freeinlets(x, inlets);
    // Starts as a non-null pointer on purpose, to show that the call overwrites it with null. A
    // single inlet is the object's own and needs no proxy.
    t_proxy **none = reinterpret_cast<t_proxy **>(x);
    patcherdomain_makeinlets(x, 1, &none, nullptr);
    EXPECT_EQ(none, nullptr);
    object_free(x);
}

TEST_F(Domains, OutletArraysFollowTheOutletListAndResizeFromTheEnd) {
    t_object *x = domainObject(nullptr);
    t_outlet **outlets = nullptr;
    patcherdomain_makeoutlets(x, 3, &outlets, "signal");
    ASSERT_NE(outlets, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(outlets[i], outlet_nth(x, i));
    EXPECT_EQ(outlets[3], nullptr);
    // Kept to show that shrinking from 3 to 1 removes outlets from the end and leaves outlet 0 the
    // same one.
    t_outlet *first = outlets[0];
    patcherdomain_outlets_resize(x, 1, &outlets, 3, "signal");
    EXPECT_EQ(outlet_count(x), 1);
    EXPECT_EQ(outlets[0], first);
    EXPECT_EQ(outlets[1], nullptr);
    patcherdomain_outlets_resize(x, 2, &outlets, 1, "signal");
    EXPECT_EQ(outlet_count(x), 2);
    EXPECT_EQ(outlets[1], outlet_nth(x, 1));
    // Resizing to 0 removes the outlets and also sets the array pointer to null, so there is no
    // separate call to free the array.
    patcherdomain_outlets_resize(x, 0, &outlets, 2, nullptr);
    EXPECT_EQ(outlets, nullptr);
    EXPECT_EQ(outlet_count(x), 0);
    object_free(x);
}

TEST_F(Domains, TheGraphRefusesCyclesAndGoesWithItsLastNode) {
    t_object *p = makeEmpty();
    t_object *a = domainObject(p), *b = domainObject(p);
    auto *na = reinterpret_cast<Node *>(a), *nb = reinterpret_cast<Node *>(b);
    // Both objects belong to patcher p and name the same domain, so the second call must return
    // the graph that the first one got.
    na->node = patcherdomain_node_new(a, "testdomain", 1, 1, &na->graph);
    nb->node = patcherdomain_node_new(b, "testdomain", 1, 1, &nb->graph);
    ASSERT_NE(na->graph, nullptr);
    EXPECT_EQ(na->graph, nb->graph) << "one graph per patcher and domain";

    EXPECT_EQ(patcherdomain_simple_connectionaccept(a, b, 0, 0), 1);
    // The first argument is the object being told about the cord a -> b. Told to b, the update
    // leaves the work to the source; the next line tells a, which records the edge.
    EXPECT_EQ(patcherdomain_simple_patchlineupdate(b, nullptr, 1, a, 0, b, 0), 0) << "only the source end acts";
    EXPECT_EQ(patcherdomain_simple_patchlineupdate(a, nullptr, 1, a, 0, b, 0), 0);
    // With a -> b in the graph, the reverse direction is refused. The same question after the
    // disconnection below is answered with 1, so the refusal depends on the edges present at that
    // moment.
    EXPECT_EQ(patcherdomain_simple_connectionaccept(b, a, 0, 0), 0) << "b -> a would close a cycle";
    ConsoleCapture console;
    EXPECT_NE(patcherdomain_simple_patchlineupdate(b, nullptr, 1, b, 0, a, 0), 0);
    EXPECT_TRUE(console.mentions("infinite loop connecting outlet 0 to (domain_test_node) inlet 0"));
    // The third argument is now 0 instead of 1, which takes the edge a -> b out again.
    EXPECT_EQ(patcherdomain_simple_patchlineupdate(a, nullptr, 0, a, 0, b, 0), 0);
    EXPECT_EQ(patcherdomain_simple_connectionaccept(b, a, 0, 0), 1) << "after the disconnection";

    // The graph is shared, so freeing a's node must leave it alive for b, and freeing b's node
    // must end it.
    t_multigraph *graph = na->graph;
    patcherdomain_node_free(a, "testdomain", na->node);
    EXPECT_TRUE(tessel::object::isLiveObject(graph));
    patcherdomain_node_free(b, "testdomain", nb->node);
    EXPECT_FALSE(tessel::object::isLiveObject(graph)) << "freed with its last node";
    object_free(a);
    object_free(b);
}

// Counts come from plug-ins: a negative one is taken as none, never as an
// index before the start of an array.
TEST_F(Domains, NegativeCountsAndIndicesAreTakenAsNone) {
    t_object *x = domainObject(nullptr);
    t_outlet **outlets = nullptr;
    // The array is still null and the old count is -1; the call must behave as if growing from 0
    // to 2, with a null in slot 2.
    patcherdomain_outlets_resize(x, 2, &outlets, -1, nullptr);
    EXPECT_EQ(outlet_count(x), 2) << "a negative old count grows from none";
    ASSERT_NE(outlets, nullptr);
    EXPECT_EQ(outlets[0], outlet_nth(x, 0));
    EXPECT_EQ(outlets[1], outlet_nth(x, 1));
    EXPECT_EQ(outlets[2], nullptr);
    patcherdomain_outlets_resize(x, 0, &outlets, 2, nullptr);

    t_proxy **inlets = nullptr;
    // From an old count of -2, three inlets give two proxies in slots 0 and 1 and the closing null
    // in slot 2.
    patcherdomain_inlets_resize(x, 3, &inlets, -2);
    EXPECT_EQ(inlet_count(x), 3) << "the object and two proxies";
    ASSERT_NE(inlets, nullptr);
    EXPECT_NE(inlets[1], nullptr);
    EXPECT_EQ(inlets[2], nullptr);
    patcherdomain_inlets_resize(x, -1, &inlets, 3);
    EXPECT_EQ(inlet_count(x), 1) << "a negative new count leaves the object alone";
    // Unlike the outlet array at 0, the inlet array stays allocated with just its closing null, so
    // it still goes through patcherdomain_freeinlets.
    ASSERT_NE(inlets, nullptr);
    EXPECT_EQ(inlets[0], nullptr);
    patcherdomain_freeinlets(x, inlets);

    t_object *p = makeEmpty();
    t_object *a = domainObject(p), *b = domainObject(p);
    auto *na = reinterpret_cast<Node *>(a), *nb = reinterpret_cast<Node *>(b);
    na->node = patcherdomain_node_new(a, "testdomain", 1, 1, &na->graph);
    nb->node = patcherdomain_node_new(b, "testdomain", 1, 1, &nb->graph);
    // A source outlet of -1 must not be used as an index; the update simply returns 0.
    EXPECT_EQ(patcherdomain_simple_patchlineupdate(a, nullptr, 2, a, -1, b, 0), 0);
    patcherdomain_node_free(a, "testdomain", na->node);
    patcherdomain_node_free(b, "testdomain", nb->node);
    object_free(a);
    object_free(b);
    object_free(x);
}

TEST_F(Domains, AnOldCountLargerThanTheArrayIsTakenAsTheArraysSize) {
    t_object *x = domainObject(nullptr);
    t_outlet **outlets = nullptr;
    patcherdomain_makeoutlets(x, 2, &outlets, nullptr);
    ASSERT_NE(outlets, nullptr);
    t_outlet *first = outlets[0], *second = outlets[1];
    // The array has two outlets and a closing null. Taking 1000 at its word would read far beyond
    // it, so the true size of 2 has to decide: two are kept and one is made.
    patcherdomain_outlets_resize(x, 3, &outlets, 1000, nullptr);
    ASSERT_NE(outlets, nullptr);
    EXPECT_EQ(outlets[0], first);
    EXPECT_EQ(outlets[1], second);
    EXPECT_NE(outlets[2], nullptr) << "the third is made";
    EXPECT_EQ(outlet_count(x), 3);
    patcherdomain_outlets_resize(x, 0, &outlets, 3, nullptr);

    t_proxy **inlets = nullptr;
    patcherdomain_makeinlets(x, 2, &inlets, nullptr);
    ASSERT_NE(inlets, nullptr);
    t_proxy *proxy = inlets[0];
    // The same for inlets: one proxy exists, and growing to three inlets adds one more. The old
    // proxy keeps slot 0 and the new one follows it.
    patcherdomain_inlets_resize(x, 3, &inlets, 1000);
    ASSERT_NE(inlets, nullptr);
    EXPECT_EQ(inlets[0], proxy);
    EXPECT_NE(inlets[1], nullptr);
    EXPECT_EQ(inlets[2], nullptr);
    EXPECT_EQ(inlet_count(x), 3);
    patcherdomain_freeinlets(x, inlets);
    object_free(x);
}

TEST_F(Domains, AnObjectConnectedToItselfWouldCloseACycle) {
    t_object *p = makeEmpty();
    t_object *a = domainObject(p);
    auto *na = reinterpret_cast<Node *>(a);
    na->node = patcherdomain_node_new(a, "testdomain", 1, 1, &na->graph);
    // The same node is both source and destination, a cycle of length one, so it is refused even
    // while the graph has no edges.
    EXPECT_EQ(patcherdomain_simple_connectionaccept(a, a, 0, 0), 0);
    patcherdomain_node_free(a, "testdomain", na->node);
    object_free(a);
}
