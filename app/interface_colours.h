// The registry of named interface colours. Its first form is filled by
// define calls (the interface description file's reader, tests); a later
// definition of a name replaces the earlier one.
#pragma once

#include "tessel/app/jcolor.h"

namespace tessel::app {

void interfaceColourDefine(t_symbol *name, const t_jrgba &on, const t_jrgba &off, int32_t flags);

} // namespace tessel::app
