// Patcher domains: the toolkit plug-ins use to run their own kind of
// patcher. A domain is a class namespace whose objects keep graph nodes in
// a graph per patcher and domain, registered under the domain's name in a
// namespace named after the patcher; the update handler keeps the graph's
// edges in step with the cords, refusing those that would close a cycle.
#include "tessel/patcher/domains.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "object/class_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace {

// The array gets one slot more than asked, and cleared memory makes that slot null, so the array
// ends itself: newArray(2) holds two entries and a null. patcherdomain_freeinlets and heldCount
// walk up to that null, so an array that reaches them has to keep it.
template <class T> T **newArray(t_atom_long n) {
    return reinterpret_cast<T **>(sysmem_newptrclear(sizeof(T *) * uint64_t(n + 1)));
}

// A null type stays null and is not interned as a name, so an outlet made without a type is handed
// no symbol.
t_symbol *typeSymbol(const char *type) { return type ? gensym(type) : nullptr; }

// The graphs of one patcher live in a namespace of their own.
t_symbol *graphNamespace(t_object *patcher) {
    char name[64];
    // The name is made from the patcher's address, so each call for the same patcher gives the
    // same symbol. patcherdomain_node_free depends on this to find the graph that
    // patcherdomain_node_new registered.
    std::snprintf(name, sizeof name, "patcherdomain-%p", static_cast<void *>(patcher));
    return gensym(name);
}

t_object *patcherOf(t_object *x) {
    t_object *p = nullptr;
    if (!x || object_obex_lookup(x, gensym("#P"), &p) != KERNEL_ERR_NONE) return nullptr;
    return p;
}

// The result goes straight into "%s" messages through s_name, so a missing object or class name
// becomes the empty symbol and not null.
t_symbol *classNameOrEmpty(t_object *x) {
    t_symbol *s = x ? object_classname(x) : nullptr;
    return s ? s : gensym("");
}

// A null receiver answers null, so callers can ask a missing end and test just the result.
// Integers such as outlet numbers travel cast to pointers, and three arguments are passed whether
// or not they were given.
void *ask(t_object *x, const char *msg, void *a = nullptr, void *b = nullptr, void *c = nullptr) {
    return x ? object_method(x, gensym(msg), a, b, c) : nullptr;
}

// Right to left by the cords' end points, equal x lower first.
t_atom_long edgeBefore(void *a, void *b) {
    // True means a comes first. Ends at (200, 50), (100, 80) and (100, 50) sort in just that
    // order: larger x first, then larger y. An edge with no cord counts as ending at (0, 0).
    auto *ea = static_cast<t_multiedge *>(a), *eb = static_cast<t_multiedge *>(b);
    double pa[2] = {0, 0}, pb[2] = {0, 0};
    if (ea->data) object_attr_getdouble_array(ea->data, gensym("endpoint"), 2, pa);
    if (eb->data) object_attr_getdouble_array(eb->data, gensym("endpoint"), 2, pb);
    if (pa[0] != pb[0]) return pa[0] > pb[0];
    return pa[1] > pb[1];
}

} // namespace

t_max_err patcherdomain_class_register(t_symbol *ns, t_class *c) {
    if (!ns || !c) return KERNEL_ERR_NONE;
    // The flag doubles as the sign that the class was registered here: a class that already
    // carries it is left alone, even when ns is a different namespace.
    if (!(c->flags & CLASS_FLAG_BOX)) {
        class_register(ns, c);
        c->flags |= CLASS_FLAG_BOX;
    }
    return KERNEL_ERR_NONE;
}

t_class *patcherdomain_namespace_init(t_symbol *ns, t_atom_long makefactory) {
    if (!ns) return nullptr;
    t_symbol *factories = gensym("jpatcher_classfactory");
    // The factory is registered under the domain's own name, and that entry is what stops a second
    // call from making another. This step comes before the early return below, so a later call
    // with makefactory set can still add a factory to a namespace that already has its classes.
    if (makefactory && !object_findregistered(factories, ns)) {
        if (class_findbyname(gensym("nobox"), factories)) {
            t_atom a;
            atom_setsym(&a, ns);
            if (void *f = object_new_typed(gensym("nobox"), factories, 1, &a)) object_register(factories, ns, f);
        }
    }
    t_symbol *newobj = gensym("newobj");
    // A "newobj" class in the namespace means the copies were made before, so repeated calls
    // return it and copy nothing.
    if (t_class *c = class_findbyname(ns, newobj)) return c;
    class_copy(gensym("box"), newobj, ns, newobj);
    class_copy(gensym("box"), gensym("comment"), ns, gensym("comment"));
    return class_findbyname(ns, newobj);
}

