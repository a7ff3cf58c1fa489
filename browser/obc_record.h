// The record of the "obc" box (objects by category): its categories, each
// a foldable list of the object classes in it, as its component's model
// reads them. The box owns every category and item. Main thread only.
#pragma once

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

class ObjectsByCategoryComponent;

struct t_obc_item {
    t_symbol *name;
    t_symbol *description; // the class's digest, or null
};

struct t_obc_category {
    t_symbol *name;
    t_obc_item **items;
    char open;
    char showsall; // shows every item, not only the collapsed limit
    int32_t count;
};

struct t_obc {
    t_jbox box;
    int32_t categorycount;
    t_obc_category *categories;
    t_symbol *selectedname;
    t_symbol *dragrole;
    t_symbol *fontname;
    double scrollpos;
    ObjectsByCategoryComponent *component; // of the view that shows it, or null
    char built;                            // a filter has filled it once
};

} // namespace tessel::browser
