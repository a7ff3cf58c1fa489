/* Patch cords: objects of the nobox class "jpatchline" that join outlet n
 * of a source box to inlet m of a destination box of the same patcher.
 * While both ends are known a cord holds exactly one connection of the
 * outlet; an outlet's connections are kept in the order of their
 * destinations, rightmost first. A cord with an end whose box is not there
 * is pending: it keeps the id it was given for that end, writes it back, and
 * completes when that box appears. */
#ifndef TESSEL_PATCHER_PATCHLINE_H
#define TESSEL_PATCHER_PATCHLINE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jpatchline t_jpatchline;

/* The constructor: the patcher, then a cord dictionary or the four atoms
 * source box, outlet, destination box, inlet (a box as an id, a varname or
 * an object atom). Null when refused. */
TESSEL_API void *jpatchline_new(t_symbol *s, t_atom_long argc, t_atom *argv);
TESSEL_API void jpatchline_free(t_object *l);
TESSEL_API t_max_err jpatchline_connect(t_object *l);
TESSEL_API t_max_err jpatchline_disconnect(t_object *l);
/* Gives a pending cord its missing end (box null: none) and connects it;
 * a wiggle time above 0 animates the end that moved. */
TESSEL_API t_max_err jpatchline_completeconnection(t_object *l, t_object *box, t_atom_long index, t_atom_long wiggle);
TESSEL_API void jpatchline_updateinletnum(t_object *l, t_atom_long redraw);
TESSEL_API void jpatchline_updateoutletnum(t_object *l, t_atom_long redraw);
TESSEL_API t_max_err jpatchline_appendtodictionary(t_object *l, t_dictionary *d);
TESSEL_API t_dictionary *jpatchline_statedictionary(t_object *l);
TESSEL_API void jpatchline_applystatedictionary(t_object *l, t_dictionary *d);
TESSEL_API t_max_err jpatchline_startpoint(t_object *l, double *x, double *y);
TESSEL_API t_max_err jpatchline_endpoint(t_object *l, double *x, double *y);
TESSEL_API void jpatchline_findpaintmethod(t_object *l);
/* Tells both end objects "patchlineupdate" (type 0 disconnected, 1
 * connected, 2 its place in the outlet's order changed). */
TESSEL_API t_max_err jpatchline_notifyupdate(t_object *l, t_atom_long type);
TESSEL_API void jpatchline_invalidate(t_object *l);
/* Replaces every midpoint from pairs of numbers (x, y), each snapped
 * against the point before it, then straightens the end segments and tells
 * the views; -1 for a missing cord or atoms. */
TESSEL_API t_max_err jpatchline_setmidpoints(t_object *l, t_atom_long ac, t_atom *av);
/* Registers the painter of cords that carry a message type. */
typedef void (*t_patchline_painter)(t_object *cord, void *graphics);
TESSEL_API void jpatchline_addpaintmethod(t_symbol *type, t_patchline_painter painter, double width1, double width2);

/* The first cord of the patcher with these ends, or null. */
TESSEL_API t_object *jpatcher_findline(t_object *p, t_object *box1, t_atom_long outlet, t_object *box2,
                                       t_atom_long inlet);
/* Tells the patcher's views about a cord or box ("linenotify"); deferred
 * to the main thread from any other. */
TESSEL_API void jpatcher_notifyviews(t_object *p, t_object *thing, t_symbol *msg);
/* A new cord from the outlet of box1 to the inlet of box2, made the
 * patcher's last line; null when either box is missing or a cord with
 * exactly these ends exists. */
TESSEL_API t_object *jpatcher_makeline(t_object *p, t_object *box1, t_atom_long outlet, t_object *box2,
                                       t_atom_long inlet);
/* Tells the patcher's views "linechanged" for the cord. */
TESSEL_API void jpatcher_notifylinechanged(t_object *p, t_object *cord);

TESSEL_END_DECLS

#endif
