// The object defaults as the editing layer keeps them (the calls for
// everyone are in tessel/editing/defaults.h): registering a class
// attribute that has a "defaultname", and reading one defaults object.
#pragma once

#include "tessel/editing/defaults.h"
#include "tessel/kernel/types.h"

namespace tessel::editing {

// Adds or updates the global default "<class>_<attribute>" for a class
// attribute that has a "defaultname".
void defaults_registerclassattr(t_class *c, t_object *attr);
// The defaults object's value of the default in a new block the caller
// frees (an object of another class standing in as a defaults object:
// its attribute of that name); -1 when it has none.
t_max_err defaultOf(t_object *defaults, t_symbol *name, t_atom_long *argc, t_atom **argv);

// Reads the definition files (JSON {"definitions": [{"class", "attr",
// "default", "label", "style", "enumvals"}, ...]}) of a folder into the
// global defaults; a default known already is left alone.
void defaults_readdefinitions(t_pathid folder);
// Writes "<class>.tesseldefines" into the folder: one definition (in that
// form) per attribute of the class that has a "defaultname". False when the
// class has none or the file could not be written (the error is posted).
bool defaults_dumpclass(t_class *c, t_pathid folder);
// A patcher told of a changed default: its boxes of the class (and the
// patcher itself) still holding the old value take the new one.
void followDefaultChange(t_object *patcher, const t_defaults_change *change);
// The "default-settings" folder the skins are kept in (found once), or 0.
t_pathid defaults_settingsfolder();
// The defaults class's answers to the Object Defaults window (the single
// inspector over the global object) and its "listskinfiles".
void defaults_addwindowmethods(t_class *c);

} // namespace tessel::editing

// The default of the attribute for the object's class: 0 with the atoms
// (*owned 1: the caller frees them), or -1 when there is none.
t_max_err defaults_getattrdefault(t_object *x, t_symbol *attr, t_atom_long *argc, t_atom **argv, char *owned);
