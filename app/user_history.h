// Inside view of the user history, and the one way the application's JSON
// files of the preferences folder deal with a file that does not parse.
#pragma once

namespace tessel::app {

// The file "name" of the preferences folder could not be parsed: it is
// reported, kept beside as "name.bak" (replacing an older backup) and an
// empty JSON dictionary takes its place. False when the folder or the file
// is missing or could not be moved.
bool setAsideUnusablePreferenceFile(const char *name);

// Forgets the history and reads the file again at the next use (tests).
void userHistoryReset();

} // namespace tessel::app
