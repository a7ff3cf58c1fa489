// Inside view of the inspector controller ("inspectorcontroller" in
// "nobox"): it follows the active window and the selection of its target
// patcher view and, for each new selection, builds a fresh inspector box
// with a tab bar in the small patcher of the inspector window. The pieces of
// that window (its patcher, box, tab bar and layout) are shared with the
// single inspector. Main thread only.
#pragma once

#include "inspector/inspector/inspector_box.h"
#include "tessel/kernel/types.h"

namespace tessel::inspector {

constexpr double kTabBarHeight = 30;

void inspectorcontroller_initclass();
// The floating inspector window's controller, made at registration.
t_object *inspectorcontroller_global();
// The inspector box the controller shows now, or null.
t_object *inspectorcontroller_box(t_object *controller);
t_object *inspectorcontroller_windowpatcher(t_object *controller);
// Whether the box is still the one its controller shows (true for a box
// that has no controller or whose owner is not a controller).
bool inspectorcontroller_iscurrentbox(t_inspector *x);
// The common view's filter its owner gives ("getcommontabfiltermethod").
CommonTabFilter inspectorcontroller_commonfilter(t_object *owner);

// The controller that now shows the objects (the holder's own with the
// sidebar flag); count 0 inspects nothing.
t_object *inspector_inspect(t_object *view, t_atom_long count, t_atom *objects, bool sidebar);
// Shows the controller's window (or its sidebar view) and returns the view.
t_object *inspector_openwindow(t_object *controller, bool editname);
void inspectorcontroller_checkselection(t_object *controller, bool force);

// The shared window pieces. A nobox locked patcher with the rectangle and
// toolbar, attached by the owner.
t_object *inspector_makewindow(t_object *owner, const double rect[4], t_symbol *toolbarid);
// The inspector box over the patcher below the top, attached by the owner;
// null (and "could not make inspector" posted) when none could be made.
t_object *inspector_makebox(t_object *owner, t_object *patcher, t_objectlist *objects, const t_jrgba &odd,
                            const t_jrgba &even, double top, bool boxtarget, bool attrvisible);
// The tab bar ("tab") and the separator line; null where the class is
// missing.
t_object *inspector_maketabbar(t_object *owner, t_object *patcher, t_object *box, t_object **line, double height,
                               const char *extra);
void inspector_layoutwindow(t_object *patcher, t_object *box, t_object *title, t_object *tabbar, t_object *search,
                            t_object *line, double height);
// The tab bar and the search field take the interface font (either may be
// null).
void inspector_updatelookandfeel(t_object *tabbar, t_object *search);
// The interface colour of the name (zero when it is not defined).
t_jrgba inspector_interfacecolour(const char *name);

// The canvas's door: the patcher view's "inspector" message and its
// "dialog" command.
void inspector_addviewcommands();

} // namespace tessel::inspector
