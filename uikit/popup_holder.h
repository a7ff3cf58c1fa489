// The nobox class "jpopupholder": a popup window holding a patcher view,
// made by class name with the held view and, optionally, a dictionary of
// attribute values. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit {
class JPopupHolderComponent;
}

// Registers the class (once).
void jpopupholder_initclass(void);
// The holder's popup component, or null for another object.
tessel::uikit::JPopupHolderComponent *jpopupholder_getcomponent(t_object *holder);
