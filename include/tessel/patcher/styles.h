/* Styles: the appearance attributes (colours, fonts, justification) a class
 * makes styleable, whose value comes from the object itself when it was set
 * there and otherwise from the object's style, that style's parents, the
 * patcher's object-format attributes and the default style. A class makes
 * its attributes styleable while it is built, ties them to the generic
 * style keys ("bgcolor", "bgfillcolor", "color", "elementcolor",
 * "selectioncolor", "accentcolor", "textcolor", "textcolor_inverse",
 * "patchlinecolor", "clearcolor", "textjustification", "fontname",
 * "fontface", "fontsize") and declares its fill attributes, whose value is
 * a fill dictionary (tessel/graphics/fill.h). Main thread only, except the
 * reads: a style value may be read on any thread. */
#ifndef TESSEL_PATCHER_STYLES_H
#define TESSEL_PATCHER_STYLES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A named set of per-class attribute values with a parent style. */
typedef struct _style t_style;

/* --- declaring styleable attributes (while the class is built) --- */

/* Gives the class the "style" and "parentstyle" attributes, the messages
 * "dumpcolors" and "dumpstyle", and the links the style lookup follows. */
TESSEL_API t_max_err class_addstyleattr(t_class *c);
/* Makes an existing class attribute styleable, keeping its own getter and
 * setter; adds the style attributes to a class without them. */
TESSEL_API t_max_err class_attr_setstyle(t_class *c, const char *attrname);
/* Ties the class attribute to a generic style key. */
TESSEL_API t_max_err class_attr_stylemap(t_class *c, const char *attrname, const char *mapname);
/* Adds the attribute aliasname, which reads and writes attrname of the same
 * object; a legacy alias (legacy non-zero) whose attribute carries
 * "setlegacyonly" ignores values while a patcher of the modern form loads. */
TESSEL_API t_max_err class_attr_style_alias(t_class *c, const char *attrname, const char *aliasname,
                                            t_atom_long legacy);
/* Declares the fill attribute's companions: "<name>_dictionary", one
 * attribute per fill entry ("<name>_type", "<name>_color", ...), and for
 * "bgfillcolor" on a class without "bgcolor" a legacy "bgcolor". Flags bit
 * 0 also installs a "jsave" that writes the fill's flattened form. */
TESSEL_API t_max_err class_attr_setfill(t_class *c, const char *attrname, t_atom_long flags);

/* --- the style keys of an object's attributes --- */

/* The generic style key of the object's attribute, or null. */
TESSEL_API t_symbol *object_attr_stylemapname(t_object *x, t_symbol *attrname);
/* The name of the attribute of the object's class that holds the generic
 * key, or the key itself when none does. */
TESSEL_API t_symbol *object_attr_attrname_forstylemap(t_object *x, t_symbol *mapname);

/* --- inherited values --- */

/* Marks the attribute as taking its value from the style chain (inherited
 * non-zero) or as the object's own; with notify, the object then notifies
 * "attr_modified" with the attribute. */
TESSEL_API void object_attr_setinherited(t_object *x, t_symbol *attrname, t_atom_long inherited,
                                         t_atom_long notify);
/* 1 while the attribute takes its value from the style chain, else 0. */
TESSEL_API t_atom_long object_attr_getinherited(t_object *x, t_symbol *attrname);
/* Non-zero when the attribute is a fill attribute. */
TESSEL_API t_atom_long object_attr_getfill(t_object *x, t_symbol *attrname);
/* Sets one entry ("type", "color", "angle", ...) of the object's fill;
 * an inherited fill becomes the object's own, copied from the style's. */
TESSEL_API t_max_err object_style_setfillattribute(t_object *x, t_symbol *fillattr, t_symbol *entry,
                                                   t_atom_long argc, t_atom *argv);

TESSEL_END_DECLS

#endif