// Success is returned even when nothing could be made, so a caller learns the outcome from *out:
// null for a count of zero or less or for failed memory, otherwise an array ended by null.
t_max_err patcherdomain_makeoutlets(t_object *x, t_atom_long count, t_outlet ***out, const char *type) {
    if (!out) return KERNEL_ERR_NONE;
    *out = nullptr;
    if (!x || count <= 0) return KERNEL_ERR_NONE;
    std::vector<t_outlet *> made;
    for (t_atom_long i = 0; i < count; ++i)
        if (t_outlet *o = outlet_new_sym(x, typeSymbol(type))) made.push_back(o);
    // In the object's outlet-list order, whatever end new outlets join.
    std::vector<t_outlet *> ordered;
    // The walk covers the object's whole outlet list but keeps just the outlets made above. With
    // one earlier outlet and a count of 2, three are visited and two are kept.
    for (t_atom_long i = 0; t_outlet *o = outlet_nth(x, i); ++i)
        for (t_outlet *m : made)
            if (m == o) ordered.push_back(o);
    t_outlet **a = newArray<t_outlet>(t_atom_long(ordered.size()));
    if (!a) return KERNEL_ERR_NONE;
    for (size_t i = 0; i < ordered.size(); ++i) a[i] = ordered[i];
    *out = a;
    return KERNEL_ERR_NONE;
}

// The count includes inlet 0, which needs no proxy here, so a count below 2 makes nothing and
// leaves *out null. A count of 3 makes the proxy for inlet 2 and then the one for inlet 1, and the
// array holds them in that order.
t_max_err patcherdomain_makeinlets(t_object *x, t_atom_long count, t_proxy ***out, int32_t *inletnum) {
    if (!out) return KERNEL_ERR_NONE;
    *out = nullptr;
    if (!x || count < 2) return KERNEL_ERR_NONE;
    t_proxy **a = newArray<t_proxy>(count - 1);
    // Each new inlet goes to the head, so making the last one first leaves
    // the object's list in inlet order.
    for (t_atom_long n = count - 1, slot = 0; n >= 1; --n) {
        t_proxy *p = proxy_new(x, int32_t(n), inletnum);
        // The slot moves on just when a proxy was made. A failed one therefore leaves no null in
        // the middle, which would end the array early for patcherdomain_freeinlets.
        if (a && p) a[slot++] = p;
    }
    *out = a;
    return KERNEL_ERR_NONE;
}

// Just the array is released. The outlets themselves are not deleted here.
t_max_err patcherdomain_freeoutlets(t_object *, t_outlet **outlets) {
    sysmem_freeptr(outlets);
    return KERNEL_ERR_NONE;
}

t_max_err patcherdomain_freeinlets(t_object *, t_proxy **inlets) {
    if (!inlets) return KERNEL_ERR_NONE;
    // The proxies are deleted before the array that lists them, and the null at its end is what
    // stops the loop.
    for (t_proxy **p = inlets; *p; ++p) proxy_delete(*p);
    sysmem_freeptr(inlets);
    return KERNEL_ERR_NONE;
}

namespace {

// The entries of a null-ended array: the most an old count can stand for.
template <class T> t_atom_long heldCount(T **array) {
    // A null array counts as 0, and the first null entry ends the count even if others follow it.
    t_atom_long n = 0;
    while (array && array[n]) ++n;
    return n;
}

} // namespace

