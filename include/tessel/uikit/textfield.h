/* The text field: the object that holds the text of a box and measures,
 * lays out and paints it (nobox class "textfield", one per text box, made
 * by the box layer with the box as its owner). Its messages are direct
 * calls: "settext", "appendtext", "prependtext", "gettextptr", "getptr",
 * "getptr_forview", "resizetextbuffer", "seteditview", "textchanged",
 * "createfont", "newtextlayout", "paint", "getlayoutinfo",
 * "appendtodictionary". Main thread. */
#ifndef TESSEL_UIKIT_TEXTFIELD_H
#define TESSEL_UIKIT_TEXTFIELD_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _textfield t_textfield;

/* The constructor: (owner object [, dictionary whose "text" is the first
 * text]). Null without an owner. */
TESSEL_API void *textfield_new(t_symbol *s, t_atom_long argc, t_atom *argv);
/* Registers the class once. */
TESSEL_API void textfield_initclass(void);

TESSEL_END_DECLS

#endif
