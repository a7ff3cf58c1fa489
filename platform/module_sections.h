// Data that a module carries for readers that do not load it: a named
// section of the module file, read from disk without running any of its
// code. Plug-ins keep their object properties and product version there.
#pragma once

#include <string>

namespace tessel::platform {

// 0 with the section's bytes; an error number when the file cannot be read,
// is no module of this system, is malformed (a size or offset outside the
// file), or has no section of that name (ENOENT).
int readModuleSection(const std::string &path, const char *section, std::string *bytes);

} // namespace tessel::platform
