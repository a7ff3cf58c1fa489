// The patcher view a sidebar tab's object shows: the drawer asks it of the
// object with "makepatcherview" and shows what it answers, and the object
// keeps the view to follow its size and to free it with its patcher.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::dataview {

// The answer to "makepatcherview": the object's old view (*view) is let go
// and freed, then a new view of its patcher is made into *view, attached to
// the object (its notices come under "nobox") and owned by it. With the
// flag the view has no window of its own, for the sidebar. Null, *view
// with it, when the patcher is not live or no view was made.
t_object *sidebar_remakepatcherview(t_object *owner, t_object **view, t_object *patcher, t_atom_long flag);

} // namespace tessel::dataview
