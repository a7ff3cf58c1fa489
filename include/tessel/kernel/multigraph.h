/* Dependency graphs: nodes standing for objects, with numbered inputs and
 * outputs, joined by directed edges. A graph keeps itself free of cycles,
 * computes a dependency order, and its scheduler hands nodes to worker
 * threads so that a node runs only after every node feeding it has run. */
#ifndef TESSEL_KERNEL_MULTIGRAPH_H
#define TESSEL_KERNEL_MULTIGRAPH_H

#include "tessel/kernel/parallel.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _multinode t_multinode;
typedef struct _multiedge t_multiedge;

typedef struct _multigraph {
    t_object ob;
    int32_t flags;
    t_object *owner;
    t_linklist *nodes;      /* every node, owned */
    t_linklist *edges;      /* every edge, owned */
    t_linklist *inputless;  /* nodes without incoming edges */
    t_linklist *outputless; /* nodes without outgoing edges */
} t_multigraph;

struct _multinode {
    t_object ob;
    int32_t flags; /* COLLFLAG bits deciding how the object is freed */
    void *object;
    int32_t numinputs;
    t_linklist **inputs; /* per input, the edges arriving there */
    int32_t numincoming;
    int32_t numoutputs;
    t_linklist **outputs; /* per output, the edges leaving there */
    int32_t numoutgoing;
    int32_t inputsdone; /* incoming edges whose source ran in this pass */
};

struct _multiedge {
    t_object ob;
    int32_t flags; /* COLLFLAG bits deciding how the data is freed */
    void *data;
    t_multinode *src;
    int32_t outlet;
    t_multinode *dst;
    int32_t inlet;
};

typedef struct _multigraph_scheduler t_multigraph_scheduler;
typedef struct _multigraph_parallel_iterator t_multigraph_parallel_iterator;

/* Flags of multinode_iterfun. */
enum {
    MULTINODE_ITER_INCOMING = 0x1,
    MULTINODE_ITER_EDGES = 0x2,
    MULTINODE_ITER_OBJECTS = 0x4,
    MULTINODE_ITER_UNIQUE = 0x8,
    MULTINODE_ITER_BREAK = 0x10,
    MULTINODE_ITER_SHALLOW = 0x20,
    MULTINODE_ITER_SELF = 0x40
};

TESSEL_API t_multigraph *multigraph_new(t_object *owner, int32_t flags);
TESSEL_API t_atom_long multigraph_add(t_multigraph *x, t_multinode *node);
TESSEL_API t_atom_long multigraph_remove(t_multigraph *x, t_multinode *node);
TESSEL_API t_max_err multigraph_connect(t_multigraph *x, t_multinode *src, int32_t outlet, t_multinode *dst,
                                        int32_t inlet, void *data, int32_t flags);
TESSEL_API t_max_err multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, int32_t outlet, t_multinode *dst,
                                                int32_t inlet, void *data, int32_t flags);
TESSEL_API t_max_err multigraph_disconnect(t_multigraph *x, t_multinode *src, int32_t outlet, t_multinode *dst,
                                           int32_t inlet);
TESSEL_API t_max_err multigraph_disconnectnode(t_multigraph *x, t_multinode *node);
TESSEL_API t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **cyclenode);

TESSEL_API t_multinode *multinode_new(int32_t numinputs, int32_t numoutputs, void *object, int32_t flags);
TESSEL_API t_max_err multinode_resizeio(t_multinode *x, int32_t numinputs, int32_t numoutputs);
TESSEL_API t_multiedge *multinode_connect(t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet,
                                          void *data, int32_t flags);
TESSEL_API t_multiedge *multinode_disconnect(t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet);
TESSEL_API t_linklist *multinode_dependency_chain(t_multinode *x, t_multinode **cyclenode);
TESSEL_API t_max_err multinode_iterfun(t_multinode *x, int32_t flags, method fn, void *data);
TESSEL_API int32_t multinode_hasdescendant(t_multinode *x, t_multinode *other);

TESSEL_API t_multiedge *multiedge_new(t_multinode *src, int32_t outlet, t_multinode *dst, int32_t inlet, void *data,
                                      int32_t flags);
TESSEL_API void multiedge_disconnect(t_multiedge *x, t_multinode *spare);

TESSEL_API t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph);
TESSEL_API t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x);
TESSEL_API int32_t multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node);
TESSEL_API void multigraph_scheduler_complete(t_multigraph_scheduler *x);

/* The node function is called as fn(worker, node, data). */
TESSEL_API t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *s, void *data,
                                                                            method fn, int32_t workercount,
                                                                            int32_t priority);
TESSEL_API t_max_err multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x);
TESSEL_API void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data);
TESSEL_API void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x, t_multigraph_scheduler *s);
TESSEL_API void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x);
TESSEL_API void multigraph_parallel_iterator_workerproc(t_sysparallel_worker *w);

TESSEL_END_DECLS

#endif
