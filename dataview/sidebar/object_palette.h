// The object palette, box class "iconpalette": a grid of object icons in
// collapsible categories, filled through a filter ("performfilter") from
// the object data, the object explorer's icon view. Each patcher view that
// shows it gets a tree of category headers and icon grids; the palette
// tells its clients of a selection ("selectedname"), a double-click on the
// selected icon ("action" with "makeone"), an alt-click ("iconaltclicked")
// and a change of the number of icons shown ("countchanged"). Main thread
// only.
#pragma once

#include <vector>

#include "dataview/sidebar/object_data_source.h"
#include "tessel/box/jbox.h"

namespace tessel::dataview {

class PaletteContainedComponent;

// One item of a category: what the icon shows and does.
struct PaletteItemInfo {
    t_symbol *name = nullptr;
    t_symbol *kind = nullptr;
    t_symbol *digest = nullptr;
    t_symbol *pic = nullptr;
    t_symbol *action = nullptr;
    t_symbol *caption = nullptr;
};

struct PaletteCategoryRecord {
    t_symbol *name = nullptr;
    std::vector<PaletteItemInfo> items;
};

struct t_iconpalette {
    t_jbox box;
    PaletteContainedComponent *view; // of the last patcher view made; the view owns it
    t_symbol *dragrole;
    t_atom_long xsize, ysize;
    t_symbol *selectedname;
    t_symbol *fontname;
    double scrollpos;
    std::vector<PaletteCategoryRecord> *categories;
};

void iconpalette_initclass();
// The item info of an object-data item: the action is the palette action,
// else the name; the caption the palette caption, else the action.
PaletteItemInfo paletteItemInfo(const ObjectDataItem &item);
// The categories in display order: "Basic" first, the rest by name in byte
// order.
void sortPaletteCategories(std::vector<PaletteCategoryRecord> &categories);

} // namespace tessel::dataview
