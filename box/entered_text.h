// What the box layer tells the layers above when an object box's text is
// entered: the object collection keeps the texts recently typed. The
// browser layer installs the listener at start-up; without one nothing is
// told.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::box {

// Called with the box's patcher and the text entered (main thread).
using EnteredTextListener = void (*)(t_object *patcher, const char *text);
void setEnteredTextListener(EnteredTextListener listener);
void tellEnteredText(t_object *patcher, const char *text);

} // namespace tessel::box
