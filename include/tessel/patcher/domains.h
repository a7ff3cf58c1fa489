/* Patcher domains: a plug-in's own kind of patcher, whose objects form a
 * dependency graph that follows the patch cords. These calls are for
 * plug-ins; the runtime itself makes none of them. */
#ifndef TESSEL_PATCHER_DOMAINS_H
#define TESSEL_PATCHER_DOMAINS_H

#include "tessel/kernel/multigraph.h"
#include "tessel/kernel/types.h"
#include "tessel/object/inlet_proxy.h"

TESSEL_BEGIN_DECLS

/* Registers the class in the namespace once (the box-class flag then set). */
TESSEL_API t_max_err patcherdomain_class_register(t_symbol *name_space, t_class *c);
/* Gives the namespace the "newobj" and "comment" classes of "box" (and, with
 * the flag, a class factory); its "newobj" class. */
TESSEL_API t_class *patcherdomain_namespace_init(t_symbol *name_space, t_atom_long makefactory);
/* Outlets and inlets as null-ended arrays (kernel blocks). */
TESSEL_API t_max_err patcherdomain_makeoutlets(t_object *x, t_atom_long count, t_outlet ***outlets,
                                               const char *type);
TESSEL_API t_max_err patcherdomain_makeinlets(t_object *x, t_atom_long count, t_proxy ***inlets, int32_t *inletnum);
TESSEL_API t_max_err patcherdomain_freeoutlets(t_object *x, t_outlet **outlets);
TESSEL_API t_max_err patcherdomain_freeinlets(t_object *x, t_proxy **inlets);
TESSEL_API t_max_err patcherdomain_outlets_resize(t_object *x, t_atom_long count, t_outlet ***outlets,
                                                  t_atom_long oldcount, const char *type);
TESSEL_API t_max_err patcherdomain_inlets_resize(t_object *x, t_atom_long count, t_proxy ***inlets,
                                                 t_atom_long oldcount);
/* A graph node for the object in its patcher's graph of the domain. */
TESSEL_API t_multinode *patcherdomain_node_new(t_object *x, const char *domain, int32_t numinlets, int32_t numoutlets,
                                               t_multigraph **graph);
TESSEL_API t_max_err patcherdomain_node_free(t_object *x, const char *domain, t_multinode *node);
/* A "patchlineupdate" handler that keeps the graph in step with the cords. */
TESSEL_API t_max_err patcherdomain_simple_patchlineupdate(t_object *x, t_object *cord, t_atom_long type, t_object *src,
                                                          t_atom_long outlet, t_object *dst, t_atom_long inlet);
/* 1 when the connection would not close a cycle of the domain's graph. */
TESSEL_API t_atom_long patcherdomain_simple_connectionaccept(t_object *src, t_object *dst, t_atom_long outlet,
                                                             t_atom_long inlet);

TESSEL_END_DECLS

#endif
