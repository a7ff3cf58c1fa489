// "New From Clipboard": a new patcher window made of the boxes on the
// clipboard, or a new text window holding its text.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::editing {

// The clipboard class's "newfrom": the new patcher (its window shown) or
// the new text editor; null when the clipboard gave neither.
t_object *clipboard_newfrom(t_object *clipboard);

} // namespace tessel::editing
