/* Box lists: counted arrays of atoms whose object atoms hold boxes. Filters
 * keep the boxes that pass, in place and in order, and set the count; the
 * searches answer a box or null. Every operation returns 0, or -1 when a
 * required pointer is null. */
#ifndef TESSEL_PATCHER_BOXLIST_H
#define TESSEL_PATCHER_BOXLIST_H

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A predicate over one box: non-zero keeps it. */
typedef t_atom_long (*t_boxlist_predicate)(t_object *box, void *data);

/* The query of jpatcher_queryattr: operation 0 equal, -1 less than, 1 not
 * less than; negate inverts the answer. */
typedef struct _patcher_attrquery {
    t_symbol *attribute;
    int32_t operation;
    int32_t negate;
    int32_t count;
    t_atom *values;
} t_patcher_attrquery;

/* The data of canreceive and cansend: the other box and its index. */
typedef struct _boxlist_iodata {
    t_object *other;
    int32_t index;
} t_boxlist_iodata;

/* The data of iowithin: the view, the other end, whether inlets of the
 * candidate are wanted, a reference point and two lines bounding a wedge. */
typedef struct _boxlist_wedge {
    t_object *view;
    t_object *other;
    int32_t otherindex;
    int32_t inlets;
    double refx, refy;
    double line1[4];
    double line2[4];
} t_boxlist_wedge;

TESSEL_API t_atom_long jpatcher_queryattr(t_object *box, t_patcher_attrquery *query);
TESSEL_API t_max_err jpatcher_boxlist_filter(t_boxlist_predicate fn, void *data, int32_t *count, t_atom *av);
TESSEL_API t_max_err jpatcher_boxlist_filterpoint(t_object *p, t_pt pt, t_symbol *rectattr, int32_t *count, t_atom *av);
TESSEL_API t_max_err jpatcher_boxlist_filterrect(t_object *p, t_rect rect, t_symbol *rectattr, int32_t *count,
                                                 t_atom *av);
/* Keeps boxes by the top (top 1) or bottom of their patching rectangle:
 * above 1 keeps those with value > edge, else value <= edge. */
TESSEL_API t_max_err jpatcher_boxlist_filteredge(t_object *p, double value, t_atom_long above, t_atom_long top,
                                                 int32_t *count, t_atom *av);
TESSEL_API t_max_err jpatcher_boxlist_exclude(t_object *p, int32_t count2, t_atom *av2, int32_t *count, t_atom *av);
TESSEL_API t_atom_long jpatcher_boxlist_canreceive(t_object *box, void *iodata);
TESSEL_API t_atom_long jpatcher_boxlist_cansend(t_object *box, void *iodata);
TESSEL_API t_atom_long jpatcher_boxlist_iowithin(t_object *box, void *wedge);
TESSEL_API t_max_err jpatcher_boxlist_nearestbox(t_object *p, t_object *view, double x, double y, int32_t count,
                                                 t_atom *av, t_object **box);
TESSEL_API t_max_err jpatcher_boxlist_nearestio(t_object *p, t_object *view, double x, double y, t_atom_long outlets,
                                                t_atom_long inlets, int32_t count, t_atom *av, t_object **box,
                                                int32_t *index);
/* Direction 1 up, 2 down, 3 left, 4 right. */
TESSEL_API t_max_err jpatcher_boxindirection(t_object *p, t_object *view, t_object *box, t_atom_long direction,
                                             void *unused1, void *unused2, t_object **out);
TESSEL_API t_max_err jpatcher_boxlist_sortz(t_object *p, int32_t count, t_atom *av);
TESSEL_API t_max_err jpatcher_boxlist_sort(t_object *p, int32_t count, t_atom *av, t_cmpfn cmp);
TESSEL_API t_max_err jpatcher_cordlist_sortleft(int32_t count, t_atom *av);
TESSEL_API t_max_err atoms_realloc(t_atom_long count, t_atom_long *countfield, t_atom **arrayfield);

/* Where a point of a view falls: the hit code and part of the box's own
 * test and the box (0, null, 0 when none). */
TESSEL_API t_max_err jpatcher_hittest(t_object *p, t_object *view, t_pt pt, t_atom_long *code, t_object **box,
                                      t_atom_long *part);
/* The rectangle around the named boxes (all with count 0) and the cords
 * between them, in the view's mode. */
TESSEL_API t_max_err jpatcher_boxspan(t_object *p, t_object *view, t_atom_long count, t_atom *av, t_rect *out);
/* Rounds each given coordinate to the patcher's grid. */
TESSEL_API void jpatcher_snaptogrid_point(t_object *p, double *x, double *y);
/* Snaps x or y (by mode 1 to 6) to the nearest candidate box within the
 * tolerance; the box snapped to, or null. */
TESSEL_API t_object *jpatcher_alignmentsnap(t_object *p, t_object *view, double *x, double *y, t_atom_long count,
                                            t_atom *av, t_atom_long excount, t_atom *exav, t_atom_long mode,
                                            double tolerance);

TESSEL_END_DECLS

#endif
