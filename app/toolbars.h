// Inside view of the toolbar definitions: their classes, made with the
// rest of the command model, and the readers the interface description
// file calls for its "controls", "toolbars" and "toolbargroups" sections.
#pragma once

#include "tessel/app/toolbar.h"

namespace tessel::app {

// Registers "toolbar", "toolbargroup", "toolbaritem" and "jcontrol" in
// "nobox"; once.
void toolbarClassesInit();

// Each reads one section element; an element missing what it needs is
// skipped and answers null.
t_jcontrol *jcontrolFromDictionary(t_dictionary *d);
t_toolbar *toolbarFromDictionary(t_dictionary *d);
t_toolbargroup *toolbargroupFromDictionary(t_dictionary *d);

} // namespace tessel::app
