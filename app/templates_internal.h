// Inside view of the patcher templates: the handler of `tessel` that lists
// them into the templates menu, and what the listing keeps.
#pragma once

#include <vector>

#include "app/tessel_object.h"
#include "tessel/app/jmenu.h"

namespace tessel::app {

// Rebuilds the template folders and fills the command's items from them.
void *tessel_listtemplates(t_tessel *x, t_jmenu *menu, t_jcommand *command);

// The folders of the last listing, in search order (empty before one).
const std::vector<t_pathid> &templateFolders();
// Item id -> file record of the last listing; null before one.
t_hashtab *templateMenuTable();
// Moves the templates of the old place under the all-users product folder
// into the user's templates folder, removing what is left empty.
void templatesMoveOld(t_pathid common, t_pathid userFolder);

} // namespace tessel::app
