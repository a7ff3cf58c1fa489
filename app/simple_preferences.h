// Inside view of the simple preferences: the start-up step that reads
// the file and attaches the watcher that writes it.
#pragma once

#include "tessel/app/simpleprefs.h"

namespace tessel::app {

constexpr const char *kSimplePreferencesFile = "tesselsimplepreferences.json";

// Registers the watcher class, reads the file (an empty dictionary when
// there is none or it is not a JSON object) and attaches the watcher. Once.
void simplePreferencesSetup();

} // namespace tessel::app
