/* Object collections: named lists of object names or object texts kept per
 * kind and name (for example the texts recently typed into object boxes of
 * the class namespace "box": kind "box", name "newobj", list "recent"). A
 * list holds each text once; "recent" holds at most 20, a new text then
 * taking the place of the first. Changes are saved a moment later, on the
 * main thread, in the simple preferences. */
#ifndef TESSEL_BROWSER_OBJECTCOLLECTION_H
#define TESSEL_BROWSER_OBJECTCOLLECTION_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Appends the text to the list of the collection of kind and name (made
 * when missing). */
TESSEL_API void objectcollection_addtext(t_symbol *kind, t_symbol *name, t_symbol *list, t_symbol *text);
/* The same with the box's text, the name being the class name of the box's
 * object (the empty symbol when it holds none). */
TESSEL_API void objectcollection_addobject(t_symbol *kind, t_symbol *list, t_object *box);

TESSEL_END_DECLS

#endif
