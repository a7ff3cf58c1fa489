// The sidebar drawer controller of a patcher view in a window of its own:
// it knows the sidebar's tabs ("Explorer", "Inspector", "Reference",
// "Tessel", "Lessons", "Snapshots"), makes the patcher view of a tab when
// it is first shown, hands the view to show to its patcher view
// ("opendrawerwithpatcherview"), and carries the sidebar's width. Main
// thread only.
//
// The patcher view sends it "clicktab" (show the current tab), "showdrawer"
// (a help patcher's "Reference") and "showconsole" (in sidebar: 0 or 1);
// "tabclicked" (tab name) and "showtab" do what their names say.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::dataview {

// What the sidebar asks of the layers above it, installed at start-up.
// Without an entry the tab shows nothing (the console opens its window).
struct SidebarServices {
    // The inspector's sidebar view for the objects of the tab view (count
    // 0: nothing selected), shown in that view's sidebar; flag and
    // edit-name flag as the tab passes them.
    t_object *(*showInspector)(t_object *tabView, t_atom_long count, t_atom *objects, t_atom_long flag,
                               t_atom_long editName) = nullptr;
    // The console's sidebar view (a console patcher with the sidebar
    // toolbar), made anew on each call.
    t_object *(*consoleSidebarView)() = nullptr;
    // The console's own window.
    void (*showConsoleWindow)() = nullptr;
    // The lesson browser's sidebar view, made on first use.
    t_object *(*lessonsView)() = nullptr;
};
SidebarServices &sidebarServices();

void drawercontroller_initclass();
t_object *drawercontroller_new(t_object *view);
void drawercontroller_tabclicked(t_object *controller, t_symbol *name);
t_symbol *drawercontroller_currenttab(t_object *controller);
void drawercontroller_showexplorer(t_object *controller, double x, double y);
void drawercontroller_showinspector(t_object *controller, t_atom_long flag, t_atom_long editName);
void drawercontroller_showreference(t_object *controller, t_atom_long flag);
void drawercontroller_showconsole(t_object *controller, t_atom_long inSidebar);
void drawercontroller_showlessons(t_object *controller, t_atom_long flag);
void drawercontroller_showsnapshots(t_object *controller, t_atom_long flag);
void drawercontroller_opendrawer(t_object *controller, t_object *view);

// The default sidebar width, the preference "drawerwidth".
t_atom_long drawercontroller_defaultwidth();

} // namespace tessel::dataview
