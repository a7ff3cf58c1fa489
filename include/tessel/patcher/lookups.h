/* Lookups of patchers for other parts of the system. */
#ifndef TESSEL_PATCHER_LOOKUPS_H
#define TESSEL_PATCHER_LOOKUPS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The topmost patcher of the ancestors sharing the patcher's nearest
 * device marker ("##plugdevice##"); the top patcher when none has one. */
TESSEL_API t_object *jpatcher_get_hubholder(t_object *p);
/* The first view (flags: 1 visible only, 2 framed only, 4 go on with the
 * parents), or null. */
TESSEL_API t_object *jpatcher_findview(t_object *p, t_atom_long flags);
/* An error shown in the patcher's window (listed once per text). */
TESSEL_API void jpatcher_error_obtrusive(t_object *p, t_object *x, const char *text, const char *linktext,
                                         const char *hyperlink, t_symbol *dontshowid);
/* The full form: the error goes to the nearest patcher (this one or above)
 * with a visible framed view, as an entry {reporting object, owner,
 * parameter, text, link text, hyperlink, don't-show id} of its `errorlist`,
 * unless an entry has the same text; that view is told "vis". With no such
 * view it is posted as an error of the reporting object, and listed in the
 * patcher itself only when an owner waits for its dismissal (the owner is
 * sent "errordismissed" with the parameter). An object that is not a
 * patcher keeps its entries aside. From another thread the post runs later
 * on the main thread. */
TESSEL_API void jpatcher_postobtrusiveerror(t_object *p, t_object *x, const char *text, t_object *owner,
                                            t_atom_long param, const char *linktext, const char *hyperlink,
                                            t_symbol *dontshowid);
/* The first loaded patcher inside the patcher's boxes, at any depth, read
 * from the file. */
TESSEL_API t_object *jpatcher_findsubpatcherbyfilename(t_object *p, t_symbol *filename);

/* The top-level patcher of that file shown in a window of the application
 * (folder 0: in any folder), or null; a patcher shown inside a box never
 * counts. */
TESSEL_API t_object *jpatcher_findopenbyname(const char *name, t_pathid folder);
/* Renames the box's "style" when the patcher's styles were read under
 * other names. */
TESSEL_API void jpatcher_box_remapstyle(t_object *p, t_object *box);

/* A patcher file was written: boxes outside containers whose subpatcher
 * came from that file get "pupdate" (box, subpatcher). */
TESSEL_API void jpatcher_reloadfileusers(t_symbol *filename);
/* Shows the patcher: a window view is made when none owns a window, what
 * was recorded before the first view is replayed, and (flag 1) views off
 * the display are moved back; the first view. */
TESSEL_API t_object *jpatcher_show(t_object *p, t_atom_long flag);
/* Tells "dirty" to the patcher and its parents, up to the first patcher
 * that has a file of its own. */
TESSEL_API void jpatcher_setdirty_upward(t_object *p);

TESSEL_END_DECLS

#endif
