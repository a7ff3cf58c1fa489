/* The program's one drag: what is dragged (items, each an object that
 * answers "getname" and has a "dragrole"), the drop actions the target
 * under the pointer offers, and the drop point. A drag source begins it
 * with jdrag_new (or a colour or text drag) and hands the toolkit the
 * description jdrag_tostring gives; a drop target finds it again with
 * jdrag_fromstring, which knows only the description of the drag under
 * way. A drop handler makes the dropped box at the drop point, 15 units
 * further right and down per item index, in the patcher of the view the
 * drop landed in. Main thread only. */
#ifndef TESSEL_EDITING_DRAG_H
#define TESSEL_EDITING_DRAG_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jdrag t_jdrag;

/* A box made from a box dictionary, which is consumed; the item's object is
 * told "dragobjectcreated". The new box, or null. */
TESSEL_API t_object *jdrag_createobject(t_jdrag *drag, t_object *view, t_dictionary *box, int32_t index);
/* The next box created stands 40 units above this box (in the view's
 * presentation or patching rectangle), pushing aside those it overlaps;
 * once only, then boxes go to the drop point again. */
TESSEL_API void jdrag_setboxlocation(t_jdrag *drag, t_object *box);
/* An object box whose text is the class, a blank and the argument text. */
TESSEL_API t_object *jdrag_createnewobj(t_jdrag *drag, t_object *view, const char *classname, const char *text);
/* A message box holding the selector and the atoms as text. */
TESSEL_API t_object *jdrag_createmessage(t_jdrag *drag, t_object *view, t_symbol *selector, t_atom_long argc,
                                         t_atom *argv);

/* Empties the drag for a new one and answers it. */
TESSEL_API t_jdrag *jdrag_new(void);
/* The drag's description (a text valid until the next call), and the drag
 * a description names: null for any text but the current drag's. */
TESSEL_API const char *jdrag_tostring(t_jdrag *drag);
TESSEL_API t_jdrag *jdrag_fromstring(const char *text);
/* An item that refers to the object without owning it. */
TESSEL_API t_max_err jdrag_additem(t_jdrag *drag, t_object *object);
/* A drop action: the menu text, and the selector sent to the target (or to
 * the object, when given) with (drag, 0, view, data) when it is chosen. */
TESSEL_API t_max_err jdrag_add(t_jdrag *drag, t_object *object, t_symbol *selector, const char *text, void *data);
/* The actions of a box for a dragged name: read it into the box with the
 * message ("drag_jbox_message") and, in an unlocked patcher, connect a
 * message box holding the message and the name ("drag_jbox_connect"). For
 * an object: read it into the object ("drag_newobj_message", sent to the
 * drop's target), and the connect action of the object's box, if any. */
TESSEL_API t_max_err jdrag_box_add(t_jdrag *drag, t_object *box, t_symbol *message);
TESSEL_API t_max_err jdrag_object_add(t_jdrag *drag, t_object *object, t_symbol *message);
/* Flags bit 0 clear: 1 when every item has the role; set: when one has. */
TESSEL_API t_atom_long jdrag_matchdragrole(t_jdrag *drag, t_symbol *role, t_atom_long flags);
TESSEL_API void jdrag_setcollectedrole(t_jdrag *drag, t_symbol *role);
TESSEL_API t_atom_long jdrag_itemcount(t_jdrag *drag);
TESSEL_API t_object *jdrag_getobject(t_jdrag *drag, t_atom_long index);
/* The item's name (quoted when asked), in a text valid until the next call. */
TESSEL_API const char *jdrag_getitemstring(t_jdrag *drag, t_atom_long index, t_atom_long quote, t_atom_long escape);
/* The items' names as symbol atoms in a new block the caller frees. */
/* The item's bare file name: without its folder (which the path table
 * then knows) and without the suffix of a patcher, text or project file. */
TESSEL_API t_symbol *jdrag_getitempath(t_jdrag *drag, t_atom_long index);
TESSEL_API t_max_err jdrag_getitemnames(t_jdrag *drag, t_atom_long *count, t_atom **names);
TESSEL_API void jdrag_getlocation(t_jdrag *drag, t_object *view, double *x, double *y);
/* The drop's point on the screen, where a menu of its actions shows. */
TESSEL_API void jdrag_setglobalcoords(t_jdrag *drag, t_atom_long x, t_atom_long y);
/* Runs the chosen drop action at the point (taken to whole units); what
 * its handler answers, null when none runs. */
TESSEL_API void *jdrag_process_drop(t_jdrag *drag, t_object *target, t_object *view, t_symbol *unused,
                                    void *source, double x, double y);
/* A drag of one colour (role "color"; the same colour dragged on keeps its
 * drag and takes the new label), or of a text from outside (role "object"
 * for "object:" and a class name, else "url"); the description. */
TESSEL_API const char *jdrag_begincolordrag(t_symbol *label, double r, double g, double b, double a);
TESSEL_API const char *jdrag_beginurldrag(const char *text);

TESSEL_END_DECLS

#endif
