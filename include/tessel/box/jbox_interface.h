/* Box questions and requests the patcher, the canvas and plug-ins use
 * beyond the record's own functions: its path through the patchers that
 * hold it, which of its corners lie above a line, its help name, the
 * requests a box makes of its patcher, and cord ends. */
#ifndef TESSEL_BOX_JBOX_INTERFACE_H
#define TESSEL_BOX_JBOX_INTERFACE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The ids of the boxes that hold the box's patcher, outermost first, each
 * followed by "::", then the box's own id ("obj-7::obj-3"); a level whose
 * patcher is one instance of several carries its index ("obj-7.2::obj-3").
 * Null for a null box, and for a path of 2,048 bytes or more. */
TESSEL_API t_symbol *jbox_get_boxpath(t_object *box);
/* How many of the rectangle's corners (0 to 4) lie above the line through
 * (x1, y1) and (x2, y2) on screen; 0 for a vertical line. */
TESSEL_API t_atom_long jbox_rect_linecrossings(t_object *box, t_symbol *rectattr, double x1, double y1, double x2,
                                               double y2);

/* Asks the box's patcher to show or hide the box's caption. */
TESSEL_API void jbox_show_caption(t_object *box);
TESSEL_API void jbox_hide_caption(t_object *box);
/* Asks the box's patcher to give the box keyboard focus. */
TESSEL_API void jbox_grabfocus(t_object *box);
/* The longest help name jbox_gettextfieldtext writes, with its NUL. */
enum { JBOX_HELPNAME_LENGTH = 512 };
/* Writes the name under which help for the box is sought into text (at
 * least JBOX_HELPNAME_LENGTH bytes): for the "box" class namespace the
 * subpatcher's help name or the box's description (text left alone
 * without one); otherwise the first word of the box's text, or the class
 * name of a box without a text field. */
TESSEL_API void jbox_gettextfieldtext(t_object *box, t_symbol *classnamespace, char *text);
/* The object in the box's "outlet" (or "inlet") attribute when it holds
 * exactly one value (null when that is no object): 0; -1 for any other
 * number of values; the read's error when the box has no such attribute. */
TESSEL_API t_max_err jbox_getoutletattr(t_object *box, t_object **out);
TESSEL_API t_max_err jbox_getinletattr(t_object *box, t_object **out);

/* Makes a control box for the box's message or attribute (a button for
 * "bang", a number box for "int", a float box for "float", an attribute
 * box for an attribute, else a message box with argument placeholders) 30
 * units above the box in the view's mode, cabled into its left inlet; a
 * text to complete opens for editing in the view (which may be null). */
TESSEL_API void jbox_createcontrolbox(t_object *box, t_object *view, t_symbol *name);
/* The same, for callers that go on with the box made (the third argument
 * is not read): the new box, or null when none could be made. */
TESSEL_API t_object *jbox_placenewboxes(t_object *box, t_object *view, void *none, t_symbol *name);

/* One end of a cord: a box with an outlet (outlet nonzero) or an inlet. */
typedef struct _jbox_cordend {
    t_object *box;
    t_atom_long index;
    t_atom_long outlet;
} t_jbox_cordend;
/* Whether the cord starts at that outlet or ends at that inlet (a cord
 * list's search predicate; key is a t_jbox_cordend). */
TESSEL_API t_atom_long jpatchline_attachedto(void *cord, void *key);
/* Asks the box's patcher to replace the box with the one that the patcher
 * dictionary's "boxes" holds. */
TESSEL_API void jbox_sendreplace(t_object *box, t_dictionary *replacement);

TESSEL_END_DECLS

#endif
