// The list holder "draglist" that a box makes to show its items in each of
// its views (its constructor, called directly, takes the owner box and
// whether a photo grid stands beside the list). Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit {
class PlaylistComponent;
}

namespace tessel::inspector {

struct t_draglist {
    t_object ob;
    t_object *owner; // answers the list's item queries; not owned
    t_object *view;  // of the last "newpatcherview"
    t_atom_long withgrid;
    uikit::PlaylistComponent *list; // of the last view; owned by that view
    double rowheight;
};

void draglist_initclass();

} // namespace tessel::inspector
