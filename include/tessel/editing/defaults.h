/* Object defaults: the user's default values of class attributes, each named
 * "<class>_<attribute>" in a defaults object (class "defaults" in "nobox").
 * The global one is bound to "defs" (a message to "defs" reaches it: a
 * default's name with values sets it; "loadskin" name, "saveskin" and
 * "defaultdefaults" load a named set, save one and restore the factory
 * values); an object or its patcher may carry a defaults object of its own
 * whose values come first. A change reaches every shown patcher: its boxes
 * still showing the old default take the new one, and new boxes are made
 * with it. The user's changes are kept in "defaults.tesseldefaults" in the
 * preferences folder; named sets ("skins") are "<name>.tesseldefaults" files
 * of the "default-settings" folder. Main thread only. */
#ifndef TESSEL_EDITING_DEFAULTS_H
#define TESSEL_EDITING_DEFAULTS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* What "defaultvaluechanged" carries to a defaults object's clients; it
 * lives for the notification only. */
typedef struct _defaults_change {
    t_object *defaults;
    t_atom_long oldc;
    t_atom *oldv;
    t_symbol *attrname;
    t_symbol *classname;
    t_atom_long newc;
    t_atom *newv;
    t_symbol *name;
} t_defaults_change;

TESSEL_API void defaults_initclass(void);
/* A new, empty defaults object. */
TESSEL_API t_object *defaults_new(void);
/* The global defaults object, made and bound to "defs" on first use. */
TESSEL_API t_object *defaults_get(void);
/* Sets a default of the defaults object through its setter (clients hear
 * "defaultvaluechanged"); -1 when it has no default of that name. */
TESSEL_API t_max_err defaults_setvalue(t_object *defaults, t_symbol *name, t_atom_long argc, t_atom *argv);
/* 1 when the object's value of the attribute equals its default. */
TESSEL_API t_atom_long object_attr_isdefault(t_object *x, t_symbol *attr);
/* 1 when the colour is the patcher's default cord colour exactly. */
TESSEL_API t_atom_long jpatchline_isdefaultcolor(t_object *patcher, void *unused, const t_jrgba *color);
/* Gives the object the record's new value when it still holds the old. */
TESSEL_API void defaults_updateifunchanged(t_object *x, const t_defaults_change *change);
/* Start-up reading and shutdown writing of the user's defaults file. */
TESSEL_API void defaults_load(void);
TESSEL_API void defaults_save(void);

/* Named values kept per patcher for plug-ins (the patcher -1 stands for
 * every patcher): a copy of the atoms is stored; getting copies at most
 * `capacity` atoms into argv and stores the number the value holds in
 * *argc (so a caller can tell that its room was short); -1 when there is
 * none for the patcher or for every patcher. */
TESSEL_API t_max_err patcher_setdefault(t_object *patcher, t_symbol *name, t_atom_long argc, t_atom *argv);
TESSEL_API t_max_err patcher_getdefault(t_object *patcher, t_symbol *name, t_atom_long *argc, t_atom *argv,
                                        t_atom_long capacity);
TESSEL_API t_max_err patcher_removedefault(t_object *patcher, t_symbol *name);

TESSEL_END_DECLS

#endif
