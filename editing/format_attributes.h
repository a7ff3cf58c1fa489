// The format attributes the style layer gives the patcher class: the
// default colours and text justification of the objects in a patcher.
#pragma once

#include "tessel/kernel/types.h"

// Declares them on the class "jpatcher", after its own attributes.
void jpatcher_initclass_formatattrs(t_class *c);
