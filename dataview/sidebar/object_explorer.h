// The object explorer, class "explorer": the object classes a user can put
// into a patcher, as icons (the object palette) or names, filtered by six
// categories and a search text, with a short description of the selected
// one. Its interface is a locked patcher it builds of ordinary boxes, in a
// floating window of its own or, given to the sidebar, in a view without a
// window; it follows what those boxes notify. A double click on an icon
// (or the "makeone" command) puts the selected class into the patcher
// window in front. Main thread only.
#pragma once

#include <array>

#include "dataview/sidebar/explorer_filters.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

struct t_explorer {
    t_object ob;
    t_object *patcher;
    t_object *view;
    t_object *categoryLabel;
    t_object *countLabel;
    t_object *showLabel;
    t_object *menuButton;
    t_object *searchField;
    t_object *listBox;
    t_object *descriptionBox;
    t_object *global;
    t_object *ownerPatcherView;
    std::array<t_object *, 3> lines;
    t_atom_long viewMode; // 1 icons, 2 names
    t_atom_long iconWidth, iconHeight, createdIconWidth, createdIconHeight;
    char showDetails;
    char descriptionReady;
    std::array<t_object *, kCategoryCount> buttons;
    ExplorerFilterState *filter; // owned
    t_object *currentKind;
    t_symbol *currentKindLabel;
    char kindMenuShowing, kindHoldPending, categoryMenuShowing;
    t_object *targetView;
    double targetX, targetY;
};

void explorer_initclass();
// The explorer's view, its patcher built and shown on the first call.
t_object *explorer_show(t_explorer *x, t_atom_long inSidebar);
void explorer_layout(t_explorer *x);
void explorer_filter(t_explorer *x);
void explorer_updatecount(t_explorer *x);
void explorer_applycategories(t_explorer *x);
void explorer_setcategory(t_explorer *x, int index, bool exclusive);
void explorer_settarget(t_explorer *x, t_object *view, double px, double py);
t_object *explorer_targetview(t_explorer *x);
void explorer_insertincenter(t_explorer *x, t_symbol *name);
// The menu of the list's categories under the "▼" button: "Show All" or
// one category disclosed alone.
void explorer_categorymenu(t_explorer *x);
// The floating explorer's window placed below (or above) the target point.
void explorer_placebelowtarget(t_explorer *x);
t_atom_long explorer_filteritem(t_explorer *x, t_symbol *name, t_symbol *digest, t_atom_long flags);

} // namespace tessel::dataview
