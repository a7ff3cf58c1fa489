// The YAML bridge as the dictionary classes call it: a file of type 'YAML'
// read into a new dictionary, or a dictionary written as one, through the
// outside "yaml" engine.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::runtime {

// 0 with *out a new dictionary the caller frees; -1 without an engine or
// when the engine failed (it says why).
t_max_err yamlRead(const char *filename, t_pathid path, t_dictionary **out);
t_max_err yamlWrite(t_dictionary *d, const char *filename, t_pathid path);

} // namespace tessel::runtime
