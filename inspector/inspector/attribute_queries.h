// The questions the inspector asks about one attribute of one object, read
// from the attribute's own attributes ("label", "style", "category",
// "order", "frozen" ...): how it is named, shown and edited, and whether it
// is shown at all. A missing attribute answers 0, no style, its name or the
// empty text.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

struct t_objectlist;

namespace tessel::inspector {

// The attribute attribute read as a symbol (null when it is no symbol or
// unset), as a long (0 when unset), and whether it exists at all.
t_symbol *attr_attrsym(t_object *x, t_symbol *name, const char *attrattr);
t_atom_long attr_attrlong(t_object *x, t_symbol *name, const char *attrattr);
bool attr_hasattrattr(t_object *x, t_symbol *name, const char *attrattr);
// Exists and reads as a non-zero long.
bool attr_hasflag(t_object *x, t_symbol *name, const char *attrattr);

// "label" when it is a non-empty symbol, else the name.
t_symbol *attr_getlabel(t_object *x, t_symbol *name);
// The display style; null for an attribute without one.
t_symbol *attr_getstyle(t_object *x, t_symbol *name);
// The value as a new text block the caller frees (sysmem_freeptr); with the
// frozen flag, the frozen value with two decimals.
void attr_getvaluetext(t_object *x, t_symbol *name, bool frozen, t_atom_long *length, char **text);
std::string attr_valuetext(t_object *x, t_symbol *name, bool frozen = false);
// 2 for a single float, 1 for a single integer, else 0.
t_atom_long attr_getnumerickind(t_object *x, t_symbol *name);
bool attr_isinspectable(t_object *x, t_symbol *name);
bool attr_isparameterhidden(t_object *x, t_symbol *name);
// The object has "parameter_enable" (any value) and the attribute is in
// the "Parameter" category.
bool attr_isparameterattr(t_object *x, t_symbol *name);
bool attr_isfrozenatvalue(t_object *x, t_symbol *name);
bool attr_isboxattr(t_object *x, t_symbol *name);
bool attr_isbasic(t_object *x, t_symbol *name);
bool attr_isinstanceattr(t_object *x, t_symbol *name);
bool attr_issaved(t_object *x, t_symbol *name);
bool attr_usercanset(t_object *x, t_symbol *name);

// Over every object of a list.
bool objectlist_attr_anyfrozen(t_objectlist *l, t_symbol *name);
bool objectlist_attr_anyfrozenchanged(t_objectlist *l, t_symbol *name);
bool objectlist_attr_candefault(t_objectlist *l, t_symbol *name);
bool objectlist_attr_allboxattr(t_objectlist *l, t_symbol *name);
bool objectlist_attr_allbasic(t_objectlist *l, t_symbol *name);
bool objectlist_attr_allsaved(t_objectlist *l, t_symbol *name);
// The display class name of the first object (its box's inner object with
// inner set) when every object has the same; else the empty symbol (empty
// set) or "multiple objects".
t_symbol *objectlist_getclassdisplayname(t_objectlist *l, bool inner, bool empty);

// The class's "helpname" answer, else its name; the empty symbol without a
// class.
t_symbol *class_getdisplayname(t_object *x);

} // namespace tessel::inspector
