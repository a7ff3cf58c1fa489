/* Patchers: the document of the system, an object of the nobox class
 * "jpatcher" that owns its boxes (newest first), its patch cords and the
 * list of its views. Patchers are made by name ("jpatcher" in "nobox") with
 * a patcher dictionary or the numbers of the older text form; most of their
 * work is done by messages, and these functions are the ones other code
 * calls directly. Everything runs on the main thread, except the three
 * notifications, which defer themselves there. */
#ifndef TESSEL_PATCHER_JPATCHER_H
#define TESSEL_PATCHER_JPATCHER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jpatcher t_jpatcher;

/* Life. The constructor takes one dictionary atom (a patcher dictionary)
 * or up to six numbers (x, y, width, height, locked, visible). */
TESSEL_API void *jpatcher_new(t_symbol *s, t_atom_long argc, t_atom *argv);
TESSEL_API void jpatcher_setdefaults(t_object *p);
TESSEL_API void jpatcher_free(t_object *p);
/* A new unlocked patcher named "Untitled" and a number, shown and banged. */
TESSEL_API t_object *jpatcher_new_untitled(void);
/* The box font of the older text form (see the patcher's legacy font). */
TESSEL_API int16_t jpatcher_getboxfont(t_object *p, int16_t fontnum, int16_t *size, t_symbol **name);
/* The object that makes objects in the patcher's class namespace. */
TESSEL_API t_object *jpatcher_getclassfactory(t_object *p);

/* Box ids ("obj-" and a number) and names. */
TESSEL_API t_symbol *jpatcher_makeboxid(t_object *p);
TESSEL_API t_object *jpatcher_getboxbyid(t_object *p, t_symbol *id);
TESSEL_API t_object *jpatcher_getnamedbox(t_object *p, t_symbol *varname);
/* The name itself when no box holds it, else "name[n]" with the first free n. */
TESSEL_API t_symbol *jpatcher_uniqueboxname(t_object *p, t_symbol *name);
/* The global patcher name itself when no other patcher holds it, else
 * "name[n]" with the first n that is free or already this patcher's. */
TESSEL_API t_symbol *jpatcher_uniqueglobalname(t_object *p, t_symbol *name);
/* Lets go of the patcher's container: the last holder frees it (a minute
 * later when the container has a free clock). */
TESSEL_API void jpatcher_releasecollective(t_object *p);

/* References: a small read-only dictionary that names a box, a cord or a
 * patcher so that it can be found again ("type" "jbox", "jpatchline" or
 * "jpatcher"). The caller owns it. Resolving returns the thing, or null;
 * anything that is not a dictionary is returned unchanged. */
TESSEL_API t_dictionary *jpatcher_makeref(t_object *p, t_object *thing);
TESSEL_API void *jpatcher_resolveref(t_object *p, void *ref);

/* Notifications (any thread): a box tells its patcher, the patcher tells
 * its views. */
TESSEL_API void jpatcher_boxnotify(t_object *p, t_object *box, t_symbol *msg);
TESSEL_API void jpatcher_patchernotify(t_object *p, t_symbol *msg);
TESSEL_API void jpatcher_notifyredraw(t_object *p);
/* The patcher's "notify": the patcher's own notifications are ignored; its
 * project going away, parameter default and value changes, and one view's
 * drags, box moves and selection (told to the patcher's other views). */
TESSEL_API t_max_err jpatcher_notify(t_object *p, t_symbol *s, t_symbol *msg, void *sender, void *data);
/* Tells the patcher the box goes ("free"), then frees it. */
TESSEL_API void jpatcher_deleteobj(t_object *p, t_object *box);
TESSEL_API void jpatcher_addboxlistener(t_object *p, t_object *listener);
TESSEL_API void jpatcher_removeboxlistener(t_object *p, t_object *listener);

/* The boxes made since a capture began, as object atoms in a new block the
 * caller frees; -1 when nothing was captured. Beginning a capture that runs
 * already keeps it. */
