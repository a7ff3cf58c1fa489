// Boxes dragged out of their window: the drag carries a copy of them (with
// the cords among them) as a named patcher dictionary, in one item of the
// role "patcherdictionary", which a patcher's canvas takes as an insertion
// of that dictionary at the drop point. The dictionary goes with the item
// when the next drag begins. Main thread only.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::editing {

// Begins the program's drag of copies of the boxes; answers the drag's
// description, empty when there was nothing to copy.
std::string beginBoxDrag(t_object *controller, t_atom_long argc, t_atom *argv);

} // namespace tessel::editing
