// The folders in which the programs this process starts are found (the
// environment's PATH): folders join it once each, and never as an empty
// entry, which would make the current folder a place to find programs in.
#pragma once

#include <string>

namespace tessel::files {

// Puts the folder first, taking it from wherever it stood before. An empty
// folder changes nothing.
void prependToProgramSearchPath(const std::string &folder);

// Puts the folder last unless it is there already. An empty folder changes
// nothing.
void appendToProgramSearchPath(const std::string &folder);

} // namespace tessel::files
