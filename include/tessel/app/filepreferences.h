/* The File Preferences window: a table of numbered path slots (folder, name,
 * subfolders flag) that the user adds, edits and removes. Its controller, an
 * object of the class "filepreferences", edits the global slots, or, when
 * its "owner" attribute names an object (a project), that owner's slots
 * through the path-slot messages. Main thread. */
#ifndef TESSEL_APP_FILEPREFERENCES_H
#define TESSEL_APP_FILEPREFERENCES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Opens the controller's window (built on first show and after each close),
 * brings it to the front and refreshes its rows. */
TESSEL_API void filepreferences_show(t_object *controller);

TESSEL_END_DECLS

#endif
