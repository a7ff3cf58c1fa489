/* The drag a patcher's drop messages are given: what a drop handler calls
 * on it to make the dropped box at the drop point, 15 units further right
 * and down per item index. The box goes into the patcher of the view the
 * drop landed in. Main thread only. */
#ifndef TESSEL_EDITING_DRAG_H
#define TESSEL_EDITING_DRAG_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jdrag t_jdrag;

/* A box made from a box dictionary, which is consumed; the item's object is
 * told "dragobjectcreated". The new box, or null. */
TESSEL_API t_object *jdrag_createobject(t_jdrag *drag, t_object *view, t_dictionary *box, int32_t index);
/* An object box whose text is the class, a blank and the argument text. */
TESSEL_API t_object *jdrag_createnewobj(t_jdrag *drag, t_object *view, const char *classname, const char *text);
/* A message box holding the selector and the atoms as text. */
TESSEL_API t_object *jdrag_createmessage(t_jdrag *drag, t_object *view, t_symbol *selector, t_atom_long argc,
                                         t_atom *argv);

TESSEL_END_DECLS

#endif
