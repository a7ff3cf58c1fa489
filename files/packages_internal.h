// What tests and the package settings reach of the package scan.
#pragma once

#include "tessel/files/packages.h"

namespace tessel::files {

// Replaces the two package roots (0 for none); tests use their own folders.
void packagesSetRoots(t_pathid factory, t_pathid local);
// Whether a declared package name may be used as a folder name: one name
// component, neither empty, "." nor "..", and holding no separator.
bool packageNameIsSingleComponent(const char *name);

} // namespace tessel::files