TESSEL_API t_max_err jpatcher_newboxes_begin(t_object *p);
TESSEL_API t_max_err jpatcher_newboxes_get(t_object *p, t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err jpatcher_newboxes_end(t_object *p);
/* Every box as object atoms, in list order, in a new block (none when
 * there are no boxes). */
TESSEL_API t_max_err jpatcher_boxes_toatoms(t_object *p, t_atom_long *ac, t_atom **av);
/* Connects the boxes; a colour index 2..17 colours the cord from the older
 * colour table (any other non-zero index: white). */
TESSEL_API t_max_err jpatcher_connect_legacy(t_object *p, t_object *src, t_atom_long outlet, t_object *dst,
                                             t_atom_long inlet, t_atom_long colorindex);
/* Appends the "appversion" record of this runtime (7.3.5). */
TESSEL_API t_max_err jpatcher_appendappversion(t_dictionary *d);
/* 1 when a sorts before b (byte by byte, the shorter first on a tie). */
TESSEL_API t_atom_long jpatcher_namebefore(const char *a, const char *b);
/* 1 when the object's "box" attribute (or its object box's) is of the class. */
TESSEL_API t_atom_long object_boxattr_isclass(t_object *x, t_symbol *classname);

/* Making boxes and cords. "newobject" takes a dictionary (its "box" entry
 * or itself is the box dictionary) or plain atoms (sent to the patcher as a
 * message); the new box, a placeholder for a missing class, or null goes
 * into the result atom. */
TESSEL_API t_max_err jpatcher_newobject_fromdictionary(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv,
                                                       t_atom *rv);
TESSEL_API t_object *jpatcher_legacyword(t_object *p, t_symbol *word, t_atom_long argc, t_atom *argv);
TESSEL_API t_max_err jpatcher_newpatchline(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
TESSEL_API t_max_err jpatcher_remove(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
TESSEL_API t_max_err jpatcher_replace(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
TESSEL_API t_object *jpatcher_makeview(t_object *p, t_object *owner);
TESSEL_API t_dictionary *jpatcher_getoverriddenprototype(t_object *p, t_class *c);
/* A placeholder box standing for a missing class, keeping every key of the
 * box dictionary (which may be null). */
TESSEL_API t_object *jpatcher_newplaceholder(t_object *p, t_symbol *classname, t_dictionary *box);
/* The patcher's "script" message: a command word (after an optional
 * "hidden") and its arguments make, name, connect, move or delete boxes. */
TESSEL_API void jpatcher_script(t_object *p, t_atom_long argc, t_atom *argv);

/* Load and close order. */
TESSEL_API void jpatcher_loadbang(t_object *p);
TESSEL_API void jpatcher_closebang(t_object *p);
TESSEL_API void jpatcher_closepass(t_object *p);

/* Reading and writing the patcher dictionary form. */
TESSEL_API t_max_err jpatcher_readattributes(t_object *p, t_dictionary *d);
TESSEL_API t_max_err jpatcher_fromdictionary(t_object *p, t_dictionary *d);
TESSEL_API t_max_err jpatcher_frombinbuf(t_object *p, t_binbuf *b, t_atom_long bindowner);
TESSEL_API t_max_err jpatcher_appendtodictionary(t_object *p, t_dictionary *d);
/* With `marked` 1 only the boxes carrying the current temporary mark, or
 * the cords whose write mark is set. */
TESSEL_API t_max_err jpatcher_appendboxes(t_object *p, t_dictionary *d, t_atom_long marked);
TESSEL_API t_max_err jpatcher_appendlines(t_object *p, t_dictionary *d, t_atom_long marked);
TESSEL_API t_max_err jpatcher_boxes_todictionary(t_object *p, t_dictionary *d, t_atom_long ac, t_atom *av);
TESSEL_API t_max_err jpatcher_lines_todictionary(t_object *p, t_dictionary *d, t_atom_long ac, t_atom *av);
/* {"patchline": ...} dictionaries of the cords named by the atoms, in a new
 * block of atoms the caller owns; -1 (and null) for none. */
TESSEL_API t_max_err jpatcher_lines_todictionaries(t_object *p, t_atom_long ac, t_atom *av, t_atom **out);

/* Walks. patcher_eachdo visits every patcher reachable from the windows,
 * parents first, until the function answers non-zero. */
typedef t_atom_long (*t_patcher_eachfn)(t_object *patcher, void *arg);
TESSEL_API void patcher_eachdo(t_patcher_eachfn fn, void *arg);
/* The object's next subpatcher (its "subpatcher" method), or null; the
 * index advances on every call that found the method. */
TESSEL_API t_object *object_subpatcher(t_object *x, t_atom_long *index, void *arg);
TESSEL_API t_atom_long ispatcher(t_object *x);
TESSEL_API t_atom_long isbpatcher(t_object *x);
TESSEL_API t_atom_long isnewex(t_object *x);
/* -1 when an object box's object answers the selector, else 0. */
TESSEL_API t_atom_long newex_knows(t_object *box, t_symbol *selector);
TESSEL_API t_max_err patcher_boxname(t_object *p, t_object *box, t_symbol **name);
TESSEL_API void helpstring(void *x, ...);

/* Tabs: a subpatcher shown as a tab of its parent's window has a tab record
 * (an object of the nobox class "patchertabimpl"); a parent that shows tabs
 * lists the records, its own root tab among them, in the order of its
 * subpatchers' boxes, and its views hear "tabschanged". */
/* Sets whether the tab is wanted, moving it out of or into its owner's list. */
TESSEL_API void jpatcher_tab_setshow(t_object *tab, int32_t state);
/* Moves the tab to the owner's list when it is wanted, watching the tab
 * patcher's box so that moving the box re-sorts the tabs. */
TESSEL_API void jpatcher_tab_add(t_object *tab, t_object *owner);
TESSEL_API void jpatcher_tabs_insert(t_object *owner, t_object *tab);
/* The list and the root tab go when only the root tab is left. */
TESSEL_API void jpatcher_tabs_remove(t_object *owner, t_object *tab);
/* Sorts the list back into tab order when it is not. */
TESSEL_API void jpatcher_tabs_resort(t_object *owner);

/* Temporary box marks (nested: each push takes the next bit). */
TESSEL_API void jpatcher_box_pushtemp(t_object *p);
TESSEL_API void jpatcher_box_poptemp(t_object *p);
TESSEL_API void jpatcher_box_cleartemp(t_object *p);
TESSEL_API void jpatcher_box_marktemp(t_object *p, t_atom_long ac, t_atom *av);
TESSEL_API t_atom_long jpatcher_box_testtemp(t_object *p, t_object *box);
/* Cords chosen by their ends, as object atoms in lines order in a new
 * block of atoms (none for a count of 0). */
TESSEL_API t_max_err jpatcher_linesfrom(t_object *p, t_object *box, t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err jpatcher_linesto(t_object *p, t_object *box, t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err jpatcher_linestouching(t_object *p, t_atom_long boxc, t_atom *boxv, t_atom_long *ac,
                                            t_atom **av);
TESSEL_API t_max_err jpatcher_linesconnectedto(t_object *p, t_atom_long boxc, t_atom *boxv, t_atom_long *ac,
                                               t_atom **av);

TESSEL_END_DECLS

#endif
