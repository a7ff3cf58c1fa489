// The style operations of the format palette and the inspector.
#pragma once

#include "tessel/kernel/types.h"
#include "tessel/patcher/styles.h"

// Saves the named style (found from the context) into the library and
// writes its file; asks before replacing a library style of that name
// ("New Style" takes the next free "name-N"). The owner is the editor that
// asks. A name that cannot name a file is refused.
void style_savetolibrary(t_object *owner, t_object *context, t_symbol *name);
// Makes a library (or factory) style available in the context's patcher
// as a local copy; *name comes back as the copy's name (changed when a
// different local style has the name).
void style_copytolocal(t_object *context, t_symbol **name);
// Renames the object's style in its table and points every box of its
// patcher that used the old name to the new one.
void style_rename(t_object *x, t_symbol *oldname, t_symbol *newname);
// Makes a style of the objects' own styleable values (or, when the name is
// the first object's style, updates that style), stores it in the first
// object's patcher and gives it to every object.
t_style *style_createfromobjects(long count, t_object **objects, t_symbol *name);
