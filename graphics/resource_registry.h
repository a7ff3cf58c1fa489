// Named raw data per module, where other systems keep resources inside a
// module's file: images, SVG documents and cursors are looked up here by the
// module's handle and the resource's name. A module that registered nothing
// has no resources, so every lookup of it answers nothing.
#pragma once

#include <cstddef>
#include <string>

namespace tessel::graphics {

// Stores a copy of the data under the name, replacing an earlier one. The
// data lives for the rest of the run, as a loaded module's resources do.
void moduleResourceAdd(const void *module, const std::string &name, const void *data, size_t size);
// The data and its size; false when the module has no resource of that name.
bool moduleResourceFind(const void *module, const char *name, const void **data, size_t *size);

} // namespace tessel::graphics