t_max_err patcherdomain_outlets_resize(t_object *x, t_atom_long n, t_outlet ***arr, t_atom_long m, const char *type) {
    if (!x || !arr) return KERNEL_ERR_NONE;
    if (n <= 0) {
        // Deletion goes from the highest index down, so removing one outlet does not shift the
        // places of those still to be removed.
        for (t_atom_long i = m - 1; i >= 0; --i)
            if (t_outlet *o = outlet_nth(x, i)) outlet_delete(o);
        sysmem_freeptr(*arr);
        *arr = nullptr;
        return KERNEL_ERR_NONE;
    }
    if (m < 0) m = 0; // a count from a plug-in: never an index before the array
    t_outlet **old = *arr;
    m = std::min(m, heldCount(old)); // nor one past its end
    // The new array is made before any outlet is deleted or added, so if memory runs out the
    // object and the caller's array are both as they were.
    t_outlet **a = newArray<t_outlet>(n);
    if (!a) return KERNEL_ERR_NONE;
    if (m < n) {
        for (t_atom_long i = 0; i < m && old; ++i) a[i] = old[i];
        // Growing from 1 to 3 keeps entry 0 and appends outlets for entries 1 and 2.
        for (t_atom_long i = m; i < n; ++i) a[i] = outlet_append(x, nullptr, typeSymbol(type));
    } else {
        for (t_atom_long i = 0; i < n && old; ++i) a[i] = old[i];
        // Outlets are deleted by their place in the object's list while the array keeps its first
        // n entries. The two agree just as long as entry i of the array is outlet i of the object.
        for (t_atom_long i = m - 1; i >= n; --i)
            if (t_outlet *o = outlet_nth(x, i)) outlet_delete(o);
    }
    sysmem_freeptr(old);
    *arr = a;
    return KERNEL_ERR_NONE;
}

t_max_err patcherdomain_inlets_resize(t_object *x, t_atom_long n, t_proxy ***arr, t_atom_long m) {
    if (!x || !arr) return KERNEL_ERR_NONE;
    // Inlet 0 is the object itself unless its class says otherwise: the
    // counts then count proxies.
    const t_class *c = tessel::object::classOf(x);
    if (c && !c->no_inlet) {
        // From here on n and m count proxies: a change from 1 inlet to 3 becomes one from 0
        // proxies to 2.
        if (n > 0) --n;
        if (m > 0) --m;
    }
    if (n < 0) n = 0; // counts from a plug-in: never an index before the array
    if (m < 0) m = 0;
    t_proxy **old = *arr;
    m = std::min(m, heldCount(old)); // nor one past its end
    t_proxy **a = newArray<t_proxy>(n);
    if (!a) return KERNEL_ERR_NONE;
    if (m < n) {
        for (t_atom_long i = 0; i < m && old; ++i) a[i] = old[i];
        for (t_atom_long i = m; i < n; ++i) a[i] = proxy_append(x, int32_t(i), nullptr);
    } else {
        // The surplus proxies are deleted through the old array, so this has to happen before that
        // array is freed. An unchanged count also comes this way, deletes nothing and just copies.
        for (t_atom_long i = n; i < m && old; ++i)
            if (old[i]) proxy_delete(old[i]);
        for (t_atom_long i = 0; i < n && old; ++i) a[i] = old[i];
    }
    sysmem_freeptr(old);
    *arr = a;
    return KERNEL_ERR_NONE;
}

t_multinode *patcherdomain_node_new(t_object *x, const char *domain, int32_t numinlets, int32_t numoutlets,
                                    t_multigraph **graph) {
    if (graph) *graph = nullptr;
    // The node is made first and returned even when x has no patcher or no domain is given. It
    // then belongs to no graph, and *graph stays null.
    t_multinode *node = multinode_new(numinlets, numoutlets, x, 1);
    if (!node) return nullptr;
    t_object *patcher = patcherOf(x);
    if (!patcher || !domain) return node;
    t_symbol *ns = graphNamespace(patcher), *name = gensym(domain);
    auto *g = static_cast<t_multigraph *>(object_findregistered(ns, name));
    // The first node of a domain in a patcher creates the shared graph, and later nodes find it by
    // name. What object_register returns is used from then on, in place of the pointer passed in.
    if (!g) {
        g = multigraph_new(patcher, 0);
        if (g) g = static_cast<t_multigraph *>(object_register(ns, name, g));
    }
    if (g) multigraph_add(g, node);
    if (graph) *graph = g;
    return node;
}

