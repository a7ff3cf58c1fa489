// The style system's services to the object model and the patcher. The
// patcher's style table holds them, since it needs nothing above it.
#pragma once

#include "patcher/style_table.h"

namespace tessel::editing {

using patcher::style_addtotable;
using patcher::style_clearrenames;
using patcher::style_forgetpatcher;
using patcher::style_getstylenames;
using patcher::style_renamed;
using patcher::style_setfromdictionary;

} // namespace tessel::editing
