// The patcher's object-format attributes: the default colours, fonts and
// text justification of the boxes in a patcher, styleable attributes of the
// patcher class, and their keys in the patcher's dictionary.
#pragma once

#include "tessel/kernel/types.h"

// Declares them on the class "jpatcher", after its own attributes.
void jpatcher_initclass_formatattrs(t_class *c);
// Reads them from a patcher's dictionary (the object under "patcher"),
// through their setters: a value the patcher's style gives already stays
// inherited.
void jpatcher_formatattrs_fromdictionary(t_object *patcher, t_dictionary *d);
// Writes those the patcher holds of its own.
void jpatcher_formatattrs_todictionary(t_object *patcher, t_dictionary *d);
// A patcher attribute of the box changed: a font or the justification
// reaches the box's "fontchanged"; the box is drawn again.
void jbox_formatattrchanged(t_object *box, t_symbol *attrname);
