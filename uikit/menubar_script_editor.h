// The script editor of the menubar object: the modal text editor titled
// "menubar script", opened beside the menubar's box. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit {

// 0 when the user accepted the edit, with *edited a new kernel memory block
// holding the text (the caller frees it); -1 when the box has no view,
// canvas or component, or the user cancelled.
int menubar_editscript(t_object *box, const char *text, char **edited);

} // namespace tessel::uikit
