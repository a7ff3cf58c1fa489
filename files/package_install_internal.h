// What the package settings and tests reach of the package installer.
#pragma once

#include <string>

#include "tessel/files/packages.h"

namespace tessel::files {

// Set while start-up works off the pending installs: nothing is scheduled
// for a restart then, and enabling loads no start-up folders.
bool installingAtStartup();

// The settings file as a dictionary (null when missing or unreadable), and
// writing one back whole.
t_dictionary *readPackageSettings();
void writePackageSettings(t_dictionary *settings);
// Records in the settings that the installer put the package in place.
void setSettingsDomain(const char *name, t_atom_long domain);

// The reader and writer of package archives, class "tesselzlib":
// "getfilelist", "getfiledata", "unzip" and "zipext". The installer makes
// its own, whatever class holds the name; registering the class lets
// others make one by name (a class of that name registered earlier keeps
// the name). Nothing registers it yet: the name is left to the program's
// own archive class until one is chosen.
t_object *newArchiveReader();
void registerArchiveReader();

// Whether an archive member name stays inside the folder it is unpacked
// into: relative, no "." or ".." component, no backslash or drive colon.
bool archiveMemberIsContained(const std::string &member);

} // namespace tessel::files