t_max_err patcherdomain_node_free(t_object *x, const char *domain, t_multinode *node) {
    if (!node) return KERNEL_ERR_NONE;
    t_object *patcher = patcherOf(x);
    if (patcher && domain) {
        auto *g = static_cast<t_multigraph *>(object_findregistered(graphNamespace(patcher), gensym(domain)));
        // An answer of 0 from the removal is taken to mean that the graph is empty, so the last
        // node to go takes the graph with it. The graph is unregistered before it is freed, or a
        // lookup by name could return freed memory.
        if (g && multigraph_remove(g, node) == 0) {
            object_unregister(g);
            object_free(g);
        }
    }
    object_free(node);
    return KERNEL_ERR_NONE;
}

t_max_err patcherdomain_simple_patchlineupdate(t_object *x, t_object *cord, t_atom_long type, t_object *src,
                                               t_atom_long outlet, t_object *dst, t_atom_long inlet) {
    // Just the call made for the source object does any work, so a cord reported to both of its
    // ends changes the graph once.
    if (x != src || !src) return KERNEL_ERR_NONE;
    auto *domain = static_cast<t_symbol *>(ask(src, "patcherdomain_getdomain", reinterpret_cast<void *>(1),
                                               reinterpret_cast<void *>(outlet)));
    auto *graph = static_cast<t_multigraph *>(ask(src, "patcherdomain_getmultigraph", domain));
    auto *from = static_cast<t_multinode *>(ask(src, "patcherdomain_getmultinode", domain,
                                                reinterpret_cast<void *>(1), reinterpret_cast<void *>(outlet)));
    auto *to = static_cast<t_multinode *>(ask(dst, "patcherdomain_getmultinode", domain, nullptr,
                                              reinterpret_cast<void *>(inlet)));
    if (type == 0) {
        if (graph && from && to) multigraph_disconnect(graph, from, int32_t(outlet), to, int32_t(inlet));
        return KERNEL_ERR_NONE;
    }
    if (type == 1) {
        // When either end has no node, or there is no graph, the cord is accepted without an edge.
        if (!graph || !from || !to) return KERNEL_ERR_NONE;
        // A destination node with no inputs has no place for an edge at inlet 0, so the cord is
        // refused before the graph is touched.
        if (inlet == 0 && to->numinputs == 0) {
            object_error(x, "%s inlet 0 ignored", classNameOrEmpty(dst)->s_name);
            return KERNEL_ERR_GENERIC;
        }
        if (t_max_err err = multigraph_connect(graph, from, int32_t(outlet), to, int32_t(inlet), cord, 1)) {
            object_error(x, "infinite loop connecting outlet %ld to (%s) inlet %ld", long(outlet),
                         classNameOrEmpty(dst)->s_name, long(inlet));
            return err;
        }
    } else if (type != 2) {
        return KERNEL_ERR_NONE;
    }
    // Types 1 and 2 both arrive here, so the edges are put back in order after a new cord and
    // after a plain update. The outlet number comes from the message and is checked against the
    // node before it is used as an index.
    if (from && to && graph && outlet >= 0 && outlet < from->numoutputs && from->outputs && from->outputs[outlet] &&
        linklist_getsize(from->outputs[outlet]) > 1)
        linklist_sort(from->outputs[outlet], edgeBefore);
    return KERNEL_ERR_NONE;
}

t_atom_long patcherdomain_simple_connectionaccept(t_object *src, t_object *dst, t_atom_long outlet, t_atom_long inlet) {
    auto *domain = static_cast<t_symbol *>(ask(src, "patcherdomain_getdomain", reinterpret_cast<void *>(1),
                                               reinterpret_cast<void *>(outlet)));
    auto *from = static_cast<t_multinode *>(ask(src, "patcherdomain_getmultinode", domain,
                                                reinterpret_cast<void *>(1), reinterpret_cast<void *>(outlet)));
    // A source without a node in the domain refuses the cord. This differs from
    // patcherdomain_simple_patchlineupdate, which lets such a cord pass without an edge.
    if (!from) return 0;
    auto *to = static_cast<t_multinode *>(ask(dst, "patcherdomain_getmultinode", domain, nullptr,
                                              reinterpret_cast<void *>(inlet)));
    // A node reaches itself: an object fed by its own outlet closes a cycle.
    return to && to != from && !multinode_hasdescendant(to, from) ? 1 : 0;
}
