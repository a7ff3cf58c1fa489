/* Toolbar definitions of the interface description file: toolbar groups
 * name the toolbar of each window edge, toolbars list their items by name,
 * and each item resolves once, when the file is read, to a command, a menu
 * or a control (a toolbar element drawn by a class of its own). The window
 * side finds them here by name. Main thread only; all live for the run. */
#ifndef TESSEL_APP_TOOLBAR_H
#define TESSEL_APP_TOOLBAR_H

#include "tessel/app/jmenu.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Edges of a window, as the window side asks a group for them. */
enum { TOOLBAR_EDGE_BOTTOM = 0, TOOLBAR_EDGE_TOP = 1, TOOLBAR_EDGE_LEFT = 2, TOOLBAR_EDGE_RIGHT = 3 };
/* Toolbar flag read by the patcher's "toolbarid": the toolbar has a status area. */
enum { TOOLBAR_FLAG_STATUS = 1 };

typedef struct _toolbargroup {
    t_object ob;
    t_symbol *name;
    t_symbol *bottom; /* null when the group names no toolbar there */
    t_symbol *top;
    t_symbol *left;
    t_symbol *right;
} t_toolbargroup;

typedef struct _toolbar {
    t_object ob;
    t_symbol *name;
    t_linklist *items; /* of t_toolbaritem, in file order */
    int32_t flags;
} t_toolbar;

typedef struct _jcontrol {
    t_object ob;
    t_symbol *name;
    t_symbol *label;
    t_symbol *classname; /* class in "nobox" whose instance draws the control */
    t_symbol *updatemessage;
    t_symbol *target;
    int32_t length;
    int32_t minlength;
    double initial;
    double minimum;
    double maximum;
    t_symbol *enabler;          /* command whose state enables the control */
    t_jcommand *enablercommand; /* found on first use */
    t_symbol *color;
    int32_t flags;
} t_jcontrol;

typedef struct _toolbaritem {
    t_object ob;
    t_symbol *name;
    t_jcommand *command;
    t_jmenu *menu;      /* only when no command has the name */
    t_symbol *dragrole; /* attribute "dragrole", "object" by default */
    t_jcontrol *control; /* only when neither a command nor a menu has the name */
} t_toolbaritem;

TESSEL_API t_toolbar *toolbar_lookup(t_symbol *name);
TESSEL_API t_toolbargroup *toolbargroup_lookup(t_symbol *name);
/* The toolbar name of one edge (TOOLBAR_EDGE_*) of a group, or null. */
TESSEL_API t_symbol *toolbargroup_edge(t_toolbargroup *group, long edge);
TESSEL_API t_jcontrol *jcontrol_lookup(t_symbol *name);

/* Makes an item and resolves its name against the commands, menus and
 * controls that exist now. */
TESSEL_API t_toolbaritem *toolbaritem_new(t_symbol *name);
/* A click on the item: a menu click pops up the item's menu at (x, y) for
 * the context; otherwise the item's command runs for the context. */
TESSEL_API void toolbaritem_click(t_toolbaritem *item, t_object *context, t_object *assoc, long menuclick, long x,
                                  long y);
/* Whether the item shows enabled for the window's associated object: its
 * command (for a control, the command named by its enabler) decides; an
 * item without one is enabled. */
TESSEL_API long toolbaritem_isenabled(t_toolbaritem *item, t_object *assoc);

TESSEL_END_DECLS

#endif
