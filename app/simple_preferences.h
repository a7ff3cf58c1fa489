// Inside view of the simple preferences: the start-up step that reads
// the file and attaches the watcher that writes it.
#pragma once

#include "tessel/app/simpleprefs.h"

namespace tessel::app {

constexpr const char *kSimplePreferencesFile = "tesselsimplepreferences.json";

// Registers the watcher class, reads the file (an empty dictionary when
// there is none or it is not a JSON object) and attaches the watcher. Once.
void simplePreferencesSetup();

// The dictionary of the file in a folder: what it holds, or a new empty one
// when it is missing or not a JSON object. An unreadable file is kept
// beside, with ".bak" added, before the next store replaces it.
t_dictionary *simplePreferencesRead(t_pathid folder);

} // namespace tessel::app
