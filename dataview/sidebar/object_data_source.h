// What the object palette and the object explorer need of the object data
// (the browsers' layer keeps it): the listed object classes by category,
// each item passed through the caller's filter. The start-up installs the
// source; without one the palette lists nothing. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::dataview {

// One listed item: its name, digest (the empty symbol when none), flags
// (1 interface object, 2 patcher, 8 audio object, 16 video object), icon
// file name (null for none) and the palette's caption and action (null to
// take the name).
struct ObjectDataItem {
    t_symbol *name = nullptr;
    t_symbol *digest = nullptr;
    t_atom_long flags = 0;
    t_symbol *pic = nullptr;
    t_symbol *caption = nullptr;
    t_symbol *action = nullptr;
};

struct ObjectDataCategory {
    t_symbol *name = nullptr;
    std::vector<ObjectDataItem> items;
};

// Non-zero keeps the item: (user data, name, digest or null, flags).
using ObjectDataItemFilter = t_atom_long (*)(void *userData, t_symbol *name, t_symbol *digest, t_atom_long flags);

struct ObjectDataSource {
    // The categories with their accepted items, in any order; with flag 2
    // also the results of the query objects under each one's label.
    std::vector<ObjectDataCategory> (*filter)(ObjectDataItemFilter filter, void *userData, t_atom_long flags,
                                              t_atom_long queryCount, t_object **queries) = nullptr;
    // The badge drawing's file name for a name, or null.
    t_symbol *(*badge)(t_symbol *name) = nullptr;
};

ObjectDataSource &objectDataSource();

} // namespace tessel::dataview
