// What start-up records once for the whole run: the executable and its
// names, the support folder, the command-line text and safe mode (the
// standalone decision is app_collective.h's).
// Written on the main thread during start-up, read from anywhere after.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::app {

// Records the executable's path (links resolved) and its file name; the
// display name is the product word. Once per process; later calls keep the
// first answer.
void recordApplicationNames();
const std::string &applicationPath();
const std::string &applicationFileName();
const std::string &applicationFolder();
const char *applicationDisplayName();

// The folder that holds libTesselAPI.so and the audio-engine library: the
// executable's folder, then "resources/support".
const std::string &supportFolder();
// Prepends the support folder to PATH ("support:old", or just the folder
// when PATH was empty or unset).
void prependSupportFolderToPath();

// Safe mode: set at the first start-up step while Alt, Ctrl and Shift are
// held; packages are then neither scanned nor installed.
bool safeMode();
void setSafeMode(bool on);

// The arguments joined with single blanks (empty when there were none).
void setCommandLineText(const std::vector<std::string> &arguments);
const std::string &commandLineText();
// The whole process command line, the program first, each argument quoted
// when it holds a blank.
const std::string &processCommandLine();

} // namespace tessel::app
